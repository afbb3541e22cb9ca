/*
 * Checks the Controller, which turns the inputs of a physical controller into button values
 * through a table of ButtonTranslation records. A record names an input or a mask of inputs, the
 * button it feeds and a type that selects the conversion, and an all-zero record ends the table.
 * Bind puts a table into configuration slot 0 and attaches a controller to a source; Frame then
 * moves the clock, polls and updates. Values, edge times and previous values belong to the
 * controller, while the lock bits set by a reset lie in the configuration and are shared by its
 * users.
 */
#include "tests/engine/input/InputFixture.h"

#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"

using namespace Qorv;
using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

// Remote inputs used below.
constexpr uint32_t kA = 6, kB = 7, kAccelX = 11, kAccelY = 12, kStickX = 20, kC = 18;

// Adds the two steps nearly every test here needs, binding and running a frame, on top of the
// simulated devices of InputFixture.
class ControllerTest : public InputFixture
{
protected:
    // Binds a controller to a physical index with a table in slot 0.
    void Bind(Controller& controller, const ButtonTranslation* table, int source)
    {
        // The slot is filled before the controller selects it. The configuration refers to the
        // caller's array, as the test that rewrites its table in place shows, so the array has to
        // stay alive while the controller is used.
        config_init(0, table);
        controller.SetConfiguration(0);
        controller.SetConsoleController(source);
    }

    // Polls, then updates the controller.
    int Frame(Controller& controller, double seconds = 1.0 / 60.0)
    {
        // The clock moves first, so the edges and changes found by this update carry the new time,
        // and the poll must come before the update for the update to see new inputs. The result is
        // the status that Update returns.
        Advance(seconds);
        Poll();
        return controller.Update();
    }
};

} // namespace

TEST_F(ControllerTest, LargestMagnitudeWinsAndTheEarlierRecordKeepsATie)
{
    // Both records feed button 0, so they compete for its value.
    const ButtonTranslation table[] = {{kAccelX, 0, 3}, {kAccelY, 0, 3}, {0, 0, 0}};
    // An acceleration of 1 maps to 127, so -0.8 gives -101.6, cut to -101, and beats 63. With 0.5
    // against -0.5 the magnitudes are equal and the first record's sign stays, in either order.
    const struct
    {
        float first, second;
        int expected;
    } cases[] = {{0.5f, -0.8f, -101}, {0.5f, -0.5f, 63}, {-0.5f, 0.5f, -63}, {0.0f, 0.25f, 31}};
    PI::SRemoteSample& live = ConnectRemote(0);
    Controller controller;
    Bind(controller, table, 0);
    for (const auto& c : cases)
    {
        live.mfAccel[0] = c.first;
        live.mfAccel[1] = c.second;
        Frame(controller);
        EXPECT_EQ(controller.Value(0), c.expected) << c.first << " and " << c.second;
    }
}

TEST_F(ControllerTest, TypesTurnInputsIntoValues)
{
    // Type 2 passes the axis through and 4 negates it; 6 keeps only its positive half, and 7 gives
    // its negative half as a positive value. Type 1 is a plain button and 11 an inverted one. For
    // types 8 and 9 the first field is a bit mask, here 64 | 128: 8 needs all of its buttons and 9
    // just one.
    const ButtonTranslation table[] = {
        {kStickX, 0, 2},
        {kStickX, 1, 4},
        {kStickX, 2, 6},
        {kStickX, 3, 7},
        {kA, 4, 1},
        {kA, 5, 11},
        {(1u << kA) | (1u << kB), 6, 8},
        {(1u << kA) | (1u << kB), 7, 9},
        {0, 0, 0},
    };
    PI::SRemoteSample& live = ConnectRemote(0);
    Controller controller;
    Bind(controller, table, 0);
    // With only A held, button 6 stays 0 and button 7 reads 127, which separates the two mask
    // types. The first row shows the inverted button at 127 with nothing pressed.
    const struct
    {
        float stick;
        uint32_t buttons;
        int values[8];
    } cases[] = {
        {0.0f, 0, {0, 0, 0, 0, 0, 127, 0, 0}},
        {1.0f, PI::kRemoteA, {127, -127, 127, 0, 127, 0, 0, 127}},
        {-1.0f, PI::kRemoteA | PI::kRemoteB, {-127, 127, 0, 127, 127, 0, 127, 127}},
    };
    for (const auto& c : cases)
    {
        live.mfStick[0] = c.stick;
        live.muButtons = c.buttons;
        Frame(controller);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(controller.Value(i), c.values[i]) << "button " << i << ", stick " << c.stick;
    }
}

