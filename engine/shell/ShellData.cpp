/*
 * Loads, holds, saves and copies the serialized data of shell objects. ObjectData::Read takes a
 * common header, then hands the stream to the type data its type byte selects; a sequence passes
 * it on to its dictionary and, if flagged, its command bank, whose entries read their own
 * commands. Each Write emits the field order its Read expects, so the two must change together. A
 * reader returns 0 at the first failure and may leave its object partly filled. Running an event
 * goes from bank to entry to command list, and each command is sent to the current chunk.
 */
#include "engine/shell/ShellData.h"

#include "engine/core/io/SerialData.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Qorv {
namespace Shell {

// The token is a function-local static, so it is built on the first call and exists before any
// allocation that asks for it, whatever the start-up order of other files.
Memory::Token* ShellToken()
{
    static Memory::Token token(Memory::kScope, "Shell", Memory::kCategoryNone, 0);
    return &token;
}

// Copies exactly length bytes, embedded terminators included, and adds one terminator.
// Command::Duplicate depends on this, because a command packs several terminated strings into one
// block. The caller owns the result and releases it with FreeText.
char* CopyText(const char* text, uint32_t length)
{
    char* copy = static_cast<char*>(Memory::Malloc(length + 1ul, ShellToken(), 1));
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A null text gives null, the same result as a failed allocation, so callers for whom null is
// legal must check it beforehand.
char* CopyText(const char* text)
{
    return text ? CopyText(text, static_cast<uint32_t>(std::strlen(text))) : nullptr;
}

void FreeText(char* text)
{
    if (text)
        Memory::Free(text);
}

// Compares names ignoring case. A null matches nothing, not even another null.
bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can have.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the first terminator, so equality here means both names ended together.
    // "Play" against "Player" compares the terminator with 'e' and fails.
    return *a == *b;
}

bool WriteU8(SerialData& data, uint8_t value)
{
    return data._write(&value, 1, 1, nullptr) == 1;
}

bool WriteU16(SerialData& data, uint16_t value)
{
    return data._write(&value, 2, 1, nullptr) == 1;
}

bool WriteU32(SerialData& data, uint32_t value)
{
    return data._write(&value, 4, 1, nullptr) == 1;
}

bool WriteF32(SerialData& data, float value)
{
    return data._write(&value, 4, 1, nullptr) == 1;
}

// A count of zero succeeds without touching the stream, which lets callers pass a null pointer for
// an absent text.
bool WriteBytes(SerialData& data, const void* bytes, uint32_t count)
{
    return count == 0 || data._write(bytes, 1, count, nullptr) == count;
}

namespace {

// Reads length bytes into a new terminated text, growing as the data comes in
// so that a damaged length costs no more memory than the payload holds.
char* readText(SerialData& data, uint32_t length)
{
    constexpr uint32_t kStep = 4096;
    // For a length of 10000 the block starts at 4096 bytes, then grows to 8192 and 10000 as parts
    // of 4096, 4096 and 1808 bytes arrive. Space for the terminator comes on top each time.
    uint32_t capacity = length < kStep ? length : kStep;
    char* text = static_cast<char*>(Memory::Malloc(capacity + 1ul, ShellToken(), 1));
    uint32_t done = 0;
    while (text && done < length)
    {
        const uint32_t part = length - done < kStep ? length - done : kStep;
        if (done + part > capacity)
        {
            capacity = done + part;
            // The result goes into a separate pointer, so that on failure text still holds the old
            // block and the FreeText at the end can release it.
            char* grown = static_cast<char*>(Memory::Realloc(text, capacity + 1ul, ShellToken(), 1));
            if (!grown)
                break;
            text = grown;
        }
        if (!data.ReadBytes(text + done, part))
            break;
        done += part;
    }
    // A zero length skips the loop and still yields an allocated empty text, so a null result
    // means failure and never an empty string.
    if (text && done == length)
    {
        text[length] = '\0';
        return text;
    }
    FreeText(text);
    return nullptr;
}

// A u32-counted text of at most limit bytes (no limit: ~0u).
char* readCountedText(SerialData& data, uint32_t limit, uint32_t* lengthOut = nullptr)
{
    // The limit is inclusive. The length is handed out before the bytes are read, so it is
    // meaningful only when the returned text is not null.
    uint32_t length = 0;
    if (!data.ReadU32(length) || length > limit)
        return nullptr;
    if (lengthOut)
        *lengthOut = length;
    return readText(data, length);
}

bool writeCountedText(SerialData& data, const char* text)
{
    // A null text is written as a zero count, just like an empty one; a reader cannot tell them
    // apart.
    const uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    return WriteU32(data, length) && WriteBytes(data, text, length);
}

} // namespace

// ---- DrawInfo

int DrawInfo::Read(SerialData& data)
{
    // The && chain fixes the stream order and stops at the first failed read, leaving earlier
    // fields already overwritten.
    return data.ReadF32(mfX) && data.ReadF32(mfY) && data.ReadF32(mfScaleX) && data.ReadF32(mfScaleY) &&
           data.ReadF32(mfRotation) && data.ReadU8(muRed) && data.ReadU8(muGreen) && data.ReadU8(muBlue) &&
           data.ReadU8(muAlpha) && data.ReadU16(muPriority) && data.ReadU16(muSubLayer);
}

int DrawInfo::Write(SerialData& data) const
{
    // Writes 28 bytes: five floats (20), four colour bytes (4) and two 16-bit values (4).
    return WriteF32(data, mfX) && WriteF32(data, mfY) && WriteF32(data, mfScaleX) && WriteF32(data, mfScaleY) &&
           WriteF32(data, mfRotation) && WriteU8(data, muRed) && WriteU8(data, muGreen) && WriteU8(data, muBlue) &&
           WriteU8(data, muAlpha) && WriteU16(data, muPriority) && WriteU16(data, muSubLayer);
}

// ---- VariableDictionary

VariableDictionaryEntry* VariableDictionary::_find(const char* key) const
{
    // Keys are compared with case, unlike SameName. A null key finds nothing.
    for (VariableDictionaryEntry* entry = mpHead; key && entry; entry = entry->mpNext)
        if (std::strcmp(entry->mpKey, key) == 0)
            return entry;
    return nullptr;
}

void VariableDictionary::Clear()
{
    while (mpHead)
    {
        VariableDictionaryEntry* next = mpHead->mpNext;
        FreeText(mpHead->mpKey);
        FreeText(mpHead->mpValue);
        delete mpHead;
        mpHead = next;
    }
    muCount = 0;
}

bool VariableDictionary::Set(const char* key, const char* value)
{
    // The value is copied before anything is released, so it may point into the entry being
    // replaced, and a failed allocation leaves the old value in place.
    char* copy = CopyText(value ? value : "");
    if (!copy)
        return false;
    if (VariableDictionaryEntry* existing = _find(key))
    {
        FreeText(existing->mpValue);
        existing->mpValue = copy;
        return true;
    }
    auto* entry = new VariableDictionaryEntry;
    if (entry)
        entry->mpKey = CopyText(key ? key : "");
    // The new entry is linked only once both of its texts exist, so a failure leaves the list and
    // the count unchanged.
    if (!entry || !entry->mpKey)
    {
        delete entry;
        FreeText(copy);
        return false;
    }
    entry->mpValue = copy;
    entry->mpNext = mpHead;
    mpHead = entry;
    ++muCount;
    return true;
}

int VariableDictionary::Read(SerialData& data)
{
    Clear();
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return 0;
    // One spare byte in each buffer leaves room for the terminator when a text has exactly
    // kMaxDictionaryText bytes; anything longer fails the read.
    char key[kMaxDictionaryText + 1];
    char value[kMaxDictionaryText + 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t keyLength = 0, valueLength = 0;
        if (!data.ReadU32(keyLength) || keyLength > kMaxDictionaryText ||
            (keyLength && !data.ReadBytes(key, keyLength)))
            return 0;
        key[keyLength] = '\0';
        if (!data.ReadU32(valueLength) || valueLength > kMaxDictionaryText ||
            (valueLength && !data.ReadBytes(value, valueLength)))
            return 0;
        value[valueLength] = '\0';
        // Going through Set means that a key repeated in the stream replaces the earlier value, so
        // muCount can end up below the count read.
        if (!Set(key, value))
            return 0;
    }
    return 1;
}

int VariableDictionary::Write(SerialData& data) const
{
    if (!WriteU32(data, muCount))
        return 0;
    for (const VariableDictionaryEntry* entry = mpHead; entry; entry = entry->mpNext)
        if (!writeCountedText(data, entry->mpKey) || !writeCountedText(data, entry->mpValue))
            return 0;
    return 1;
}

const char* VariableDictionary::GetString(const char* key, const char* fallback) const
{
    const VariableDictionaryEntry* entry = _find(key);
    return entry ? entry->mpValue : fallback;
}

int VariableDictionary::GetS32(const char* key, int fallback) const
{
    const VariableDictionaryEntry* entry = _find(key);
    return entry ? std::atoi(entry->mpValue) : fallback;
}

unsigned VariableDictionary::GetU32(const char* key, unsigned fallback) const
{
    const VariableDictionaryEntry* entry = _find(key);
    return entry ? static_cast<unsigned>(std::atoi(entry->mpValue)) : fallback;
}

float VariableDictionary::GetF32(const char* key, float fallback) const
{
    const VariableDictionaryEntry* entry = _find(key);
    return entry ? static_cast<float>(std::atof(entry->mpValue)) : fallback;
}

// ---- Command

void Command::_release()
{
    FreeText(mpText);
    if (mpArgs)
        Memory::Free(mpArgs);
    mpText = nullptr;
    mpArgs = nullptr;
    muLength = 0;
    muArgCount = 0;
}

int Command::Read(SerialData& data)
{
    // Dropping the old contents first leaves mpArgs null and the count at zero, which the table
    // growth below starts from.
    _release();
    mpText = readCountedText(data, ~0u, &muLength);
    if (!mpText)
        return 0;
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return 0;
    // The table grows with the offsets actually read.
    uint32_t capacity = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        // An offset must fall inside the text, or the argument would point outside the block. The
        // terminator readText adds after the last byte bounds even an argument whose own
        // terminator is absent.
        if (!data.ReadU32(offset) || offset >= muLength)
            return 0;
        if (i == capacity)
        {
            // Doubles from 4, so nine arguments take tables of 4, 8 and then 16 slots.
            capacity = capacity ? capacity * 2 : 4;
            auto* grown = static_cast<const char**>(
                Memory::Realloc(mpArgs, capacity * sizeof(const char*), ShellToken(), alignof(const char*)));
            if (!grown)
                return 0;
            mpArgs = grown;
        }
        mpArgs[i] = mpText + offset;
        // Raised one at a time, so that after a failure halfway the count covers only slots that
        // have been filled.
        muArgCount = i + 1;
    }
    return 1;
}

