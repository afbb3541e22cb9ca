#pragma once
// The records of a "SHELLDATA" payload: big-endian, unpadded, each number one
// element of its own width. Text fields are byte-counted (u8 for the image
// bank name, u16 for a text tag, u32 elsewhere) with no terminator in the
// file; readers add one. Every reader returns 1 on success and 0 on the first
// failing element or content error; the writers emit exactly what the readers
// consume. All memory comes from the "Shell" token.
#include "engine/core/memory/Memory.h"

#include <cmath>
#include <cstdint>

namespace Qorv {

class SerialData;

namespace Shell {

Memory::Token* ShellToken();

// Bounds of the counted text fields; longer fields fail the read.
constexpr uint32_t kMaxDictionaryText = 1023;
constexpr uint32_t kMaxBankName = 63;
constexpr uint32_t kMaxPageName = 31;

// A copy of length bytes plus a terminator (shell memory; null when out of memory).
char* CopyText(const char* text, uint32_t length);
char* CopyText(const char* text);
void FreeText(char* text);
// Case-insensitive ASCII comparison.
bool SameName(const char* a, const char* b);

// Element writers over a stream in the data's byte order.
bool WriteU8(SerialData& data, uint8_t value);
bool WriteU16(SerialData& data, uint16_t value);
bool WriteU32(SerialData& data, uint32_t value);
bool WriteF32(SerialData& data, float value);
bool WriteBytes(SerialData& data, const void* bytes, uint32_t count); // 0 bytes write nothing

// A transform, colour and layer, composed down the object tree. In the file
// the colour bytes come before priority and sub-layer.
struct DrawInfo
{
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfScaleX = 1.0f;
    float mfScaleY = 1.0f;
    float mfRotation = 0.0f;
    uint16_t muPriority = 1;
    uint16_t muSubLayer = 0;
    uint8_t muRed = 255;
    uint8_t muGreen = 255;
    uint8_t muBlue = 255;
    uint8_t muAlpha = 255;

    static constexpr uint32_t kFileSize = 28;

    void Clear() { *this = DrawInfo(); }
    void Copy(const DrawInfo& other) { *this = other; }
    // Composes the child into this (parent) draw info.
    void Apply(const DrawInfo& child);
    int Read(SerialData& data);
    int Write(SerialData& data) const;
};

inline void DrawInfo::Apply(const DrawInfo& child)
{
    // Most parents are not turned: spare the trigonometry (sin 0 = 0, cos 0 = 1).
    const float s = mfRotation == 0.0f ? 0.0f : std::sin(mfRotation);
    const float c = mfRotation == 0.0f ? 1.0f : std::cos(mfRotation);
    mfX += mfScaleX * (child.mfX * c - child.mfY * s);
    mfY += mfScaleY * (child.mfX * s + child.mfY * c);
    mfScaleX *= child.mfScaleX;
    mfScaleY *= child.mfScaleY;
    mfRotation += child.mfRotation;
    muPriority = child.muPriority;
    muSubLayer = child.muSubLayer;
    // An opaque white child (the usual case) leaves the colour as it is.
    if ((child.muRed & child.muGreen & child.muBlue & child.muAlpha) == 255)
        return;
    muRed = static_cast<uint8_t>(muRed * child.muRed / 255);
    muGreen = static_cast<uint8_t>(muGreen * child.muGreen / 255);
    muBlue = static_cast<uint8_t>(muBlue * child.muBlue / 255);
    muAlpha = static_cast<uint8_t>(muAlpha * child.muAlpha / 255);
}

struct VariableDictionaryEntry
{
    QORV_TOKEN_NEW(ShellToken())
    char* mpKey = nullptr;
    char* mpValue = nullptr;
    VariableDictionaryEntry* mpNext = nullptr;
};

// Static key/value texts; a key read twice keeps the value read last. New
// keys go to the head of the list.
class VariableDictionary
{
public:
    QORV_TOKEN_NEW(ShellToken())
    VariableDictionary() = default;
    ~VariableDictionary() { Clear(); }
    VariableDictionary(const VariableDictionary&) = delete;
    VariableDictionary& operator=(const VariableDictionary&) = delete;

    int Read(SerialData& data);
    int Write(SerialData& data) const;
    // Replaces the value of an existing key; false when out of memory.
    bool Set(const char* key, const char* value);
    void Clear();

    const char* GetString(const char* key, const char* fallback) const;
    int GetS32(const char* key, int fallback) const;
    unsigned GetU32(const char* key, unsigned fallback) const;
    float GetF32(const char* key, float fallback) const;
    bool HasKey(const char* key) const { return _find(key) != nullptr; }
    const VariableDictionaryEntry* GetHead() const { return mpHead; }
    uint32_t GetCount() const { return muCount; }

private:
    VariableDictionaryEntry* _find(const char* key) const;

