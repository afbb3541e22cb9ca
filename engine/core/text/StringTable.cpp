/*
 * Keeps tagged texts in heap entries that are reachable two ways: the list owns them and gives the
 * order, the hash finds them by tag. Read and Set both build fresh tag and text buffers and hand
 * them to _addOrReplace, which owns them from then on. The hash's key is the entry's own tag
 * buffer, so an entry has to leave the hash before its tag is freed.
 */
#include "engine/core/text/StringTable.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/StringTableEntry.h"

#include <cstring>
#include <new>

namespace Qorv {

namespace {

const unsigned short kEmptyText[1] = {0};

size_t TextLength(const unsigned short* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

StringTable::StringTable(Memory::Token* token) : mpToken(token), mHashAllocator(token), mHash(&mHashAllocator)
{}

StringTable::~StringTable()
{
    Clear();
}

void StringTable::Clear()
{
    mHash.RemoveAll();
    while (ListNode* node = mEntries.PopFront())
        _destroyEntry(static_cast<StringTableEntry*>(node->GetData()));
}

void StringTable::_destroyEntry(StringTableEntry* entry)
{
    Memory::Free(entry->mpTag);
    Memory::Free(entry->mpText);
    // The entry was built by placement new in Malloc memory, so it is destroyed by hand before the
    // block is freed.
    entry->~StringTableEntry();
    Memory::Free(entry);
}

StringTableEntry* StringTable::_find(const char* tag) const
{
    StringTableEntry* entry = nullptr;
    return tag && mHash.Find(tag, entry) ? entry : nullptr;
}

bool StringTable::_addOrReplace(char* tag, unsigned short* text)
{
    // A known tag keeps its entry, its place in the list and the tag buffer the hash points at;
    // only the text changes, and pointers to the old text from earlier lookups become invalid.
    if (StringTableEntry* entry = _find(tag))
    {
        Memory::Free(entry->mpText);
        entry->mpText = text;
        Memory::Free(tag);
        return true;
    }
    void* raw = Memory::Malloc(sizeof(StringTableEntry), mpToken, alignof(StringTableEntry));
    StringTableEntry* entry = raw ? new (raw) StringTableEntry(tag, text) : nullptr;
    // The hash keeps the tag pointer, which lives as long as the entry.
    if (!entry || !mHash.Add(entry->mpTag, entry, false))
    {
        Memory::Free(raw);
        Memory::Free(tag);
        Memory::Free(text);
        return false;
    }
    // Linked only after the hash accepted it, so the failure path has nothing to unlink.
    mEntries.PushBack(&entry->mNode);
    return true;
}

bool StringTable::Read(SerialData* data)
{
    uint32_t count = 0;
    if (!data || !data->ReadU32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t tagLength = 0;
        if (!data->ReadU32(tagLength))
            return false;
        char* tag = nullptr;
        if (tagLength)
            tag = static_cast<char*>(SerialText::ReadTerminated(*data, tagLength, 1, mpToken));
        uint32_t textLength = 0;
        // A null tag means failure only when tagLength is not 0; a zero length leaves it null and
        // reading goes on.
        if ((tagLength && !tag) || !data->ReadU32(textLength))
        {
            Memory::Free(tag);
            return false;
        }
        unsigned short* text = nullptr;
        if (textLength)
            text = static_cast<unsigned short*>(SerialText::ReadTerminated(*data, textLength, 2, mpToken));
        if (textLength && !text)
        {
            Memory::Free(tag);
            return false;
        }
        // The fields of a dropped entry have still been read, so the stream stands at the next
        // entry.
        if (tag && text)
        {
            if (!_addOrReplace(tag, text))
                return false;
        }
        else
        {
            Memory::Free(tag);
            Memory::Free(text);
        }
    }
    return true;
}

bool StringTable::Set(const char* tag, const unsigned short* text)
{
    if (!tag || !text)
        return false;
    size_t tagBytes = std::strlen(tag) + 1;
    size_t textBytes = (TextLength(text) + 1) * sizeof(unsigned short);
    char* tagCopy = static_cast<char*>(Memory::Malloc(tagBytes, mpToken, 4));
    unsigned short* textCopy = static_cast<unsigned short*>(Memory::Malloc(textBytes, mpToken, 4));
    if (!tagCopy || !textCopy)
    {
        Memory::Free(tagCopy);
        Memory::Free(textCopy);
        return false;
    }
    // Both copies are made before _addOrReplace frees the old text, so text may be the pointer
    // that Lookup gave for this same tag.
    std::memcpy(tagCopy, tag, tagBytes);
    std::memcpy(textCopy, text, textBytes);
    return _addOrReplace(tagCopy, textCopy);
}

const unsigned short* StringTable::Lookup(const char* tag) const
{
    StringTableEntry* entry = _find(tag);
    return entry ? entry->mpText : nullptr;
}

const unsigned short* StringTable::SafeLookup(const char* tag) const
{
    const unsigned short* text = Lookup(tag);
    return text ? text : kEmptyText;
}

} // namespace Qorv
