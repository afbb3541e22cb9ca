// Blob shadows drawn headless onto a grey frame seen from above: the level's
// blob texture darkens the middle of each quad by the blob's alpha and leaves
// its corners alone; without a texture the quad is its flat colour.
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/visual/CShadowBlob.h"
#include "framework/visual/ShadowBlobManager.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::Vector3;

namespace {

// Red, green and blue are equal, so the tests can judge a pixel by its red byte alone. Expected
// values are worked from this level: black at alpha 0.3 leaves 160 * 0.7 = 112.
constexpr uint8_t kGrey = 160;

// Black, opaque in the middle and clear from three quarters of the radius out.
void LoadBlobRaster()
{
    Qorv::Tools::SRasterImage image;
    image.name = "Blob";
    image.width = image.height = 16;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Distance from the image centre, which lies between texels 7 and 8 (hence 7.5),
            // divided by the half width 8. Texel (7, 7) gives about 0.09 and is opaque; corner (0,
            // 0) gives about 1.33 and is clear.
            const float r = std::sqrt((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)) / 8.0f;
            // Alpha falls linearly between 0.4 and 0.75: r = 0.5 gives 255 * 0.25 / 0.35, cut to
            // 182. The outer cases are settled first, so the cast stays within a byte.
            const uint8_t a = r >= 0.75f ? 0 : r <= 0.4f ? 255 : static_cast<uint8_t>(255.0f * (0.75f - r) / 0.35f);
            image.rgba.insert(image.rgba.end(), {0, 0, 0, a});
        }
    Qorv::Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(image));
    QorvTest::ByteStream stream(writer.Bytes());
    ASSERT_NE(0u, Qorv::RasterDictionaryFile::Read(stream.Get(), nullptr));
}

struct BlobShadowImageTest : QorvTest::RenderImageTest
{
    QorvTest::CameraPtr mpCamera;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip in the base SetUp returns from that call alone, so it has to be checked here
        // before anything touches the GPU.
        if (IsSkipped())
            return;
        StartRenderContext();
        Gx::SetCurrentMtx(0);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        LoadBlobRaster();
        // Looking straight down at the ground from 10 units up.
        mpCamera.reset(Qorv::Camera::Create());
        mpCamera->SetPosition(Vector3(0, 10, 0));
        mpCamera->SetLeft(Vector3(1, 0, 0));
        // The view runs along -Y, so up has to be another axis. With +Z up, world +Z points to the
        // top of the frame.
        mpCamera->SetUp(Vector3(0, 0, 1));
        mpCamera->SetAt(Vector3(0, -1, 0));
        mpCamera->SetHorizFov(1.0471976f);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Far, 100.0f);
        mpCamera->SetViewport(Qorv::Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
        ShadowBlobManager::Init();
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a skipped SetUp, when none of this was created.
        if (!Qorv::Platform::GpuIsUp())
            return;
        // The blob manager may still hold the raster it was given, so it goes before the raster
        // manager.
        ShadowBlobManager::Shutdown();
        Qorv::RasterManager::DestroyInstance();
        mpCamera.reset();
        RestoreStartUpStage();
        Gx::SetCopyClear(0, 0, 0, 255);
        StopRenderContext();
    }

    // Copies twice: the first copy clears the frame to grey, the second shows what was drawn
    // since. Rendering also empties the blob list, so a second call without new blobs gives a
    // plain grey frame.
    std::vector<uint8_t> Draw()
    {
        Gx::SetCopyClear(kGrey, kGrey, kGrey, 255);
        Gx::CopyDisp(true);
        mpCamera->Begin();
        ShadowBlobManager::Render();
        mpCamera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The screen position of a ground point.
    void Screen(const Vector3& world, float& x, float& y) const
    {
        Vector3 s;
        ASSERT_TRUE(mpCamera->GetScreenCoords(s, world));
        // GetScreenCoords yields fractions of the frame, scaled here to pixels.
        x = s.x * QorvTest::kFrameWidth;
        y = s.y * QorvTest::kFrameHeight;
    }
    // The point must lie on screen, as its coordinates are cut to unsigned pixel numbers. Red is
    // the top byte of the packed pixel.
    uint32_t Red(const std::vector<uint8_t>& frame, const Vector3& world) const
    {
        float x = 0, y = 0;
        Screen(world, x, y);
        return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, unsigned(x), unsigned(y)) >> 24;
    }
};

TEST_F(BlobShadowImageTest, TheTextureDarkensTheMiddleByTheBlobsAlpha)
{
    ShadowBlobManager::SetTexture(Qorv::RasterManager::GetInstance()->FindRaster("Blob", nullptr));
    CShadowBlob onGround;
    CShadowBlob higher;
    onGround.SetSize(1.0f, 1.0f);
    higher.SetSize(1.0f, 1.0f);
    onGround.SetAltitudeAndNormal(0.0f, Vector3(0, 1, 0)); // alpha 0.3
    higher.SetAltitudeAndNormal(3.0f, Vector3(0, 1, 0));   // alpha 0.15
    onGround.AddToRenderList(Vector3(-2, 0, 0), Vector3(0, 0, 1));
    higher.AddToRenderList(Vector3(2, 3, 0), Vector3(0, 0, 1)); // its blob lies on the ground below
    const std::vector<uint8_t> frame = Draw();
    EXPECT_NEAR(Red(frame, Vector3(-2, 0, 0)), kGrey * 0.7f, 2.0f);
    EXPECT_NEAR(Red(frame, Vector3(2, 0, 0)), kGrey * 0.85f, 2.0f);
    // The point is 0.9 from the blob's centre on both axes, inside the quad but at r of about
    // 1.27, where the texture's alpha is 0. Nothing is blended, so the match is exact.
    EXPECT_EQ(Red(frame, Vector3(-2.9f, 0, 0.9f)), kGrey) << "the texture's clear corner";
    EXPECT_EQ(Red(frame, Vector3(0, 0, 0)), kGrey) << "between the blobs";
    EXPECT_EQ(ShadowBlobManager::GetCount(), 0u);
    EXPECT_EQ(Red(Draw(), Vector3(-2, 0, 0)), kGrey) << "the list was emptied by the draw";
}

TEST_F(BlobShadowImageTest, WithoutATextureTheQuadIsItsFlatColour)
{
    CShadowBlob blob;
    blob.SetSize(1.0f, 2.0f);
    blob.SetAltitudeAndNormal(0.0f, Vector3(0, 1, 0));
    blob.AddToRenderList(Vector3(0, 0, 0), Vector3(0, 0, 1));
    const std::vector<uint8_t> frame = Draw();
    // The untextured quad is white at alpha 0.3: 160 + 95 * 0.3 = 188.5.
    const float white = kGrey + (255 - kGrey) * 0.3f;
    EXPECT_NEAR(Red(frame, Vector3(0, 0, 0)), white, 2.0f);
    EXPECT_NEAR(Red(frame, Vector3(1.9f, 0, 0.9f)), white, 2.0f) << "length across, width along forward";
    // Sizes count from the centre: the quad reaches 1 along Z and 2 along X, so 1.5 and 2.5 fall
    // just outside.
    EXPECT_EQ(Red(frame, Vector3(0, 0, 1.5f)), kGrey);
    EXPECT_EQ(Red(frame, Vector3(2.5f, 0, 0)), kGrey);
}

} // namespace