TEST_F(ControllerTest, ExactlyTypeNeedsTheMaskedButtonsAndNothingElse)
{
    const ButtonTranslation table[] = {{(1u << kA) | (1u << kB), 0, 10}, {0, 0, 0}};
    // The second row has the whole mask held plus a button outside it, and that alone brings the
    // value to 0. The third row has only part of the mask.
    const struct
    {
        uint32_t buttons;
        int expected;
    } cases[] = {
        {PI::kRemoteA | PI::kRemoteB, 127},
        {PI::kRemoteA | PI::kRemoteB | PI::kUnitC, 0},
        {PI::kRemoteA, 0},
        {0, 0},
    };
    PI::SRemoteSample& live = ConnectRemote(0);
    Controller controller;
    Bind(controller, table, 0);
    for (const auto& c : cases)
    {
        live.muButtons = c.buttons;
        Frame(controller);
        EXPECT_EQ(controller.Value(0), c.expected) << "buttons " << c.buttons;
    }
}

TEST_F(ControllerTest, EdgeTimesMarkPressesReleasesAndReversals)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {kStickX, 1, 2}, {0, 0, 0}};
    PI::SRemoteSample& live = ConnectRemote(0);
    Controller controller;
    Bind(controller, table, 0);

    // Both inputs leave zero in the first frame, which makes an edge for each button at 0.25 s.
    live.muButtons = PI::kRemoteA;
    live.mfStick[0] = 0.5f;
    Frame(controller, 0.25);
    EXPECT_EQ(controller.Button(0).miPrevious, 0);
    EXPECT_FLOAT_EQ(controller.Button(0).mfEdgeTime, 0.25f);
    EXPECT_TRUE(controller.InputChanged());
    EXPECT_FLOAT_EQ(controller.ActivityTime(), 0.25f);
    EXPECT_FLOAT_EQ(controller.Dt(), 0.25f);

    live.mfStick[0] = 1.0f; // same sign: a change, no edge
    Frame(controller, 0.25);
    // InputChanged reports edges only. The stick going from 63 to 127 moves its change time to 0.5
    // s, but leaves the edge time at 0.25 s.
    EXPECT_FALSE(controller.InputChanged());
    EXPECT_FLOAT_EQ(controller.Button(1).mfChangeTime, 0.5f);
    EXPECT_FLOAT_EQ(controller.Button(1).mfEdgeTime, 0.25f);

    live.mfStick[0] = -1.0f; // reversal
    live.muButtons = 0;      // release
    Frame(controller, 0.25);
    // An axis that swaps its sign makes an edge without resting at zero in between, and a release
    // counts as an edge just like a press.
    EXPECT_FLOAT_EQ(controller.Button(1).mfEdgeTime, 0.75f);
    EXPECT_FLOAT_EQ(controller.Button(0).mfEdgeTime, 0.75f);
    EXPECT_EQ(controller.Button(0).miPrevious, 127);
}

