/*
 * Checks how a pointer device follows the raw point of a remote: when it is enabled, how fast it
 * moves and which screen pixel it reports. A test writes the raw point into the remote's live
 * sample, moves the manual clock and calls Poll, then reads the smoothed point back from the
 * device. Enabling jumps straight to the raw point, while later polls move towards it under the
 * damping. The damping and the devices are static, shared state, which the fixture sets up again
 * around each test.
 */
#include "tests/engine/input/ControlsSetAside.h"
#include "tests/engine/input/InputFixture.h"

#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "platform/HostTime.h"

using namespace Qorv;
using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

class PointerDeviceTest : public InputFixture
{
protected:
    // An enabled pointer on remote 0 whose raw point is at (x, 0).
    PointerDevice* EnabledAt(float x)
    {
        // The remote has to be connected and polled before the request, or the device would report
        // kCannotPoint. The first enabling jumps to the raw point, so the pointer starts at x
        // without any time passing.
        ConnectRemote(0).mfPointer[0] = x;
        Poll();
        PointerDevice* pointer = PointerDevice::GetDevice(0);
        pointer->PushEnableRequest();
        pointer->Update();
        EXPECT_EQ(pointer->GetState(), PointerDevice::kEnabled);
        return pointer;
    }

    static float X(const PointerDevice* pointer)
    {
        float x = 0.0f;
        pointer->GetNormalizedPosition(&x, nullptr);
        return x;
    }
};

} // namespace

// The count goes 1 from EnabledAt, 2, then 1 again, which keeps the pointer enabled. Two more pops
// leave it at 0 and not at -1, so a later single push would still enable it.
TEST_F(PointerDeviceTest, EnableRequestsAreCountedAndNeverGoNegative)
{
    PointerDevice* pointer = EnabledAt(0.0f);
    pointer->PushEnableRequest();
    pointer->PopEnableRequest();
    Poll();
    EXPECT_EQ(pointer->GetState(), PointerDevice::kEnabled);
    pointer->PopEnableRequest();
    pointer->PopEnableRequest();
    EXPECT_EQ(pointer->GetEnableRequestCount(), 0);
    Poll();
    EXPECT_EQ(pointer->GetState(), PointerDevice::kDisabled);
}

TEST_F(PointerDeviceTest, PointerAskedForWithoutARemoteStartsWhenTheRemoteArrives)
{
    PointerDevice* pointer = PointerDevice::GetDevice(1);
    pointer->PushEnableRequest();
    Poll();
    EXPECT_EQ(pointer->GetState(), PointerDevice::kCannotPoint);
    EXPECT_FALSE(pointer->ValuesAreValid());

    // The request made before the remote arrived is still counted, so no second push is needed
    // here.
    ConnectRemote(1).mfPointer[1] = -0.5f;
    Poll();
    EXPECT_EQ(pointer->GetState(), PointerDevice::kEnabled);
    float y = 0.0f;
    pointer->GetNormalizedPosition(nullptr, &y);
    EXPECT_NEAR(y, -0.5f, 1e-4f); // jumps to the raw point
    EXPECT_TRUE(pointer->ValuesAreValid());
    // The remote stays connected; only its sample says that the point is not valid, and that is
    // enough to make the values invalid.
    PI::Remote(1).mLive.miPointerValid = 0;
    Poll();
    EXPECT_FALSE(pointer->ValuesAreValid());
}

TEST_F(PointerDeviceTest, PadsCannotPoint)
{
    ConnectPad(0);
    Poll();
    // The pads follow the four remotes in the numbering, so pad port 0 is device 4.
    PointerDevice* pointer = PointerDevice::GetDevice(4);
    pointer->PushEnableRequest();
    Poll();
    EXPECT_EQ(pointer->GetState(), PointerDevice::kCannotPoint);
}

