// The effect shaders around a replaced shader, as the device sees them.
#include "framework/render/CEffectShaders.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "platform/gx/GxCopy.h"
#include "tests/engine/gfx/OwnRenderContext.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::ShaderPassInfo;

namespace {

// A replaced shader of three passes that records what it is asked and marks
// the FIFO with a draw-sync token (1 setup, 10 + pass, 2 cleanup).
struct RecordingShader : Qorv::SurfaceShader
{
    uint32_t GetId() const override { return 77; }
    uint32_t GetNumPasses() const override { return 3; }
    void Setup() const override { mCalls.push_back("setup"); }
    // Ignores its pass info and answers by number alone: true for passes 0 and 1, since 0 + 1 < 3
    // and 1 + 1 < 3, and false for pass 2. An effect that hands this answer on from pass 0
    // therefore reports true.
    bool SetupPass(unsigned int pass, ShaderPassInfo*) const override
    {
        mCalls.push_back("pass " + std::to_string(pass));
        Gx::SetDrawSync(static_cast<uint16_t>(10 + pass));
        return pass + 1 < 3;
    }
    void Cleanup() const override
    {
        mCalls.push_back("cleanup");
        // The token goes into the same command stream as the state changes, which is what lets a
        // test place the cleanup among them.
        Gx::SetDrawSync(2);
    }
    // Mutable because the overrides that fill it are const.
    mutable std::vector<std::string> mCalls;
};

// Widened to int so that a failed comparison prints numbers instead of characters. Reads exactly
// four bytes from the pointer.
std::vector<int> Bytes(const uint8_t* rgba)
{
    return std::vector<int>(rgba, rgba + 4);
}

struct CEffectShadersTest : testing::Test
{
    // Optional so that the context is built in SetUp and torn down in TearDown, giving each test
    // its own.
    std::optional<QorvTest::OwnRenderContext> mRender;

    void SetUp() override { mRender.emplace(16384, QorvTest::OwnRenderContext::kDefaultGpu); }
    void TearDown() override { mRender.reset(); }
};

} // namespace

TEST_F(CEffectShadersTest, EachEffectRunsOnlyPassZeroOfTheReplacedShaderAroundItsOwnChange)
{
    const Qorv::SurfaceShader* effects[] = {&CColorAddShader::GetInstance(), &CConstantColorShader::GetInstance(),
                                            &CDepthBiasAddShader::GetInstance()};
    // Paired with the effects above by index, so the two arrays must keep the same order; index 2
    // is also the one given the float below.
    const uint32_t ids[] = {101, 100, 102};
    Qorv::Color colour(0, 0, 0, 255);
    float bias = 0.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        RecordingShader replaced;
        ShaderPassInfo info;
        // The field is an untyped pointer, so the data must match the effect: the depth bias gets
        // a float, the two colour effects a Color.
        info.mpEffectShaderData = i == 2 ? static_cast<void*>(&bias) : static_cast<void*>(&colour);
        const Qorv::SurfaceShader* effect = effects[i];
        EXPECT_EQ(ids[i], effect->GetId());
        EXPECT_EQ(1u, effect->GetNumPasses());
        effect->SetupEffectShader(&replaced);
        // The effect counts one pass of its own, yet returns true here because the replaced shader
        // answers true for pass 0 of its three.
        EXPECT_TRUE(effect->SetupPass(0, &info)) << "the replaced pass's answer";
        effect->Cleanup();
        EXPECT_EQ((std::vector<std::string>{"setup", "pass 0", "cleanup"}), replaced.mCalls) << ids[i];
    }
}

