/*
 * Runs a render context against a recording graphics backend and checks which hardware commands
 * its states, matrices, queries and clears turn into. Commands wait in a FIFO until a flush hands
 * them to the recorder, so a test acts, calls Sent() and reads the list it returns. Many tests
 * first dispatch everything once, which makes the default objects the last ones sent and leaves an
 * empty list to start from. Hardware settings cached in static members of RenderInternals outlast
 * a context, so the fixture resets them before and after each test.
 */
#include "engine/gfx/device/RenderContext.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/HostTime.h"
#include "platform/gx/Gx.h"
#include "platform/gx/Vi.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

namespace Gx = Qorv::Gx;
using Qorv::RenderContext;
using Qorv::RenderInternals;

// A GPU whose pixel counters saw 200 pixels tested and 50 passing.
class CountingGpu : public QorvTest::RecordingGxBackend
{
public:
    // The query test reads these counts back as 50 / 200 = 0.25, the fraction of pixels that
    // passed.
    void ReadPixMetric(Gx::PixMetric& metric) override
    {
        metric = Gx::PixMetric();
        metric.muTopIn = 200;
        metric.muTopOut = 50;
    }
};

class RenderContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        // Static state from an earlier test would otherwise decide which settings count as changed
        // here.
        RenderInternals::Reset();
        mpGpu = std::make_unique<CountingGpu>();
        mpContext = std::make_unique<RenderContext>();
    }
    void TearDown() override
    {
        // The recorder goes first, so whatever Shutdown still runs is not recorded.
        mpGpu.reset();
        Qorv::WiiFrameSync::Shutdown(); // a test that ran Init started the frame protocol
        Gx::Shutdown();                 // runs what is left, completing every query
        RenderInternals::Reset();
    }

    // Every kind sent once, so that the last-dispatched pointers are the defaults.
    void DispatchEverything()
    {
        mpContext->SetDirtyStates(~0ull);
        mpContext->DispatchState(false);
        // Dropping the result empties the list, so the next Sent() holds only what the test itself
        // caused.
        Sent();
    }

    // The commands sent since the last call.
    std::vector<Gx::Command> Sent()
    {
        // Without the flush, commands would still sit in the FIFO and be missing from the list.
        Gx::Flush();
        std::vector<Gx::Command> sent;
        sent.swap(mpGpu->mCommands);
        return sent;
    }

    static size_t Count(const std::vector<Gx::Command>& commands, Gx::ECommand kind)
    {
        size_t n = 0;
        for (const Gx::Command& command : commands)
            n += command.meKind == kind;
        return n;
    }

    // Written with an equals sign because braces around 4096 would make a vector of one element
    // with that value.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(4096);
    std::unique_ptr<CountingGpu> mpGpu;
    std::unique_ptr<RenderContext> mpContext;
};

struct SDirtyCase
{
    const char* mpName;
    std::function<void(RenderContext&)> mAct;
    uint64_t muExpectedMask;
    bool mbSends; // the dispatch that follows sends anything
};

