// The texture environment, colour channels and lights of the OpenGL backend,
// headless: stage arithmetic read back exactly from single pixels, lit and
// blended pictures against the references in images/, and the program cache.
#include "platform/GpuBackend.h"
#include "platform/gx/GlPrograms.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"
#include "platform/gx/GxTexture.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

// Indexed geometry with every attribute: positions, normals, colours, texture coordinates.
struct SMesh
{
    std::vector<float> mafPositions;
    std::vector<float> mafNormals;
    std::vector<uint32_t> mauColours; // 0xRRGGBBAA words in host byte order
    std::vector<float> mafTexCoords;
    std::vector<uint16_t> mauIndices; // triangles

    uint16_t Add(float x, float y, float z, const float normal[3], uint32_t rgba, float u = 0.0f, float v = 0.0f)
    {
        mafPositions.insert(mafPositions.end(), {x, y, z});
        mafNormals.insert(mafNormals.end(), {normal[0], normal[1], normal[2]});
        mauColours.push_back(rgba);
        mafTexCoords.insert(mafTexCoords.end(), {u, v});
        return static_cast<uint16_t>(mafPositions.size() / 3 - 1);
    }

    // A grid of n x n cells from (x0, y0) to (x1, y1) at depth z, facing -z (the viewer).
    void Grid(float x0, float y0, float x1, float y1, float z, int n, uint32_t rgba)
    {
        const float normal[3] = {0.0f, 0.0f, -1.0f};
        const auto first = static_cast<uint16_t>(mafPositions.size() / 3);
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                Add(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n, z, normal, rgba, float(i) / n, float(j) / n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                const auto at = static_cast<uint16_t>(first + j * (n + 1) + i);
                mauIndices.insert(mauIndices.end(), {at, uint16_t(at + 1), uint16_t(at + n + 2), at,
                                                     uint16_t(at + n + 2), uint16_t(at + n + 1)});
            }
    }

    // Records the draw; the arrays must live until the FIFO has run.
    void Draw() const
    {
        Gx::ClearVtxDesc();
        for (Gx::EVtxAttr attr : {Gx::kVaPos, Gx::kVaNrm, Gx::kVaClr0, Gx::kVaTex0})
            Gx::SetVtxDesc(attr, Gx::kAttrIndex16);
        const Gx::VtxAttrFmt formats[] = {{Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0},
                                          {Gx::kVaNrm, Gx::kNrmXYZ, Gx::kF32, 0},
                                          {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0},
                                          {Gx::kVaTex0, Gx::kTexST, Gx::kF32, 0},
                                          {Gx::kVaNull, 0, 0, 0}};
        Gx::SetVtxAttrFmtv(0, formats);
        Gx::SetArray(Gx::kVaPos, mafPositions.data(), 12);
        Gx::SetArray(Gx::kVaNrm, mafNormals.data(), 12);
        Gx::SetArray(Gx::kVaClr0, mauColours.data(), 4);
        Gx::SetArray(Gx::kVaTex0, mafTexCoords.data(), 8);
        Gx::Begin(Gx::kPrimTriangles, 0, static_cast<uint16_t>(mauIndices.size()));
        for (uint16_t index : mauIndices)
            for (int attr = 0; attr < 4; ++attr)
                Gx::Index16(index);
        Gx::End();
    }
};