TEST_F(CEffectShadersTest, TheDepthBiasIsGoneBeforeTheReplacedShaderCleansUp)
{
    // Records the commands and the state they lead to; each test flushes before it reads either
    // one.
    QorvTest::RecordingGxBackend backend;
    RecordingShader replaced;
    float bias = 0.25f;
    ShaderPassInfo info;
    info.mpEffectShaderData = &bias;
    const CDepthBiasAddShader& effect = CDepthBiasAddShader::GetInstance();
    effect.SetupEffectShader(&replaced);
    effect.SetupPass(0, &info);
    effect.Cleanup();
    Gx::Flush();
    std::vector<std::pair<float, float>> offsets;
    bool cleanedAfterReset = false;
    for (const Gx::Command& command : backend.mCommands)
    {
        if (command.meKind == Gx::kCmdSetZScaleOffset)
        {
            float scale, offset;
            // The arguments carry the raw bits of the floats, so they are copied bytewise, not
            // converted as integers.
            std::memcpy(&scale, &command.mauArgs[0], 4);
            std::memcpy(&offset, &command.mauArgs[1], 4);
            offsets.emplace_back(scale, offset);
        }
        // Judged at the moment the cleanup token passes: the latest offset must already be zero.
        // Were the token between the two offset commands, the last one seen would still be 0.25
        // and the flag would stay false.
        if (command.meKind == Gx::kCmdSetDrawSync && command.muValue == 2)
            cleanedAfterReset = !offsets.empty() && offsets.back().second == 0.0f;
    }
    // One command to set the bias and one to reset it. Fatal on failure, because the next lines
    // index both entries.
    ASSERT_EQ(2u, offsets.size());
    EXPECT_EQ(std::make_pair(1.0f, 0.25f), offsets[0]);
    EXPECT_EQ(std::make_pair(1.0f, 0.0f), offsets[1]);
    EXPECT_TRUE(cleanedAfterReset);
}

TEST_F(CEffectShadersTest, ConstantColourLightsInItsColourAndCleanupRestoresTheDefaultMaterial)
{
    QorvTest::RecordingGxBackend backend;
    RecordingShader replaced;
    Qorv::Color tint(200, 40, 10, 255);
    ShaderPassInfo info;
    info.mpEffectShaderData = &tint;
    Qorv::MaterialState* standard = mRender->Context()->GetDefaultMaterialState();
    // Both default colours differ from the tint and from each other, so the checks after Cleanup
    // can tell a restored material from a leftover tint or from swapped colours.
    standard->mDiffuse = Qorv::Color(90, 91, 92, 255);
    standard->mAmbient = Qorv::Color(5, 6, 7, 255);
    const CConstantColorShader& effect = CConstantColorShader::GetInstance();
    effect.SetupEffectShader(&replaced);
    effect.SetupPass(0, &info);
    Gx::Flush();
    EXPECT_EQ((std::vector<int>{200, 40, 10, 255}), Bytes(backend.mState.maaChanMatColor[0]));
    EXPECT_EQ((std::vector<int>{200, 40, 10, 255}), Bytes(backend.mState.maaChanAmbColor[0]));
    effect.Cleanup();
    Gx::Flush();
    EXPECT_EQ((std::vector<int>{90, 91, 92, 255}), Bytes(backend.mState.maaChanMatColor[0]));
    EXPECT_EQ((std::vector<int>{5, 6, 7, 255}), Bytes(backend.mState.maaChanAmbColor[0]));
}

TEST_F(CEffectShadersTest, ColourAddEndsWithAStageAddingRegisterOneAndCleansUpToOneModulatingStage)
{
    QorvTest::RecordingGxBackend backend;
    RecordingShader replaced;
    Qorv::Color add(30, 60, 90, 128);
    ShaderPassInfo info;
    info.mpEffectShaderData = &add;
    const CColorAddShader& effect = CColorAddShader::GetInstance();
    effect.SetupEffectShader(&replaced);
    effect.SetupPass(0, &info); // no shader data: no texture, two stages
    Gx::Flush();
    // A reference to the live state, not a copy: after the second flush the same name shows what
    // Cleanup left behind.
    const Gx::State& s = backend.mState;
    EXPECT_EQ(2u, s.muNumTevStages);
    EXPECT_EQ(2u, Qorv::RenderInternals::suNumTevStages);
    EXPECT_EQ((std::vector<int16_t>{30, 60, 90, 128}),
              std::vector<int16_t>(s.maaTevColor[Gx::kTevReg1], s.maaTevColor[Gx::kTevReg1] + 4));
    const Gx::TevStage& last = s.maTev[1];
    // Colour inputs run a, b, c, d, so index 0 is a and index 3 is d, the term that is added. The
    // previous stage's result enters as a and register one as d, while alpha takes the previous
    // result through d.
    EXPECT_EQ(Gx::kCcPrev, last.mauColorIn[0]);
    EXPECT_EQ(Gx::kCcC1, last.mauColorIn[3]);
    EXPECT_EQ(Gx::kCaPrev, last.mauAlphaIn[3]);
    EXPECT_EQ(Gx::kCaA1, s.maTev[0].mauAlphaIn[1]) << "vertex alpha times the added colour's alpha";
    effect.Cleanup();
    Gx::Flush();
    EXPECT_EQ(1u, s.muNumTevStages);
    EXPECT_EQ(Gx::kCcTexC, s.maTev[0].mauColorIn[1]);
}
