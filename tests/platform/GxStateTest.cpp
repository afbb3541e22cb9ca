// What the pixel-pipeline, texture-environment, channel and light commands
// leave in the state a backend keeps, and the video interface's host values.
#include "platform/gx/Gx.h"
#include "platform/gx/Vi.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Vi = Qorv::Vi;

namespace {

// Fixture for the state tests: every test gets its own command memory with Gx started over it. A
// test body issues calls, flushes, and then reads what arrived in the state of its
// RecordingGxBackend. The recorder is a local of the body, so it is created after Init and gone
// before Shutdown.
struct GxStateTest : testing::Test
{
    // 4096 words, handed to Init as 16384 bytes. The memory is a member so that it outlives
    // TearDown: gtest destroys the fixture only after Shutdown has run.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(4096);
    void SetUp() override { Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4)); }
    void TearDown() override { Gx::Shutdown(); }
};

} // namespace

TEST_F(GxStateTest, PixelPipelineCallsLeaveTheirState)
{
    QorvTest::RecordingGxBackend gpu;
    Gx::SetZMode(true, Gx::kCompareGreater, false);
    Gx::SetZCompLoc(false);
    Gx::SetBlendMode(Gx::kBlendTypeLogic, Gx::kFactorDstColor, Gx::kFactorInvDstAlpha, Gx::kLogicNoOp);
    // The two tests have different references, 200 and 7, and different compare functions, so
    // swapped halves would show in the checks below.
    Gx::SetAlphaCompare(Gx::kCompareGEqual, 200, Gx::kAlphaOpXnor, Gx::kCompareNever, 7);
    Gx::SetColorUpdate(false);
    Gx::SetAlphaUpdate(false);
    Gx::SetDither(false);
    Gx::SetCullMode(Gx::kCullAll);
    Gx::SetScissor(1, 2, 3, 4);
    Gx::SetViewportJitter(0.0f, 10.0f, 640.0f, 480.0f, 0.25f, 0.75f, 0);
    Gx::SetCopyClear(20, 50, 100, 255, 0xFF123456); // depth has 24 bits
    Gx::SetDispCopySrc(0, 0, 640, 528);
    // Equal heights leave the picture unscaled, so 528 lines go in and 528 come out. The count is
    // checked twice: as this call's result and, after the flush, in mauDispCopyDst[1].
    EXPECT_EQ(528u, Gx::SetDispCopyYScale(Gx::GetYScaleFactor(528, 528)));
    // The expectations read the backend's state, not the caller's, so the recorded commands have
    // to be flushed to it first.
    Gx::Flush();

    const Gx::State& s = gpu.mState;
    EXPECT_TRUE(s.mbZTest);
    EXPECT_EQ(Gx::kCompareGreater, s.meZCompare);
    EXPECT_FALSE(s.mbZUpdate);
    EXPECT_FALSE(s.mbZBeforeTexturing);
    EXPECT_EQ(Gx::kBlendTypeLogic, s.meBlendType);
    EXPECT_EQ(Gx::kFactorDstColor, s.meBlendSrc);
    EXPECT_EQ(Gx::kFactorInvDstAlpha, s.meBlendDst);
    EXPECT_EQ(Gx::kLogicNoOp, s.meLogicOp);
    EXPECT_EQ(Gx::kCompareGEqual, s.meAlphaComp0);
    EXPECT_EQ(200, s.muAlphaRef0);
    EXPECT_EQ(Gx::kAlphaOpXnor, s.meAlphaOp);
    EXPECT_EQ(Gx::kCompareNever, s.meAlphaComp1);
    EXPECT_EQ(7, s.muAlphaRef1);
    // All three were set to false; one left on makes the whole expression true and fails the
    // check.
    EXPECT_FALSE(s.mbColorUpdate || s.mbAlphaUpdate || s.mbDither);
    EXPECT_EQ(Gx::kCullAll, s.meCull);
    EXPECT_EQ(4u, s.mauScissor[3]);
    EXPECT_FLOAT_EQ(9.5f, s.mafViewport[1]); // field 0 moves up half a line
    EXPECT_FLOAT_EQ(0.75f, s.mafViewport[5]);
    EXPECT_EQ(100, s.mauCopyClear[2]);
    // 0xFF123456 loses its top byte and leaves 0x123456.
    EXPECT_EQ(0x123456u, s.muCopyClearZ);
    EXPECT_EQ(528u, s.mauDispCopyDst[1]);
}