TEST_F(RenderContextTest, OnlyChangedStatesAreMarkedAndSent)
{
    // Static, so the lambdas can name them without a capture; they also keep their flags from one
    // case to the next.
    static Qorv::BlendState sOtherBlend;
    static Qorv::TextureState sTexture;
    // A setter marks its bit when the pointer differs from the last one dispatched or the object
    // is flagged as modified. A marked bit need not lead to a command: null units, unmodified
    // lights and bits of no kind are cleared by the dispatch without sending. The bits of no kind
    // tried here are 13, 14, 17, 18, 21, 22 and 35 to 63.
    const SDirtyCase cases[] = {
        {"the last-dispatched object again", [](RenderContext& c) { c.SetDefaultBlendState(); }, 0, false},
        {"the same object modified",
         [](RenderContext& c) {
             c.GetDefaultBlendState()->mbModified = true;
             c.SetDefaultBlendState();
         },
         RenderContext::kDirtyBlend, true},
        {"another object", [](RenderContext& c) { c.SetBlendState(&sOtherBlend); }, RenderContext::kDirtyBlend, true},
        {"bits of no kind",
         [](RenderContext& c) { c.SetDirtyStates((3ull << 13) | (3ull << 17) | (3ull << 21) | (~0ull << 35)); },
         (3ull << 13) | (3ull << 17) | (3ull << 21) | (~0ull << 35), false},
        {"a null texture unit", [](RenderContext& c) { c.SetTextureState(1, nullptr); },
         RenderContext::kDirtyTexture0 << 1, false},
        {"a null light unit", [](RenderContext& c) { c.SetLightState(3, nullptr); }, RenderContext::kDirtyLight0 << 3,
         false},
        {"an unmodified light marked by hand", [](RenderContext& c) { c.SetDirtyStates(RenderContext::kDirtyLight0); },
         RenderContext::kDirtyLight0, false},
        {"a second texture on unit 0", [](RenderContext& c) { c.SetTextureState(0, &sTexture); },
         RenderContext::kDirtyTexture0, false},
    };
    for (const SDirtyCase& test : cases)
    {
        // A fresh context per case; otherwise the objects set by one case would be the
        // last-dispatched ones of the next.
        mpContext = std::make_unique<RenderContext>();
        // With the flag down, the case that sets this object shows that a changed pointer alone is
        // enough to mark it.
        sOtherBlend.mbModified = false;
        DispatchEverything();
        test.mAct(*mpContext);
        EXPECT_EQ(test.muExpectedMask, mpContext->GetDirtyStates()) << test.mpName;
        mpContext->DispatchState(false);
        EXPECT_EQ(0u, mpContext->GetDirtyStates()) << test.mpName;
        EXPECT_EQ(test.mbSends, !Sent().empty()) << test.mpName;
    }
}

// A null pointer marks its unit but does not replace the record of what the device last received.
// If it did, setting the defaults again would count as a change and the final mask would not be
// zero.
TEST_F(RenderContextTest, ANullUnitKeepsTheObjectItLastSent)
{
    DispatchEverything();
    mpContext->SetTextureState(0, nullptr);
    mpContext->SetLightState(2, nullptr);
    mpContext->DispatchState(false);
    EXPECT_EQ(nullptr, mpContext->GetTextureState(0));
    // The defaults are still what the device holds: setting them again marks nothing.
    mpContext->SetDefaultTextureState(0);
    mpContext->SetDefaultLightState(2);
    EXPECT_EQ(0u, mpContext->GetDirtyStates());
}

// A light is loaded when it is both marked and modified, and loading clears the modified flag. Its
// position goes through the view matrix first: (0, 0, 5) under a view shifted by 1 along x arrives
// with x = 1.
TEST_F(RenderContextTest, AModifiedLightIsLoadedIntoItsUnitOnce)
{
    DispatchEverything();
    Qorv::LightState light;
    light.muType = Qorv::LightType::kPoint;
    light.mPosition = Qorv::Vector3(0.0f, 0.0f, 5.0f);
    Qorv::MatrixTranslate(mpContext->GetMatrix(RenderContext::kMatrixView), 1.0f, 0.0f, 0.0f);
    mpContext->SetLightState(2, &light);
    mpContext->DispatchState(false);
    const std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, Count(sent, Gx::kCmdLoadLight));
    EXPECT_EQ(2u, sent.back().mauArgs[0]);
    EXPECT_FLOAT_EQ(1.0f, sent.back().mLight.mafPosition[0]); // in view space
    EXPECT_FALSE(light.mbModified);
    // Marking the unit by hand is not enough, since the light is no longer modified.
    mpContext->SetDirtyStates(RenderContext::kDirtyLight0 << 2);
    mpContext->DispatchState(false);
    EXPECT_TRUE(Sent().empty());
}

