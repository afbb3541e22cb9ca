#pragma once
// One entry of a HashTable chain. The key is stored as given: a C-string key
// is a pointer whose text must outlive the entry. The key's full hash is kept
// so that a chain walk compares numbers and reads key text only on a match.

#include <cstdint>

namespace Qorv {

template <class K, class V>
struct HashTableEntry
{
    HashTableEntry* next;
    uint32_t hash;
    K key;
    V value;
};

} // namespace Qorv