TEST_F(PointerDeviceTest, PositionMapsTheScreenRectangle)
{
    // The normalized range -1 to 1 is spread over the rectangle. In the last case x is 10 + 0.75 *
    // 100 = 85 and y is 20 + 0.25 * 50 = 32.5, which rounds to 33. An empty rectangle at the
    // origin gives 0, 0.
    const struct
    {
        int left, top, width, height;
        float x, y;
        int px, py;
    } cases[] = {
        {0, 0, 0, 0, 0.0f, 0.0f, 0, 0},         {0, 0, 640, 480, 0.0f, 0.0f, 320, 240},
        {0, 0, 640, 480, -1.0f, -1.0f, 0, 0},   {0, 0, 640, 480, 1.0f, 1.0f, 640, 480},
        {10, 20, 100, 50, 0.5f, -0.5f, 85, 33},
    };
    for (const auto& c : cases)
    {
        PointerDevice* pointer = EnabledAt(c.x);
        PI::Remote(0).mLive.mfPointer[1] = c.y;
        // EnabledAt placed only x. Dropping the request and polling disables the pointer, so that
        // the next enabling jumps to both coordinates at once and no damping enters the result.
        pointer->PopEnableRequest();
        Poll();
        pointer->PushEnableRequest();
        Poll(); // enables again: jumps to (x, y)
        pointer->SetScreenParameters(c.left, c.top, c.width, c.height);
        int px = -1, py = -1;
        pointer->GetPosition(&px, &py);
        EXPECT_EQ(px, c.px) << c.width << "x" << c.height << " at " << c.x;
        EXPECT_EQ(py, c.py) << c.width << "x" << c.height << " at " << c.y;
        // The count returns to 0, so the poll inside the next EnabledAt disables the pointer and
        // its push jumps to the new point.
        pointer->PopEnableRequest();
    }
}

TEST_F(PointerDeviceTest, FramesCloserThanASixtiethDoNotMoveThePoint)
{
    PointerDevice::SetDamping(0.1f, 0.5f, 1.0f, 4.0f, 0.0f);
    PointerDevice* pointer = EnabledAt(0.0f);
    PI::Remote(0).mLive.mfPointer[0] = 0.3f;
    // 0.02 s is longer than a sixtieth (about 0.0167 s), so this poll takes a step.
    Advance(0.02);
    Poll();
    const float stepped = X(pointer);
    EXPECT_GT(stepped, 0.0f);
    Advance(0.01);
    Poll();
    Advance(0.005);
    Poll();
    EXPECT_FLOAT_EQ(X(pointer), stepped); // 0.015 s since the last step
    // The skipped polls did not restart the waiting time: 0.01 + 0.005 + 0.005 makes 0.02 s since
    // the last step, enough for the next one.
    Advance(0.005);
    Poll();
    const float again = X(pointer);
    EXPECT_GT(again, stepped);
    // One retrace of the platform clock is a step, not a frame too soon.
    Advance(double(Platform::kTicksPerRetrace) / double(Platform::kTicksPerSecond));
    Poll();
    EXPECT_GT(X(pointer), again);
}

// When another clock takes over and reads earlier, the point moves on in
// that same frame instead of waiting for the clock to catch up.
TEST_F(PointerDeviceTest, AClockThatGoesBackStartsTheStepsAfresh)
{
    PointerDevice* pointer = EnabledAt(0.0f);
    // This poll takes a step at the late time. Measured from it, the clock after going back reads
    // 100 s too early, and a plain check for a sixtieth would hold the point still until the clock
    // caught up.
    Advance(100.0);
    Poll();
    PI::Remote(0).mLive.mfPointer[0] = 0.3f;
    Advance(-100.0);
    Poll();
    EXPECT_GT(X(pointer), 0.0f);
}

TEST_F(PointerDeviceTest, SpeedIsInterpolatedBetweenTheRadii)
{
    // The arguments are the inner and outer radius, the speed at each, and the dead zone. A
    // distance of 0.3 is halfway from 0.1 to 0.5, so the speed is halfway from 1 to 4, which is
    // 2.5.
    PointerDevice::SetDamping(0.1f, 0.5f, 1.0f, 4.0f, 0.0f);
    PointerDevice* pointer = EnabledAt(0.0f);
    PI::Remote(0).mLive.mfPointer[0] = 0.3f;
    Advance(0.1);
    Poll();
    EXPECT_NEAR(X(pointer), 0.25f, 1e-3f); // 2.5 per second for 0.1 s

    PI::Remote(0).mLive.mfPointer[0] = 1.0f; // 0.75 away: beyond the outer radius
    Advance(0.1);
    Poll();
    // Beyond the outer radius the speed stays at 4: 0.25 + 4 * 0.1 = 0.65.
    EXPECT_NEAR(X(pointer), 0.65f, 1e-3f);
}

