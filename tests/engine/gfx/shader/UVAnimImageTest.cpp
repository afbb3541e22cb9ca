// A texture scrolled by a property animation through the UV-animated shader,
// drawn headless at two times: the band moves by the animated offset.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {

// Gives each test a render context of its own and a plain screen-space pipeline, then puts the
// shared Gx state and the previous context back.
struct UVAnimImageTest : QorvTest::HeadlessGxTest<>
{
    std::unique_ptr<RenderContext> mpContext;
    // Not owned: whatever context was current before SetUp, made current again in TearDown.
    RenderContext* mpPrevious = nullptr;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // for here before Gx is touched.
        if (IsSkipped())
            return;
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        // The factories outlive a single test, so these two are set up only if an earlier test
        // hasn't done so. One registered shader id stands for the whole set.
        if (!AnimFactory::IsInitialized())
            AnimFactory::Init(nullptr);
        if (!ShaderFactory::IsRegistered(SingleTextureUVAnimShader::kId))
            Shaders::Init(nullptr);
        RenderInternals::Reset();
        // Read before SetCurrent replaces it, or TearDown would restore the context it is about to
        // destroy.
        mpPrevious = RenderContext::GetCurrent();
        mpContext = std::make_unique<RenderContext>();
        RenderContext::SetCurrent(mpContext.get());
        LightManager::Init();
        // With identity projection and position matrices, vertex positions are already clip
        // coordinates: x and y from -1 to 1 cover the whole viewport.
        const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetProjection(kIdentity);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(rows, 0);
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetCopyClear(0, 0, 0, 255);
        // The copy also clears the frame to the colour set above, so the first draw starts on
        // black.
        Gx::CopyDisp(true);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        LightManager::Init();
        // Gx state is global, so the stages, texture coordinates, blending and alpha test that a
        // shader may have changed go back to plain values here.
        Gx::SetNumTevStages(1);
        Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
        Gx::SetTevOp(0, Gx::kTevModulate);
        Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
        Gx::SetNumTexGens(0);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
        // The test has already released its texture, so the binding must not outlast it.
        Gx::SetTexture(nullptr);
        Gx::CopyDisp(true);
        Gx::Flush();
        // The previous context becomes current before this one is destroyed, so the current
        // pointer never refers to a dead object.
        RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        RenderInternals::Reset();
        Gx::Shutdown();
    }

    // A screen-filling quad with texture coordinates 0..1 left to right, white.
    static void DrawQuad()
    {
        // Static because SetArray takes only pointers and the vertices are fetched by index when
        // the FIFO runs, which can be after this function has returned.
        static const float positions[] = {-1, -1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f, -1, 1, 0.5f};
        // v is 1 along the bottom edge and 0 along the top, so texture row 0 appears at the top of
        // the screen.
        static const float texCoords[] = {0, 1, 1, 1, 1, 0, 0, 0};
        static const uint32_t colours[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Gx::ClearVtxDesc();
        for (Gx::EVtxAttr attr : {Gx::kVaPos, Gx::kVaClr0, Gx::kVaTex0})
            Gx::SetVtxDesc(attr, Gx::kAttrIndex16);
        const Gx::VtxAttrFmt formats[] = {{Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0},
                                          {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0},
                                          {Gx::kVaTex0, Gx::kTexST, Gx::kF32, 0},
                                          {Gx::kVaNull, 0, 0, 0}};
        Gx::SetVtxAttrFmtv(0, formats);
        // The last argument is the stride in bytes: three floats, one packed colour, two floats.
        Gx::SetArray(Gx::kVaPos, positions, 12);
        Gx::SetArray(Gx::kVaClr0, colours, 4);
        Gx::SetArray(Gx::kVaTex0, texCoords, 8);
        Gx::Begin(Gx::kPrimTriangles, 0, 6);
        // Each vertex sends one index per enabled attribute, 18 in all. The three arrays run in
        // parallel, so the same index serves position, colour and texture coordinate.
        for (uint16_t index : indices)
            for (int attr = 0; attr < 3; ++attr)
                Gx::Index16(index);
        Gx::End();
    }
};

} // namespace