TEST_F(GxStateTest, TheShortFormsOfTheTwoDimensionalHelpersMeanTheFullOnes)
{
    QorvTest::RecordingGxBackend gpu;
    Gx::SetZMode(true, false);
    // One preset stands for three values: the blend type and both factors. The compare function
    // left out of the SetZMode call above is expected to be less-or-equal.
    Gx::SetBlendMode(Gx::kBlendAlpha);
    Gx::Flush();
    EXPECT_EQ(Gx::kCompareLEqual, gpu.mState.meZCompare);
    EXPECT_EQ(Gx::kBlendTypeBlend, gpu.mState.meBlendType);
    EXPECT_EQ(Gx::kFactorSrcAlpha, gpu.mState.meBlendSrc);
    EXPECT_EQ(Gx::kFactorInvSrcAlpha, gpu.mState.meBlendDst);
    // Only the type is checked after this; the test says nothing about the factors that remain.
    Gx::SetBlendMode(Gx::kBlendNone);
    Gx::Flush();
    EXPECT_EQ(Gx::kBlendTypeNone, gpu.mState.meBlendType);
}

// The presets name their inputs a, b, c, d (result d + (1 - c) a + c b); after
// stage 0 the previous result stands for the rasterised colour.
TEST_F(GxStateTest, TevPresetsSetTheirInputsAndStagesOutOfRangeChangeNothing)
{
    QorvTest::RecordingGxBackend gpu;
    struct SCase
    {
        Gx::ETevMode meMode;
        uint8_t mauColor[4];
        uint8_t mauAlpha[4];
    };
    // Put into the formula, modulate gives c b = raster x texture, and decal gives (1 - texture
    // alpha) x raster + texture alpha x texture. Blend gives (1 - texture) x raster + texture,
    // while replace and pass-colour use d alone.
    const SCase cases[] = {
        {Gx::kTevModulate,
         {Gx::kCcZero, Gx::kCcTexC, Gx::kCcRasC, Gx::kCcZero},
         {Gx::kCaZero, Gx::kCaTexA, Gx::kCaRasA, Gx::kCaZero}},
        {Gx::kTevDecal,
         {Gx::kCcRasC, Gx::kCcTexC, Gx::kCcTexA, Gx::kCcZero},
         {Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA}},
        {Gx::kTevBlend,
         {Gx::kCcRasC, Gx::kCcOne, Gx::kCcTexC, Gx::kCcZero},
         {Gx::kCaZero, Gx::kCaTexA, Gx::kCaRasA, Gx::kCaZero}},
        {Gx::kTevReplace,
         {Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcTexC},
         {Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaTexA}},
        {Gx::kTevPassClr,
         {Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcRasC},
         {Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA}},
    };
    // Every preset goes into the same stage 0, so each must write all eight inputs; one it skipped
    // would still hold the value of the preset before.
    for (const SCase& c : cases)
    {
        Gx::SetTevOp(0, c.meMode);
        Gx::Flush();
        const Gx::TevStage& stage = gpu.mState.maTev[0];
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.mauColor[i], stage.mauColorIn[i]) << c.meMode << " colour input " << i;
            EXPECT_EQ(c.mauAlpha[i], stage.mauAlphaIn[i]) << c.meMode << " alpha input " << i;
        }
        EXPECT_EQ(1, stage.mauColorOp[3]); // clamped
    }
    // The preset that put the rasterised colour and alpha in input d at stage 0 must put the
    // previous stage's result there at stage 1.
    Gx::SetTevOp(1, Gx::kTevPassClr);
    Gx::SetTevKAlphaSel(1, Gx::kKSelK0A);
    Gx::SetTevKColor(0, 1, 2, 3, 4);
    Gx::SetNumTevStages(2);
    Gx::Flush();
    EXPECT_EQ(Gx::kCcPrev, gpu.mState.maTev[1].mauColorIn[3]);
    EXPECT_EQ(Gx::kCaPrev, gpu.mState.maTev[1].mauAlphaIn[3]);
    EXPECT_EQ(Gx::kKSelK0A, gpu.mState.maTev[1].muKAlphaSel);
    EXPECT_EQ(4, gpu.mState.maaTevKColor[0][3]);
    EXPECT_EQ(2u, gpu.mState.muNumTevStages);

    // Stages count from 0, so this index is one past the last. The stage counts 0 and
    // kMaxTevStages + 1 below lie just outside the range on either side, and the 2 set earlier
    // must survive both.
    Gx::SetTevColorIn(Gx::kMaxTevStages, Gx::kCcOne, Gx::kCcOne, Gx::kCcOne, Gx::kCcOne);
    Gx::SetTevKColor(4, 9, 9, 9, 9);
    Gx::SetNumTevStages(0);
    Gx::SetNumTevStages(Gx::kMaxTevStages + 1);
    Gx::Flush();
    EXPECT_EQ(2u, gpu.mState.muNumTevStages);
    // An index clamped to the last stage instead of refused would leave kCcOne here.
    EXPECT_EQ(Gx::kCcZero, gpu.mState.maTev[Gx::kMaxTevStages - 1].mauColorIn[0]);
    // No accepted call used 9 as a first component, so finding it in any register means the
    // refused colour was stored.
    for (const uint8_t(&konst)[4] : gpu.mState.maaTevKColor)
        EXPECT_NE(9, konst[0]);
}

