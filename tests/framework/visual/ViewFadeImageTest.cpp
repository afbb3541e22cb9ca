// Fades drawn headless over a known frame: the blended bytes a half-way fade
// leaves inside its view, the untouched ones outside, and a whole-screen fade.
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "framework/camera/CView.h"
#include "framework/visual/CViewFade.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Gx = Qorv::Gx;
using Qorv::Color;

namespace {

// The known frame the fades are drawn over.
constexpr uint8_t kBackground[3] = {200, 100, 40};

// Draws fades on the headless graphics device and checks pixels of the frame it shows. SetUp
// starts the device, makes a render context of its own current and empties ViewFadeManager; a test
// then starts fades, steps them with Update, and calls Draw and ExpectPixel. The device, the
// current context and the fade manager are shared state, so TearDown blackens the frame, restores
// the earlier context and shuts the device down.
struct ViewFadeImageTest : QorvTest::HeadlessGxTest<>
{
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one has to stop
        // by itself before it touches the device.
        if (IsSkipped())
            return;
        Qorv::RenderInternals::Reset();
        Qorv::VertexFormatManager::FlushVAT();
        mpPrevious = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        Gx::SetCurrentMtx(0);
        Gx::SetTexture(nullptr);
        ViewFadeManager::Flush();
        ViewFadeManager::Init();
    }
    void TearDown() override
    {
        // TearDown runs even after a skipped SetUp, when there may be no device to clean up.
        if (!Qorv::Platform::GpuIsUp())
            return;
        ViewFadeManager::Flush();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true); // other tests find the frame black
        Gx::Flush();
        // The earlier context becomes current before mpContext is destroyed, so the current
        // pointer does not refer to a deleted context.
        Qorv::RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        Qorv::Platform::GpuMakeCurrent();
        Qorv::WiiDmaResourceManager::FlushAllDmaResources();
        Qorv::VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        Qorv::RenderInternals::Reset();
    }

    // The fades drawn over a frame cleared to the background.
    static std::vector<uint8_t> Draw()
    {
        // The clear colour takes effect through a copy that clears: the first CopyDisp leaves the
        // background in the frame, the fades go over it, and the second CopyDisp shows the result.
        Gx::SetCopyClear(kBackground[0], kBackground[1], kBackground[2], 255);
        Gx::CopyDisp(true);
        ViewFadeManager::Render();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    static void ExpectPixel(const std::vector<uint8_t>& frame, unsigned x, unsigned y, const uint8_t (&rgb)[3])
    {
        const uint32_t pixel = QorvTest::PixelAt(frame, QorvTest::kFrameWidth, x, y);
        for (int c = 0; c < 3; ++c)
        {
            // Red is in the top byte of the pixel, so the channels are shifted down by 24, 16 and
            // 8. A difference of up to 2 is accepted for rounding in the blend.
            const int got = int(pixel >> (24 - 8 * c)) & 0xFF;
            EXPECT_LE(std::abs(got - rgb[c]), 2) << "channel " << c << " at " << x << ", " << y << ": " << got;
        }
    }
};

// Source alpha blending of colour over the background, alpha as 8 bits.
void Blend(const Color& colour, uint8_t (&out)[3])
{
    // Adding 127 before dividing by 255 rounds to the nearest value. Colour (0, 0, 127) at alpha
    // 127 over (200, 100, 40) gives (100, 50, 83).
    const uint8_t source[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t((source[c] * colour.a + kBackground[c] * (255 - colour.a) + 127) / 255);
}

TEST_F(ViewFadeImageTest, AHalfWayFadeOfAViewBlendsOnlyInsideItsViewport)
{
    CView view;
    view.SetViewport(Qorv::Vector4(320, 0, 320, 240)); // the top right quarter
    ViewFadeManager::Fade(&view, Color(0, 0, 0, 0), Color(0, 0, 255, 255), 1.0f, nullptr);
    // Half of the one second has passed, so blue and alpha are both 127.5, cut to 127. The alpha
    // blends over the background as well as the colour being half-way.
    ViewFadeManager::Update(0.5f);
    Color current;
    ViewFadeManager::GetFade(&view)->GetColour().GetCurrentAsInt(current);
    ASSERT_EQ(Color(0, 0, 127, 127), current);
    uint8_t inside[3];
    Blend(Color(0, 0, 127, 127), inside);

    const std::vector<uint8_t> frame = Draw();
    ExpectPixel(frame, 480, 120, inside);
    // This sample and the next sit one pixel in from opposite corners of the view, so a quad that
    // is too small or shifted shows up.
    ExpectPixel(frame, 321, 1, inside);
    ExpectPixel(frame, 638, 238, inside);
    // The first two points lie just past the left and the bottom edge of the view, the third far
    // away from it.
    for (const auto& outside : {std::pair<unsigned, unsigned>{318, 120}, {480, 242}, {100, 400}})
        ExpectPixel(frame, outside.first, outside.second, kBackground);
}

TEST_F(ViewFadeImageTest, AFullScreenFadeCoversTheWholeFrameAndGoesWhenTransparent)
{
    // Both colours are opaque, so the background must not show through anywhere. At 1.5 of 2
    // seconds a quarter of the white remains, 63.75, cut to 63.
    Qorv::FullscreenFade::Fade(Color(255, 255, 255, 255), Color(0, 0, 0, 255), 2.0f, nullptr);
    ViewFadeManager::Update(1.5f); // three quarters of the way from white to black
    Color current;
    ViewFadeManager::GetFade(nullptr)->GetColour().GetCurrentAsInt(current);
    const uint8_t expected[3] = {current.r, current.g, current.b};
    EXPECT_EQ(63, current.r);
    std::vector<uint8_t> frame = Draw();
    for (const auto& at : {std::pair<unsigned, unsigned>{0, 0}, {639, 479}, {320, 240}, {5, 470}})
        ExpectPixel(frame, at.first, at.second, expected);

    // The fade starts from the colour now shown and takes no time, so it is fully transparent at
    // once and the next frame must show the plain background.
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 0), 0.0f, nullptr);
    ViewFadeManager::Update(0.0f);
    frame = Draw();
    ExpectPixel(frame, 320, 240, kBackground);
}

} // namespace
