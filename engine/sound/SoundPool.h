#pragma once
// Fixed pools of the sound engine: arrays built once from the persistent
// token, elements constructed in place. Release is for the host's teardown
// (tests); the engine itself never shrinks or drops a pool.
#include "engine/core/memory/Memory.h"
#include "engine/sound/EventID.h"

#include <cstdint>
#include <new>

namespace Qorv {
namespace Sound {

extern Memory::Token* gpPersistentToken;

// Null when count is 0 or memory ran out.
template <typename T>
T* BuildPool(uint32_t count, uint32_t alignment = Memory::ObjectAlignment<T>())
{
    if (count == 0)
        return nullptr;
    void* block = Memory::Malloc(sizeof(T) * count, gpPersistentToken, alignment);
    if (!block)
        return nullptr;
    T* pool = static_cast<T*>(block);
    for (uint32_t i = 0; i < count; ++i)
        new (&pool[i]) T();
    return pool;
}

template <typename T>
void ReleasePool(T*& pool, uint32_t count)
{
    if (!pool)
        return;
    for (uint32_t i = 0; i < count; ++i)
        pool[i].~T();
    Memory::Free(pool);
    pool = nullptr;
}

// One list of event ids per pool element, all in one block.
inline EventID* BuildIdLists(uint32_t lists, uint32_t perList)
{
    if (lists == 0 || perList == 0)
        return nullptr;
    return static_cast<EventID*>(
        Memory::Malloc(sizeof(EventID) * lists * perList, gpPersistentToken, Memory::ObjectAlignment<EventID>()));
}

} // namespace Sound
} // namespace Qorv
