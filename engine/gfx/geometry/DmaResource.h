#pragma once
// Storage the graphics hardware reads. A resource remembers the frame that
// last drew from it; released resources wait in a list until that frame has
// finished. The manager also owns the per-frame arena: two halves that
// alternate at each buffer swap, so what a frame took stays intact while the
// hardware may still read it during the next.
#include "engine/core/containers/ListNode.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <cstdint>

namespace Qorv {

// Where frame tokens come from. The default counts swaps: commands run
// whenever the FIFO drains (at the latest at the swap), so a frame before the
// current one has finished; WaitForGpu drains the FIFO and starts a new frame.
class GpuFrameClock
{
public:
    virtual ~GpuFrameClock() = default;
    virtual uint32_t GetCurrentFrame() = 0;
    virtual bool IsFrameFinished(uint32_t frame) = 0;
    // Returns once the hardware made progress: some unfinished frame finished.
    virtual void WaitForGpu() = 0;
};

class WiiDmaResource
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    WiiDmaResource() : mNode(this) {}
    void MarkUsed();
    bool IsInUse() const;
    uint8_t* GetData() const { return mpData; }
    uint32_t GetFrame() const { return muFrame; }

private:
    friend class WiiDmaResourceManager;

    ListNode mNode;
    uint8_t* mpData = nullptr; // 32-byte aligned
    uint32_t muFrame = 0;
};

class WiiDmaResourceManager
{
public:
    static constexpr uint32_t kArenaAlignment = 32;

    // Null when memory runs out.
    static WiiDmaResource* AllocDmaResource(uint32_t bytes);
    static void DeleteDmaResource(WiiDmaResource* resource);
    static void FlushUnusedDmaResources();
    static void FlushAllDmaResources();
    static uint32_t GetNumResourcesToDelete();

    static bool AllocArena(uint32_t bytes);
    static void FreeArena();
    static void* AllocArenaResource(uint32_t bytes);
    static void FlushArena();
    static uint32_t GetArenaHalfSize() { return muResourceArenaHalfSize; }
    static uint32_t GetArenaMaxUsed() { return muResourceArenaMaxUsed; }
    static uint32_t GetArenaWhich() { return muResourceArenaWhich; }

    // What the buffer swap does: finished storage is freed and the arena flips.
    static void OnBufferSwap();

    // Null restores the default clock.
    static void SetFrameClock(GpuFrameClock* clock);
    static GpuFrameClock& GetFrameClock();

private:
    static void _freePending(bool all);
    static void* mpaResourceArenaHalves[2];
    static uint32_t muResourceArenaHalfSize;
    static uint8_t* mpResourceArenaCurrent;
    static uint32_t muResourceArenaWhich;
    static uint32_t muResourceArenaMaxUsed;
};

} // namespace Qorv