TEST_F(ControllerTest, ResetButtonStatesHoldsAButtonUntilItIsReleasedOnce)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {kA, 1, 11}, {kStickX, 2, 2}, {0, 0, 0}};
    PI::SRemoteSample& live = ConnectRemote(0);
    live.muButtons = PI::kRemoteA;
    live.mfStick[0] = 1.0f;
    Controller controller;
    Bind(controller, table, 0);
    Frame(controller);
    ASSERT_EQ(controller.Value(0), 127);

    // The reset takes effect at once, without an update. A is still down, so button 0 is forced to
    // its resting value and stays there in the next frame.
    controller.ResetButtonStates();
    EXPECT_EQ(controller.Value(0), 0);
    EXPECT_EQ(controller.Value(1), 127); // an inverted button rests at 127
    EXPECT_EQ(controller.Value(2), 127); // axes are never locked
    Frame(controller);
    EXPECT_EQ(controller.Value(0), 0);

    // This frame sees the button at rest and removes the lock. Its value is 0 either way, so the
    // effect shows only with the next press.
    live.muButtons = 0;
    Frame(controller);
    EXPECT_EQ(controller.Value(0), 0);
    live.muButtons = PI::kRemoteA;
    Frame(controller, 0.5);
    EXPECT_EQ(controller.Value(0), 127);
    // The press after the release is a new edge, stamped with the current time. The inverted
    // button has lost its lock as well and now follows A down to 0.
    EXPECT_FLOAT_EQ(controller.Button(0).mfEdgeTime, controller.Time());
    EXPECT_EQ(controller.Value(1), 0);
}

TEST_F(ControllerTest, LockBitsBelongToTheConfigurationAndAreShared)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {0, 0, 0}};
    PI::SRemoteSample& live = ConnectRemote(0);
    live.muButtons = PI::kRemoteA;
    Controller first, second;
    Bind(first, table, 0);
    second.SetConfiguration(0);
    second.SetConsoleController(0);
    // The reset goes through the first controller, but the second one uses the same configuration
    // and finds its button locked too, although it was never reset itself.
    first.ResetButtonStates();
    Frame(second);
    EXPECT_EQ(second.Value(0), 0);

    // Lock bits outlive Init: release the button so later users start unlocked.
    live.muButtons = 0;
    Frame(second);
    EXPECT_FALSE(_getConfiguration(0)->IsLocked(0));
}

// A game rewrites its table in place when the player switches button maps:
// a reset's locks must not wait there for a button that a record of the old
// table never was.
TEST_F(ControllerTest, AResetsLocksDoNotOutliveTheTableTheyWereMadeFor)
{
    // Two zero records follow the real ones, so the table can grow to three records below and
    // still end with a terminator.
    ButtonTranslation table[] = {{kA, 0, 1}, {kStickX, 1, 2}, {0, 0, 0}, {0, 0, 0}};
    PI::SRemoteSample& live = ConnectRemote(0);
    Controller controller;
    Bind(controller, table, 0);
    Frame(controller);
    controller.ResetButtonStates();
    EXPECT_FALSE(_getConfiguration(0)->IsLocked(2)) << "past the table's end";
    Frame(controller); // nothing held: the button and the axis let go of their locks

    // The configuration is not initialised again, so the new records are picked up from the same
    // array. A lock left over from the axis in record 1 would make button 1 read 0 here although A
    // is held.
    table[1] = {kA, 1, 1}; // the axis's record becomes a button, and one is added
    table[2] = {kB, 2, 1};
    live.muButtons = PI::kRemoteA | PI::kRemoteB;
    Frame(controller);
    EXPECT_EQ(controller.Value(1), 127);
    EXPECT_EQ(controller.Value(2), 127);
}

