#pragma once
// One static instance per class of the object model: the class's identity for
// GetAs queries and the head of the class's own event list. All instances form
// one global list, newest first.
//
// A class's EventDefinitions must be defined in the same source file as its
// CRuntimeTypeInfo and after it, so that the info is constructed first.

class EventDefinition;

class CRuntimeTypeInfo
{
public:
    // The name is not copied.
    explicit CRuntimeTypeInfo(const char* name);
    CRuntimeTypeInfo(const CRuntimeTypeInfo&) = delete;
    CRuntimeTypeInfo& operator=(const CRuntimeTypeInfo&) = delete;

    // Pushes the definition at the head of this class's event list.
    void AddEvent(EventDefinition& definition);
    // The named event of this class only (base classes are not searched), or null.
    const EventDefinition* FindEvent(const char* name) const;

    const char* GetName() const { return mpName; }
    const EventDefinition* GetEventList() const { return mpEvents; }
    const CRuntimeTypeInfo* GetNext() const { return mpNext; }

    // First info of the global list whose name matches exactly (case-sensitive), else null.
    static const CRuntimeTypeInfo* GetRTTI(const char* name);
    static const CRuntimeTypeInfo* GetList() { return spHead; }

private:
    EventDefinition* mpEvents = nullptr;
    const char* mpName;
    CRuntimeTypeInfo* mpNext;

    static CRuntimeTypeInfo* spHead; // constant-initialised: valid before any constructor runs
};
