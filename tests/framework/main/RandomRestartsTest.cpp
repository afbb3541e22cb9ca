// The input script's restarts of the random sources, as the main loop makes
// them: at its frame a restart leaves the draws after it to its seed alone,
// whatever was drawn before.
#include "framework/main/CRandomRestarts.h"

#include "framework/state/GameRandom.h"
#include "platform/Log.h"
#include "platform/PlatformInput.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class RandomRestarts : public ::testing::Test
{
protected:
    void SetUp() override { mBackend = Qorv::PlatformInput::GetBackend(); }
    void TearDown() override
    {
        Qorv::PlatformInput::SelectBackend(mBackend);
        gLclRandom = mSavedLocal;
        gNetRandom = mSavedNet;
        Qorv::gDefaultRandom = mSavedDefault;
    }

    // One draw of each source per frame, from frame `from` to 11, after
    // `before` draws of each in every frame before it; the restarts applied
    // at the top of each frame, as the main loop does.
    static std::vector<uint32_t> Play(CRandomRestarts restarts, long from, int before, uint32_t startSeed)
    {
        SeedGameRandom(startSeed);
        Qorv::gDefaultRandom.SetSeed(startSeed ^ 0x5555u);
        std::vector<uint32_t> draws;
        for (long frame = -1; frame <= 11; ++frame) // -1: before a scene's start
        {
            restarts.Apply(frame);
            if (frame < from)
            {
                for (int i = 0; i < before; ++i)
                {
                    gLclRandom.frand1();
                    gNetRandom.urand(100);
                    Qorv::frand1();
                }
                continue;
            }
            draws.push_back(gLclRandom.urand(1u << 20));
            draws.push_back(gNetRandom.urand(1u << 20));
            draws.push_back(Qorv::urand(1u << 20));
        }
        return draws;
    }

    Qorv::PlatformInput::EBackend mBackend = Qorv::PlatformInput::kBackendManual;
    const Qorv::Random mSavedLocal = gLclRandom;
    const Qorv::Random mSavedNet = gNetRandom;
    const Qorv::Random mSavedDefault = Qorv::gDefaultRandom;
};

} // namespace

TEST_F(RandomRestarts, AfterItsFrameTheDrawsDependOnTheSeedAloneAndEachIsLogged)
{
    ASSERT_TRUE(
        Qorv::PlatformInput::LoadScriptText("9 random restart 11\n4 random restart 10\n0 remote0 a 1\n", "restarts"))
        << Qorv::PlatformInput::LastScriptError();
    const QorvTest::LogLevelScope level(Qorv::Log::kInfo);
    QorvTest::LogCapture log;
    const std::vector<uint32_t> quiet = Play(CRandomRestarts::FromInputScript(), 4, 1, 1u);
    EXPECT_EQ((std::vector<std::string>{"qorv: random sources restarted (seed 10)",
                                        "qorv: random sources restarted (seed 11)"}),
              log.Texts(Qorv::Log::kInfo));

    // Other draws before frame 4, from another start: the same draws from it on.
    EXPECT_EQ(quiet, Play(CRandomRestarts::FromInputScript(), 4, 7, 2u));
    // What a restart at frame 4 itself gives.
    EXPECT_EQ(quiet, Play(CRandomRestarts({{4, 10}, {9, 11}}), 4, 3, 3u));
    // Without the restarts the earlier draws show.
    EXPECT_NE(Play(CRandomRestarts(), 4, 1, 1u), Play(CRandomRestarts(), 4, 7, 1u));
    // One frame earlier, the draws of frame 3 move the ones after.
    EXPECT_NE(quiet, Play(CRandomRestarts({{3, 10}, {9, 11}}), 4, 1, 1u));
    // The second restart cuts the draws of frames 4 to 8 off those after it.
    const std::vector<uint32_t> late = Play(CRandomRestarts({{9, 11}}), 9, 2, 4u);
    EXPECT_EQ(std::vector<uint32_t>(quiet.end() - long(late.size()), quiet.end()), late);
}

// A loop that skips frames (or a scene that starts late) makes the restarts
// due by the frame it reaches, in order; none before a scene's start.
TEST_F(RandomRestarts, RestartsDueByAFrameAreMadeInOrderAndNoneBeforeTheStart)
{
    const QorvTest::LogLevelScope level(Qorv::Log::kInfo);
    QorvTest::LogCapture log;
    CRandomRestarts restarts({{0, 5}, {2, 6}, {2, 7}, {8, 9}});
    restarts.Apply(-1);
    EXPECT_TRUE(log.Texts(Qorv::Log::kInfo).empty());
    restarts.Apply(3);
    restarts.Apply(3);
    EXPECT_EQ(3u, log.Texts(Qorv::Log::kInfo).size());
    RestartSharedRandom(7u);
    const uint32_t expected = gLclRandom.urand(1000);
    RestartSharedRandom(1u);
    // The last one of those due wins; the one at frame 8 is not due yet.
    CRandomRestarts({{0, 5}, {2, 7}, {8, 9}}).Apply(3);
    EXPECT_EQ(expected, gLclRandom.urand(1000));
}
