// The shimmer and disintegrate shaders drawn headless: heat haze showing the
// frame copy at each vertex's own screen position, displaced by the warp; a
// model dissolving by a threshold on its pattern's red channel.
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/shader/DisintegrateShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

// Quads in one draw, position, colour and texture coordinate per corner; kept
// until the FIFO has run.
struct SQuads
{
    std::vector<float> mafPositions;
    std::vector<uint32_t> mauColours; // 0xRRGGBBAA
    std::vector<float> mafTexCoords;
    std::vector<uint16_t> mauIndices;

    void Add(float x0, float y0, float x1, float y1, float z, uint32_t rgba)
    {
        const auto first = static_cast<uint16_t>(mauColours.size());
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
        {
            mafPositions.insert(mafPositions.end(), {corners[i][0], corners[i][1], z});
            mauColours.push_back(rgba);
            mafTexCoords.insert(mafTexCoords.end(), {uv[i][0], uv[i][1]});
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            mauIndices.push_back(static_cast<uint16_t>(first + i));
    }

    void Draw() const
    {
        Gx::ClearVtxDesc();
        for (Gx::EVtxAttr attr : {Gx::kVaPos, Gx::kVaClr0, Gx::kVaTex0})
            Gx::SetVtxDesc(attr, Gx::kAttrIndex16);
        const Gx::VtxAttrFmt formats[] = {{Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0},
                                          {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0},
                                          {Gx::kVaTex0, Gx::kTexST, Gx::kF32, 0},
                                          {Gx::kVaNull, 0, 0, 0}};
        Gx::SetVtxAttrFmtv(0, formats);
        Gx::SetArray(Gx::kVaPos, mafPositions.data(), 12);
        Gx::SetArray(Gx::kVaClr0, mauColours.data(), 4);
        Gx::SetArray(Gx::kVaTex0, mafTexCoords.data(), 8);
        Gx::Begin(Gx::kPrimTriangles, 0, static_cast<uint16_t>(mauIndices.size()));
        for (uint16_t index : mauIndices)
            for (int attr = 0; attr < 3; ++attr)
                Gx::Index16(index);
        Gx::End();
    }
};

// An 8 x 8 intensity texture (one row of 8 x 4 tiles per four lines), texel (x, y) = value(x).
template <class F>
Texture* IntensityTexture(F value)
{
    Raster* raster = Raster::Create();
    if (!raster->Allocate(8, 8, 1, ColorFormat::kI8, 0, Raster::kPoolDefault))
        return nullptr;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            raster->GetPixels(0)[(y / 4) * 32 + (y % 4) * 8 + x] = value(x);
    Texture* texture = Texture::Create();
    texture->SetRaster(raster);
    raster->RemoveRef();
    return texture;
}

struct SurfaceEffectsImageTest : QorvTest::RenderImageTest
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        QorvTest::InitModelReading();
        StartRenderContext();
        LightManager::Init();
        screenSpace();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        ShimmerShader::SetFrameBufferTexture(nullptr);
        OffscreenBufferManager::Shutdown();
        LightManager::Init();
        RestoreStartUpStage();
        StopRenderContext();
    }

    // Identity transforms, one stage of vertex colour, no depth.
    static void screenSpace()
    {
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetProjection(QorvTest::kIdentityMatrix);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(rows, 0);
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetNumTevStages(1);
        Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
        Gx::SetTevOp(0, Gx::kTevPassClr);
    }
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return QorvTest::PixelAtClip(rgba, QorvTest::kFrameWidth, QorvTest::kFrameHeight, x, y);
    }
};

const uint32_t kStripes[8] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF,
                              0xFF00FFFF, 0x00FFFFFF, 0xFFFFFFFF, 0x808080FF};

} // namespace

