// The demo's scripted input, played frame by frame on the scripted backend:
// both pointers stay valid throughout, remote 1 comes in with its stick unit
// in the very frame the second level loads, and the second level's story
// follows: Zeth2's one press of A, Zeth's walk up and then left (the stick
// up-positive, as the README gives it), a second of remote 0's pointer at the
// right edge, and Zeth's hop and two-second press for the jetpack.
#include "tests/game/world/DemoRun.h"

#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace PI = Qorv::PlatformInput;

// The frames, from first to last, in which the button is held.
struct SPress
{
    long from = -1, to = -1;
};

TEST(DemoInput, RemoteOneJoinsAsTheSecondLevelLoadsAndTheStoryFollows)
{
    const PI::EBackend before = PI::GetBackend();
    ASSERT_TRUE(PI::LoadScript(QorvTest::DemoInputPath().c_str())) << PI::LastScriptError();
    const long levelLoads = 22 + QorvTest::kLeadInFrames;
    std::vector<SPress> presses[2];
    long upFrom = -1, leftFrom = -1, still = -1, edgeFrom = -1, edgeTo = -1;
    for (long frame = 0; frame < QorvTest::kReadmeFrames; ++frame)
    {
        PI::BeginPoll();
        const bool joined = frame >= levelLoads;
        ASSERT_EQ(joined, PI::Remote(1).mbConnected) << "frame " << frame;
        if (joined)
        {
            ASSERT_EQ(PI::kDeviceStickUnit, PI::Remote(1).mLive.miDeviceType) << "frame " << frame;
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            const PI::SRemoteSample& live = PI::Remote(channel).mLive;
            ASSERT_GE(live.miPointerValid, 2) << "remote " << channel << ", frame " << frame;
            ASSERT_EQ(0.0f, live.mfPointer[1]) << "remote " << channel << ", frame " << frame;
            if ((live.muButtons & PI::kRemoteA) != 0)
            {
                if (presses[channel].empty() || presses[channel].back().to != frame - 1)
                    presses[channel].push_back({frame, frame});
                else
                    presses[channel].back().to = frame;
            }
        }
        ASSERT_EQ(0.0f, PI::Remote(1).mLive.mfPointer[0]) << "frame " << frame;
        const PI::SRemoteSample& zeth = PI::Remote(0).mLive;
        if (zeth.mfPointer[0] == 1.0f && edgeFrom < 0)
            edgeFrom = frame;
        if (zeth.mfPointer[0] == 1.0f)
            edgeTo = frame;
        else
            ASSERT_EQ(0.0f, zeth.mfPointer[0]) << "frame " << frame;
        if (zeth.mfStick[1] > 0.3f && zeth.mfStick[0] == 0.0f && upFrom < 0)
            upFrom = frame;
        if (zeth.mfStick[0] < -0.3f && zeth.mfStick[1] == 0.0f && leftFrom < 0)
            leftFrom = frame;
        if (leftFrom >= 0 && still < 0 && zeth.mfStick[0] == 0.0f && zeth.mfStick[1] == 0.0f)
            still = frame;
    }
    EXPECT_TRUE(PI::Remote(0).mbConnected);
    EXPECT_EQ(PI::kDeviceStickUnit, PI::Remote(0).mLive.miDeviceType);
    PI::SelectBackend(before);

    // Zeth2's press, once, after the start-up picture of view 1 (frame 282).
    ASSERT_EQ(1u, presses[1].size());
    EXPECT_GT(presses[1][0].from, QorvTest::kLeadInFrames + 100);
    // Up to the Gate's row, then left through it; standing before the camera turns.
    EXPECT_GT(upFrom, presses[1][0].from);
    EXPECT_GT(leftFrom, upFrom);
    EXPECT_GT(still, leftFrom);
    EXPECT_GT(edgeFrom, still);
    EXPECT_EQ(30, edgeTo - edgeFrom + 1) << "a second at the right edge";
    // The hop, then in the air the jetpack held for two seconds, ending before frame 700.
    ASSERT_EQ(2u, presses[0].size());
    EXPECT_GT(presses[0][0].from, edgeTo);
    EXPECT_LT(presses[0][0].to - presses[0][0].from, 5);
    EXPECT_LT(presses[0][1].from - presses[0][0].to, 15) << "still in the air";
    EXPECT_EQ(60, presses[0][1].to - presses[0][1].from + 1);
    EXPECT_LT(presses[0][1].to, 700);
}

} // namespace
