#pragma once
// One entry of a HashTable chain. The key is stored as given: a C-string key
// is a pointer whose text must outlive the entry.

namespace Qorv {

template <class K, class V>
struct HashTableEntry
{
    HashTableEntry* next;
    K key;
    V value;
};

} // namespace Qorv
