// The demo's scripted input, played frame by frame on the scripted backend:
// both pointers stay valid throughout, remote 1 comes in with its stick unit
// in the very frame the second level loads, and the second level's story
// follows: Zeth2's one press of A, Zeth's walk up and then left (the stick
// up-positive, as the README gives it), a second of remote 0's pointer at the
// right edge, Zeth's hop and two-second press for the jetpack, and, landed,
// one press of 1 (the next weapon), the pointer at the right edge again while
// the camera turns to TargetBarrel, then on the barrel with B held for 0.8 s;
// then at the edge again until PKCrate is in view, Z and B together for two
// seconds as the pointer sweeps left, and a swing of the remote at the end;
// the zapper on the zap line, and from stage C on the pointer at rest.
#include "tests/game/world/DemoRun.h"

#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace PI = Qorv::PlatformInput;

// The brain battle's window of the scripted input, after the zapper story.
constexpr long kBrainBattleInputFrom = 1160 + QorvTest::kBootMovieFrames;
constexpr long kBrainBattleInputTo = 1800 + QorvTest::kBootMovieFrames;

// The frames, from first to last, in which the button is held.
struct SPress
{
    long from = -1, to = -1;
};

// Adds the frame to the last run when it follows it, else starts a run.
void addHeldFrame(std::vector<SPress>& runs, bool held, long frame)
{
    if (!held)
        return;
    if (runs.empty() || runs.back().to != frame - 1)
        runs.push_back({frame, frame});
    else
        runs.back().to = frame;
}

