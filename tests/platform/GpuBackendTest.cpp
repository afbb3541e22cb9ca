// The headless display: frames kept in the frame buffer (the display copy
// trades buffers instead of copying, and skips clears it does not need) and
// the virtual retrace clock.
#include "platform/GpuBackend.h"
#include "platform/HostTime.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;

namespace {

struct HeadlessDisplayTest : QorvTest::HeadlessGxTest<>
{
    void TearDown() override
    {
        Gx::Shutdown();
        Platform::SetVirtualTime(false);
    }

    // The shown frame's pixel at (x, y) as 0xRRGGBBAA.
    static uint32_t shown(unsigned x, unsigned y)
    {
        return QorvTest::PixelAt(QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight),
                                 QorvTest::kFrameWidth, x, y);
    }
    static void drawLeftHalf()
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const uint8_t white[4] = {255, 255, 255, 255};
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetProjection(identity);
        Gx::SetBlendMode(Gx::kBlendNone);
        Gx::SetZMode(false, false);
        Gx::SetTexture(nullptr);
        Gx::DrawRect(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    }
};

} // namespace

// Each step is one frame: what it draws, its copy-clear colour and clear
// flag, and the pixels shown after its display copy (left half, right half).
TEST_F(HeadlessDisplayTest, DisplayCopiesShowEachFrameAndClearTheNext)
{
    struct SStep
    {
        bool mbDraw;
        uint32_t muClear; // 0xRRGGBBAA
        bool mbClear;
        uint32_t muLeft;
        uint32_t muRight;
    };
    const uint32_t white = 0xFFFFFFFF, red = 0xFF0000FF, blue = 0x0000FFFF, black = 0x000000FF;
    const SStep steps[] = {
        {true, red, true, white, black},  // the frame was cleared black at start-up
        {false, red, true, red, red},     // nothing drawn: the red clear shows
        {false, blue, true, red, red},    // the frame was cleared red before blue was asked for
        {false, blue, true, blue, blue},  // the clear to blue was not skipped
        {true, blue, false, white, blue}, // a copy without clear keeps the frame...
        {false, blue, true, white, blue}, // ...so the next copy shows it again
        {false, blue, true, blue, blue},
    };
    int index = 0;
    for (const SStep& step : steps)
    {
        Gx::SetCopyClear(uint8_t(step.muClear >> 24), uint8_t(step.muClear >> 16), uint8_t(step.muClear >> 8),
                         uint8_t(step.muClear));
        if (step.mbDraw)
            drawLeftHalf();
        Gx::CopyDisp(step.mbClear);
        EXPECT_EQ(step.muLeft, shown(100, 240)) << "step " << index;
        EXPECT_EQ(step.muRight, shown(540, 240)) << "step " << index;
        ++index;
    }
}

// Frames whose drawing is skipped show nothing new and leave no pixels, but
// their clears run: the next frame drawn is the one a full run would draw.
// Draws kept (a raster sampled in later frames) run all the same.
TEST_F(HeadlessDisplayTest, SkippedFramesLeaveNoPixelsButKeepTheirClears)
{
    struct SStep
    {
        bool mbSkipped;
        bool mbDraw; // kept when mbKept
        bool mbKept;
        uint32_t muClear; // 0xRRGGBBAA
        bool mbClear;
        uint32_t muLeft; // shown after the frame
        uint32_t muRight;
    };
    const uint32_t white = 0xFFFFFFFF, red = 0xFF0000FF, blue = 0x0000FFFF, black = 0x000000FF;
    const SStep steps[] = {
        {false, true, false, red, true, white, black},
        {true, true, false, blue, true, white, black}, // skipped: the last picture stays
        {false, false, false, blue, true, blue, blue}, // the skipped frame's clear to blue ran
        {true, true, false, blue, false, blue, blue},  // a skipped draw, its copy keeping the frame...
        {false, false, false, blue, true, blue, blue}, // ...left nothing in it
        {true, false, false, red, true, blue, blue},   // a clear asked for while skipped...
        {false, true, false, red, true, white, red},   // ...is the background of the next frame drawn
        {true, true, true, blue, false, white, red},   // a kept draw in a skipped frame...
        {false, false, false, blue, true, white, red}, // ...stays in the frame
    };
    // The backend outlives each test: the frame starts, and is left, cleared black.
    const auto clearBlack = [] {
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
    };
    clearBlack();
    int index = 0;
    for (const SStep& step : steps)
    {
        Gx::SetDrawsSkipped(step.mbSkipped);
        Gx::SetCopyClear(uint8_t(step.muClear >> 24), uint8_t(step.muClear >> 16), uint8_t(step.muClear >> 8),
                         uint8_t(step.muClear));
        Gx::SetDrawsKept(step.mbKept);
        if (step.mbDraw)
            drawLeftHalf();
        Gx::SetDrawsKept(false);
        Gx::CopyDisp(step.mbClear);
        EXPECT_EQ(step.muLeft, shown(100, 240)) << "step " << index;
        EXPECT_EQ(step.muRight, shown(540, 240)) << "step " << index;
        ++index;
    }
    clearBlack();
}

TEST_F(HeadlessDisplayTest, EachFrameMovesTheVirtualClockByItsFlipInterval)
{
    Platform::SetVirtualTime(true);
    EXPECT_EQ(0u, Platform::GetTicks());
    Platform::GpuSwap(); // shows nothing and waits for nothing
    EXPECT_EQ(0u, Platform::GetTicks());
    Platform::GpuWaitForNextFrame(2);
    EXPECT_EQ(2u * Platform::kTicksPerRetrace, Platform::GetTicks());
    Platform::GpuWaitForNextFrame(1);
    EXPECT_EQ(3u * Platform::kTicksPerRetrace, Platform::GetTicks());
    EXPECT_EQ(Platform::kTicksPerSecond / 20, Platform::GetTicks()); // three retraces at 60 Hz
}