int Command::Write(SerialData& data) const
{
    if (!WriteU32(data, muLength) || !WriteBytes(data, mpText, muLength) || !WriteU32(data, muArgCount))
        return 0;
    // Arguments are stored as offsets into the text, since pointers would mean nothing after
    // loading.
    for (uint32_t i = 0; i < muArgCount; ++i)
        if (!WriteU32(data, static_cast<uint32_t>(mpArgs[i] - mpText)))
            return 0;
    return 1;
}

// Packs the name and arguments into one block, each with its terminator. For "go" with "a" and
// "bc" the length is 3 + 2 + 3 = 8, and the arguments sit at offsets 3 and 5.
bool Command::Set(const char* name, int argc, const char* const* argv)
{
    _release();
    uint32_t length = static_cast<uint32_t>(std::strlen(name)) + 1;
    for (int i = 0; i < argc; ++i)
        length += static_cast<uint32_t>(std::strlen(argv[i])) + 1;
    mpText = static_cast<char*>(Memory::Malloc(length + 1ul, ShellToken(), 1));
    if (argc > 0)
        mpArgs =
            static_cast<const char**>(Memory::Malloc(argc * sizeof(const char*), ShellToken(), alignof(const char*)));
    if (!mpText || (argc > 0 && !mpArgs))
    {
        _release();
        return false;
    }
    muLength = length;
    char* cursor = mpText;
    std::strcpy(cursor, name);
    cursor += std::strlen(name) + 1;
    for (int i = 0; i < argc; ++i)
    {
        std::strcpy(cursor, argv[i]);
        mpArgs[i] = cursor;
        cursor += std::strlen(argv[i]) + 1;
    }
    // One terminator beyond the counted length, matching the layout that readText and CopyText
    // produce.
    mpText[length] = '\0';
    muArgCount = static_cast<uint32_t>(argc > 0 ? argc : 0);
    return true;
}

