/*
 * Hands out 32-byte aligned storage and delays its release until the frame that last used it has
 * finished. MarkUsed stamps a resource from the current clock, DeleteDmaResource only queues it,
 * and the flushes free whatever that clock reports as finished. Separately, an arena serves
 * short-lived blocks by moving a pointer through one of its two halves. OnBufferSwap drives all of
 * this and is meant to run once per swap. The list, the clock and the arena are shared static
 * state without a lock, so calls must not overlap.
 */
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/core/containers/InlineList.h"
#include "engine/gfx/device/FrameSync.h"
#include "platform/gx/Gx.h"

namespace Qorv {

void* WiiDmaResourceManager::mpaResourceArenaHalves[2] = {};
uint32_t WiiDmaResourceManager::muResourceArenaHalfSize = 0;
uint8_t* WiiDmaResourceManager::mpResourceArenaCurrent = nullptr;
uint32_t WiiDmaResourceManager::muResourceArenaWhich = 0;
uint32_t WiiDmaResourceManager::muResourceArenaMaxUsed = 0;

namespace {

// The frame-sync protocol's frames once it runs; before, a count of swaps
// (commands run whenever the FIFO drains, at the latest at the swap).
class DefaultFrameClock : public GpuFrameClock
{
public:
    uint32_t GetCurrentFrame() override
    {
        if (!WiiFrameSync::IsInitialised())
            return muSwaps;
        mbDrained = false; // what is marked from now on was not covered by the wait
        return WiiFrameSync::GetCurrentFrame();
    }
    bool IsFrameFinished(uint32_t frame) override
    {
        // The signed difference keeps the order right when the counter wraps: with muSwaps at 2
        // and frame 0xFFFFFFFF it is 3, so finished. The current frame gives 0 and is still
        // unfinished.
        if (!WiiFrameSync::IsInitialised())
            return static_cast<int32_t>(muSwaps - frame) > 0;
        // After a drain at frame 7, frames up to 7 count as finished (7 - 7 = 0) but frame 8 does
        // not (-1).
        return WiiFrameSync::IsFrameFinished(frame) || (mbDrained && static_cast<int32_t>(muDrainedFrame - frame) >= 0);
    }
    // The frame being recorded never finishes by waiting: once everything
    // issued so far has run, what it marked counts as finished too.
    void WaitForGpu() override
    {
        if (!WiiFrameSync::IsInitialised())
        {
            if (Gx::IsInitialized())
                Gx::DrawDone();
            // Ending the frame here makes everything stamped so far count as finished, so a caller
            // that loops until a resource is idle gets out.
            Advance();
            return;
        }
        WiiFrameSync::WaitForGPUIdle();
        Gx::DrawDone();
        muDrainedFrame = WiiFrameSync::GetCurrentFrame();
        mbDrained = true;
    }
    void Advance() { ++muSwaps; }

private:
    // Starts at 1 because a stamp of 0 means the resource was never marked.
    uint32_t muSwaps = 1;
    uint32_t muDrainedFrame = 0;
    bool mbDrained = false;
};

DefaultFrameClock gDefaultClock;
GpuFrameClock* gpClock = &gDefaultClock;
InlineList mResourcesToDelete;

// The list node is a member of the resource, so the resource must be unlinked before it comes
// here.
void freeResource(WiiDmaResource* resource)
{
    Memory::Free(resource->GetData());
    delete resource;
}

} // namespace

void WiiDmaResource::MarkUsed()
{
    muFrame = WiiDmaResourceManager::GetFrameClock().GetCurrentFrame();
}

bool WiiDmaResource::IsInUse() const
{
    return muFrame != 0 && !WiiDmaResourceManager::GetFrameClock().IsFrameFinished(muFrame);
}

WiiDmaResource* WiiDmaResourceManager::AllocDmaResource(uint32_t bytes)
{
    auto* resource = new WiiDmaResource();
    if (!resource)
        return nullptr;
    // An empty request still asks for one byte, so a null result can only mean that memory ran
    // out.
    resource->mpData = static_cast<uint8_t*>(Memory::Malloc(bytes ? bytes : 1, &GfxOsMemTokenDefault, 32));
    if (!resource->mpData)
    {
        delete resource;
        return nullptr;
    }
    return resource;
}

void WiiDmaResourceManager::DeleteDmaResource(WiiDmaResource* resource)
{
    // Even an idle resource waits for the next flush. Hand each one over once only, as it has a
    // single node to be linked by.
    if (resource)
        mResourcesToDelete.PushBack(&resource->mNode);
}

void WiiDmaResourceManager::FlushUnusedDmaResources()
{
    _freePending(false);
}

// Once the GPU has drained nothing can still read a resource, whatever frame
// it was stamped with (a clock swapped since, or frames never ended).
void WiiDmaResourceManager::FlushAllDmaResources()
{
    // The first pass frees what is already finished, so the wait is paid only when something is
    // left.
    _freePending(false);
    if (mResourcesToDelete.IsEmpty())
        return;
    gpClock->WaitForGpu();
    _freePending(true);
}

void WiiDmaResourceManager::_freePending(bool all)
{
    for (ListNode* node = mResourcesToDelete.GetHead(); node;)
    {
        // Fetched first because freeing the resource destroys the node along with it.
        ListNode* next = node->GetNext();
        auto* resource = static_cast<WiiDmaResource*>(node->GetData());
        if (all || !resource->IsInUse())
        {
            mResourcesToDelete.Remove(node);
            freeResource(resource);
        }
        node = next;
    }
}

uint32_t WiiDmaResourceManager::GetNumResourcesToDelete()
{
    return mResourcesToDelete.GetCount();
}

bool WiiDmaResourceManager::AllocArena(uint32_t bytes)
{
    FreeArena();
    // Rounding down keeps both halves aligned: 1000 bytes give halves of 480, and fewer than 64
    // bytes give 0 and fail. The previous arena is gone by then either way.
    const uint32_t half = bytes / 2 / kArenaAlignment * kArenaAlignment;
    if (half == 0)
        return false;
    auto* block = static_cast<uint8_t*>(Memory::Malloc(half * 2ul, &GfxOsMemTokenDefault, kArenaAlignment));
    if (!block)
        return false;
    mpaResourceArenaHalves[0] = block;
    mpaResourceArenaHalves[1] = block + half;
    muResourceArenaHalfSize = half;
    muResourceArenaWhich = 0;
    mpResourceArenaCurrent = block;
    muResourceArenaMaxUsed = 0;
    return true;
}

void WiiDmaResourceManager::FreeArena()
{
    // Both halves are one allocation, so only the first pointer is freed.
    Memory::Free(mpaResourceArenaHalves[0]);
    mpaResourceArenaHalves[0] = mpaResourceArenaHalves[1] = nullptr;
    mpResourceArenaCurrent = nullptr;
    muResourceArenaHalfSize = muResourceArenaWhich = muResourceArenaMaxUsed = 0;
}

void* WiiDmaResourceManager::AllocArenaResource(uint32_t bytes)
{
    if (!mpResourceArenaCurrent)
        return nullptr;
    auto* half = static_cast<uint8_t*>(mpaResourceArenaHalves[muResourceArenaWhich]);
    // Sizes round up (33 takes 64) so the next block stays aligned. The 64-bit sum keeps a size
    // near 4 GB from wrapping to a small one that would seem to fit.
    const uint64_t rounded = (uint64_t(bytes) + kArenaAlignment - 1) / kArenaAlignment * kArenaAlignment;
    const uint64_t used = static_cast<uint64_t>(mpResourceArenaCurrent - half);
    if (used + rounded > muResourceArenaHalfSize)
        return nullptr;
    void* block = mpResourceArenaCurrent;
    mpResourceArenaCurrent += rounded;
    return block;
}

void WiiDmaResourceManager::FlushArena()
{
    if (!mpResourceArenaCurrent)
        return;
    const auto used = static_cast<uint32_t>(mpResourceArenaCurrent -
                                            static_cast<uint8_t*>(mpaResourceArenaHalves[muResourceArenaWhich]));
    // Measured before the flip, since the use is the distance from the start of the current half.
    if (used > muResourceArenaMaxUsed)
        muResourceArenaMaxUsed = used;
    muResourceArenaWhich ^= 1;
    // Filling restarts at the beginning of the other half, so blocks taken from it before the
    // previous flip are about to be overwritten.
    mpResourceArenaCurrent = static_cast<uint8_t*>(mpaResourceArenaHalves[muResourceArenaWhich]);
}

void WiiDmaResourceManager::OnBufferSwap()
{
    // Advancing first lets the flush below free resources of the frame just ended: stamp 4 against
    // count 5 is finished.
    gDefaultClock.Advance();
    FlushUnusedDmaResources();
    FlushArena();
}

void WiiDmaResourceManager::SetFrameClock(GpuFrameClock* clock)
{
    // The clock is not owned and must outlive its use here. Existing stamps stay as they are and
    // are compared against the new clock's frames.
    gpClock = clock ? clock : &gDefaultClock;
}

GpuFrameClock& WiiDmaResourceManager::GetFrameClock()
{
    return *gpClock;
}

} // namespace Qorv
