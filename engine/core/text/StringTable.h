#pragma once
// Tagged UCS-2 texts read from ".tbl" images: a u32 entry count, then per
// entry a u32 tag length, the ASCII tag, a u32 text length in UCS-2 units and
// the units. Entries keep their insertion order; a 32-bucket hash finds them
// by tag. All memory comes from the table's token.
#include "engine/core/containers/HashTable.h"
#include "engine/core/containers/HashTableEntryAllocator.h"
#include "engine/core/containers/InlineList.h"

namespace Qorv {

class SerialData;
class StringTableEntry;
namespace Memory {
class Token;
}

class StringTable
{
public:
    explicit StringTable(Memory::Token* token);
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Frees every entry with its tag and text.
    void Clear();

    // Adds the entries of one image. An entry with an empty tag or text is
    // dropped; a tag met again gets the new text. False when the image ends
    // early or memory runs out; the entries read before that stay.
    bool Read(SerialData* data);

    // Replaces the text of an existing tag, or adds an entry; both are copied.
    // False when memory runs out (the table is then unchanged).
    bool Set(const char* tag, const unsigned short* text);

    // The text, or null. Valid until the tag is set again or the table cleared.
    const unsigned short* Lookup(const char* tag) const;
    // The text, or an empty text.
    const unsigned short* SafeLookup(const char* tag) const;

    unsigned int GetCount() const { return mEntries.GetCount(); }

private:
    using EntryHash = HashTable<const char*, StringTableEntry*, 32>;

    StringTableEntry* _find(const char* tag) const;
    // Takes ownership of both buffers (freed on failure too).
    bool _addOrReplace(char* tag, unsigned short* text);
    void _destroyEntry(StringTableEntry* entry);

    Memory::Token* mpToken;
    InlineList mEntries;
    HashTableEntryAllocator<EntryHash::Entry> mHashAllocator;
    EntryHash mHash;
};

} // namespace Qorv