TEST_F(UVAnimImageTest, AScrollingBandMovesWithTheAnimatedOffset)
{
    // 8 x 8 intensity texels (8 x 4 tiles): the left half white, the right half black.
    Raster* raster = Raster::Create();
    ASSERT_TRUE(raster->Allocate(8, 8, 1, ColorFormat::kI8, 0, Raster::kPoolDefault));
    // A tile holds 8 x 4 one-byte texels, 32 bytes. Texel (5, 6) lies at 1 * 32 + 2 * 8 + 5 = 53.
    // The formula has no term for a tile column, so it holds only for a texture 8 texels wide.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            raster->GetPixels(0)[(y / 4) * 32 + (y % 4) * 8 + x] = x < 4 ? 255 : 0;
    Texture* texture = Texture::Create();
    texture->SetRaster(raster);
    raster->RemoveRef();
    // Needed for the second picture, where the coordinates run up to 1.25 and have to come round
    // to the white half again.
    texture->SetWrap(0, 0); // repeat both ways

    // Reference counted: the RemoveRef at the end of the test releases it, not a delete.
    SingleTextureUVAnimShaderData* data = new SingleTextureUVAnimShaderData();
    data->SetBaseTexture(texture);
    texture->RemoveRef();

    // Offset u runs from 0 to 1 over 4 s.
    Tools::SPropertyAnimSource source;
    source.maTargets = {"Texture.offset.offsetU"};
    source.mAnim.duration = 4.0f;
    source.mAnim.tracks.resize(1);
    // Only the second key is filled in; the first keeps its defaults and serves as time 0 with
    // offset 0.
    source.mAnim.tracks[0].keys.resize(2);
    source.mAnim.tracks[0].keys[1].time = 4.0f;
    source.mAnim.tracks[0].keys[1].position[0] = 1.0f;
    Tools::BigEndianWriter out;
    Tools::WritePropertyAnimRecord(out, source);
    // The stream is opened on this buffer's raw pointer, so the buffer must stay in place until
    // the animation has been read.
    std::vector<uint8_t> bytes = out.Data();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    PropertyAnim* anim = PropertyAnim::Create();
    ASSERT_TRUE(anim->Read(&stream, nullptr));
    data->SetPropertyAnim(anim);
    // The shader data keeps the animation alive from here on. drawAt still uses the plain pointer,
    // which is valid until data is released.
    anim->RemoveRef();

    SingleTextureUVAnimShader shader;
    ShaderPassInfo info;
    info.mpShaderData = data;
    auto drawAt = [&](float seconds) {
        // Despite the name this is a fraction of the duration, not a percentage: 1 s of 4 s gives
        // 0.25. It is set before the pass, so that the draw sees the new time.
        anim->SetAnimTimePercent(seconds / 4.0f);
        shader.Setup();
        shader.SetupPass(0, &info);
        DrawQuad();
        shader.Cleanup();
        // ReadShownFrame reads what was last copied out, so the copy has to come first; it also
        // clears the frame for the next draw.
        Gx::CopyDisp(true);
        std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255; // the pictures show colour; the texture's alpha follows its intensity
        return frame;
    };
    // Pixels are packed as 0xRRGGBBAA, so the shift leaves red, which is enough for a grey
    // picture. s is a fraction of the width, taken on the middle row.
    auto brightness = [](const std::vector<uint8_t>& frame, float s) {
        return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, static_cast<unsigned>(s * QorvTest::kFrameWidth),
                                 QorvTest::kFrameHeight / 2) >>
               24;
    };

    const std::vector<uint8_t> start = drawAt(0.0f);
    // Without an offset, 0.4 * 8 = 3.2 falls in column 3, the last white one, and 0.6 * 8 = 4.8 in
    // column 4, the first black one.
    EXPECT_EQ(255u, brightness(start, 0.4f));
    EXPECT_EQ(0u, brightness(start, 0.6f));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "uv_scroll_start.png", start, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);

    // A second later the texture is sampled a quarter further on.
    const std::vector<uint8_t> later = drawAt(1.0f);
    EXPECT_FLOAT_EQ(0.25f, data->mfOffsetU);
    // With 0.25 added, 0.2 samples 0.45 (column 3, white), 0.4 samples 0.65 (column 5, black) and
    // 0.9 samples 1.15, which repeats to 0.15 (column 1, white).
    EXPECT_EQ(255u, brightness(later, 0.2f));
    EXPECT_EQ(0u, brightness(later, 0.4f));
    EXPECT_EQ(255u, brightness(later, 0.9f)) << "the band wraps round";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "uv_scroll_later.png", later, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
    // Comes last because the draws and the offset check above still use data and the animation it
    // holds.
    data->RemoveRef();
}
