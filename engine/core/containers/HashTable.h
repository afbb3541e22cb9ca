#pragma once
// Chained hash table with a fixed bucket count N (any N; the bucket is the
// hash modulo N). A new or replaced entry goes to the front of its chain, so
// chains return the newest entry first. Entries come from the allocator given
// at construction, which must outlive the table. Each entry keeps its key's
// full hash, and a chain walk compares it before the keys.
#include "engine/core/containers/BasicCompare.h"
#include "engine/core/containers/HashTableEntry.h"
#include "engine/core/containers/HashTableEntryAllocator.h"
#include "engine/core/containers/StringHash.h"

#include <cstdint>
#include <new>

namespace Qorv {

template <class K, class V, uint32_t N, class Compare = BasicCompare<K>, class Hash = BasicHash<K>,
          class EntryAllocator = HashTableEntryAllocator<HashTableEntry<K, V>>>
class HashTable
{
public:
    using Entry = HashTableEntry<K, V>;
    static constexpr uint32_t kBuckets = N;

    explicit HashTable(EntryAllocator* allocator) : mpAllocator(allocator)
    {
        for (uint32_t i = 0; i < N; ++i)
            mpChains[i] = nullptr;
    }
    ~HashTable() { RemoveAll(); }
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    static uint32_t BucketOf(const K& key) { return Hash::Hash(key) % N; }

    // True when added or replaced; false when present without replace, or
    // when the allocator has no entry (the table is then unchanged).
    bool Add(const K& key, const V& value, bool replace)
    {
        uint32_t hash = Hash::Hash(key);
        uint32_t bucket = hash % N;
        Entry* prev = nullptr;
        Entry* e = mpChains[bucket];
        while (e && !_matches(e, hash, key))
        {
            prev = e;
            e = e->next;
        }
        if (e)
        {
            if (!replace)
                return false;
            if (prev)
            {
                prev->next = e->next;
                e->next = mpChains[bucket];
                mpChains[bucket] = e;
            }
            e->key = key;
            e->value = value;
            return true;
        }
        void* raw = mpAllocator->GetEntry();
        if (!raw)
            return false;
        Entry* entry = new (raw) Entry;
        entry->next = mpChains[bucket];
        entry->hash = hash;
        entry->key = key;
        entry->value = value;
        mpChains[bucket] = entry;
        return true;
    }

    bool Find(const K& key, V& out) const
    {
        uint32_t hash = Hash::Hash(key);
        for (const Entry* e = mpChains[hash % N]; e; e = e->next)
        {
            if (_matches(e, hash, key))
            {
                out = e->value;
                return true;
            }
        }
        return false;
    }

    // A missing key changes nothing.
    void Remove(const K& key)
    {
        uint32_t hash = Hash::Hash(key);
        Entry** link = &mpChains[hash % N];
        while (*link && !_matches(*link, hash, key))
            link = &(*link)->next;
        Entry* e = *link;
        if (!e)
            return;
        *link = e->next;
        mpAllocator->ReleaseEntry(e);
    }

    void RemoveAll()
    {
        for (uint32_t i = 0; i < N; ++i)
        {
            Entry* e = mpChains[i];
            while (e)
            {
                Entry* next = e->next;
                mpAllocator->ReleaseEntry(e);
                e = next;
            }
            mpChains[i] = nullptr;
        }
    }

    Entry* GetChain(uint32_t bucket) const { return mpChains[bucket]; }

private:
    static bool _matches(const Entry* e, uint32_t hash, const K& key)
    {
        return e->hash == hash && Compare::Compare(e->key, key) == 0;
    }

    Entry* mpChains[N];
    EntryAllocator* mpAllocator;
};

// Visits every entry by bucket, then chain order (newest first). No removal
// during the walk.
template <class Table>
class HashTableIterator
{
public:
    using Entry = typename Table::Entry;

    explicit HashTableIterator(const Table& table) : mTable(table) { Reset(); }

    void Reset()
    {
        muBucket = 0;
        mpCurrent = mTable.GetChain(0);
        _skipEmptyChains();
    }
    void Advance()
    {
        if (IsDone())
            return;
        mpCurrent = mpCurrent->next;
        _skipEmptyChains();
    }
    bool IsDone() const { return muBucket >= Table::kBuckets; }
    const auto& GetValue() const { return mpCurrent->value; }
    const auto& GetKey() const { return mpCurrent->key; }

private:
    void _skipEmptyChains()
    {
        while (!mpCurrent && ++muBucket < Table::kBuckets)
            mpCurrent = mTable.GetChain(muBucket);
    }

    const Table& mTable;
    uint32_t muBucket = 0;
    const Entry* mpCurrent = nullptr;
};

} // namespace Qorv