TEST_F(ControllerTest, HeldStatusKeepsEveryValueAndMakesNoChangeTimes)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {0, 0, 0}};
    PI::SRemoteSample& live = ConnectRemote(0);
    live.muButtons = PI::kRemoteA;
    Controller controller;
    Bind(controller, table, 0);
    Frame(controller);
    const float changed = controller.Button(0).mfChangeTime;

    // The button is released along with the error. A value of 127 therefore shows that the update
    // kept the old data, and the unchanged change time shows that holding is not counted as a
    // change.
    PI::Remote(0).miError = PI::kRemoteBusy;
    live.muButtons = 0;
    EXPECT_EQ(Frame(controller), kStatusHeld);
    EXPECT_EQ(controller.Value(0), 127);
    EXPECT_FLOAT_EQ(controller.Button(0).mfChangeTime, changed);

    // An error other than a passing one is treated differently: the value drops to 0 instead of
    // being held.
    PI::Remote(0).miError = PI::kRemoteInvalid;
    EXPECT_EQ(Frame(controller), kStatusError);
    EXPECT_EQ(controller.Value(0), 0);
}

TEST_F(ControllerTest, BindingToAHeldButtonMakesNoPressEdge)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {0, 0, 0}};
    ConnectRemote(1).muButtons = PI::kRemoteA;
    Poll();
    config_init(0, table);
    Controller controller;
    // No configuration was chosen, so the call selects slot 0 itself. It also loads the current
    // inputs as both value and previous value, which is why a button already held makes no edge
    // now or in the next frame.
    EXPECT_TRUE(controller.SetConsoleController(1)); // takes configuration 0
    EXPECT_EQ(controller.Configuration(), 0);
    EXPECT_EQ(controller.Value(0), 127);
    EXPECT_EQ(controller.Button(0).miPrevious, 127);
    Frame(controller);
    EXPECT_FALSE(controller.InputChanged());
    EXPECT_EQ(controller.Button(0).miPrevious, 127);

    // Binding to a channel with no device reports failure, while the union source is accepted
    // whichever devices are connected.
    EXPECT_FALSE(controller.SetConsoleController(2)); // nothing there
    EXPECT_TRUE(controller.SetConsoleController(kUnionSource));
}

TEST_F(ControllerTest, UnionTakesTheLargestValueAndFollowsTheLastUsedController)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {kStickX, 1, 2}, {0, 0, 0}};
    ConnectRemote(0);
    PI::SRemoteSample& other = ConnectRemote(2);
    Controller controller;
    Bind(controller, table, kUnionSource);

    other.muButtons = PI::kRemoteA;
    EXPECT_EQ(Frame(controller), kStatusFresh);
    EXPECT_EQ(controller.Value(0), 127);
    // Only remote 2 has been used so far, so the union reports it as its source, and the
    // controller's vibration and pointer devices are those of channel 2.
    EXPECT_EQ(get_union_controller_source(), 2);
    EXPECT_EQ(controller.Vib(), vibration_get_device(2));
    EXPECT_EQ(controller.Pointer(), PointerDevice::GetDevice(2));

    PI::Remote(0).mLive.mfStick[0] = -1.0f;
    other.mfStick[0] = 0.5f;
    Frame(controller);
    // The full left deflection of remote 0 gives -127 and outweighs the 63 of remote 2, since
    // magnitudes are compared. The source moves to 0 although remote 2 still holds A.
    EXPECT_EQ(controller.Value(1), -127);
    EXPECT_EQ(get_union_controller_source(), 0);
}

TEST_F(ControllerTest, UnionWithNothingConnectedReadsZero)
{
    // An inverted button would read 127 at rest, so the expected 0 shows that no record is
    // evaluated while nothing is connected.
    const ButtonTranslation table[] = {{kA, 0, 11}, {0, 0, 0}};
    Controller controller;
    Bind(controller, table, kUnionSource);
    EXPECT_EQ(Frame(controller), kStatusNone);
    EXPECT_EQ(controller.Value(0), 0);
}

TEST_F(ControllerTest, ControllerWithoutConfigurationStaysUnchanged)
{
    ConnectRemote(0).muButtons = PI::kRemoteA;
    Controller controller;
    EXPECT_EQ(controller.Status(), kStatusNone);
    // The remote is connected, so the refusal comes from the missing configuration alone. Updates
    // afterwards are harmless: they return kStatusNone and leave the values at zero.
    EXPECT_FALSE(controller.SetConsoleController(0)); // no configuration defined yet
    EXPECT_EQ(Frame(controller), kStatusNone);
    EXPECT_EQ(controller.Value(0), 0);
}