// Eight coloured stripes are drawn and copied, the frame cleared, and a
// shimmer square drawn through a camera: unwarped it shows the stripes where
// they were; warped it shows them displaced, still nothing but stripe colours.
TEST_F(SurfaceEffectsImageTest, ShimmerShowsTheFrameCopyWarped)
{
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy);
    ASSERT_NE(nullptr, OffscreenBufferManager::GetFrameBufferCopy());
    ShimmerShader::SetFrameBufferTexture(OffscreenBufferManager::GetFrameBufferCopy());
    QorvTest::CameraPtr camera = QorvTest::LookingAtTheOrigin(5.0f);

    ShimmerShaderData data;
    ShaderPassInfo info;
    info.mpShaderData = &data;
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(ShimmerShader::kId);
    ASSERT_NE(nullptr, shader);
    auto drawWith = [&](float strength) {
        screenSpace();
        SQuads stripes;
        for (int i = 0; i < 8; ++i)
            stripes.Add(-1.0f + 0.25f * i, -1.0f, -0.75f + 0.25f * i, 1.0f, 0.5f, kStripes[i]);
        stripes.Draw();
        OffscreenBufferManager::UpdateFrameBufferCopy();
        Gx::CopyDisp(true); // shown, and the frame cleared

        data.mfWarpStrength = strength;
        SQuads haze;
        haze.Add(-2.5f, -2.0f, 2.5f, 2.0f, 0.0f, 0xFFFFFFFF);
        mpContext->SetWorldMatrix(Matrix4::IDENTITY);
        camera->Begin();
        shader->Setup();
        shader->SetupPass(0, &info);
        haze.Draw();
        shader->Cleanup();
        camera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    };

    const std::vector<uint8_t> still = drawWith(0.0f);
    EXPECT_EQ(0x000000FFu, At(still, -0.95f, 0.95f)) << "outside the square the frame stays cleared";
    for (int i = 1; i < 7; ++i) // the square covers most of the screen
        EXPECT_EQ(kStripes[i], At(still, -0.875f + 0.25f * i, 0.1f)) << "stripe " << i;

    const std::vector<uint8_t> warped = drawWith(1.0f);
    size_t moved = 0;
    for (unsigned y = 140; y < 340; ++y)
        for (unsigned x = 200; x < 440; ++x)
        {
            const uint32_t pixel = QorvTest::PixelAt(warped, QorvTest::kFrameWidth, x, y);
            bool stripe = false;
            for (uint32_t colour : kStripes)
                stripe = stripe || pixel == colour;
            ASSERT_TRUE(stripe) << std::hex << pixel << " at " << std::dec << x << ", " << y;
            moved += pixel != QorvTest::PixelAt(still, QorvTest::kFrameWidth, x, y);
        }
    // The warp field comes from the generator's state at registration, which
    // depends on the tests run before: no reference picture, only its effect.
    EXPECT_GT(moved, 1000u) << "the warp moves the stripes' edges";
}

// The pattern's red rises by 32 a column (0 to 224); a texel survives while
// it is above the reference's low byte. The survivors show the base texture,
// whatever the vertex colour.
TEST_F(SurfaceEffectsImageTest, DisintegrateDropsThePatternBelowTheThreshold)
{
    Texture* pattern = IntensityTexture([](uint32_t x) { return static_cast<uint8_t>(32 * x); });
    Texture* base = IntensityTexture([](uint32_t) { return uint8_t(200); });
    ASSERT_TRUE(pattern && base);
    DisintegrateShaderData data;
    data.SetAlphaTexture(pattern);
    data.SetBaseTexture(base);
    pattern->RemoveRef();
    base->RemoveRef();
    ShaderPassInfo info;
    info.mpShaderData = &data;
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(DisintegrateShader::kId);
    ASSERT_NE(nullptr, shader);

    struct SCase
    {
        unsigned int muReference;
        int miFirstKept; // column; 8: none
    };
    for (const SCase& c : {SCase{0, 1}, SCase{100, 4}, SCase{300, 2}, SCase{255, 8}})
    {
        screenSpace();
        data.SetAlphaRefVal(c.muReference);
        SQuads quad;
        quad.Add(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0xFF0000FF);
        shader->Setup();
        shader->SetupPass(0, &info);
        quad.Draw();
        shader->Cleanup();
        Gx::CopyDisp(true);
        const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        for (int column = 0; column < 8; ++column)
        {
            const uint32_t expected = column >= c.miFirstKept ? 0xC8C8C8u : 0u;
            EXPECT_EQ(expected, At(frame, -0.875f + 0.25f * column, 0.0f) >> 8)
                << "reference " << c.muReference << ", column " << column;
        }
        if (c.muReference == 100)
            QorvTest::ExpectLikeReferenceImage(__FILE__, "disintegrate_100.png", frame, QorvTest::kFrameWidth,
                                               QorvTest::kFrameHeight);
    }
}
