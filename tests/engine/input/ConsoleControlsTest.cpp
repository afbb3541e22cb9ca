/*
 * Feeds raw remote and pad samples to the console controls and checks the integers that the
 * physical controllers return. A test gets a live sample from ConnectRemote or ConnectPad, writes
 * raw values into it, calls Poll and reads Physical(n), so what it writes shows only after the
 * next poll. Numbers 0 to 3 are the remotes and 4 to 7 the pads, which makes pad channel c
 * Physical(c + 4). Error codes set on a device decide whether a poll takes new data, holds the old
 * or clears it.
 */
#include "tests/engine/input/InputFixture.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace Qorv;
using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

class ConsoleControlsTest : public InputFixture
{};

// The connection callback is a plain function that receives no context pointer, so its reports go
// to a static list. It keeps its entries, and a test clears it before the polls it wants to
// examine.
std::vector<std::pair<int, bool>>& Calls()
{
    static std::vector<std::pair<int, bool>> sCalls;
    return sCalls;
}

void RecordConnection(int channel, bool connected)
{
    Calls().emplace_back(channel, connected);
}

} // namespace

TEST_F(ConsoleControlsTest, RemoteWithStickUnitConvertsEveryInputWithItsScale)
{
    PI::SRemoteSample& live = ConnectRemote(0);
    live.muButtons = PI::kRemoteA | PI::kRemoteHome | PI::kUnitZ;
    live.mfAccel[0] = 1.5f;
    live.mfAccel[1] = -10.0f; // saturates
    live.mfDistance = 0.25f;
    live.mfHorizon[0] = 0.0f;
    // A horizon vector of (0, 1) is an angle of a quarter turn, 1.5708. Times 4096 that is
    // 6433.98, cut to 6433.
    live.mfHorizon[1] = 1.0f;
    live.mfStick[0] = 0.5f;
    live.mfStick[1] = 1.0f; // fully up
    live.mfUnitAccel[2] = 0.5f;
    Poll();

    const ConsoleController& remote = Physical(0);
    EXPECT_EQ(remote.Status(), kStatusFresh);
    // Buttons read 0 or 127. Accelerations and distance are scaled by 4096, so 1.5 gives 6144 and
    // 0.25 gives 1024, while -10 would be -40960 and stops at -32768. A stick at 0.5 gives 63.5,
    // cut to 63, and fully up is -127 because up is negative.
    const struct
    {
        int input;
        int expected;
    } cases[] = {{6, 127},   {7, 0},  {9, 127},  {11, 6144}, {12, -32768}, {16, 1024},
                 {17, 6433}, {18, 0}, {19, 127}, {20, 63},   {21, -127},   {24, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(remote.Input(c.input), c.expected) << "input " << c.input;
    // AnalogValue undoes the scale of its input: 6144 / 4096 is 1.5 and -127 / 127 is -1.
    EXPECT_FLOAT_EQ(remote.AnalogValue(11), 1.5f);
    EXPECT_FLOAT_EQ(remote.AnalogValue(21), -1.0f);
}

TEST_F(ConsoleControlsTest, RemoteWithoutStickUnitReadsZeroOnStickUnitInputs)
{
    PI::SRemoteSample& live = ConnectRemote(1);
    Poll();
    live.muButtons = PI::kUnitC | PI::kRemoteB;
    live.mfStick[1] = 1.0f;
    live.mfUnitAccel[0] = 1.0f;
    // The raw sample still carries unit values when the device type changes. Inputs 18 to 24 must
    // read zero because of the type alone, while button B on the remote itself keeps working.
    live.miDeviceType = PI::kDevicePlainRemote;
    Poll();
    for (int input = 18; input <= 24; ++input)
        EXPECT_EQ(Physical(1).Input(input), 0) << "input " << input;
    EXPECT_EQ(Physical(1).Input(7), 127);
}

TEST_F(ConsoleControlsTest, PointerIsTheMeanOfTheSamplesOfOnePoll)
{
    PI::SRemoteSample& live = ConnectRemote(0);
    live.mfPointer[0] = 0.2f;
    // Queues the sample with 0.2, so the poll sees it together with the live 0.4. The mean 0.3
    // times 32767 is 9830.1, cut to 9830.
    PI::AddRemoteSample(0);
    live.mfPointer[0] = 0.4f;
    Poll();
    EXPECT_EQ(Physical(0).Input(14), 9830);
    // y starts at 1 so that the later check for 0 proves GetPointer wrote it.
    float x = 0.0f, y = 1.0f;
    Physical(0).GetPointer(&x, &y);
    EXPECT_NEAR(x, 0.3f, 1e-4f);
    EXPECT_EQ(y, 0.0f);

    // The next poll has only the newest sample.
    Poll();
    EXPECT_EQ(Physical(0).Input(14), int(0.4f * 32767.0f));
}

TEST_F(ConsoleControlsTest, PointerMeanIsClampedToTheScreen)
{
    PI::SRemoteSample& live = ConnectRemote(0);
    live.mfPointer[1] = -3.0f;
    Poll();
    // The raw -3 is limited to -1 before scaling, which gives -32767, not the lowest 16-bit value.
    EXPECT_EQ(Physical(0).Input(15), -32767);
}

TEST_F(ConsoleControlsTest, RemoteErrorCodesMapToStatusesAndHoldOrClearTheInputs)
{
    // Four codes count as passing trouble and keep the last inputs. The others, including a code
    // the table of constants does not name, clear the inputs to zero.
    const struct
    {
        int32_t error;
        int status;
        bool held;
    } cases[] = {
        {PI::kRemoteCommunicationError, kStatusHeld, true},
        {PI::kRemoteTransferError, kStatusHeld, true},
        {PI::kRemoteBusy, kStatusHeld, true},
        {PI::kRemoteNotReady, kStatusHeld, true},
        {PI::kRemoteInvalid, kStatusError, false},
        {PI::kRemoteCorrupted, kStatusError, false},
        {-99, kStatusError, false},
    };
    for (const auto& c : cases)
    {
        PI::SRemoteSample& live = ConnectRemote(2);
        // The same remote serves all the rows, so the error of the previous row must be removed
        // before a good poll can set the button again.
        PI::Remote(2).miError = PI::kRemoteOk;
        live.muButtons = PI::kRemoteA;
        Poll();
        ASSERT_EQ(Physical(2).Input(6), 127);
        PI::Remote(2).miError = c.error;
        // The button is released together with the error, so a held 127 can only come from the
        // earlier poll.
        live.muButtons = 0;
        Poll();
        EXPECT_EQ(Physical(2).Status(), c.status) << "error " << c.error;
        EXPECT_EQ(Physical(2).Input(6), c.held ? 127 : 0) << "error " << c.error;
    }
}

TEST_F(ConsoleControlsTest, UnpluggedRemoteReadsZeroWithStatusDisconnected)
{
    ConnectRemote(3).muButtons = PI::kRemoteA;
    Poll();
    PI::SetRemoteConnected(3, false);
    Poll();
    EXPECT_EQ(Physical(3).Status(), kStatusDisconnected);
    EXPECT_EQ(Physical(3).Input(6), 0);
    // The type survives unplugging, so code that needs to know whether a remote is present must
    // look at the status.
    EXPECT_EQ(Physical(3).Type(), kControllerTypeRemote);
}

TEST_F(ConsoleControlsTest, PadSticksReachFullScaleAtTheirCirclesAndNeverBeyond)
{
    // Full scale is at radius 56 for the stick and 44 for the second stick, so 28 * 127 / 56 and
    // 22 * 127 / 44 both give 63.5, cut to 63. The point (100, 100) is pulled back to 39 on each
    // axis, and 39 * 127 / 56 gives 88. On the smaller circle 31 * 127 / 44 gives 89.
    const struct
    {
        int8_t x, y, cx, cy;
        int16_t inX, inY, inCX, inCY;
    } cases[] = {
        {56, 0, 44, 0, 127, 0, 127, 0},         {127, 0, -128, 0, 127, 0, -127, 0}, // beyond the circle
        {0, 56, 0, -44, 0, -127, 0, 127},                                           // up is negative
        {28, 0, 22, 0, 63, 0, 63, 0},                                               // truncated
        {100, 100, 100, 100, 88, -88, 89, -89},                                     // clamped onto the circle
    };
    PI::SPadStatus& live = ConnectPad(0);
    for (const auto& c : cases)
    {
        live.miStickX = c.x;
        live.miStickY = c.y;
        live.miSubStickX = c.cx;
        live.miSubStickY = c.cy;
        Poll();
        const ConsoleController& pad = Physical(4);
        EXPECT_EQ(pad.Input(12), c.inX) << int(c.x) << "," << int(c.y);
        EXPECT_EQ(pad.Input(13), c.inY) << int(c.x) << "," << int(c.y);
        EXPECT_EQ(pad.Input(14), c.inCX) << int(c.cx) << "," << int(c.cy);
        EXPECT_EQ(pad.Input(15), c.inCY) << int(c.cx) << "," << int(c.cy);
        EXPECT_LE(std::abs(pad.Input(12)), 127);
    }
}

TEST_F(ConsoleControlsTest, PadButtonsAndStatuses)
{
    PI::SPadStatus& live = ConnectPad(1);
    live.muButtons = PI::kPadA | PI::kPadStart;
    Poll();
    const ConsoleController& pad = Physical(5);
    EXPECT_EQ(pad.Status(), kStatusFresh);
    EXPECT_EQ(pad.Type(), kControllerTypePad);
    EXPECT_EQ(pad.Channel(), 1);
    EXPECT_EQ(pad.Input(7), 127);
    EXPECT_EQ(pad.Input(11), 127);
    EXPECT_FLOAT_EQ(pad.AnalogValue(7), 1.0f);

    PI::Pad(1).miError = PI::kPadTransferError;
    live.muButtons = 0;
    Poll();
    EXPECT_EQ(pad.Status(), kStatusHeld);
    EXPECT_EQ(pad.Input(7), 127);

    // Not ready is an error for a pad, while the same condition on a remote holds the inputs.
    PI::Pad(1).miError = PI::kPadNotReady;
    Poll();
    EXPECT_EQ(pad.Status(), kStatusError);

    PI::Pad(1).mbConnected = false;
    Poll();
    EXPECT_EQ(pad.Status(), kStatusDisconnected);
    EXPECT_EQ(get_console_controllers() & (1u << 5), 0u);
}

TEST_F(ConsoleControlsTest, ConnectionsAreReportedOncePerPollAndCancelWithinOne)
{
    ConnectRemote(0);
    Poll();
    // Drops reports made before this point, so only the changes below are compared.
    Calls().clear();
    console_controls_set_connection_callback(RecordConnection);

    PI::SetRemoteConnected(1, true);
    PI::SetRemoteConnected(0, false);
    Poll();
    // Reports come in channel order, not in the order of the changes: channel 1 was connected
    // first but is listed second.
    const std::vector<std::pair<int, bool>> expected = {{0, false}, {1, true}};
    EXPECT_EQ(Calls(), expected);

    Calls().clear();
    PI::SetRemoteConnected(2, true);
    PI::SetRemoteConnected(2, false);
    Poll();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ConsoleControlsTest, BatteryIsRefreshedAtMostOnceASecondWhileConnected)
{
    ConnectRemote(0);
    PI::Remote(0).miBattery = 1;
    Poll();

    // The first refresh shows the query started at start-up, while the remote
    // was absent (full), and starts the query that reads the real level.
    Advance(1.1);
    Poll();
    EXPECT_FLOAT_EQ(Physical(0).BatteryLevel(), 1.0f);
    Advance(0.5);
    Poll();
    EXPECT_FLOAT_EQ(Physical(0).BatteryLevel(), 1.0f);
    Advance(0.6);
    Poll();
    EXPECT_FLOAT_EQ(Physical(0).BatteryLevel(), 0.4f);

    PI::Remote(0).miBattery = 3;
    PI::SetRemoteConnected(0, false);
    Advance(5.0);
    // Five seconds are more than enough for a refresh, but an absent remote is not asked, so its
    // last level stays.
    Poll();
    EXPECT_FLOAT_EQ(Physical(0).BatteryLevel(), 0.4f);
}

TEST_F(ConsoleControlsTest, RequestGivesRemotesThenPadsAndNothingElse)
{
    EXPECT_EQ(console_controls_request(0)->Channel(), 0);
    EXPECT_EQ(console_controls_request(3)->Type(), kControllerTypeRemote);
    EXPECT_EQ(console_controls_request(7)->Channel(), 3);
    EXPECT_EQ(console_controls_request(7)->Type(), kControllerTypePad);
    EXPECT_EQ(console_controls_request(8), nullptr);
    EXPECT_EQ(console_controls_request(-1), nullptr);
}