// Colour writing is one switch for red, green and blue, so a mask with only some of their bits is
// ignored as a whole, its depth setting included. The alpha byte at the top is separate:
// 0xFF000000 turns colour off and lets the depth setting through.
TEST_F(RenderContextTest, APartialColourWriteMaskChangesNothing)
{
    DispatchEverything();
    Qorv::WriteMaskState redOnly;
    redOnly.muColorMask = 0x00FF0000;
    redOnly.mbDepthWrite = false;
    mpContext->SetWriteMaskState(&redOnly);
    mpContext->DispatchState(false);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(RenderInternals::sbZUpdate);

    Qorv::WriteMaskState alphaOnly;
    alphaOnly.muColorMask = 0xFF000000;
    alphaOnly.mbDepthWrite = false;
    mpContext->SetWriteMaskState(&alphaOnly);
    mpContext->DispatchState(false);
    const std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, Count(sent, Gx::kCmdSetColorUpdate));
    EXPECT_EQ(0u, sent[0].muValue);
    EXPECT_EQ(1u, Count(sent, Gx::kCmdSetAlphaUpdate));
    EXPECT_FALSE(RenderInternals::sbZUpdate);
}

// Constant alpha is produced by the first texture stage, which combines the texture's alpha with
// the constant's, 64 here; the blend itself then uses the source-alpha factors. While that holds,
// stage 0 belongs to the blend, and sbBlendUsesTev stays set until another blend is sent.
TEST_F(RenderContextTest, ConstantAlphaBlendTakesTheFirstStageUntilAnotherBlendIsSent)
{
    DispatchEverything();
    Qorv::BlendState constant;
    constant.mbEnabled = true;
    constant.muSourceFactor = Qorv::BlendFactor::kConstantAlpha;
    constant.muDestinationFactor = Qorv::BlendFactor::kInvConstantAlpha;
    constant.mConstantColor = Qorv::Color(255, 255, 255, 64);
    mpContext->SetBlendState(&constant);
    mpContext->DispatchState(false);
    std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, Count(sent, Gx::kCmdSetBlendMode));
    EXPECT_EQ(Gx::kBlendTypeBlend, sent[0].mauArgs[0]);
    EXPECT_EQ(Gx::kFactorSrcAlpha, sent[0].mauArgs[1]);
    EXPECT_EQ(Gx::kFactorInvSrcAlpha, sent[0].mauArgs[2]);
    // The stage setup is spread over several commands, so they are replayed into a device state
    // and the outcome is checked.
    Gx::State device;
    for (const Gx::Command& command : sent)
        Gx::Track(device, command);
    EXPECT_EQ(Gx::kCaTexA, device.maTev[0].mauAlphaIn[1]);
    EXPECT_EQ(Gx::kCaKonst, device.maTev[0].mauAlphaIn[2]);
    EXPECT_EQ(Gx::kKSelK0A, device.maTev[0].muKAlphaSel);
    EXPECT_EQ(64, device.maaTevKColor[0][3]);
    EXPECT_TRUE(RenderInternals::sbBlendUsesTev);

    Qorv::TextureStageState stage;
    mpContext->SetTextureStageState(0, &stage);
    mpContext->DispatchState(false);
    EXPECT_TRUE(Sent().empty());
    // The stage state is used up: nothing was sent, yet its modified flag is cleared.
    EXPECT_FALSE(stage.mbModified);

    mpContext->SetDefaultBlendState();
    mpContext->DispatchState(false);
    Sent();
    EXPECT_FALSE(RenderInternals::sbBlendUsesTev);
    // Raised by hand, because the earlier dispatch cleared it and the same object, unmodified,
    // would count as no change.
    stage.mbModified = true;
    mpContext->SetTextureStageState(0, &stage);
    mpContext->DispatchState(false);
    EXPECT_GT(Count(Sent(), Gx::kCmdSetTevColorIn), 0u);
}

// Factor numbers 10 and 12 as source and 11 as destination come out as one, while 0, 2 and 9 keep
// a factor of their own. The state is dispatched directly, without the context, and operation 1
// gives the subtract type in all three cases.
TEST_F(RenderContextTest, BlendFactorsWithoutHardwareEquivalentAreSentAsOne)
{
    struct SCase
    {
        uint32_t muSource, muDestination;
        Gx::EBlendFactor meSource, meDestination;
    } const cases[] = {
        {12, 11, Gx::kFactorOne, Gx::kFactorOne},
        {10, 0, Gx::kFactorOne, Gx::kFactorZero},
        {2, 9, Gx::kFactorSrcColor, Gx::kFactorInvDstAlpha},
    };
    for (const SCase& test : cases)
    {
        Qorv::BlendState blend;
        blend.mbEnabled = true;
        blend.muOperation = 1;
        blend.muSourceFactor = test.muSource;
        blend.muDestinationFactor = test.muDestination;
        blend.Dispatch();
        const std::vector<Gx::Command> sent = Sent();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(Gx::kBlendTypeSubtract, sent[0].mauArgs[0]);
        EXPECT_EQ(test.meSource, sent[0].mauArgs[1]) << test.muSource;
        EXPECT_EQ(test.meDestination, sent[0].mauArgs[2]) << test.muDestination;
        EXPECT_FALSE(RenderInternals::sbBlendUsesTev);
    }
}