    VariableDictionaryEntry* mpHead = nullptr;
    uint32_t muCount = 0;
};

// A name and its zero-terminated arguments in one text; argument i starts at
// its stored byte offset.
class Command
{
public:
    QORV_TOKEN_NEW(ShellToken())
    Command() = default;
    ~Command() { _release(); }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    int Read(SerialData& data);
    int Write(SerialData& data) const;
    // name\0arg\0arg\0...; false when out of memory.
    bool Set(const char* name, int argc, const char* const* argv);
    // A copy with its own text and table (null when out of memory).
    Command* Duplicate() const;
    // Sends the command to the current chunk; 0 without a text or chunk.
    int Execute() const;

    const char* GetName() const { return mpText ? mpText : ""; }
    int GetArgCount() const { return static_cast<int>(muArgCount); }
    const char* const* GetArgs() const { return mpArgs; }
    uint32_t GetLength() const { return muLength; }

    Command* mpNext = nullptr;

private:
    void _release();

    char* mpText = nullptr;
    uint32_t muLength = 0;
    const char** mpArgs = nullptr;
    uint32_t muArgCount = 0;
};

// Runs a list of commands in order; 1 when at least one reported non-zero.
int ExecuteCommandList(const Command* head);
void FreeCommandList(Command*& head);

class CommandEntry
{
public:
    QORV_TOKEN_NEW(ShellToken())
    CommandEntry() = default;
    ~CommandEntry();
    CommandEntry(const CommandEntry&) = delete;
    CommandEntry& operator=(const CommandEntry&) = delete;

    int Read(SerialData& data);
    int Write(SerialData& data) const;
    bool SetEventName(const char* name);
    // Appends the command (taking it).
    void AddCommand(Command* command);

    const char* GetEventName() const { return mpEventName; }
    Command* GetCommands() const { return mpCommands; }
    uint32_t GetCommandCount() const { return muCommandCount; }

    CommandEntry* mpNext = nullptr;

private:
    char* mpEventName = nullptr;
    Command* mpCommands = nullptr;
    uint32_t muCommandCount = 0;
};

// Event handlers. New entries go to the head of the list; a lookup finds the
// entry of a name added first.
class CommandBank
{
public:
    QORV_TOKEN_NEW(ShellToken())
    CommandBank() = default;
    ~CommandBank() { Clear(); }
    CommandBank(const CommandBank&) = delete;
    CommandBank& operator=(const CommandBank&) = delete;

    int Read(SerialData& data);
    // In list order: a bank read from a file comes out in reverse file order.
    int Write(SerialData& data) const;
    void AddEntry(CommandEntry* entry);
    // Copies every entry into copy with the same lookups; false when out of memory.
    bool CopyInto(CommandBank& copy) const;
    // 1 when a command of the event reported non-zero; 0 otherwise or without the event.
    int Execute(const char* event) const;
    const CommandEntry* Find(const char* event) const;
    void Clear();

    const CommandEntry* GetHead() const { return mpHead; }
    uint32_t GetCount() const { return muCount; }

private:
    CommandEntry* mpHead = nullptr;
    uint32_t muCount = 0;
};

// Type data after an object's common record, shared base with virtual read and write.
class TypeData
{
public:
    QORV_TOKEN_NEW(ShellToken())
    virtual ~TypeData() = default;
    virtual int Read(SerialData& data) = 0;
    virtual int Write(SerialData& data) const = 0;
};

class ImageData : public TypeData
{
public:
    enum : uint16_t
    {
        kFlagVFlip = 0x2,
        kFlagAlphaBlend = 0x4
    };
    int Read(SerialData& data) override;
    int Write(SerialData& data) const override;

    uint16_t muFlags = 0;
    uint16_t muImageId = 0;
};

class TextData : public TypeData
{
public:
    ~TextData() override { FreeText(mpTag); }
    int Read(SerialData& data) override;
    int Write(SerialData& data) const override;

    char* mpTag = nullptr; // null: no tag
    uint8_t muAlignment = 0;
    uint16_t muLineHeight = 12;
    uint16_t muWrapWidth = 0;
};

class SequenceData : public TypeData
{
public:
    ~SequenceData() override;
    int Read(SerialData& data) override;
    int Write(SerialData& data) const override;

    VariableDictionary mInstanceVariables;
    char* mpName = nullptr;               // null: no name
    CommandBank* mpCommandBank = nullptr; // null: no commands
};

// The 35-byte record common to all objects, then its type data.
struct ObjectData
{
    enum : uint8_t
    {
        kTypeImage = 1,
        kTypeText = 2,
        kTypeSequence = 3
    };
    static constexpr uint32_t kFileSize = 35;

    ObjectData() = default;
    ~ObjectData() { delete mpTypeData; }
    ObjectData(const ObjectData&) = delete;
    ObjectData& operator=(const ObjectData&) = delete;

    // Fails on a type other than 1, 2 or 3.
    int Read(SerialData& data);
    int Write(SerialData& data) const;

    uint8_t muType = 0;
    uint16_t muFrameArrayId = 0;
    uint32_t muObjectId = 0;
    DrawInfo mDrawInfo;
    TypeData* mpTypeData = nullptr;
};

} // namespace Shell
} // namespace Qorv