TEST_F(ControllerTest, ConfigurationsCountOnlyWhenFilledInOrder)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {0, 0, 0}};
    config_init(1, table);
    // Filling slot 1 while slot 0 is empty does not raise the number. Only filling slot 0 brings
    // it to 1, so slots should be defined from 0 upwards.
    EXPECT_EQ(_lastDefinedConfig(), 0);
    config_init(0, table);
    EXPECT_EQ(_lastDefinedConfig(), 1);
    config_init(16, table); // outside the slots: ignored
    EXPECT_EQ(_lastDefinedConfig(), 1);
    // Init takes the number back to 0 and also removes the tables, so a slot has to be filled
    // again before it is used.
    Init(nullptr);
    EXPECT_EQ(_lastDefinedConfig(), 0);
    EXPECT_EQ(_getConfiguration(0)->Table(), nullptr);
}

TEST_F(ControllerTest, SwitchingSourceStopsTheOldVibration)
{
    const ButtonTranslation table[] = {{kA, 0, 1}, {0, 0, 0}};
    ConnectRemote(0);
    Poll();
    Controller controller;
    Bind(controller, table, 0);
    VibrationDevice* device = vibration_get_device(0);
    device->Enable(true);
    device->Vibrate(0, 1.0f, 1);
    ASSERT_EQ(device->GetStatus(), VibrationDevice::kVibrating);
    // Nothing is connected on channel 1, yet device 0 still has to stop. Without that it would go
    // on vibrating with no controller bound to it.
    controller.SetConsoleController(1);
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kIdle);
}

// A frame may update a controller once per simulation tick after one poll: a
// press is one edge, seen by the first update only, whether the pad's data is
// fresh or held, and the next frames with the button still down make no more.
TEST_F(ControllerTest, UpdatesBetweenPollsKeepOnePressEdge)
{
    constexpr int kPadSource = kFirstPad + 3;
    const ButtonTranslation table[] = {{7, 0, 1}, {0, 0, 0}}; // pad A
    // The two passes differ in what follows the press: in the first the later polls deliver fresh
    // data, in the second they report a transfer error and the pad's inputs are held.
    for (int8_t laterError : {int8_t(PI::kPadOk), int8_t(PI::kPadTransferError)})
    {
        SCOPED_TRACE(int(laterError));
        PI::SPadStatus& live = ConnectPad(3);
        // The second pass leaves its error set during the frames, so each pass begins by clearing
        // it, and the first frame is then read as fresh.
        PI::Pad(3).miError = PI::kPadOk;
        live.muButtons = 0;
        Controller controller;
        Bind(controller, table, kPadSource);
        // Runs one frame with nothing held, so that the press below starts from 0. Binding with
        // the button already down would give no edge to count.
        Frame(controller);
        live.muButtons = PI::kPadA;
        int edges = 0;
        for (int frame = 0; frame < 3; ++frame)
        {
            Advance(1.0 / 60.0);
            Poll();
            // Set after the poll, so that the press itself always arrives as fresh data. An
            // earlier error would hold the released state and the press would never be seen.
            PI::Pad(3).miError = laterError; // from the next poll on
            for (int tick = 0; tick < 2; ++tick)
            {
                controller.Update();
                EXPECT_EQ(127, controller.Value(0)) << "frame " << frame << " tick " << tick;
                // An edge is a non-zero value whose previous value is zero. The second update of a
                // frame must already have 127 as its previous value, otherwise the same press
                // would be counted again.
                edges += controller.Button(0).miValue != 0 && controller.Button(0).miPrevious == 0 ? 1 : 0;
            }
        }
        // Three frames of two updates make six chances to see the press, and exactly one of them
        // may count.
        EXPECT_EQ(1, edges);
    }
}
