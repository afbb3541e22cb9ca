#pragma once
// Fixed pool of M hash-table entries inside the object; last in, first out,
// the last entry first. GetEntry returns null when the pool is empty.
#include <cstdint>

namespace Qorv {

template <class EntryT, uint32_t M>
class HashTableEntryPool
{
public:
    HashTableEntryPool()
    {
        for (uint32_t i = 0; i < M; ++i)
            muFree[i] = i;
    }
    HashTableEntryPool(const HashTableEntryPool&) = delete;
    HashTableEntryPool& operator=(const HashTableEntryPool&) = delete;

    void* GetEntry()
    {
        if (muFreeCount == 0)
            return nullptr;
        return &mEntries[muFree[--muFreeCount]];
    }
    void ReleaseEntry(void* entry)
    {
        muFree[muFreeCount++] = static_cast<uint32_t>(static_cast<Storage*>(entry) - mEntries);
    }
    uint32_t GetFreeCount() const { return muFreeCount; }
    uint32_t GetCapacity() const { return M; }

private:
    struct Storage
    {
        alignas(EntryT) unsigned char bytes[sizeof(EntryT)];
    };

    Storage mEntries[M];
    uint32_t muFree[M];
    uint32_t muFreeCount = M;
};

} // namespace Qorv