// A channel pair sets colour and alpha; an alpha channel's register colour
// takes only the alpha, a colour channel's only red, green and blue.
TEST_F(GxStateTest, ChannelCommandsReachTheChannelsTheyName)
{
    QorvTest::RecordingGxBackend gpu;
    Gx::SetNumChans(1);
    // The pair call must come before the alpha call: it writes both channels, and in the other
    // order would overwrite the alpha channel's own settings. Mask 0x5 names lights 0 and 2.
    Gx::SetChanCtrl(Gx::kChannelColor0A0, true, Gx::kSrcRegister, Gx::kSrcVertex, 0x5, Gx::kDiffuseClamp,
                    Gx::kAttnSpot);
    Gx::SetChanCtrl(Gx::kChannelAlpha0, false, Gx::kSrcVertex, Gx::kSrcRegister, 0, Gx::kDiffuseNone, Gx::kAttnNone);
    Gx::SetChanAmbColor(Gx::kChannelColor0A0, 10, 20, 30, 40);
    Gx::SetChanAmbColor(Gx::kChannelAlpha0, 99, 99, 99, 50);
    Gx::SetChanMatColor(Gx::kChannelColor1, 1, 2, 3, 4);
    Gx::Flush();
    const Gx::State& s = gpu.mState;
    EXPECT_EQ(1u, s.muNumChans);
    EXPECT_TRUE(s.maChan[Gx::kChannelColor0].mbEnabled);
    EXPECT_EQ(0x5u, s.maChan[Gx::kChannelColor0].muLightMask);
    EXPECT_EQ(Gx::kAttnSpot, s.maChan[Gx::kChannelColor0].meAttn);
    EXPECT_FALSE(s.maChan[Gx::kChannelAlpha0].mbEnabled);
    EXPECT_EQ(Gx::kSrcVertex, s.maChan[Gx::kChannelAlpha0].meAmbientSrc);
    // The pair wrote 10, 20, 30, 40; the alpha channel's call then replaced only the 40, and its
    // three 99s were dropped.
    const uint8_t ambient[4] = {10, 20, 30, 50};
    EXPECT_EQ(0, std::memcmp(ambient, s.maaChanAmbColor[0], 4));
    // The 4 passed as alpha to the colour channel is ignored, so alpha keeps its 0.
    const uint8_t material[4] = {1, 2, 3, 0};
    EXPECT_EQ(0, std::memcmp(material, s.maaChanMatColor[1], 4));
}

TEST_F(GxStateTest, ALightLoadsIntoTheOneLightItsMaskBitNames)
{
    QorvTest::RecordingGxBackend gpu;
    Gx::LightObj light;
    Gx::InitLightPos(light, 1.0f, 2.0f, 3.0f);
    Gx::InitLightColor(light, 255, 128, 0, 255);
    Gx::LoadLightObjImm(light, 1u << 2);
    Gx::LoadLightObjImm(light, 0x6); // two lights: refused
    Gx::LoadLightObjImm(light, 0);
    Gx::Flush();
    // The refused masks must not reach the backend at all, so a single load is recorded.
    EXPECT_EQ(1u, gpu.Of(Gx::kCmdLoadLight).size());
    // Mask 1 << 2 is bit 2, hence light index 2.
    EXPECT_FLOAT_EQ(3.0f, gpu.mState.maLights[2].mafPosition[2]);
    EXPECT_EQ(128, gpu.mState.maLights[2].mauColor[1]);
}