Command* Command::Duplicate() const
{
    auto* copy = new Command;
    if (!copy || !mpText)
        return copy;
    copy->mpText = CopyText(mpText, muLength);
    if (muArgCount)
        copy->mpArgs = static_cast<const char**>(
            Memory::Malloc(muArgCount * sizeof(const char*), ShellToken(), alignof(const char*)));
    if (!copy->mpText || (muArgCount && !copy->mpArgs))
    {
        delete copy;
        return nullptr;
    }
    copy->muLength = muLength;
    copy->muArgCount = muArgCount;
    // Each argument is rebased by its offset, so the copy points into its own text and does not
    // depend on the source staying alive.
    for (uint32_t i = 0; i < muArgCount; ++i)
        copy->mpArgs[i] = copy->mpText + (mpArgs[i] - mpText);
    return copy;
}

int Command::Execute() const
{
    Chunk* chunk = ShellState::GetCurrentChunk();
    if (!mpText || !chunk)
        return 0;
    // The text begins with the name, whose terminator ends it, so the whole block can be passed as
    // the command name.
    return chunk->ExecuteCommand(mpText, static_cast<int>(muArgCount), mpArgs);
}

int ExecuteCommandList(const Command* head)
{
    // Runs the complete list even after one command succeeds; the result is 1 if at least one of
    // them returned nonzero.
    int result = 0;
    for (const Command* command = head; command; command = command->mpNext)
        if (command->Execute())
            result = 1;
    return result;
}

