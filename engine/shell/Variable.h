#pragma once
// Named shell variables shared by menus and game code. A value
// (VariableData) exists while at least one handle (Variable) is bound to it;
// every bound handle of the value's context with a callback is told of each
// change, in binding order, the writer included. Values live in the global
// context (-1) or in one of four local contexts (0-3), so two players' copies
// of a menu can hold different values under one name. Main thread only.

namespace Qorv {
namespace Shell {

class Variable;

class VariableData
{
public:
    static constexpr unsigned kNameSize = 32; // characters with the terminator
    enum EType : unsigned
    {
        kTypeNone = 0,
        kTypeInteger = 1,
        kTypeString = 2
    };

    // Creates the global list once; later calls keep it.
    static int Init();
    // Exact, case-sensitive; null when none.
    static VariableData* Find(const char* name, int contextId);
    static VariableData* Create(const char* name, int contextId);

    void Register(Variable* handle);
    // Destroys the value once its last handle is gone.
    void Unregister(Variable* handle);
    int GetIntegerValue() const { return miValue; }
    void SetIntegerValue(int value);
    const unsigned short* GetStringValue() const { return meType == kTypeString ? mpString : nullptr; }
    void SetStringValue(const unsigned short* text);
    EType GetType() const { return meType; }
    const char* GetName() const { return macName; }
    int GetContextId() const { return miContextId; }
    int GetStringCapacity() const { return miCapacity; }
    unsigned GetHandleCount() const { return muHandleCount; }

    VariableData* mpNext = nullptr; // its context's list

private:
    VariableData() = default;
    ~VariableData();
    void _notify();

    EType meType = kTypeNone;
    char macName[kNameSize] = {};
    Variable* mpHandles = nullptr;
    unsigned muHandleCount = 0;
    int miValue = 0;
    unsigned short* mpString = nullptr;
    int miCapacity = -1;
    int miContextId = -1;
};

class LocalContext
{
public:
    static constexpr int kCount = 4;
    static int Init() { return 1; }
    static VariableData* FindVariableDataForContext(const char* name, int id);
    static void AddVariableDataForContext(VariableData* data, int id);
    static void RemoveVariableDataForContext(VariableData* data, int id);
};

class Variable
{
public:
    using ChangeCallback = void (*)(void* context);

    explicit Variable(ChangeCallback callback = nullptr, void* context = nullptr)
        : mpfCallback(callback), mpContext(context)
    {}
    ~Variable() { Unregister(); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    // Binds to the value of that name in that context (-1 global, 0-3 local),
    // creating it when none exists. False for a bad name or context id (the
    // handle is then unbound).
    bool Register(const char* name, int contextId);
    void Unregister();
    bool IsBound() const { return mpData != nullptr; }

    // Unbound handles read 0 and null and ignore writes.
    void SetIntegerValue(int value);
    void SetStringValue(const unsigned short* text);
    int GetIntegerValue() const { return mpData ? mpData->GetIntegerValue() : 0; }
    const unsigned short* GetStringValue() const { return mpData ? mpData->GetStringValue() : nullptr; }
    unsigned GetDataType() const { return mpData ? mpData->GetType() : VariableData::kTypeNone; }
    VariableData* GetData() const { return mpData; }
    int GetContextId() const { return miContextId; }

    // Global context: 0 when no variable has that name (nothing is created).
    static int Init();
    static int GetIntegerValue(const char* name, int& value);
    static int SetIntegerValue(const char* name, int value);
    static int SetVariableStringValue(const char* name, const unsigned short* text);
    // The global variable's string, or null when it is missing or holds no string.
    static const unsigned short* GetVariableStringValue(const char* name);

private:
    friend class VariableData;

    Variable* mpNext = nullptr; // the value's handles
    VariableData* mpData = nullptr;
    ChangeCallback mpfCallback;
    void* mpContext;
    int miContextId = -1;
};

} // namespace Shell
} // namespace Qorv