struct GxTevImageTest : QorvTest::HeadlessGxTest<>
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        defaults();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        Gx::CopyDisp(true);
    }
    void TearDown() override
    {
        defaults();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        Gx::Shutdown();
    }

    // The pixel state the other image tests expect, and the start-up stage:
    // vertex colour times the texture of map 0, unlit.
    static void defaults()
    {
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetScissor(0, 0, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        Gx::SetProjection(QorvTest::kIdentityMatrix);
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        const float identity3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        Gx::LoadPosMtxImm(identity, 0);
        Gx::LoadNrmMtxImm(identity3, 0);
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetTexture(nullptr);
        Gx::SetNumTevStages(1);
        Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
        Gx::SetTevOp(0, Gx::kTevModulate);
        Gx::SetTevKColorSel(0, Gx::kKSelOne);
        Gx::SetTevKAlphaSel(0, Gx::kKSelOne);
        Gx::SetNumChans(1);
        Gx::SetChanCtrl(Gx::kChannelColor0A0, false, Gx::kSrcRegister, Gx::kSrcVertex, 0, Gx::kDiffuseNone,
                        Gx::kAttnNone);
        Gx::SetFog(Gx::kFogNone, 0.0f, 1.0f, 0.1f, 1.0f, 0, 0, 0, 0);
        // Plain texturing: coordinates from texture coordinate 0, direct stages, no swaps.
        Gx::SetNumTexGens(0);
        for (uint32_t coord = 0; coord < Gx::kMaxTexGens; ++coord)
            Gx::SetTexCoordGen(coord, Gx::kIdentityTexMtx);
        Gx::SetNumIndStages(0);
        for (uint32_t stage = 0; stage < Gx::kMaxTevStages; ++stage)
        {
            Gx::SetTevDirect(stage);
            Gx::SetTevSwapMode(stage, Gx::kTevSwap0, Gx::kTevSwap0);
        }
        for (Gx::ETevSwapSel table : {Gx::kTevSwap0, Gx::kTevSwap1, Gx::kTevSwap2, Gx::kTevSwap3})
            Gx::SetTevSwapModeTable(table, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChAlpha);
    }

    static std::vector<uint8_t> shown()
    {
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    static uint32_t pixel(const std::vector<uint8_t>& rgba, unsigned x, unsigned y)
    {
        return QorvTest::PixelAt(rgba, QorvTest::kFrameWidth, x, y);
    }
    static void expectLikeReference(const char* name, const std::vector<uint8_t>& pixels)
    {
        QorvTest::ExpectLikeReferenceImage(__FILE__, name, pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }

    // The centre pixel of a screen-filling grid in vertex colour rgba, drawn in the current state.
    static uint32_t centreOfQuad(uint32_t rgba, float z = 0.5f)
    {
        SMesh mesh;
        mesh.Grid(-1.0f, -1.0f, 1.0f, 1.0f, z, 1, rgba);
        mesh.Draw();
        Gx::CopyDisp(true);
        return pixel(shown(), QorvTest::kFrameWidth / 2, QorvTest::kFrameHeight / 2);
    }
};

void colourStage(uint32_t stage, Gx::ETevColorArg a, Gx::ETevColorArg b, Gx::ETevColorArg c, Gx::ETevColorArg d,
                 Gx::ETevOp op = Gx::kTevAdd, Gx::ETevBias bias = Gx::kTevBiasZero,
                 Gx::ETevScale scale = Gx::kTevScale1, bool clamp = true, Gx::ETevReg out = Gx::kTevPrev)
{
    Gx::SetTevColorIn(stage, a, b, c, d);
    Gx::SetTevColorOp(stage, op, bias, scale, clamp, out);
}

void alphaStage(uint32_t stage, Gx::ETevAlphaArg a, Gx::ETevAlphaArg b, Gx::ETevAlphaArg c, Gx::ETevAlphaArg d,
                Gx::ETevOp op = Gx::kTevAdd)
{
    Gx::SetTevAlphaIn(stage, a, b, c, d);
    Gx::SetTevAlphaOp(stage, op, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
}

} // namespace

// Each set-up is drawn over the whole frame in vertex colour 0x80808080 and
// its centre read back: the 8-bit stage arithmetic holds exactly.
TEST_F(GxTevImageTest, StageFormulasGiveExactBytes)
{
    struct SCase
    {
        const char* mpName;
        void (*mpSetUp)();
        uint32_t muExpected;
    };
    const SCase cases[] = {
        {"start-up stage: the vertex colour", [] {}, 0x80808080},
        {"lerp of c0 and c1 by the rasterised colour, alpha of a0 and a1",
         [] {
             Gx::SetTevColor(Gx::kTevReg0, 200, 0, 100, 10);
             Gx::SetTevColor(Gx::kTevReg1, 0, 255, 50, 250);
             colourStage(0, Gx::kCcC0, Gx::kCcC1, Gx::kCcRasC, Gx::kCcZero);
             alphaStage(0, Gx::kCaA0, Gx::kCaA1, Gx::kCaRasA, Gx::kCaZero);
         },
         // (200 x 127 + 0 x 128 + 127) / 255 = 100, (255 x 128 + 127) / 255 = 128, ...
         0x64804B82},
        {"subtract, minus half, times two, clamped",
         [] {
             Gx::SetTevColor(Gx::kTevReg0, 200, 150, 250, 0);
             Gx::SetTevColor(Gx::kTevReg1, 60, 30, 0, 0);
             colourStage(0, Gx::kCcZero, Gx::kCcC1, Gx::kCcOne, Gx::kCcC0, Gx::kTevSub, Gx::kTevBiasSubHalf,
                         Gx::kTevScale2);
             alphaStage(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
         },
         0x1800F480},
        {"an unclamped register keeps its sign for the next stage",
         [] {
             Gx::SetNumTevStages(2);
             Gx::SetTevOrder(1, 0, 0, Gx::kChannelColor0A0);
             Gx::SetTevColor(Gx::kTevReg0, 100, 10, 0, 0);
             colourStage(0, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0, Gx::kTevAdd, Gx::kTevBiasSubHalf,
                         Gx::kTevScale1, false, Gx::kTevReg2);
             colourStage(1, Gx::kCcZero, Gx::kCcHalf, Gx::kCcOne, Gx::kCcC2);
             alphaStage(1, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
         },
         0x640A0080},
        {"a clamped register loses it",
         [] {
             Gx::SetNumTevStages(2);
             Gx::SetTevOrder(1, 0, 0, Gx::kChannelColor0A0);
             Gx::SetTevColor(Gx::kTevReg0, 100, 10, 0, 0);
             colourStage(0, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0, Gx::kTevAdd, Gx::kTevBiasSubHalf,
                         Gx::kTevScale1, true, Gx::kTevReg2);
             colourStage(1, Gx::kCcZero, Gx::kCcHalf, Gx::kCcOne, Gx::kCcC2);
             alphaStage(1, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
         },
         0x80808080},
        {"half the rasterised colour, divided by two",
         [] {
             colourStage(0, Gx::kCcZero, Gx::kCcRasC, Gx::kCcHalf, Gx::kCcZero, Gx::kTevAdd, Gx::kTevBiasZero,
                         Gx::kTevDivide2);
             alphaStage(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
         },
         0x20202080},
        {"konst: one half, and the green of k1 as alpha",
         [] {
             Gx::SetTevKColor(1, 1, 2, 3, 4);
             Gx::SetTevKColorSel(0, Gx::kKSel1_2);
             Gx::SetTevKAlphaSel(0, Gx::kKSelK1G);
             colourStage(0, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcKonst);
             alphaStage(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaKonst);
         },
         0x7F7F7F02},
        {"compare: red greater adds c, equal alpha adds nothing",
         [] {
             Gx::SetTevColor(Gx::kTevReg0, 200, 0, 0, 7);
             Gx::SetTevColor(Gx::kTevReg1, 100, 0, 0, 8);
             Gx::SetTevColor(Gx::kTevReg2, 10, 20, 30, 40);
             colourStage(0, Gx::kCcC0, Gx::kCcC1, Gx::kCcC2, Gx::kCcZero, Gx::kTevCompR8Gt);
             alphaStage(0, Gx::kCaA0, Gx::kCaA1, Gx::kCaA2, Gx::kCaRasA, Gx::kTevCompRGB8Eq);
         },
         0x0A141E80},
        {"compare per component",
         [] {
             Gx::SetTevColor(Gx::kTevReg0, 5, 6, 7, 0);
             Gx::SetTevColor(Gx::kTevReg1, 5, 0, 7, 0);
             colourStage(0, Gx::kCcC0, Gx::kCcC1, Gx::kCcOne, Gx::kCcZero, Gx::kTevCompRGB8Eq);
             alphaStage(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
         },
         0xFF00FF80},
    };
    for (const SCase& c : cases)
    {
        defaults();
        c.mpSetUp();
        EXPECT_EQ(c.muExpected, centreOfQuad(0x80808080)) << c.mpName;
    }
}

// The texture-environment presets against a texel of 0x40C0FF80 and a vertex colour of 0x80808080.
TEST_F(GxTevImageTest, PresetsCombineTextureAndVertexColour)
{
    std::vector<uint8_t> texel = {0x40, 0xC0, 0xFF, 0x80};
    Gx::TexObj texture;
    Gx::InitTexObj(texture, texel.data(), 1, 1);
    struct SCase
    {
        Gx::ETevMode meMode;
        uint32_t muExpected;
    };
    const SCase cases[] = {
        {Gx::kTevModulate, 0x20608040}, // texel x colour / 255, rounded
        {Gx::kTevDecal, 0x60A0C080},    // colour to texel by the texel's alpha; the colour's alpha
        {Gx::kTevBlend, 0xA0E0FF40},    // colour to white by the texel
        {Gx::kTevReplace, 0x40C0FF80},  {Gx::kTevPassClr, 0x80808080},
    };
    for (const SCase& c : cases)
    {
        defaults();
        Gx::SetTexture(&texture);
        Gx::SetTevOp(0, c.meMode);
        EXPECT_EQ(c.muExpected, centreOfQuad(0x80808080)) << "mode " << c.meMode;
    }
    Gx::SetTexture(nullptr);
    Gx::ReleaseTexObj(texture);
}

// Drawing the same frame again finds every program it needs in the cache.
TEST_F(GxTevImageTest, ASecondIdenticalFrameCompilesNoProgram)
{
    auto frame = [](uint8_t red) {
        defaults();
        SMesh mesh;
        mesh.Grid(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f, 1, 0x336699FF);
        mesh.Draw();
        Gx::SetTevColor(Gx::kTevReg0, red, 2, 3, 4);
        colourStage(0, Gx::kCcC0, Gx::kCcRasC, Gx::kCcHalf, Gx::kCcZero, Gx::kTevSub);
        SMesh right;
        right.Grid(0.0f, -1.0f, 1.0f, 1.0f, 0.5f, 1, 0x996633FF);
        right.Draw();
        Gx::CopyDisp(true);
        Gx::DrawDone();
    };
    frame(1);
    const uint32_t compiled = Gx::GlProgramsCompiled();
    frame(1);
    EXPECT_EQ(compiled, Gx::GlProgramsCompiled());
    frame(9); // a new register colour is a constant, not a new program
    EXPECT_EQ(compiled, Gx::GlProgramsCompiled());
}

// Light 0 hangs one unit in front of the middle of a grid facing it: steep
// distance attenuation gives a bright middle and falls off outwards;
// ambient is added before the material multiplies.
TEST_F(GxTevImageTest, APointLightFallsOffWithDistance)
{
    Gx::LightObj light;
    Gx::InitLightPos(light, 0.0f, 0.0f, -0.5f);
    Gx::InitLightDir(light, 0.0f, 0.0f, 1.0f);
    Gx::InitLightColor(light, 255, 255, 255, 255);
    Gx::InitLightSpot(light, 0.0f, Gx::kSpotOff);
    Gx::InitLightDistAttn(light, 1.0f, 0.5f, Gx::kDistAttnSteep);
    Gx::LoadLightObjImm(light, 1u << 0);
    Gx::SetChanAmbColor(Gx::kChannelColor0A0, 16, 16, 16, 255);
    Gx::SetChanMatColor(Gx::kChannelColor0A0, 255, 128, 255, 255);
    Gx::SetChanCtrl(Gx::kChannelColor0, true, Gx::kSrcRegister, Gx::kSrcRegister, 1u << 0, Gx::kDiffuseClamp,
                    Gx::kAttnSpot);
    SMesh mesh;
    mesh.Grid(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 32, 0xFFFFFFFF);
    mesh.Draw();
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = shown();
    // The middle: material x (ambient + 1 / (1 + d^2)) at d = 1, 0.56 of (255, 128, 255).
    const uint32_t centre = pixel(frame, QorvTest::kFrameWidth / 2, QorvTest::kFrameHeight / 2);
    EXPECT_NEAR(int(centre >> 24), 143, 2);
    EXPECT_NEAR(int((centre >> 16) & 0xFF), 72, 2);
    EXPECT_EQ(centre >> 24, (centre >> 8) & 0xFF);
    const uint32_t middle = pixel(frame, QorvTest::kFrameWidth / 2, QorvTest::kFrameHeight / 2) >> 24;
    const uint32_t halfway = pixel(frame, QorvTest::kFrameWidth * 3 / 4, QorvTest::kFrameHeight / 2) >> 24;
    const uint32_t corner = pixel(frame, 2, 2) >> 24;
    EXPECT_GT(middle, halfway);
    EXPECT_GT(halfway, corner);
    expectLikeReference("point_light_falloff.png", frame);
}

// A texture whose alpha is a 4 x 4 checker, alpha-tested over a blue
// background: the transparent squares leave the background.
TEST_F(GxTevImageTest, AnAlphaTestedCutOut)
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels.insert(texels.end(), {0xFF, 0xC0, 0x20, uint8_t((x + y) % 2 ? 0x10 : 0xF0)});
    Gx::TexObj texture;
    Gx::InitTexObj(texture, texels.data(), 4, 4);

    SMesh background;
    background.Grid(-1.0f, -1.0f, 1.0f, 1.0f, 0.6f, 1, 0x2040A0FF);
    background.Draw();
    Gx::SetTexture(&texture);
    Gx::SetAlphaCompare(Gx::kCompareGreater, 127, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
    SMesh cutOut;
    cutOut.Grid(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 1, 0xFFFFFFFF);
    cutOut.Draw();
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = shown();
    // Clip x -0.5..0.5 is pixels 160..480, y 0.5..-0.5 rows 120..360; each square is 80 x 60.
    // The quad's top row shows the texture's last row.
    EXPECT_EQ(0x2040A0FFu, pixel(frame, 200, 150)); // texel (0, 3) is cut
    EXPECT_EQ(0xFFC020F0u, pixel(frame, 280, 150)); // texel (1, 3)
    EXPECT_EQ(0x2040A0FFu, pixel(frame, 100, 100)); // outside the quad
    Gx::SetTexture(nullptr);
    Gx::ReleaseTexObj(texture);
    expectLikeReference("alpha_cut_out.png", frame);
}

// Additive blending: two quads overlap on a grey background; the sums saturate.
TEST_F(GxTevImageTest, AnAdditiveQuad)
{
    SMesh background;
    background.Grid(-1.0f, -1.0f, 1.0f, 1.0f, 0.6f, 1, 0x404040FF);
    background.Draw();
    Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorOne, Gx::kFactorOne, Gx::kLogicCopy);
    SMesh quads;
    quads.Grid(-0.8f, -0.6f, 0.3f, 0.6f, 0.5f, 1, 0x6020C0FF);
    quads.Grid(-0.3f, -0.6f, 0.8f, 0.6f, 0.5f, 1, 0x80A000FF);
    quads.Draw();
    Gx::CopyDisp(true);
    const std::vector<uint8_t> frame = shown();
    EXPECT_EQ(0xA060FFFFu, pixel(frame, 120, 240)); // first only; blue saturates
    EXPECT_EQ(0xFFFFFFFFu, pixel(frame, 320, 240)); // both
    EXPECT_EQ(0xC0E040FFu, pixel(frame, 540, 240)); // second only
    EXPECT_EQ(0x404040FFu, pixel(frame, 320, 20));
    expectLikeReference("additive_quad.png", frame);
}

// Linear fog by eye depth, 0 at the start distance and 1 at the end: a grid
// half-way mixes half the fog colour in.
TEST_F(GxTevImageTest, LinearFogMixesByEyeDepth)
{
    const float flipZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}; // the viewer looks down -z
    Gx::SetProjection(flipZ);
    Gx::SetFog(Gx::kFogPerspLinear, 0.0f, 1.0f, 0.1f, 1.0f, 255, 255, 255, 255);
    // At eye depth 0.5 the factor is 0.5 (128 of 255): (0 x 127 + 255 x 128 + 127) / 255 = 128.
    EXPECT_EQ(0x808080FFu, centreOfQuad(0x000000FF, -0.5f));
}

// Texture coordinate 0 through a texture matrix: s' = s / 2 + 1/2 shows only
// the right texel of a red | green texture; the identity slot shows both.
TEST_F(GxTevImageTest, GeneratedCoordinatesGoThroughTheirMatrix)
{
    std::vector<uint8_t> texels = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF};
    Gx::TexObj texture;
    Gx::InitTexObj(texture, texels.data(), 2, 1);
    const float half[2][4] = {{0.5f, 0, 0, 0.5f}, {0, 1, 0, 0}};
    Gx::LoadTexMtxImm(half, 0);
    Gx::SetNumTexGens(1);
    struct SCase
    {
        uint32_t muSlot;
        uint32_t muLeft;
    };
    for (const SCase& c : {SCase{0, 0x00FF00FF}, SCase{Gx::kIdentityTexMtx, 0xFF0000FF}})
    {
        Gx::SetTexture(&texture);
        Gx::SetTexCoordGen(0, c.muSlot);
        SMesh mesh;
        mesh.Grid(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 1, 0xFFFFFFFF);
        mesh.Draw();
        Gx::CopyDisp(true);
        const std::vector<uint8_t> frame = shown();
        EXPECT_EQ(c.muLeft, pixel(frame, 100, 240)) << "slot " << c.muSlot;
        EXPECT_EQ(0x00FF00FFu, pixel(frame, 540, 240)) << "slot " << c.muSlot;
    }
    Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
    Gx::SetNumTexGens(0);
    Gx::SetTexture(nullptr);
    Gx::ReleaseTexObj(texture);
}

namespace {

// An untiled RGBA texture sampled nearest, for LoadTexObj.
struct SLinearTexture
{
    std::vector<uint8_t> mauPixels;
    Gx::TexObj mTexture;
    SLinearTexture(std::vector<uint8_t> pixels, uint16_t width, uint16_t height) : mauPixels(std::move(pixels))
    {
        Gx::InitTexObj(mTexture, mauPixels.data(), width, height, Gx::kTfLinearRGBA8, Gx::kClamp, Gx::kClamp, false,
                       static_cast<uint32_t>(mauPixels.size()));
        Gx::InitTexObjFilter(mTexture, Gx::kNear, Gx::kNear);
    }
    ~SLinearTexture() { Gx::ReleaseTexObj(mTexture); }
};

// Quadrants of a 2 x 2 texture: red | green over blue | white (texture row 0 on top).
const std::vector<uint8_t> kQuadrants = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Draws in mesh a screen-filling quad whose normals are (x, -y, 0) at its corners, and texture coordinates (0, 0) throughout.
void drawNormalQuad(SMesh& mesh)
{
    uint16_t corners[4];
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const float normal[3] = {xy[i][0], -xy[i][1], 0.0f};
        corners[i] = mesh.Add(xy[i][0], xy[i][1], 0.5f, normal, 0xFFFFFFFF);
    }
    mesh.mauIndices = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
    mesh.Draw();
}

} // namespace

// Coordinates from positions and normals, through 2 x 4 and projective 3 x 4
// matrices, pick the texel of each quadrant; texture coordinate 0 is (0, 0)
// everywhere, so only a generated coordinate can show all four.
TEST_F(GxTevImageTest, CoordinatesFromPositionsAndNormals)
{
    SLinearTexture texture(kQuadrants, 2, 2);
    struct SCase
    {
        const char* mpName;
        Gx::ETexGenType meType;
        Gx::ETexGenSrc meSource;
        bool mbFull; // loaded as 3 x 4
        float maafRows[3][4];
    };
    const SCase cases[] = {
        {"position, 2 x 4", Gx::kTgMtx2x4, Gx::kTgPos, false, {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {}}},
        {"normal, 2 x 4", Gx::kTgMtx2x4, Gx::kTgNrm, false, {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {}}},
        // q = 4z = 2 at depth 0.5 halves (x + 1, 1 - y).
        {"position, projective", Gx::kTgMtx3x4, Gx::kTgPos, true, {{1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, 4, 0}}},
        {"a 2 x 4 generation ignores a third row",
         Gx::kTgMtx2x4,
         Gx::kTgPos,
         true,
         {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 4, 0}}},
    };
    for (const SCase& c : cases)
    {
        defaults();
        Gx::LoadTexObj(texture.mTexture, 0);
        Gx::SetTevOp(0, Gx::kTevReplace);
        if (c.mbFull)
            Gx::LoadTexMtxImm3x4(c.maafRows, 3);
        else
        {
            const float rows[2][4] = {{c.maafRows[0][0], c.maafRows[0][1], c.maafRows[0][2], c.maafRows[0][3]},
                                      {c.maafRows[1][0], c.maafRows[1][1], c.maafRows[1][2], c.maafRows[1][3]}};
            Gx::LoadTexMtxImm(rows, 3);
        }
        Gx::SetNumTexGens(1);
        Gx::SetTexCoordGen2(0, c.meType, c.meSource, 3);
        SMesh mesh;
        if (c.meSource == Gx::kTgNrm)
            drawNormalQuad(mesh);
        else
        {
            mesh.Grid(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 1, 0xFFFFFFFF);
            mesh.mafTexCoords.assign(mesh.mafTexCoords.size(), 0.0f);
            mesh.Draw();
        }
        Gx::CopyDisp(true);
        const std::vector<uint8_t> frame = shown();
        EXPECT_EQ(0xFF0000FFu, pixel(frame, 100, 100)) << c.mpName;
        EXPECT_EQ(0x00FF00FFu, pixel(frame, 540, 100)) << c.mpName;
        EXPECT_EQ(0x0000FFFFu, pixel(frame, 100, 380)) << c.mpName;
        EXPECT_EQ(0xFFFFFFFFu, pixel(frame, 540, 380)) << c.mpName;
    }
}

// A 4 x 1 texture of four colours sampled at a fixed coordinate, moved by an
// indirect stage reading one intensity-alpha texel: the offset is in texels
// of the sampled texture, from the texel's two bytes (less 128 where biased,
// else signed) through the matrix and its exponent.
TEST_F(GxTevImageTest, IndirectStagesOffsetAStagesCoordinate)
{
    SLinearTexture colours({0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 4, 1);
    const uint32_t kColour[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
    struct SCase
    {
        const char* mpName;
        uint8_t mauTexel[2];
        Gx::EIndTexBias meBias;
        float maafMatrix[2][3];
        int32_t miExponent;
        uint32_t muFrom;     // the texel sampled without an offset
        uint32_t muIndCount; // indirect stages enabled
        uint32_t muMatrix;
        uint32_t muExpected;
    };
    const SCase cases[] = {
        {"biased: 32 x 1/4 x 2^-2 = 2 texels",
         {160, 128},
         Gx::kItbST,
         {{0.25f, 0, 0}, {0, 0.25f, 0}},
         -2,
         0,
         1,
         Gx::kIndTexMtx0,
         2},
        {"unbiased bytes are signed: 254 is -2",
         {254, 0},
         Gx::kItbNone,
         {{1, 0, 0}, {0, 1, 0}},
         0,
         3,
         1,
         Gx::kIndTexMtx0,
         1},
        {"the second byte through the first row",
         {128, 129},
         Gx::kItbST,
         {{0, 1, 0}, {0, 0, 0}},
         0,
         0,
         1,
         Gx::kIndTexMtx0 + 1,
         1},
        {"a direct stage", {160, 128}, Gx::kItbST, {{1, 0, 0}, {0, 1, 0}}, 0, 0, 1, Gx::kIndTexMtxNone, 0},
        {"an indirect stage past the count",
         {160, 128},
         Gx::kItbST,
         {{1, 0, 0}, {0, 1, 0}},
         0,
         0,
         0,
         Gx::kIndTexMtx0,
         0},
    };
    const uint32_t compiledBefore = Gx::GlProgramsCompiled();
    uint32_t compiledAfterFirst = 0;
    for (int round = 0; round < 2; ++round)
        for (const SCase& c : cases)
        {
            defaults();
            std::vector<uint8_t> texels(32);
            for (size_t i = 0; i < texels.size(); i += 2)
            {
                texels[i] = c.mauTexel[0];
                texels[i + 1] = c.mauTexel[1];
            }
            Gx::TexObj indirect;
            Gx::InitTexObj(indirect, texels.data(), 4, 4, Gx::kTfIA8, Gx::kClamp, Gx::kClamp, false, 32);
            Gx::InitTexObjFilter(indirect, Gx::kNear, Gx::kNear);
            Gx::LoadTexObj(colours.mTexture, 0);
            Gx::LoadTexObj(indirect, 1);
            // Coordinate 0: the centre of texel muFrom; coordinate 1: the middle of the indirect texture.
            const float from[2][4] = {{0, 0, 0, (c.muFrom + 0.5f) / 4.0f}, {0, 0, 0, 0.5f}};
            const float middle[2][4] = {{0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}};
            Gx::LoadTexMtxImm(from, 0);
            Gx::LoadTexMtxImm(middle, 1);
            Gx::SetNumTexGens(2);
            Gx::SetTexCoordGen(0, 0);
            Gx::SetTexCoordGen(1, 1);
            Gx::SetTevOp(0, Gx::kTevReplace);
            Gx::SetIndTexOrder(0, 1, 1);
            Gx::SetIndTexMtx(c.muMatrix == Gx::kIndTexMtxNone ? Gx::kIndTexMtx0 : c.muMatrix, c.maafMatrix,
                             c.miExponent);
            Gx::SetNumIndStages(c.muIndCount);
            Gx::SetTevIndirect(0, 0, Gx::kItf8, c.meBias, c.muMatrix);
            EXPECT_EQ(kColour[c.muExpected], centreOfQuad(0xFFFFFFFF)) << c.mpName;
            Gx::ReleaseTexObj(indirect);
            if (round == 0 && &c == &cases[0])
                compiledAfterFirst = Gx::GlProgramsCompiled();
        }
    // The second round finds every program it needs: the key tells the set-ups apart and no more.
    // Programs are kept for the process, so only a first round that compiled at all (none
    // left from an earlier run of this test) shows the later set-ups compiling their own.
    const uint32_t compiled = Gx::GlProgramsCompiled();
    if (compiled > compiledBefore)
    {
        EXPECT_LT(compiledAfterFirst, compiled);
    }
    defaults();
    EXPECT_EQ(compiled, Gx::GlProgramsCompiled());
}

// Swap tables rearrange a stage's texel and rasterised colour before the stage reads them.
TEST_F(GxTevImageTest, SwapTablesRearrangeTexelAndRasterisedColour)
{
    SLinearTexture texel({10, 20, 30, 40}, 1, 1);
    struct SCase
    {
        const char* mpName;
        Gx::ETevMode meMode;
        Gx::ETevSwapSel meRas, meTex;
        uint32_t muExpected;
    };
    const SCase cases[] = {
        {"texel through table 1 (blue, green, red, red)", Gx::kTevReplace, Gx::kTevSwap0, Gx::kTevSwap1, 0x1E140A0A},
        {"vertex colour through table 2 (alpha, alpha, green, red)", Gx::kTevPassClr, Gx::kTevSwap2, Gx::kTevSwap0,
         0x20206080},
        {"table 0 leaves both", Gx::kTevReplace, Gx::kTevSwap0, Gx::kTevSwap0, 0x0A141E28},
    };
    for (const SCase& c : cases)
    {
        defaults();
        Gx::LoadTexObj(texel.mTexture, 0);
        Gx::SetTevOp(0, c.meMode);
        Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChBlue, Gx::kChGreen, Gx::kChRed, Gx::kChRed);
        Gx::SetTevSwapModeTable(Gx::kTevSwap2, Gx::kChAlpha, Gx::kChAlpha, Gx::kChGreen, Gx::kChRed);
        Gx::SetTevSwapMode(0, c.meRas, c.meTex);
        EXPECT_EQ(c.muExpected, centreOfQuad(0x80604020)) << c.mpName;
    }
}