// Takes the head by reference and leaves it null, so the owner keeps no dangling pointer. The next
// link must be read before the delete.
void FreeCommandList(Command*& head)
{
    while (head)
    {
        Command* next = head->mpNext;
        delete head;
        head = next;
    }
}

// ---- CommandEntry

CommandEntry::~CommandEntry()
{
    FreeText(mpEventName);
    FreeCommandList(mpCommands);
}

bool CommandEntry::SetEventName(const char* name)
{
    FreeText(mpEventName);
    mpEventName = CopyText(name);
    return mpEventName != nullptr;
}

// Takes ownership and appends at the tail, because commands run in list order.
void CommandEntry::AddCommand(Command* command)
{
    Command** tail = &mpCommands;
    while (*tail)
        tail = &(*tail)->mpNext;
    *tail = command;
    ++muCommandCount;
}

int CommandEntry::Read(SerialData& data)
{
    uint32_t length = 0;
    // An event needs a name, so a zero length fails the read.
    if (!data.ReadU32(length) || length == 0)
        return 0;
    FreeText(mpEventName);
    mpEventName = readText(data, length);
    uint32_t count = 0;
    if (!mpEventName || !data.ReadU32(count))
        return 0;
    // Commands read are appended after those the entry already holds; unlike the name, the list is
    // not cleared first.
    Command** tail = &mpCommands;
    while (*tail)
        tail = &(*tail)->mpNext;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* command = new Command;
        if (!command)
            return 0;
        *tail = command; // owned even when its read fails
        tail = &command->mpNext;
        ++muCommandCount;
        if (!command->Read(data))
            return 0;
    }
    return 1;
}

int CommandEntry::Write(SerialData& data) const
{
    if (!mpEventName || !writeCountedText(data, mpEventName) || !WriteU32(data, muCommandCount))
        return 0;
    for (const Command* command = mpCommands; command; command = command->mpNext)
        if (!command->Write(data))
            return 0;
    return 1;
}

// ---- CommandBank

void CommandBank::Clear()
{
    while (mpHead)
    {
        CommandEntry* next = mpHead->mpNext;
        delete mpHead;
        mpHead = next;
    }
    muCount = 0;
}

// Takes ownership and puts the entry at the front, so the list runs from newest to oldest; Find
// relies on this order.
void CommandBank::AddEntry(CommandEntry* entry)
{
    entry->mpNext = mpHead;
    mpHead = entry;
    ++muCount;
}

int CommandBank::Read(SerialData& data)
{
    Clear();
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* entry = new CommandEntry;
        if (!entry)
            return 0;
        // An entry joins the bank only after it was read whole. A failed one is deleted here,
        // along with the commands it had gathered, while earlier entries stay.
        if (!entry->Read(data))
        {
            delete entry;
            return 0;
        }
        AddEntry(entry);
    }
    return 1;
}

int CommandBank::Write(SerialData& data) const
{
    if (!WriteU32(data, muCount))
        return 0;
    for (const CommandEntry* entry = mpHead; entry; entry = entry->mpNext)
        if (!entry->Write(data))
            return 0;
    return 1;
}

const CommandEntry* CommandBank::Find(const char* event) const
{
    // The head holds the newest entry: the last match is the one added first.
    const CommandEntry* found = nullptr;
    // No early exit: after adding A1, B and A2, where A1 and A2 share an event, the list is A2, B,
    // A1 and the search ends on A1.
    for (const CommandEntry* entry = mpHead; event && entry; entry = entry->mpNext)
        if (entry->GetEventName() && std::strcmp(entry->GetEventName(), event) == 0)
            found = entry;
    return found;
}

