// Beams and a zap drawn headless through a perspective camera, advanced by
// fixed steps: a laser and a fire beam, and a two-segment zap that tapers
// from its start to its end. Pixels are read from the shown frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/Random.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/view/Camera.h"
#include "framework/effect/CEffectFireBeam.h"
#include "framework/effect/CEffectZap.h"
#include "framework/render/RenderSys.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"

namespace {

namespace Gx = Qorv::Gx;
using Qorv::Vector3;

constexpr float kStep = 1.0f / 30.0f;
// Half the height of the view at depth 10 (60 degrees across, 4:3).
constexpr float kHalfHeightAt10 = 10.0f * 0.57735027f * 0.75f;

// Draws on a black frame with the camera ten units in front of the plane z = 0, so that a world
// position on that plane can be turned into the pixel to check.
struct ZapImageTest : QorvTest::RenderImageTest
{
    QorvTest::CameraPtr mpCamera;
    uint32_t muSavedRandom = 0;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // The base setup may skip the test. TearDown has the matching check and returns early when
        // the GPU is not up, since nothing below was then started.
        if (IsSkipped())
            return;
        StartRenderContext();
        Gx::SetCurrentMtx(0);
        // No depth test or depth writes, so what is drawn later covers what came before.
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetTexture(nullptr);
        Gx::SetCopyClear(0, 0, 0, 255);
        // The copy also clears to the black just set, so the first frame starts empty.
        Gx::CopyDisp(true);
        ASSERT_TRUE(Qorv::SfxVertexBuffer::Init());
        Qorv::VertexFormatManager::ResolveAllFormats();
        mpCamera.reset(Qorv::Camera::Create());
        mpCamera->SetPosition(Vector3(0, 0, -10));
        // 60 degrees in radians, the angle kHalfHeightAt10 is worked out from; changing one
        // without the other would make At() read the wrong pixels.
        mpCamera->SetHorizFov(1.0471976f);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Far, 200.0f);
        mpCamera->SetViewport(Qorv::Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
        RenderSys::uCurrentView = 0;
        muSavedRandom = Qorv::gDefaultRandom.GetState();
    }
    void TearDown() override
    {
        if (!Qorv::Platform::GpuIsUp())
            return;
        Qorv::gDefaultRandom.SetSeed(muSavedRandom);
        Qorv::SfxVertexBuffer::Shutdown();
        // Released here and not left to the fixture's destructor, which runs only after the render
        // context has stopped.
        mpCamera.reset();
        RestoreStartUpStage();
        StopRenderContext();
    }

    template <class Draw>
    std::vector<uint8_t> Frame(Draw draw)
    {
        mpCamera->Begin();
        draw();
        mpCamera->End();
        // Shows what was drawn and clears for the next frame, so the pixels must be read from the
        // shown copy.
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The pixel of a point on the plane z = 0, ten units in front of the
    // camera; looking down +z, +x is to the left.
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        // Scales to the -1 to 1 range of the view: half the width at this depth is about 5.77 and
        // half the height 4.33, so the point (3.5, 1) lands at about (-0.61, 0.23).
        return QorvTest::PixelAtClip(rgba, QorvTest::kFrameWidth, QorvTest::kFrameHeight,
                                     -x / (kHalfHeightAt10 * 4.0f / 3.0f), y / kHalfHeightAt10);
    }
};

