#pragma once
// A deterministic GPU and display for the frame-sync protocol. The FIFO is a
// list of tokens and display copies; the GPU executes it only when told
// (RunGpu), or at every flush when mbFastGpu is set, stopping at the
// breakpoint as the hardware does. Retraces happen when the test says, or one
// per wait when nothing else can move (a waiting CPU sleeps until the
// display's next retrace).
#include "engine/gfx/device/FrameSync.h"

#include <cstdint>
#include <vector>

namespace QorvTest {

class FakeFrameSyncDevice : public Qorv::FrameSyncDevice
{
public:
    struct SCopy
    {
        void* mpTarget;
        void* mpShownThen; // what the display showed while the copy ran
        uint32_t muRetrace;
    };
    struct SFlip
    {
        void* mpShown;
        uint32_t muRetrace;
    };

    void SetDrawSync(uint16_t token) override { maFifo.push_back({kToken, token, nullptr}); }
    void Flush() override
    {
        if (mbFastGpu)
            RunGpu();
    }
    uint32_t GetWritePointer() override { return static_cast<uint32_t>(maFifo.size()); }
    void EnableBreakPoint(uint32_t writePointer) override
    {
        mbBreakPoint = true;
        mbReported = false;
        muBreakPoint = writePointer;
    }
    void DisableBreakPoint() override { mbBreakPoint = false; }
    void CopyDisp(void* displayBuffer, bool) override { maFifo.push_back({kCopy, 0, displayBuffer}); }
    void ShowBuffer(void* displayBuffer) override
    {
        mpShown = displayBuffer;
        maFlips.push_back({displayBuffer, muRetrace});
    }
    void Poll() override {}
    void WaitForEvent() override
    {
        ++muWaits;
        if (!RunGpu())
            Retrace();
    }

    // Executes until the FIFO is empty or the GPU stands at the breakpoint;
    // whether anything ran or was raised.
    bool RunGpu()
    {
        if (mbRunning)
            return false; // a handler's flush: the outer run goes on
        mbRunning = true;
        bool progressed = false;
        for (;;)
        {
            if (mbBreakPoint && muRead == muBreakPoint)
            {
                if (mbReported)
                    break;
                mbReported = true;
                progressed = true;
                Qorv::WiiFrameSync::RaiseBreakPoint();
                continue; // moved or disabled by the handler, or still here
            }
            if (muRead == maFifo.size())
                break;
            const SItem item = maFifo[muRead++];
            progressed = true;
            if (item.meKind == kToken)
                Qorv::WiiFrameSync::RaiseDrawSync(item.muToken);
            else
                maCopies.push_back({item.mpBuffer, mpShown, muRetrace});
        }
        mbRunning = false;
        return progressed;
    }
    void Retrace() { Qorv::WiiFrameSync::RaiseRetrace(++muRetrace); }
    bool IsHeld() const { return mbBreakPoint && muRead == muBreakPoint && muRead < maFifo.size(); }

    bool mbFastGpu = false;
    uint32_t muRetrace = 0;
    uint32_t muWaits = 0;
    void* mpShown = nullptr;
    std::vector<SCopy> maCopies;
    std::vector<SFlip> maFlips;

private:
    enum EKind
    {
        kToken,
        kCopy,
    };
    struct SItem
    {
        EKind meKind;
        uint16_t muToken;
        void* mpBuffer;
    };
    std::vector<SItem> maFifo;
    uint32_t muRead = 0;
    uint32_t muBreakPoint = 0;
    bool mbBreakPoint = false;
    bool mbReported = false;
    bool mbRunning = false;
};

} // namespace QorvTest