// The rows depend on their order. Mode 7 while enabled sends nothing and leaves the record as the
// row before set it, so the last row still expects front culling. With culling disabled the mode
// does not matter: 1 and 7 both give none.
TEST_F(RenderContextTest, CullingStatesAndTheRecordedCullingAgree)
{
    struct SCase
    {
        bool mbEnabled;
        uint32_t muMode;
        size_t muSent;
        Gx::ECullMode meCull;
        Qorv::BackfaceCullingMode meRecorded;
    } const cases[] = {
        {false, 1, 1, Gx::kCullNone, Qorv::kCullingNone}, {false, 7, 1, Gx::kCullNone, Qorv::kCullingNone},
        {true, 1, 1, Gx::kCullBack, Qorv::kCullingBack},  {true, 0, 1, Gx::kCullFront, Qorv::kCullingFront},
        {true, 7, 0, Gx::kCullNone, Qorv::kCullingFront}, // nothing sent: the previous case's stays
    };
    for (const SCase& test : cases)
    {
        Qorv::CullingState culling;
        culling.mbEnabled = test.mbEnabled;
        culling.muMode = test.muMode;
        culling.Dispatch();
        const std::vector<Gx::Command> sent = Sent();
        ASSERT_EQ(test.muSent, sent.size()) << test.mbEnabled << " " << test.muMode;
        if (!sent.empty())
        {
            EXPECT_EQ(test.meCull, sent[0].muValue);
        }
        EXPECT_EQ(test.meRecorded, RenderInternals::sBackfaceCullingMode);
    }
    // The recorded setting is sent only on change; "as the default" follows the default culling state.
    RenderInternals::SetBackfaceCulling(Qorv::kCullingFront);
    EXPECT_TRUE(Sent().empty());
    // The default culling state is looked up through the current context, so one has to be set; it
    // is cleared again because the context dies with the test.
    RenderContext::SetCurrent(mpContext.get());
    mpContext->GetDefaultCullingState()->mbEnabled = true;
    // The enabled default state resolves to front culling. The record changes from front to
    // as-default, so one command goes out although the device's mode stays the same.
    RenderInternals::SetBackfaceCulling(Qorv::kCullingAsDefault);
    RenderContext::SetCurrent(nullptr);
    const std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Gx::kCullFront, sent[0].muValue);
}

// Fog needs a camera, whose far plane, 500, is part of the command. Forcing fog off does not lose
// the dispatched state, so the release alone sends it, without another Dispatch. The colour's
// alpha of 40 is sent as 0.
TEST_F(RenderContextTest, FogForcedOffStaysOffUntilReleased)
{
    Qorv::FogState fog;
    fog.mbEnabled = true;
    fog.mfStart = 10.0f;
    fog.mfEnd = 50.0f;
    fog.mColor = Qorv::Color(10, 20, 30, 40);
    fog.Dispatch();
    EXPECT_TRUE(Sent().empty()); // no camera yet
    RenderInternals::ForceFogOff(true);
    RenderInternals::SetCurrentCamera(true, 0.5f, 500.0f);
    fog.Dispatch();
    // This passes as well when nothing is sent; what matters is that no command turns fog on.
    for (const Gx::Command& command : Sent())
        EXPECT_EQ(Gx::kFogNone, command.muValue);
    RenderInternals::ForceFogOff(false);
    const std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Gx::kFogPerspLinear, sent[0].muValue);
    EXPECT_FLOAT_EQ(10.0f, sent[0].mafValues[0]);
    EXPECT_FLOAT_EQ(500.0f, sent[0].mafValues[3]);
    EXPECT_EQ(0, sent[0].mauColor[3]);
}