int CommandBank::Execute(const char* event) const
{
    const CommandEntry* entry = Find(event);
    return entry ? ExecuteCommandList(entry->GetCommands()) : 0;
}

bool CommandBank::CopyInto(CommandBank& copy) const
{
    // Appended in list order, so the copy finds what the source finds.
    CommandEntry** tail = &copy.mpHead;
    while (*tail)
        tail = &(*tail)->mpNext;
    for (const CommandEntry* entry = mpHead; entry; entry = entry->mpNext)
    {
        auto* made = new CommandEntry;
        if (!made || !made->SetEventName(entry->GetEventName()))
        {
            delete made;
            return false;
        }
        *tail = made;
        // The entry is linked before its commands are duplicated, so if one fails the target bank
        // already owns the partial entry and will free it.
        tail = &made->mpNext;
        ++copy.muCount;
        for (const Command* command = entry->GetCommands(); command; command = command->mpNext)
        {
            Command* duplicate = command->Duplicate();
            if (!duplicate)
                return false;
            made->AddCommand(duplicate);
        }
    }
    return true;
}

// ---- type data

int ImageData::Read(SerialData& data)
{
    return data.ReadU16(muFlags) && data.ReadU16(muImageId);
}

int ImageData::Write(SerialData& data) const
{
    return WriteU16(data, muFlags) && WriteU16(data, muImageId);
}

int TextData::Read(SerialData& data)
{
    FreeText(mpTag);
    mpTag = nullptr;
    uint16_t length = 0;
    if (!data.ReadU16(length))
        return 0;
    // A zero length leaves the tag null, with no text allocated.
    if (length)
    {
        mpTag = readText(data, length);
        if (!mpTag)
            return 0;
    }
    return data.ReadU8(muAlignment) && data.ReadU16(muLineHeight) && data.ReadU16(muWrapWidth);
}

int TextData::Write(SerialData& data) const
{
    const uint16_t length = mpTag ? static_cast<uint16_t>(std::strlen(mpTag)) : 0;
    return WriteU16(data, length) && WriteBytes(data, mpTag, length) && WriteU8(data, muAlignment) &&
           WriteU16(data, muLineHeight) && WriteU16(data, muWrapWidth);
}

SequenceData::~SequenceData()
{
    FreeText(mpName);
    delete mpCommandBank;
}

int SequenceData::Read(SerialData& data)
{
    if (!mInstanceVariables.Read(data))
        return 0;
    FreeText(mpName);
    mpName = nullptr;
    uint32_t length = 0;
    if (!data.ReadU32(length))
        return 0;
    if (length)
    {
        mpName = readText(data, length);
        if (!mpName)
            return 0;
    }
    uint8_t hasCommands = 0;
    if (!data.ReadU8(hasCommands))
        return 0;
    delete mpCommandBank;
    mpCommandBank = nullptr;
    // The flag byte tells whether a command bank follows. The old bank is already gone by now, so
    // rereading without one leaves null.
    if (!hasCommands)
        return 1;
    mpCommandBank = new CommandBank;
    return mpCommandBank && mpCommandBank->Read(data);
}

int SequenceData::Write(SerialData& data) const
{
    if (!mInstanceVariables.Write(data) || !writeCountedText(data, mpName))
        return 0;
    if (!mpCommandBank)
        return WriteU8(data, 0);
    return WriteU8(data, 1) && mpCommandBank->Write(data);
}

int ObjectData::Read(SerialData& data)
{
    if (!data.ReadU8(muType) || !data.ReadU16(muFrameArrayId) || !data.ReadU32(muObjectId) || !mDrawInfo.Read(data))
        return 0;
    // The old type data is freed before the switch because the new type may need a different
    // class. Null also stays in place for an unknown type, which makes a later Write fail.
    delete mpTypeData;
    mpTypeData = nullptr;
    switch (muType)
    {
        case kTypeImage:
            mpTypeData = new ImageData;
            break;
        case kTypeText:
            mpTypeData = new TextData;
            break;
        case kTypeSequence:
            mpTypeData = new SequenceData;
            break;
        default:
            return 0;
    }
    return mpTypeData && mpTypeData->Read(data);
}

int ObjectData::Write(SerialData& data) const
{
    // The type data is checked first, so an object without any fails before a single byte is
    // written.
    return mpTypeData && WriteU8(data, muType) && WriteU16(data, muFrameArrayId) && WriteU32(data, muObjectId) &&
           mDrawInfo.Write(data) && mpTypeData->Write(data);
}

} // namespace Shell
} // namespace Qorv
