#pragma once
// Open-addressed map from a plain key (a 64-bit id or a pointer) to a plain
// value, for lookups where nothing walks the keys in order. Every slot lives
// in one block from a memory token, so adding costs no allocation until the
// table doubles; removal shifts the rest of its probe run back, so no
// tombstones slow later lookups. Keys of any value (0 and null included) are
// valid. Not safe for concurrent use; no key or value destructor runs.
#include "engine/core/memory/Memory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Qorv {

// Mixes all bits of the key into the low ones, which pick the slot.
template <class K>
struct HashIndexHash
{
    static uint64_t Hash(const K& key)
    {
        uint64_t x;
        if constexpr (std::is_pointer_v<K>)
            x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        else
            x = static_cast<uint64_t>(key);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return x;
    }
};

template <class K, class V, class Hash = HashIndexHash<K>>
class HashIndex
{
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>, "plain keys and values");

public:
    explicit HashIndex(Memory::Token* token) : mpToken(token) {}
    ~HashIndex() { RemoveAll(); }
    HashIndex(const HashIndex&) = delete;
    HashIndex& operator=(const HashIndex&) = delete;

    // True when added, or present and replaced. False when present without
    // replace, or when the table is full and cannot grow; nothing changes then.
    bool Add(const K& key, const V& value, bool replace)
    {
        if (Slot* slot = _find(key))
        {
            if (!replace)
                return false;
            slot->value = value;
            return true;
        }
        // At most three quarters full keeps probe runs short.
        if ((muCount + 1) * 4 > muCapacity * 3 && !_grow())
            return false;
        Slot* slot = _emptySlotFor(key);
        slot->key = key;
        slot->value = value;
        slot->used = true;
        ++muCount;
        return true;
    }

    bool Find(const K& key, V& out) const
    {
        const Slot* slot = _find(key);
        if (!slot)
            return false;
        out = slot->value;
        return true;
    }

    // A missing key leaves the table unchanged.
    void Remove(const K& key)
    {
        Slot* slot = _find(key);
        if (!slot)
            return;
        // Backward shift: move each later entry of the run into the hole when
        // its home slot does not lie between the hole and itself.
        const uint32_t mask = muCapacity - 1;
        uint32_t hole = static_cast<uint32_t>(slot - mpSlots);
        for (uint32_t next = (hole + 1) & mask; mpSlots[next].used; next = (next + 1) & mask)
        {
            const uint32_t home = _home(mpSlots[next].key);
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (stays)
                continue;
            mpSlots[hole] = mpSlots[next];
            hole = next;
        }
        mpSlots[hole].used = false;
        --muCount;
    }

    // Frees the slots; the table is empty and usable again.
    void RemoveAll()
    {
        Memory::Free(mpSlots);
        mpSlots = nullptr;
        muCapacity = 0;
        muCount = 0;
    }

    unsigned int GetCount() const { return muCount; }

private:
    struct Slot
    {
        K key;
        V value;
        bool used;
    };

    static constexpr uint32_t kFirstCapacity = 64;

    uint32_t _home(const K& key) const { return static_cast<uint32_t>(Hash::Hash(key)) & (muCapacity - 1); }

    Slot* _find(const K& key) const
    {
        if (!mpSlots)
            return nullptr;
        const uint32_t mask = muCapacity - 1;
        for (uint32_t i = _home(key);; i = (i + 1) & mask)
        {
            Slot* slot = &mpSlots[i];
            if (!slot->used)
                return nullptr;
            if (slot->key == key)
                return slot;
        }
    }

    Slot* _emptySlotFor(const K& key)
    {
        const uint32_t mask = muCapacity - 1;
        uint32_t i = _home(key);
        while (mpSlots[i].used)
            i = (i + 1) & mask;
        return &mpSlots[i];
    }

    bool _grow()
    {
        const uint32_t capacity = muCapacity ? muCapacity * 2 : kFirstCapacity;
        if (capacity < muCapacity || capacity > (1u << 30))
            return false;
        void* block = Memory::Malloc(sizeof(Slot) * static_cast<unsigned long>(capacity), mpToken,
                                     Memory::ObjectAlignment<Slot>());
        if (!block)
            return false;
        std::memset(block, 0, sizeof(Slot) * static_cast<size_t>(capacity));
        Slot* old = mpSlots;
        const uint32_t oldCapacity = muCapacity;
        mpSlots = static_cast<Slot*>(block);
        muCapacity = capacity;
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].used)
                *_emptySlotFor(old[i].key) = old[i];
        Memory::Free(old);
        return true;
    }

    Memory::Token* mpToken;
    Slot* mpSlots = nullptr;
    uint32_t muCapacity = 0;
    uint32_t muCount = 0;
};

} // namespace Qorv
