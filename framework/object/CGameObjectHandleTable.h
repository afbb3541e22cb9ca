#pragma once
// 32-bit handles of game objects: what scripts, event ids and anything else
// that keeps a reference across frames hold instead of a pointer. A handle is
// (generation << 16) | slot; slot 0 is never used, so 0 is the null handle.
// Destroying an object bumps its slot's generation, so the old handle resolves
// to null from then on. Freed slots are reused oldest first, which keeps a
// slot's generations far apart. Main thread only.
#include <cstdint>

class CGameObject;

class CGameObjectHandleTable
{
public:
    static constexpr uint32_t kSlots = 0x10000; // slot 0 unused

    // A handle for a new object; 0 (logged) when every slot is taken or no memory is left.
    static uint32_t Acquire(CGameObject* object);
    // Invalidates the handle; 0 and stale handles are ignored.
    static void Release(uint32_t handle);
    // The live object of the handle, or null for 0, stale or malformed handles.
    static CGameObject* Resolve(uint32_t handle);
    static uint32_t GetLiveCount() { return suLive; }

private:
    static bool _ensureTable();

    static uint32_t suLive;
};