TEST_F(PointerDeviceTest, InsideTheInnerRadiusThePointEasesInAndStopsInTheDeadZone)
{
    PointerDevice::SetDamping(0.2f, 0.5f, 1.0f, 4.0f, 0.05f);
    PointerDevice* pointer = EnabledAt(0.0f);
    PI::Remote(0).mLive.mfPointer[0] = 0.1f;
    Advance(0.1);
    Poll();
    // d = 0.05: covers d^2 / (inner * dist) = 0.125 of the distance.
    EXPECT_NEAR(X(pointer), 0.0125f, 1e-4f);

    // With the dead zone widened to 0.5, the remaining distance of 0.0875 lies inside it and the
    // point must not move at all.
    PointerDevice::SetDamping(0.2f, 0.5f, 1.0f, 4.0f, 0.5f);
    const float held = X(pointer);
    Advance(0.1);
    Poll();
    EXPECT_FLOAT_EQ(X(pointer), held);
}

TEST_F(PointerDeviceTest, DefaultDampingReachesTheRawPointInOneStep)
{
    // The fixture's default damping has a speed of 99.9, which allows about 2.0 in 0.02 s. The
    // distance is 1.6, so the point arrives, and it must stop at the raw point and not run past
    // it.
    PointerDevice* pointer = EnabledAt(-0.8f);
    PI::Remote(0).mLive.mfPointer[0] = 0.8f;
    Advance(0.02);
    Poll();
    EXPECT_NEAR(X(pointer), 0.8f, 1e-4f);
}

TEST_F(PointerDeviceTest, DeviceEightFollowsTheUnionSource)
{
    const ButtonTranslation table[] = {{6, 0, 1}, {0, 0, 0}};
    ConnectRemote(0);
    // Only remote 1 holds a button that the table maps, which makes it the one the union picks.
    ConnectRemote(1).muButtons = PI::kRemoteA;
    Poll();
    config_init(0, table);
    Controller controller;
    controller.SetConsoleController(kUnionSource);
    EXPECT_EQ(PointerDevice::GetDevice(kUnionSource), PointerDevice::GetDevice(1));
    // An index outside the known devices, such as 9 or -1, gives one shared dummy device.
    EXPECT_EQ(PointerDevice::GetDevice(9), PointerDevice::GetDevice(-1));
    EXPECT_NE(PointerDevice::GetDevice(-1), PointerDevice::GetDevice(0));
}

// A test that restarts the controls while the game runs: the restart forgets
// the pointer's screen rectangle (a centred pointer then reads as the
// corner), and setting the game's state aside gives it back whole.
TEST_F(PointerDeviceTest, ControlsSetAsideGivesBackWhatARestartForgets)
{
    const ButtonTranslation table[] = {{6, 0, 1}, {0, 0, 0}};
    config_init(0, table);
    // A second configuration is defined so that the count of defined ones, 2, can be checked after
    // the restore.
    config_init(1, table);
    _setUnionControllerSource(1);
    PointerDevice* pointer = EnabledAt(0.0f);
    // The rectangle reaches past the screen on each side, yet its middle is the screen's: -32 +
    // 704 / 2 = 320 and -24 + 528 / 2 = 240.
    pointer->SetScreenParameters(-32, -24, 704, 528);
    int px = -1, py = -1;
    pointer->GetPosition(&px, &py);
    ASSERT_EQ(px, 320);
    ASSERT_EQ(py, 240);
    {
        // The state is copied here, before Init clears it, and given back by the destructor at the
        // closing brace. The checks after the block therefore run without another poll.
        QorvTest::ControlsSetAside aside;
        Controls::Init(nullptr);
        Poll();
        pointer->GetPosition(&px, &py);
        EXPECT_EQ(px, 0) << "the restart's own state";
        EXPECT_EQ(pointer->GetState(), PointerDevice::kDisabled);
        EXPECT_EQ(_getConfiguration(0)->Table(), nullptr);
    }
    pointer->GetPosition(&px, &py);
    EXPECT_EQ(px, 320);
    EXPECT_EQ(py, 240);
    EXPECT_EQ(pointer->GetState(), PointerDevice::kEnabled);
    EXPECT_EQ(pointer->GetEnableRequestCount(), 1);
    EXPECT_EQ(_getConfiguration(0)->Table(), table);
    EXPECT_EQ(_getConfiguration(1)->Table(), table);
    EXPECT_EQ(_lastDefinedConfig(), 2);
    EXPECT_EQ(get_union_controller_source(), 1);
}
