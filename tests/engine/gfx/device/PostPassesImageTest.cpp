// Texture copies out of the frame and the bloom and depth blur drawn headless
// over a known frame.
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxCopy.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Gx = Qorv::Gx;
using Qorv::Color;

namespace {

struct PostPassesImageTest : QorvTest::HeadlessGxTest<>
{
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself before it touches the graphics state.
        if (IsSkipped())
            return;
        Qorv::RenderInternals::Reset();
        mpPrevious = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        Gx::SetCurrentMtx(0);
        Gx::SetTexture(nullptr);
        // Init does nothing on a manager that is already set up, so anything left over has to go
        // first for these buffer flags to count.
        ShutdownPasses();
        Qorv::OffscreenBufferManager::Init(Qorv::OffscreenBufferManager::kFlagFrameBufferCopy |
                                           Qorv::OffscreenBufferManager::kFlagDepthBufferCopy);
        Qorv::FullscreenEffects::Init();
        Qorv::Bloom::Init();
        Qorv::DepthBlur::Init();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown for a skipped test as well, and then there may be no GPU to
        // clean up.
        if (!Qorv::Platform::GpuIsUp())
            return;
        // The copy clears the frame behind it, so this wipes the picture to black and later tests
        // do not start on it.
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        Gx::Flush();
        ShutdownPasses();
        // The previous context becomes current before this one is destroyed, so the current
        // pointer does not dangle.
        Qorv::RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        Qorv::Platform::GpuMakeCurrent();
        Qorv::VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        Qorv::RenderInternals::Reset();
    }
    // Runs against the order of Init: the passes go first and the manager, whose buffers they use,
    // goes last.
    static void ShutdownPasses()
    {
        Qorv::DepthBlur::Shutdown();
        Qorv::Bloom::Shutdown();
        Qorv::FullscreenEffects::Shutdown();
        Qorv::OffscreenBufferManager::Shutdown();
    }
    // A dark frame with a white band in the middle.
    static void DrawKnownFrame()
    {
        // The clear colour takes effect when a copy clears, so a display copy is made just to fill
        // the frame with (20, 20, 30).
        Gx::SetCopyClear(20, 20, 30, 255);
        Gx::CopyDisp(true);
        Qorv::FullscreenEffects::BeginOrthographic();
        const Color white(255, 255, 255, 255);
        // The band starts at (300, 100) and is 40 wide and 280 high. It covers x 300 to 339 and y
        // 100 to 379, centred on (320, 240) in a 640 x 480 frame.
        Qorv::FullscreenEffects::RenderScreenQuadUntextured(300.0f, 100.0f, 40.0f, 280.0f, &white);
        Qorv::FullscreenEffects::EndOrthographic();
    }
    static int Red(const std::vector<uint8_t>& frame, unsigned x, unsigned y)
    {
        return int(QorvTest::PixelAt(frame, QorvTest::kFrameWidth, x, y) >> 24);
    }
};

TEST_F(PostPassesImageTest, CopiesTakeTheFramesCornerInEachFormat)
{
    DrawKnownFrame();
    // 8 x 8 texels straddling the band's left edge at (296, 200); box filtered to 4 x 4.
    std::vector<uint8_t> tiled(Gx::GetTexCopySize(4, 4, Gx::kCopyRGBA8));
    std::vector<uint8_t> red(Gx::GetTexCopySize(8, 8, Gx::kCopyI8));
    std::vector<uint8_t> depth(Gx::GetTexCopySize(8, 8, Gx::kCopyZ24));
    // One source rectangle serves all three copies. It spans x 296 to 303, so unfiltered columns 0
    // to 3 are dark and 4 to 7 lie in the band.
    Gx::SetTexCopySrc(296, 200, 8, 8);
    Gx::SetTexCopyDst(Gx::kCopyRGBA8, true);
    Gx::CopyTex(tiled.data(), false);
    Gx::SetTexCopyDst(Gx::kCopyI8, false);
    Gx::CopyTex(red.data(), false);
    Gx::SetTexCopyDst(Gx::kCopyZ24, false);
    // Only the last copy clears; clearing in an earlier one would leave the others nothing of the
    // drawn frame to read.
    Gx::CopyTex(depth.data(), true); // then cleared
    // The copies are queued commands, so the three vectors must stay alive and unread until the
    // GPU has finished here.
    Gx::DrawDone();
    // RGBA8 tiles: alpha and red pairs, then green and blue; texel (1, 0) averages x 298..299 (dark), (2, 0) 300..301.
    EXPECT_EQ(255, tiled[1 * 2]);         // alpha
    EXPECT_EQ(20, tiled[1 * 2 + 1]);      // red
    EXPECT_EQ(255, tiled[2 * 2 + 1]);     // inside the band
    // A 4 x 4 tile takes 64 bytes, 32 for alpha and red and 32 for green and blue, so the blue of
    // texel 1 is at 32 + 2 + 1 = 35.
    EXPECT_EQ(30, tiled[32 + 1 * 2 + 1]); // blue
    // I8: the red channel, 8 x 4 tiles.
    EXPECT_EQ(20, red[3]);
    EXPECT_EQ(255, red[4]);
    uint32_t far = 0;
    std::memcpy(&far, depth.data(), 4);
    EXPECT_EQ(0xFFFFFFu, far) << "the cleared frame's depth";

    // The test reads back what was copied to the display, so this copy has to come before the
    // read.
    Gx::CopyDisp(false);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_EQ(20, Red(frame, 302, 204)) << "the clearing copy cleared the band's corner to the copy-clear colour";
    // Still inside the band but below the copied rectangle, which ends at row 207, so the clear
    // must not have reached it.
    EXPECT_EQ(255, Red(frame, 302, 300));
}

