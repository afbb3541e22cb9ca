/*
 * Hands out raw aligned storage for one entry at a time; HashTable constructs the entry in it and
 * gives it back without a destructor call.
 */
#pragma once
// Hash-table entries from a memory token.
#include "engine/core/memory/Memory.h"

namespace Qorv {

template <class EntryT>
class HashTableEntryAllocator
{
public:
    explicit HashTableEntryAllocator(Memory::Token* token) : mpToken(token) {}
    void* GetEntry() { return Memory::Malloc(sizeof(EntryT), mpToken, alignof(EntryT)); }
    void ReleaseEntry(void* entry) { Memory::Free(entry); }

private:
    Memory::Token* mpToken;
};

} // namespace Qorv
