#pragma once
// The frame-sync device of the running program: the graphics library's FIFO
// (tokens and breakpoints arrive while it runs), in a window GL fences behind
// each token so a frame counts as finished only once the GL work before it
// has, and the display's retrace clock: the host time base at 60 retraces a
// second (headless, the virtual clock the main loop moves on), so headless
// runs are deterministic and as fast as the host allows.
#include "engine/gfx/device/FrameSync.h"

#include <cstdint>

namespace Qorv {

class GxFrameSyncDevice final : public FrameSyncDevice
{
public:
    static GxFrameSyncDevice* Get();

    void Install();           // takes the FIFO's callbacks and starts counting retraces from now
    void Uninstall();         // gives them back
    bool IsInstalled() const; // false once the FIFO was shut down under it

    void SetDrawSync(uint16_t token) override;
    void Flush() override;
    uint32_t GetWritePointer() override;
    void EnableBreakPoint(uint32_t writePointer) override;
    void DisableBreakPoint() override;
    void CopyDisp(void* displayBuffer, bool clear) override;
    void ShowBuffer(void* displayBuffer) override;
    void Poll() override;
    void WaitForEvent() override;

private:
    static void _onToken(uint16_t token);
    static void _onBreakPoint();
    bool _deliverFences(uint64_t timeoutNs);
    bool _deliverRetraces();
    void _raiseRetrace();
    bool _checkIdleBreakPoint();

    static constexpr uint32_t kMaxFences = 64;
    struct SFence
    {
        uint64_t muFence;
        uint16_t muToken;
    };
    SFence maFences[kMaxFences] = {};
    uint32_t muFenceRead = 0;
    uint32_t muFenceCount = 0;
    uint64_t muHostRetrace = 0;  // the host clock's retrace last counted
    uint32_t muRetraceCount = 0; // retraces raised: the host's and those a wait forced
    uint32_t muBreakPoint = 0;
    bool mbBreakPointEnabled = false;
    bool mbBreakPointReported = false;
    uint32_t muRaised = 0; // events raised so far
};

} // namespace Qorv