TEST_F(ZapImageTest, ALaserIsAThinLineAndAFireBeamAWideBand)
{
    CEffectFireBeam laser;
    CEffectFireBeam fire;
    for (CEffectFireBeam* beam : {&laser, &fire})
    {
        ASSERT_TRUE(beam->Init(nullptr, nullptr));
        beam->Enable();
    }
    laser.SetLaserWidth(0.04f);
    laser.SetLaserColor(Qorv::Color(255, 0, 0, 255));
    laser.SetPosition(Vector3(-4, 1, 0), Vector3(4, 1, 0));
    fire.SetDrawFireBeam(true);
    fire.SetFireBeamWidth(0.4f);
    fire.SetFireBeamColor(Qorv::Color(0, 255, 0, 255));
    fire.SetPosition(Vector3(-4, -1, 0), Vector3(4, -1, 0));
    const std::vector<uint8_t> frame = Frame([&] {
        for (CEffectFireBeam* beam : {&laser, &fire})
        {
            beam->Update(kStep);
            // The quad is turned towards the camera, so the beam needs the camera before it
            // renders.
            beam->PerCameraPreRender(*mpCamera);
            beam->Render();
        }
    });
    EXPECT_EQ(At(frame, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(At(frame, 3.5f, 1), 0xFF0000FFu);
    // The laser reaches 0.04 to either side of y = 1, far short of 1.2. The fire beam covers -1.4
    // to -0.6, which takes in -1.3 and leaves out -1.5.
    EXPECT_EQ(At(frame, 0, 1.2f), QorvTest::kBlackPixel) << "the laser is thin";
    EXPECT_EQ(At(frame, 0, -1), 0x00FF00FFu);
    EXPECT_EQ(At(frame, -3.5f, -1.3f), 0x00FF00FFu) << "the fire beam is wide";
    EXPECT_EQ(At(frame, 0, -1.5f), QorvTest::kBlackPixel);
    EXPECT_EQ(At(frame, 4.5f, -1), QorvTest::kBlackPixel) << "it ends at its end point";
    EXPECT_EQ(At(frame, 0, 0), QorvTest::kBlackPixel);
    QorvTest::ExpectLikeReferenceImage(__FILE__, "zap_beams.png", frame, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
}

TEST_F(ZapImageTest, AFireBeamTextureScrollsAlongTheBeam)
{
    // Eight rows: the first half white, the second black; v runs down the rows.
    Qorv::Raster* raster = Qorv::Raster::Create();
    ASSERT_TRUE(raster->Allocate(8, 8, 1, Qorv::ColorFormat::kI8, 0, Qorv::Raster::kPoolDefault));
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            raster->GetPixels(0)[(y / 4) * 32 + (y % 4) * 8 + x] = y < 4 ? 255 : 0;
    CEffectFireBeam beam;
    ASSERT_TRUE(beam.Init(nullptr, raster));
    raster->RemoveRef(); // the beam's texture keeps it
    beam.Enable();
    beam.SetDrawFireBeam(true);
    beam.SetFireBeamWidth(0.4f);
    beam.SetFireBeamColor(Qorv::Color(0, 255, 0, 255));
    beam.SetPosition(Vector3(-4, 0, 0), Vector3(4, 0, 0));
    beam.SetTextureVelocity(-1.0f);
    auto draw = [&] {
        beam.PerCameraPreRender(*mpCamera);
        beam.Render();
    };
    // v = (x + 4) / 7 plus the scroll.
    std::vector<uint8_t> frame = Frame(draw);
    // (-1.9 + 4) / 7 = 0.3 falls in the white half, which leaves the beam's green as it is; (1.6 +
    // 4) / 7 = 0.8 falls in the black half.
    EXPECT_EQ(At(frame, -1.9f, 0), 0x00FF00FFu) << "v 0.3";
    EXPECT_EQ(At(frame, 1.6f, 0), QorvTest::kBlackPixel) << "v 0.8";
    // At -1 a second, half a second takes v from 0.3 to -0.2, which the repeating texture reads as
    // 0.8.
    beam.Update(0.5f);
    frame = Frame(draw);
    EXPECT_EQ(At(frame, -1.9f, 0), QorvTest::kBlackPixel) << "v 0.8 once scrolled by 0.5";
}

TEST_F(ZapImageTest, ATwoSegmentZapTapersFromItsStartToItsEnd)
{
    SEffectZapParams params;
    params.mColor = Qorv::Color(120, 170, 255, 255);
    params.muSegments = 2;
    params.muStrands = 2;
    params.FixupParams();
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    // Two nodes, two vertices, two strands and two views make 16.
    EXPECT_EQ(zap.GetVertexBuffer().GetCapacity(), 2u * 2u * 2u * 2u) << "two vertices a node, two views";
    zap.Enable();
    std::vector<uint8_t> frame;
    for (int i = 0; i < 3; ++i)
        frame = Frame([&] {
            zap.UpdatePosition(Vector3(-3, 0, 0), Vector3(3, 0, 0));
            zap.Update(kStep);
            zap.PerCameraPreRender(*mpCamera);
            zap.Render();
        });
    constexpr uint32_t kZap = 0x78AAFFFFu;
    EXPECT_EQ(At(frame, -2.8f, 0), kZap);
    // The edge runs straight from 0.35 to 0.125 over 6 units. At x = -2.8 it is still about 0.34,
    // so 0.28 is inside; at 2.9 it is about 0.13, so 0.08 is inside and 0.2 is not.
    EXPECT_EQ(At(frame, -2.8f, 0.28f), kZap) << "0.35 either side at the start";
    EXPECT_EQ(At(frame, 2.9f, 0.08f), kZap);
    EXPECT_EQ(At(frame, 2.9f, 0.2f), QorvTest::kBlackPixel) << "0.125 either side at the end";
    EXPECT_EQ(At(frame, 3.3f, 0), QorvTest::kBlackPixel);
    QorvTest::ExpectLikeReferenceImage(__FILE__, "zap_two_segments.png", frame, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

} // namespace