TEST_F(PostPassesImageTest, BloomGlowsAroundTheBandAndLeavesTheFarFrame)
{
    DrawKnownFrame();
    Qorv::Bloom::SetEnabled(true);
    Qorv::Bloom::SetBloomTechnique(Qorv::Bloom::kSubtraction);
    // Taking 160 away leaves nothing of the background's 20 and 95 of the band's 255, so only the
    // band feeds the glow.
    Qorv::Bloom::SetSubtractionColor(160, 160, 160);
    Qorv::Bloom::SetBlurPasses(4);
    Qorv::Bloom::SetIntensity(1.0f);
    Qorv::Bloom::Render();
    Gx::CopyDisp(false);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_EQ(20, Red(frame, 40, 240)) << "far from the band";
    EXPECT_EQ(255, Red(frame, 320, 240));
    // The band's edge is at 300, so these samples lie 8 and 16 pixels outside it.
    EXPECT_GT(Red(frame, 292, 240), 20) << "the glow spreads past the band's edge";
    EXPECT_GT(Red(frame, 292, 240), Red(frame, 284, 240)) << "and fades with distance";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "bloom_band.png", frame, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

// A frame-sync breakpoint can hold the FIFO, and with it the frame copy,
// behind the CPU: the passes must work on the copy once it is made, not on
// what the buffer held before (which then overwrote the glow).
TEST_F(PostPassesImageTest, BloomWaitsForACopyHeldBehindABreakpoint)
{
    DrawKnownFrame();
    Gx::Flush();
    // The flush has already sent the band's drawing, so a breakpoint at the write pointer holds
    // back just what is recorded from here on, starting with the bloom's frame copy.
    Gx::EnableBreakPt(Gx::GetWritePointer());
    Qorv::Bloom::SetEnabled(true);
    Qorv::Bloom::SetBloomTechnique(Qorv::Bloom::kSubtraction);
    Qorv::Bloom::SetSubtractionColor(160, 160, 160);
    Qorv::Bloom::SetBlurPasses(4);
    Qorv::Bloom::SetIntensity(1.0f);
    Qorv::Bloom::Render();
    // Lifted once Render has returned and before the display copy, which has to show the finished
    // glow.
    Gx::DisableBreakPt();
    Gx::CopyDisp(false);
    const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_EQ(255, Red(frame, 320, 240));
    EXPECT_GT(Red(frame, 292, 240), 20) << "the glow of this frame's copy";
}

TEST_F(PostPassesImageTest, DepthBlurSoftensOnlyWhatLiesBehindTheFocus)
{
    DrawKnownFrame(); // drawn without depth: the whole frame lies at the far plane
    Qorv::DepthBlur::SetEnabled(true);
    Qorv::DepthBlur::SetAmount(1.0f);
    // With the focus at 0.5, the far plane falls on the last table entry, which has the full blur,
    // so the whole frame is softened.
    Qorv::DepthBlur::SetFocusDistance(0.5f);
    Qorv::DepthBlur::Render();
    Gx::CopyDisp(false);
    std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_GT(Red(frame, 296, 240), 20) << "the band's edge is blurred outwards";
    EXPECT_LT(Red(frame, 302, 240), 255);
    // A blur averages neighbours, so an area of one colour away from the band keeps its value.
    EXPECT_EQ(20, Red(frame, 40, 240));

    // The first Render changed the frame, so it is drawn anew. The same two pixels beside the edge
    // must now keep their sharp values, 20 outside and 255 inside.
    DrawKnownFrame();
    Qorv::DepthBlur::SetAmount(0.0f); // nothing happens
    Qorv::DepthBlur::Render();
    Gx::CopyDisp(false);
    frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_EQ(20, Red(frame, 296, 240));
    EXPECT_EQ(255, Red(frame, 302, 240));
}

} // namespace