TEST(DemoInput, RemoteOneJoinsAsTheSecondLevelLoadsAndTheStoryFollows)
{
    const PI::EBackend before = PI::GetBackend();
    ASSERT_TRUE(PI::LoadScript(QorvTest::DemoInputPath().c_str())) << PI::LastScriptError();
    const long levelLoads = 22 + QorvTest::kLeadInFrames;
    std::vector<SPress> presses[2];
    std::vector<SPress> edges, nextWeapon, prevWeapon, fire, pointing, onZap1, grab, swing;
    float carryPointerFrom = -2.0f, carryPointerTo = -2.0f;
    long upFrom = -1, leftFrom = -1, still = -1;
    // The stories from frame 1370 on check their own windows.
    const long zapStoryEnd = 1160 + QorvTest::kBootMovieFrames;
    for (long frame = 0; frame < zapStoryEnd; ++frame)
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
            addHeldFrame(presses[channel], (live.muButtons & PI::kRemoteA) != 0, frame);
        }
        const PI::SRemoteSample& zeth2 = PI::Remote(1).mLive;
        ASSERT_EQ(0.0f, zeth2.mfPointer[0]) << "frame " << frame;
        ASSERT_EQ(0.0f, zeth2.mfPointer[1]) << "frame " << frame;
        ASSERT_EQ(0u, zeth2.muButtons & (PI::kRemote1 | PI::kRemoteB)) << "frame " << frame;
        // Later stories are checked on their own.
        if (frame >= kBrainBattleInputFrom)
            continue;
        const PI::SRemoteSample& zeth = PI::Remote(0).mLive;
        // At the middle, at the right edge, or on TargetBarrel (right of the middle, a little up).
        const bool onBarrel = zeth.mfPointer[0] == 0.5f && zeth.mfPointer[1] == -0.12f;
        addHeldFrame(edges, zeth.mfPointer[0] == 1.0f, frame);
        addHeldFrame(pointing, onBarrel, frame);
        const bool atZap1 = zeth.mfPointer[0] == 0.5f && zeth.mfPointer[1] == -0.1f;
        addHeldFrame(onZap1, atZap1, frame);
        // From the crate on, the pointer sweeps left within the view, never to an edge.
        const bool carrying = frame >= 884 + QorvTest::kBootMovieFrames && zeth.mfPointer[0] >= 0.0f && zeth.mfPointer[0] <= 0.6f &&
                              zeth.mfPointer[1] >= -0.05f && zeth.mfPointer[1] <= 0.05f;
        addHeldFrame(grab, (zeth.muButtons & PI::kUnitZ) != 0, frame);
        addHeldFrame(swing, zeth.mfAccel[2] > 1.4f, frame);
        if ((zeth.muButtons & PI::kUnitZ) != 0)
        {
            if (carryPointerFrom < -1.0f)
                carryPointerFrom = zeth.mfPointer[0];
            carryPointerTo = zeth.mfPointer[0];
        }
        if (zeth.mfPointer[0] != 1.0f && !onBarrel && !carrying && !atZap1)
        {
            ASSERT_EQ(0.0f, zeth.mfPointer[0]) << "frame " << frame;
            ASSERT_EQ(0.0f, zeth.mfPointer[1]) << "frame " << frame;
        }
        addHeldFrame(nextWeapon, (zeth.muButtons & PI::kRemote1) != 0, frame);
        addHeldFrame(prevWeapon, (zeth.muButtons & PI::kRemote2) != 0, frame);
        addHeldFrame(fire, (zeth.muButtons & PI::kRemoteB) != 0, frame);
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

    // Zeth2's press, once, after the start-up picture of view 1 (frame 492).
    ASSERT_EQ(1u, presses[1].size());
    EXPECT_GT(presses[1][0].from, QorvTest::kLeadInFrames + 100);
    // Up to the Gate's row, then left through it; standing before the camera turns.
    EXPECT_GT(upFrom, presses[1][0].from);
    EXPECT_GT(leftFrom, upFrom);
    EXPECT_GT(still, leftFrom);
    ASSERT_EQ(4u, edges.size());
    EXPECT_GT(edges[0].from, still);
    EXPECT_EQ(30, edges[0].to - edges[0].from + 1) << "a second at the right edge";
    // The hop, then in the air the jetpack held for two seconds, ending before frame 910.
    ASSERT_EQ(2u, presses[0].size());
    EXPECT_GT(presses[0][0].from, edges[0].to);
    EXPECT_LT(presses[0][0].to - presses[0][0].from, 5);
    EXPECT_LT(presses[0][1].from - presses[0][0].to, 15) << "still in the air";
    EXPECT_EQ(60, presses[0][1].to - presses[0][1].from + 1);
    EXPECT_LT(presses[0][1].to, 700 + QorvTest::kBootMovieFrames);
    // Landed (at frame 836), the next weapon; the camera turns; then B on the barrel for 0.8 s.
    ASSERT_EQ(1u, nextWeapon.size());
    EXPECT_GT(nextWeapon[0].from, 626 + QorvTest::kBootMovieFrames);
    EXPECT_LE(edges[1].from, nextWeapon[0].to + 1);
    ASSERT_EQ(1u, pointing.size());
    EXPECT_EQ(edges[1].to + 1, pointing[0].from);
    ASSERT_EQ(3u, fire.size());
    EXPECT_GT(fire[0].from, pointing[0].from);
    EXPECT_EQ(24, fire[0].to - fire[0].from + 1) << "0.8 s";
    // Then the camera turns to PKCrate; Z and B together lift it, carried for two
    // seconds as the pointer sweeps left; six frames of swing, and both let go.
    EXPECT_EQ(pointing[0].to + 1, edges[2].from);
    ASSERT_EQ(1u, grab.size());
    EXPECT_GT(grab[0].from, edges[2].to);
    EXPECT_EQ(fire[1].from, grab[0].from) << "pressed together";
    EXPECT_EQ(fire[1].to, grab[0].to) << "let go together";
    EXPECT_EQ(60, grab[0].to - grab[0].from + 1) << "two seconds";
    EXPECT_GT(carryPointerFrom, carryPointerTo);
    ASSERT_EQ(1u, swing.size());
    EXPECT_EQ(6, swing[0].to - swing[0].from + 1);
    EXPECT_EQ(grab[0].to, swing[0].to) << "let go as the swing ends";
    EXPECT_GT(swing[0].from - grab[0].from, 45) << "past the minimum hold";
    // The crate at rest, the previous weapon (the zapper) once; the camera turns
    // to the line, then B on Zap1 for longer than the zap takes to kill it.
    ASSERT_EQ(1u, prevWeapon.size());
    EXPECT_GT(prevWeapon[0].from, grab[0].to + 20);
    EXPECT_GT(edges[3].from, prevWeapon[0].to);
    ASSERT_EQ(1u, onZap1.size());
    EXPECT_EQ(edges[3].to + 1, onZap1[0].from);
    EXPECT_GT(fire[2].from, onZap1[0].from);
    EXPECT_LE(fire[2].to, onZap1[0].to);
    EXPECT_GE(fire[2].to - fire[2].from + 1, 30) << "a second at least";
    EXPECT_EQ(kBrainBattleInputFrom - 1, onZap1[0].to) << "still on Zap1 as the zapper story ends";
}

} // namespace
