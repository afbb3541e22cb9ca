#pragma once
// One (tag, text) pair of a string table. The tag and text are heap copies
// from the table's token, owned by the entry's table.
#include "engine/core/containers/ListNode.h"

namespace Qorv {

class StringTableEntry
{
public:
    StringTableEntry(char* tag, unsigned short* text) : mNode(this), mpTag(tag), mpText(text) {}

    const char* GetTag() const { return mpTag; }
    const unsigned short* GetText() const { return mpText; }

private:
    friend class StringTable;

    ListNode mNode;
    char* mpTag;
    unsigned short* mpText; // UCS-2, ends with a 0 unit
};

} // namespace Qorv
