// Swing recognition: the start threshold, the one-frame evaluated state,
// the repair of saturated runs, and the pad that never swings.
#include "game/state/GestureDevice.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "platform/PlatformInput.h"
#include "tests/framework/main/GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace Input = Qorv::PlatformInput;

// The input system's clock, moved only by the frames below.
double sInputNow = 100.0;
// Handed to the input clock as its source. Time stands still between frames, so the interval
// stored with each sample depends on the steps the tests take and not on how fast they run.
double inputNow()
{
    return sInputNow;
}

class GestureDeviceTest : public testing::Test
{
protected:
    // The backend in use is remembered before the manual one replaces it, so TearDown can put it
    // back. The device listens to port 0 and has room for 300 samples.
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        Qorv::Controls::InputClock::SetSource(&inputNow);
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Input::Remote(0).mLive = Input::SRemoteSample();
        mDevice.Init(0, 300);
    }
    // The remote is zeroed and polled once while the manual backend is still selected, so the
    // controls hold a neutral reading before the remote is disconnected and the old backend
    // returns.
    void TearDown() override
    {
        Input::Remote(0).mLive = Input::SRemoteSample();
        Qorv::Controls::Update();
        Input::SetRemoteConnected(0, false);
        Input::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
    }
    // One frame with the long axis at z (g).
    void Frame(float z, float x = 0.0f)
    {
        // The order matters: the clock moves first, the acceleration is set, the controls poll it,
        // and the device then reads the polled values.
        sInputNow += 1.0 / 60.0;
        Input::Remote(0).mLive.mfAccel[2] = z;
        Input::Remote(0).mLive.mfAccel[0] = x;
        Qorv::Controls::Update();
        mDevice.Update();
    }

    GestureDevice mDevice;
    Input::EBackend mBackend = Input::kBackendManual;
};

TEST_F(GestureDeviceTest, ASwingStartsAboveTheThresholdAndIsEvaluatedForOneFrame)
{
    Frame(1.4f);
    EXPECT_FALSE(mDevice.IsSwinging()) << "1.4 g does not start a swing";
    Frame(1.41f, 0.5f);
    EXPECT_TRUE(mDevice.IsSwinging());
    EXPECT_FALSE(mDevice.Detected(GestureDevice::kSwingInProgress)) << "not on the first sample";
    EXPECT_FALSE(mDevice.Detected(GestureDevice::kAny));
    Frame(2.0f, 1.0f);
    EXPECT_TRUE(mDevice.Detected(GestureDevice::kSwingInProgress));
    EXPECT_TRUE(mDevice.Detected(GestureDevice::kAny));
    Frame(2.0f, 1.5f);
    Frame(2.0f, 2.5f);
    // The 1.41 g frame is the first sample and the three 2 g frames follow; the 1.4 g frame before
    // them is not kept.
    EXPECT_EQ(4, mDevice.GetSampleCount());
    for (float dt : {mDevice.GetSamples()[1].dt, mDevice.GetSamples()[3].dt})
        EXPECT_NEAR(1.0f / 60.0f, dt, 1e-4f);
    Frame(0.0f);
    EXPECT_TRUE(mDevice.Detected(GestureDevice::kSwingEvaluated)) << "4 samples are evaluated";
    EXPECT_FALSE(mDevice.Detected(GestureDevice::kSwingInProgress));
    EXPECT_NEAR(0.0f, mDevice.GetSwingAngle(), 1e-3f) << "along +x";
    Frame(0.0f);
    EXPECT_FALSE(mDevice.Detected(GestureDevice::kAny)) << "for one frame only";

    // Three samples: still in progress on the frame it ends, then nothing.
    for (int i = 0; i < 3; ++i)
        Frame(2.0f);
    Frame(0.0f);
    EXPECT_TRUE(mDevice.Detected(GestureDevice::kSwingInProgress));
    EXPECT_FALSE(mDevice.Detected(GestureDevice::kSwingEvaluated));
    Frame(0.0f);
    EXPECT_FALSE(mDevice.Detected(GestureDevice::kAny));
}