// An ended query stays pending until the GPU has passed it, then reads as complete once, and that
// read frees its slot. An abandoned one gives no fraction, just 0. The fourth query is first left
// open, to tell a full set with an open query from a full set without one.
TEST_F(RenderContextTest, OcclusionQueriesUseFourSlots)
{
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(i, mpContext->BeginOcclusionQuery());
        mpContext->EndOcclusionQuery();
    }
    ASSERT_EQ(3u, mpContext->BeginOcclusionQuery());
    // All four busy: the open query answers, and nothing is recorded.
    uint32_t written = Gx::GetWritePointer();
    EXPECT_EQ(3u, mpContext->BeginOcclusionQuery());
    EXPECT_EQ(written, Gx::GetWritePointer());
    mpContext->EndOcclusionQuery();
    written = Gx::GetWritePointer();
    // Now no query is open and all four slots still wait for the GPU, so there is nothing to hand
    // out.
    EXPECT_EQ(RenderContext::kNoQuery, mpContext->BeginOcclusionQuery());
    mpContext->EndOcclusionQuery(); // none open: ends nothing
    EXPECT_EQ(written, Gx::GetWritePointer());
    mpContext->AbandonOcclusionQuery(1);

    float result = -1.0f;
    EXPECT_EQ(RenderContext::kQueryPending, mpContext->GetOcclusionQueryResults(0, result));
    EXPECT_EQ(RenderContext::kQueryPending, mpContext->GetOcclusionQueryResults(0, result));
    EXPECT_EQ(0.0f, result);
    Sent(); // the GPU passes the queries' tokens
    EXPECT_EQ(RenderContext::kQueryComplete, mpContext->GetOcclusionQueryResults(0, result));
    EXPECT_FLOAT_EQ(0.25f, result);
    EXPECT_EQ(RenderContext::kQueryFree, mpContext->GetOcclusionQueryResults(0, result));
    EXPECT_EQ(0.0f, result);
    EXPECT_EQ(RenderContext::kQueryAbandoned, mpContext->GetOcclusionQueryResults(1, result));
    EXPECT_EQ(0.0f, result);
    // An invalid handle leaves the result untouched, unlike a free slot, which sets it to 0.
    result = -1.0f;
    EXPECT_EQ(RenderContext::kQueryFree, mpContext->GetOcclusionQueryResults(RenderContext::kNoQuery, result));
    EXPECT_EQ(-1.0f, result);
    EXPECT_EQ(0u, mpContext->BeginOcclusionQuery()); // freed slots are taken again, lowest first
}

// Geometry drawn inside a query is only counted: colour and depth writes go off, while the depth
// test stays on so that hidden pixels fail. Culling is off too, so both sides of a surface count.
TEST_F(RenderContextTest, AQueryHidesItsGeometryAndCountsAgainstDepth)
{
    mpContext->BeginOcclusionQuery();
    Gx::State device;
    for (const Gx::Command& command : Sent())
        Gx::Track(device, command);
    EXPECT_FALSE(device.mbColorUpdate);
    EXPECT_TRUE(device.mbZTest);
    EXPECT_FALSE(device.mbZUpdate);
    EXPECT_EQ(Gx::kBlendTypeNone, device.meBlendType);
    EXPECT_EQ(Gx::kCullNone, device.meCull);
    mpContext->EndOcclusionQuery();
    for (const Gx::Command& command : Sent())
        Gx::Track(device, command);
    EXPECT_TRUE(device.mbColorUpdate);
}