// 1 / (k0 + k1 d + k2 d^2) is the brightness asked for at the reference
// distance; a spot is 1 on its axis and 0 at its cut-off, and off outside (0, 90].
TEST(GxLightTest, AttenuationCurvesMeetTheirReferencePoints)
{
    for (Gx::EDistAttnFn fn : {Gx::kDistAttnGentle, Gx::kDistAttnMedium, Gx::kDistAttnSteep})
    {
        Gx::LightObj light;
        Gx::InitLightDistAttn(light, 10.0f, 0.5f, fn);
        const float* k = light.mafDistance;
        // Half brightness at distance 10 means k0 + 10 k1 + 100 k2 = 2, whichever curve spreads it
        // over the coefficients.
        EXPECT_NEAR(0.5f, 1.0f / (k[0] + k[1] * 10.0f + k[2] * 100.0f), 1e-5f) << fn;
    }
    Gx::LightObj unlit;
    Gx::InitLightDistAttn(unlit, 10.0f, 1.0f, Gx::kDistAttnSteep); // no fall-off asked for
    EXPECT_FLOAT_EQ(0.0f, unlit.mafDistance[2]);

    for (Gx::ESpotFn fn : {Gx::kSpotCos, Gx::kSpotCos2, Gx::kSpotSharp})
    {
        Gx::LightObj spot;
        Gx::InitLightSpot(spot, 60.0f, fn);
        const float* a = spot.mafAngle;
        // The curve is a polynomial in the cosine of the angle off the axis: the axis is cosine 1,
        // and the 60 degree cut-off is cosine 0.5.
        auto at = [&](float c) { return a[0] + a[1] * c + a[2] * c * c; };
        EXPECT_NEAR(1.0f, at(1.0f), 1e-4f) << fn;
        EXPECT_NEAR(0.0f, at(0.5f), 1e-4f) << fn;
    }
    // 0 is already outside the range and 90.5 just past its end; such a light gets the constant 1
    // with no linear term.
    for (float cutoff : {0.0f, -5.0f, 90.5f, 180.0f})
    {
        Gx::LightObj spot;
        Gx::InitLightSpot(spot, cutoff, Gx::kSpotCos);
        EXPECT_FLOAT_EQ(1.0f, spot.mafAngle[0]) << cutoff;
        EXPECT_FLOAT_EQ(0.0f, spot.mafAngle[1]) << cutoff;
    }
}

TEST(GxMatrixTest, ConcatAndInverseTransposeFollowTheColumnVectorForm)
{
    const float scale[3][4] = {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}};
    const float move[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}};
    float both[3][4];
    // The translation is scaled too: 2 x 5 = 10 and 8 x 7 = 56. In the other order it would stay 5
    // and 7.
    Gx::MtxConcat(scale, move, both); // move first, then scale
    EXPECT_FLOAT_EQ(10.0f, both[0][3]);
    EXPECT_FLOAT_EQ(56.0f, both[2][3]);
    float normal[3][4];
    // For a pure scale the inverse transpose holds the reciprocals, 1/2 and 1/8, and the
    // translation of 10 must not carry over into the normal matrix.
    ASSERT_TRUE(Gx::MtxInvXpose(both, normal));
    EXPECT_FLOAT_EQ(0.5f, normal[0][0]);
    EXPECT_FLOAT_EQ(0.125f, normal[2][2]);
    EXPECT_FLOAT_EQ(0.0f, normal[0][3]);
    // The zero third row makes the determinant 0, so there is no inverse and the call reports
    // false.
    const float flat[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    EXPECT_FALSE(Gx::MtxInvXpose(flat, normal));
}

TEST(ViTest, HostValuesAndTheConfiguredModeAreWhatTheCallsReport)
{
    // The host values outlive a single test, so they are reset here to make the defaults hold in
    // any test order, and again at the end for the tests that follow.
    Vi::ResetHostVideo();
    EXPECT_EQ(Vi::kTvNtsc, Vi::GetTvFormat());
    EXPECT_EQ(0u, Vi::GetDtvStatus());
    EXPECT_EQ(480u, Vi::GetConfiguredMode().muEfbHeight);
    Vi::SetHostVideo(Vi::kTvPal, true, true);
    EXPECT_EQ(Vi::kTvPal, Vi::GetTvFormat());
    EXPECT_EQ(1u, Vi::GetDtvStatus());
    EXPECT_EQ(1u, Vi::GetProgressiveSetting());
    // The scan mode follows the configured mode, not the host's progressive setting: it stays
    // interlaced although that setting is on, until a progressive mode is configured below.
    EXPECT_EQ(Vi::kScanInterlace, Vi::GetScanMode());
    Vi::Configure(Vi::kPal528IntDf);
    EXPECT_EQ(528u, Vi::GetConfiguredMode().muEfbHeight);
    Vi::Configure(Vi::kEurgb60Hz480Prog);
    EXPECT_EQ(Vi::kScanProgressive, Vi::GetScanMode());
    Vi::ResetHostVideo();
}