TEST_F(GestureDeviceTest, DisabledOrOverlongSwings)
{
    mDevice.SetEnabled(false);
    Frame(3.0f);
    Frame(3.0f);
    EXPECT_FALSE(mDevice.IsSwinging());
    mDevice.SetEnabled(true);
    Frame(0.0f);

    // With room for five samples, x runs from 0.0 to 0.7 over eight frames. The fifth sample is
    // 0.4, so 0.5 to 0.7 were dropped instead of pushing out older ones.
    GestureDevice small;
    small.Init(0, 5);
    for (int i = 0; i < 8; ++i)
    {
        sInputNow += 1.0 / 60.0;
        Input::Remote(0).mLive.mfAccel[2] = 2.0f;
        Input::Remote(0).mLive.mfAccel[0] = float(i) * 0.1f;
        Qorv::Controls::Update();
        small.Update();
    }
    ASSERT_EQ(5, small.GetSampleCount()) << "keeps its first samples";
    EXPECT_NEAR(0.4f, small.GetSamples()[4].x, 1e-3f);
}

TEST_F(GestureDeviceTest, APadNeverSwings)
{
    // The port is checked to be a pad first, so the test cannot pass merely because port 4 is
    // absent. The 3 g below goes to remote 0, where it would be enough to start a swing.
    const Qorv::Controls::ConsoleController* port = Qorv::Controls::console_controls_request(4);
    ASSERT_NE(nullptr, port);
    ASSERT_EQ(Qorv::Controls::kControllerTypePad, port->Type());
    GestureDevice pad;
    pad.Init(4, 300); // the first pad port
    Input::Remote(0).mLive.mfAccel[2] = 3.0f;
    for (int i = 0; i < 6; ++i)
    {
        Qorv::Controls::Update();
        pad.Update();
    }
    EXPECT_FALSE(pad.IsSwinging());
    EXPECT_FALSE(pad.Detected(GestureDevice::kAny));
}

TEST(GestureCorrection, SaturatedRunsOfThreeOrMoreAreRebuilt)
{
    struct Case
    {
        const char* what;
        std::vector<float> in;
        std::vector<float> out;
    };
    // In the second case the run sits between 1 and 2.5, so its three samples become 1, 1.75 and
    // 2.5: the ends repeat the neighbours and the middle lies on the curve. The third case shows
    // that size counts, not sign, since -3.2 belongs to the same run. A run without a neighbour on
    // one side uses its own outermost sample there.
    const Case cases[] = {
        {"two clipped samples stay", {0, 1, 3.5f, 3.5f, 2, 1}, {0, 1, 3.5f, 3.5f, 2, 1}},
        // From the sample before to the one after, with tangents from their
        // neighbours: on a straight line the curve gives the line back.
        {"three inside", {0, 0.5f, 1, 3.5f, 3.5f, 3.5f, 2.5f, 3}, {0, 0.5f, 1, 1, 1.75f, 2.5f, 2.5f, 3}},
        {"3.2 is clipped", {0, 0.5f, 1, 3.2f, -3.2f, 3.2f, 2.5f, 3}, {0, 0.5f, 1, 1, 1.75f, 2.5f, 2.5f, 3}},
        {"a run to the end ends on the last sample", {0, 1, 2, 3, 3.5f, 3.5f, 3.5f}, {0, 1, 2, 3, 3, 3.8125f, 3.5f}},
        {"a run from the start", {3.5f, 3.5f, 3.5f, 2, 1, 0}, {3.5f, 3.3125f, 2, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GestureDevice device;
        // No port is used; the samples are put straight into the buffer, so the correction is
        // tested apart from swing detection.
        device.Init(-1, 32);
        for (float x : c.in)
            device.AddSample(GestureDevice::Sample{x, 0.0f, 0.01f});
        device.CorrectClippedSamples();
        ASSERT_EQ(int(c.out.size()), device.GetSampleCount());
        for (size_t i = 0; i < c.out.size(); ++i)
        {
            EXPECT_NEAR(c.out[i], device.GetSamples()[i].x, 1e-4f) << "sample " << i;
            // The correction works on the clipped axis alone: y and the time steps must come
            // through unchanged.
            EXPECT_EQ(0.0f, device.GetSamples()[i].y);
            EXPECT_EQ(0.01f, device.GetSamples()[i].dt);
        }
    }
}

} // namespace