// With the scale applied first, the view's shift of -5 stays as it is; in the other order it would
// be doubled to -10. The normal matrix holds the inverse of the scale, 1 / 2 = 0.5.
TEST_F(RenderContextTest, TheWorldMatrixIsAppliedBeforeTheView)
{
    Qorv::MatrixTranslate(mpContext->GetMatrix(RenderContext::kMatrixView), 0.0f, 0.0f, -5.0f);
    Qorv::Matrix4 world;
    Qorv::MatrixScale(world, 2.0f, 2.0f, 2.0f);
    mpContext->SetWorldMatrix(world);
    const std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, Count(sent, Gx::kCmdLoadPosMtx));
    ASSERT_EQ(1u, Count(sent, Gx::kCmdLoadNrmMtx));
    const float* position = sent[0].mafValues; // rows of the column-vector form
    EXPECT_FLOAT_EQ(2.0f, position[0]);
    EXPECT_FLOAT_EQ(0.0f, position[3]);
    EXPECT_FLOAT_EQ(-5.0f, position[11]);
    EXPECT_FLOAT_EQ(0.5f, sent[1].mafValues[0]);
    EXPECT_FLOAT_EQ(2.0f, mpContext->GetMatrix(RenderContext::kMatrixWorld)(2, 2));
}

// Progressive output needs both the cable and the setting; either alone gives interlaced. PAL has
// 528 lines and 50 retraces unless it runs progressive, when it becomes 480 and 60 like the rest.
// Init is repeated on one context, so each call has to replace what the last one chose.
TEST_F(RenderContextTest, TheVideoModeFollowsTheTelevisionAndCable)
{
    struct SCase
    {
        Qorv::Vi::ETvFormat meFormat;
        bool mbCable, mbProgressive;
        uint16_t muLines;
        Qorv::Vi::EScanMode meScan;
        uint32_t muRetraces;
    } const cases[] = {
        {Qorv::Vi::kTvPal, false, false, 528, Qorv::Vi::kScanInterlace, 50},
        {Qorv::Vi::kTvPal, true, true, 480, Qorv::Vi::kScanProgressive, 60},
        {Qorv::Vi::kTvEurgb60, false, true, 480, Qorv::Vi::kScanInterlace, 60},
        {Qorv::Vi::kTvNtsc, true, false, 480, Qorv::Vi::kScanInterlace, 60},
        {Qorv::Vi::kTvMpal, true, true, 480, Qorv::Vi::kScanProgressive, 60},
    };
    for (const SCase& test : cases)
    {
        Qorv::Vi::SetHostVideo(test.meFormat, test.mbCable, test.mbProgressive);
        Qorv::RenderContextInit settings;
        settings.mbCullingEnabled = true;
        ASSERT_TRUE(mpContext->Init(settings));
        EXPECT_EQ(test.muLines, Qorv::Vi::GetConfiguredMode().muEfbHeight) << test.meFormat;
        EXPECT_EQ(test.meScan, Qorv::Vi::GetScanMode()) << test.meFormat;
        EXPECT_EQ(test.muRetraces, RenderContext::muVerticalBlankInterval) << test.meFormat;
        EXPECT_FLOAT_EQ(float(test.muLines), mpContext->GetViewport().w);
        // Culling on with the default mode culls the hardware's front faces.
        EXPECT_EQ(Qorv::kCullingFront, RenderInternals::sBackfaceCullingMode);
        EXPECT_FALSE(mpContext->GetDefaultCullingState()->mbModified);
    }
    // The host video settings and the interval are shared by all tests and would carry over.
    Qorv::Vi::ResetHostVideo();
    RenderContext::muVerticalBlankInterval = 60;
}

// Turning to progressive output gives the display 100 retraces to settle; a
// display already showing it, or interlaced output, needs no wait.
TEST_F(RenderContextTest, SwitchingToProgressiveOutputWaitsOneHundredRetraces)
{
    Qorv::Platform::SetVirtualTime(true);
    struct SCase
    {
        Qorv::Vi::ETvFormat meFormat;
        bool mbProgressive;
        uint64_t muRetraces;
    } const cases[] = {
        {Qorv::Vi::kTvNtsc, true, 100}, {Qorv::Vi::kTvNtsc, true, 0},      {Qorv::Vi::kTvEurgb60, true, 0},
        {Qorv::Vi::kTvPal, false, 0},   {Qorv::Vi::kTvEurgb60, true, 100}, {Qorv::Vi::kTvNtsc, false, 0},
    };
    for (const SCase& test : cases)
    {
        Qorv::Vi::SetHostVideo(test.meFormat, true, test.mbProgressive);
        const uint64_t before = Qorv::Platform::GetTicks();
        ASSERT_TRUE(mpContext->Init(Qorv::RenderContextInit()));
        EXPECT_EQ(test.muRetraces * Qorv::Platform::kTicksPerRetrace, Qorv::Platform::GetTicks() - before)
            << test.meFormat << " " << test.mbProgressive;
    }
    Qorv::Platform::SetVirtualTime(false);
    Qorv::Vi::ResetHostVideo();
    RenderContext::muVerticalBlankInterval = 60;
}

