// The demo's scripted input, played frame by frame on the scripted backend:
// both pointers stay valid at the centre throughout, and remote 1 comes in
// with its stick unit in the very frame the second level loads.
#include "tests/game/world/DemoRun.h"

#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

namespace {

namespace PI = Qorv::PlatformInput;

TEST(DemoInput, RemoteOneJoinsAsTheSecondLevelLoadsAndBothPointersStayCentred)
{
    const PI::EBackend before = PI::GetBackend();
    ASSERT_TRUE(PI::LoadScript(QorvTest::DemoInputPath().c_str())) << PI::LastScriptError();
    const long levelLoads = 22 + QorvTest::kLeadInFrames;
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
            ASSERT_EQ(0.0f, live.mfPointer[0]) << "remote " << channel << ", frame " << frame;
            ASSERT_EQ(0.0f, live.mfPointer[1]) << "remote " << channel << ", frame " << frame;
        }
    }
    EXPECT_TRUE(PI::Remote(0).mbConnected);
    EXPECT_EQ(PI::kDeviceStickUnit, PI::Remote(0).mLive.miDeviceType);
    PI::SelectBackend(before);
}

} // namespace