// The caller of GetFrameBuffer owns one reference; the context keeps its own
// until it goes, and a frame trades the two display rasters.
TEST_F(RenderContextTest, FrameBuffersComeWithAReferenceForTheCaller)
{
    EXPECT_EQ(nullptr, mpContext->GetFrameBuffer(RenderContext::kBufferFront)) << "before Init";
    ASSERT_TRUE(mpContext->Init(Qorv::RenderContextInit()));
    Qorv::Raster* back = mpContext->GetFrameBuffer(RenderContext::kBufferBack);
    Qorv::Raster* front = mpContext->GetFrameBuffer(RenderContext::kBufferFront);
    Qorv::Raster* depth = mpContext->GetFrameBuffer(RenderContext::kBufferDepth);
    ASSERT_TRUE(back && front && depth);
    EXPECT_TRUE(back != front && front != depth && back != depth);
    for (Qorv::Raster* raster : {back, front, depth})
    {
        // One reference for the context and one for this caller.
        EXPECT_EQ(2, raster->GetRefCount());
        EXPECT_EQ(640u, raster->GetWidth(0));
        EXPECT_EQ(480u, raster->GetHeight(0));
        EXPECT_EQ(Qorv::Raster::kFlagFrameBuffer, raster->GetFlags());
    }
    for (uint32_t handle : {3u, 4u, 0xFFFFFFFFu})
        EXPECT_EQ(nullptr, mpContext->GetFrameBuffer(static_cast<RenderContext::BufferHandle>(handle))) << handle;

    mpContext->BeginFrame();
    mpContext->EndFrame();
    mpContext->SwapBuffers();
    // Fetching again adds a third reference to each raster, which the loop below gives back; the
    // count of 2 afterwards shows that the swap left the counts alone.
    Qorv::Raster* swapped[3] = {mpContext->GetFrameBuffer(RenderContext::kBufferBack),
                                mpContext->GetFrameBuffer(RenderContext::kBufferFront),
                                mpContext->GetFrameBuffer(RenderContext::kBufferDepth)};
    EXPECT_EQ(front, swapped[0]);
    EXPECT_EQ(back, swapped[1]);
    EXPECT_EQ(depth, swapped[2]);
    for (Qorv::Raster* raster : swapped)
        raster->RemoveRef();
    EXPECT_EQ(2, front->GetRefCount());

    // A raster still referenced outlives the context.
    mpContext.reset();
    for (Qorv::Raster* raster : {back, front, depth})
    {
        EXPECT_EQ(1, raster->GetRefCount());
        EXPECT_EQ(640u, raster->GetWidth(0));
        raster->RemoveRef();
    }
}

// The hardware clears its frame buffer while copying it out, so Clear only sets the colour and
// depth that the copy leaves behind. Without the colour flag nothing is sent, even when depth is
// asked for. The depth, left at its default, arrives as 0xFFFFFF, the largest 24-bit value.
TEST_F(RenderContextTest, ClearActsThroughTheNextDisplayCopy)
{
    RenderContext::ClearValues values;
    values.mColor = Qorv::Color(20, 50, 100, 255);
    mpContext->Clear(RenderContext::kClearDepth | RenderContext::kClearStencil, values);
    EXPECT_TRUE(Sent().empty());
    mpContext->Clear(RenderContext::kClearColor | RenderContext::kClearDepth, values);
    const std::vector<Gx::Command> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Gx::kCmdSetCopyClear, sent[0].meKind);
    EXPECT_EQ(100, sent[0].mauColor[2]);
    EXPECT_EQ(0xFFFFFFu, sent[0].muValue);
}

} // namespace
