/*
 * Follows a vibration request from a VibrationDevice, which weighs priorities and shapes the
 * strength over time, to the ConsoleController of its channel, which turns the strength into timed
 * motor switches. Time comes from a clock that the tests set or advance themselves, so switch
 * times and envelope values can be compared with worked-out numbers; the last test instead waits
 * in real time for the vibration thread. Motor switches come back through a listener that appends
 * to one shared log, which SetUp empties. The device tests first connect and poll a remote and
 * enable its device, while the on and off pattern tests drive the controller directly.
 */
#include "tests/engine/input/InputFixture.h"

#include "engine/core/math/ADSRController.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

using namespace Qorv;
using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

struct SSwitch
{
    int miChannel;
    bool mbOn;
    double mdTime;
};

// The listener is a plain function without a context argument, so the log it writes to has to be
// reachable without a fixture object. It lives as long as the process and keeps its entries from
// test to test until someone clears it.
std::vector<SSwitch>& Switches()
{
    static std::vector<SSwitch> sSwitches;
    return sSwitches;
}

class VibrationTest : public InputFixture
{
protected:
    static void Record(int channel, bool on) { Switches().push_back({channel, on, Clock()}); }

    void SetUp() override
    {
        InputFixture::SetUp();
        Switches().clear();
        PI::SetMotorListener(Record);
    }

    // A remote on channel 0 with an enabled device.
    VibrationDevice* EnabledRemote()
    {
        // The device is fetched and enabled only after the poll that follows the connection. A
        // failed enable is reported with EXPECT because ASSERT needs a function returning void;
        // the test then goes on with the device as it is.
        ConnectRemote(0);
        Poll();
        VibrationDevice* device = vibration_get_device(0);
        EXPECT_TRUE(device->Enable(true));
        return device;
    }

    // Runs the motor step every 5 ms for the given time and returns the switch
    // times (ms from the start) of channel 0.
    std::vector<std::pair<int, bool>> RunMotor(int milliseconds)
    {
        // The pattern is timed from the clock's present value, and emptying the log hides any
        // switch made by the request that came before this call.
        const double start = Clock();
        Switches().clear();
        // Both ends are included, so 100 ms means 21 steps and a switch due exactly at 100 is
        // still caught.
        for (int ms = 0; ms <= milliseconds; ms += 5)
        {
            // The time is worked out afresh from the start instead of adding 5 ms again and again,
            // which would pile up rounding errors.
            Clock() = start + ms / 1000.0;
            console_controls_request(0)->UpdateVib();
        }
        std::vector<std::pair<int, bool>> result;
        // Adding 0.5 rounds to the nearest millisecond before the cast cuts off the fraction:
        // 24.9999 becomes 25, not 24.
        for (const SSwitch& s : Switches())
            result.emplace_back(int((s.mdTime - start) * 1000.0 + 0.5), s.mbOn);
        return result;
    }
};

} // namespace

// A lower number is more important. With priority 2 running, an equal 2 and a weaker 5 are both
// refused and strength 0.5 stays; priority 1 takes over with 0.9, which also arrives at the
// controller.
TEST_F(VibrationTest, OnlyAStrictlyMoreImportantRequestDisplacesARunningOne)
{
    VibrationDevice* device = EnabledRemote();
    device->Vibrate(0, 0.5f, 2);
    device->Vibrate(0, 0.9f, 2);
    device->Vibrate(0, 0.9f, 5);
    EXPECT_EQ(device->GetPriority(), 2u);
    EXPECT_FLOAT_EQ(device->GetStrength(), 0.5f);
    device->Vibrate(0, 0.9f, 1);
    EXPECT_EQ(device->GetPriority(), 1u);
    EXPECT_FLOAT_EQ(device->GetStrength(), 0.9f);
    EXPECT_FLOAT_EQ(console_controls_request(0)->VibStrength(), 0.9f);
}

TEST_F(VibrationTest, OneShotFollowsItsEnvelopeAndEndsAfterItsLength)
{
    // In order: attack time, decay time, sustain level, sustain time, release time. The four times
    // add up to 0.625 s.
    VibrationDevice* device = EnabledRemote();
    // Phases of 1/8 s keep every step time exact.
    const ADSR envelope{0.125f, 0.125f, 0.5f, 0.25f, 0.125f};
    device->OneShot(100, 1.0f, envelope, 3);
    ASSERT_EQ(device->GetStatus(), VibrationDevice::kVibrating);
    // The attack climbs from zero, so the device already counts as vibrating while its strength is
    // still 0.
    EXPECT_FLOAT_EQ(device->GetStrength(), 0.0f);

    // Halfway through the attack gives 0.5, halfway through the decay from 1 to 0.5 gives 0.75,
    // and the level then holds until 0.5 s. The release falls from 0.5 to 0 in 0.125 s, so three
    // quarters of it, at 0.59375 s, leaves 0.125.
    const struct
    {
        double time;
        float strength;
    } timeline[] = {{0.0625, 0.5f}, {0.125, 1.0f}, {0.1875, 0.75f}, {0.25, 0.5f},
                    {0.375, 0.5f},  {0.5, 0.5f},   {0.5625, 0.25f}, {0.59375, 0.125f}};
    double previous = 0.0;
    for (const auto& step : timeline)
    {
        // The table holds times from the start, while the clock is moved by differences.
        Advance(step.time - previous);
        previous = step.time;
        device->Update();
        EXPECT_NEAR(device->GetStrength(), step.strength, 1e-5f) << "at " << step.time << " s";
        EXPECT_EQ(device->GetStatus(), VibrationDevice::kVibrating) << "at " << step.time << " s";
    }
    // This lies 1/32 s past the envelope's end at 0.625 s.
    Advance(0.65625 - previous);
    device->Update();
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kIdle);
    EXPECT_FLOAT_EQ(device->GetStrength(), 0.0f);

    // Idle again: a less important request is admitted.
    device->Vibrate(0, 0.3f, 9);
    // Priority 9 would have lost to the one-shot's 3, so its success shows that the finished
    // request no longer holds its priority.
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kVibrating);
}

// A zero attack time is skipped within Start itself, before any update. Half of the 0.2 s decay
// from 1 to 0.5 then gives 0.75.
TEST_F(VibrationTest, EnvelopeWithoutAttackStartsAtFullValue)
{
    ADSRController envelope(ADSR{0.0f, 0.2f, 0.5f, 1.0f, 0.0f});
    envelope.Start();
    EXPECT_EQ(envelope.State(), ADSRController::kDecay);
    EXPECT_FLOAT_EQ(envelope.Value(), 1.0f);
    envelope.Update(0.1f);
    EXPECT_NEAR(envelope.Value(), 0.75f, 1e-5f);
}

// With attack and decay both zero, the envelope starts at its sustain level. An update by exactly
// the sustain time already counts as the end, and a zero release goes straight to off.
TEST_F(VibrationTest, EnvelopeWithoutReleaseDropsToZeroAtTheSustainEnd)
{
    ADSRController envelope(ADSR{0.0f, 0.0f, 0.5f, 0.1f, 0.0f});
    envelope.Start();
    EXPECT_FLOAT_EQ(envelope.Value(), 0.5f);
    envelope.Update(0.1f);
    EXPECT_EQ(envelope.State(), ADSRController::kOff);
    EXPECT_FLOAT_EQ(envelope.Value(), 0.0f);
}

TEST_F(VibrationTest, SequenceRepeatsEachEntryAndMovesOn)
{
    VibrationDevice* device = EnabledRemote();
    // The third field is the number of repetitions and the last one the gap in seconds after each.
    // Three rounds of 0.125 s on and 0.125 s off take 0.75 s, and the second entry then runs until
    // 0.875 s. The empty entry has no repetitions and ends the sequence.
    const VibrationDevice::ADSRSequenceEntry entries[] = {
        {4, 0, 3, 1.0f, {0.0f, 0.0f, 1.0f, 0.125f, 0.0f}, 0.125f}, // 0.25 s per repetition
        {2, 0, 1, 0.5f, {0.0f, 0.0f, 1.0f, 0.125f, 0.0f}, 0.0f},
        {},
    };
    device->ADSRSequence(entries);
    std::vector<float> strengths;
    for (int step = 0; step < 16; ++step)
    {
        Advance(0.0625);
        device->Update();
        // Strength is 0 both in a gap and when idle, so -1 marks the idle steps apart from the
        // gaps.
        strengths.push_back(device->GetStatus() == VibrationDevice::kVibrating ? device->GetStrength() : -1.0f);
    }
    // Each repetition is on for 0.125 s, then off through the gap; the step at
    // a repetition's end starts the next one at full value.
    const std::vector<float> expected = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0.5f, 0.5f, -1, -1, -1};
    // Exact comparison of floats works here because the step, the phases and the levels are all
    // binary fractions.
    EXPECT_EQ(strengths, expected);
}

// The running request is cancelled as well, both in the device and in the controller. The zero
// repetition count of the only entry already ends the sequence, so no closing entry follows it.
TEST_F(VibrationTest, SequenceWhoseFirstEntryHasNoRepeatsClearsAtOnce)
{
    VibrationDevice* device = EnabledRemote();
    device->Vibrate(0, 1.0f, 5);
    const VibrationDevice::ADSRSequenceEntry entries[] = {{1, 0, 0, 1.0f, {}, 0.0f}};
    device->ADSRSequence(entries);
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kIdle);
    EXPECT_FLOAT_EQ(console_controls_request(0)->VibStrength(), 0.0f);
}

TEST_F(VibrationTest, NegativeSustainTimeHoldsUntilTheShortenedLengthHasPassed)
{
    VibrationDevice* device = EnabledRemote();
    // The length is the plain sum of the times, -0.1 + 0.3 = 0.2 s. The level stays at 0.8 at 0.15
    // s, with no release slope to be seen, and the device is idle at 0.21 s.
    const VibrationDevice::ADSRSequenceEntry entries[] = {
        {1, 0, 1, 1.0f, {0.0f, 0.0f, 0.8f, -0.1f, 0.3f}, 0.0f}, // length 0.2 s
        {},
    };
    device->ADSRSequence(entries);
    Advance(0.15);
    device->Update();
    EXPECT_FLOAT_EQ(device->GetStrength(), 0.8f);
    Advance(0.06);
    device->Update();
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kIdle);
}

TEST_F(VibrationTest, StrengthsBecomeOnAndOffTimes)
{
    // The on time is the strength's share of the whole period: 0.025 of 0.05 s for 0.5. Where the
    // shorter part would drop below 0.01 s the period grows instead, so 0.1 gives 0.01 on and 0.09
    // off, and 0.95 gives 0.19 on and 0.01 off. Two zeros mean that there is no switching, as for
    // 0.005 and full strength.
    const struct
    {
        float strength;
        float on, off;
    } cases[] = {{0.5f, 0.025f, 0.025f}, {0.1f, 0.01f, 0.09f}, {0.95f, 0.19f, 0.01f},
                 {0.005f, 0.0f, 0.0f},   {1.0f, 0.0f, 0.0f},   {0.2f, 0.01f, 0.04f}};
    ConsoleController* remote = console_controls_request(0);
    for (const auto& c : cases)
    {
        remote->Vibrate(0, c.strength);
        // The starting values of -1 would fail the comparison if VibTimes left either one
        // unwritten, even in the cases that expect zero.
        float on = -1.0f, off = -1.0f;
        remote->VibTimes(&on, &off);
        EXPECT_NEAR(on, c.on, 1e-6f) << "strength " << c.strength;
        EXPECT_NEAR(off, c.off, 1e-6f) << "strength " << c.strength;
    }
}

TEST_F(VibrationTest, MotorPatternsFollowTheStrength)
{
    ConsoleController* remote = console_controls_request(0);
    // A pattern opens with its off time. Strength 0.95 is off for 10 ms, on for 190 ms until 200,
    // and on again at 210.
    const struct
    {
        float strength;
        int milliseconds;
        std::vector<std::pair<int, bool>> switches;
    } cases[] = {
        {0.5f, 100, {{25, true}, {50, false}, {75, true}, {100, false}}},
        {0.1f, 200, {{90, true}, {100, false}, {190, true}, {200, false}}},
        {0.95f, 250, {{10, true}, {200, false}, {210, true}}},
    };
    for (const auto& c : cases)
    {
        Clock() = 0.0;
        // Clearing and then stepping once brings the motor to rest before the next strength is
        // set. RunMotor empties the log afterwards, so a switch made here does not count.
        remote->ClearVib();
        remote->UpdateVib();
        remote->Vibrate(0, c.strength);
        EXPECT_EQ(RunMotor(c.milliseconds), c.switches) << "strength " << c.strength;
    }

    remote->Vibrate(0, 1.0f);
    // The 0.95 case left the motor running since its switch at 210 ms, so full strength has
    // nothing to switch.
    EXPECT_TRUE(RunMotor(500).empty()); // stays on

    remote->Vibrate(0, 0.0f);
    const std::vector<std::pair<int, bool>> stop = {{0, false}};
    // The motor goes off at the very first step and is not told again in the remaining 200 ms.
    EXPECT_EQ(RunMotor(200), stop);

    // An idle motor is not stepped; the pattern still counts from the request.
    Advance(5.0);
    remote->Vibrate(0, 0.5f);
    const std::vector<std::pair<int, bool>> fresh = {{25, true}, {50, false}};
    EXPECT_EQ(RunMotor(50), fresh);
    remote->ClearVib();
}

TEST_F(VibrationTest, PadAndOwnerlessDevicesIgnoreEveryRequest)
{
    ConnectPad(0);
    Poll();
    // Device 4 belongs to the pad on channel 0, as device 0 belongs to the remote on that channel.
    VibrationDevice* pad = vibration_get_device(4);
    EXPECT_FALSE(pad->Enable(true));
    EXPECT_EQ(pad->GetStatus(), VibrationDevice::kUnsupported);
    pad->Vibrate(0, 1.0f, 0);
    EXPECT_EQ(pad->GetStatus(), VibrationDevice::kUnsupported);

    VibrationDevice* none = vibration_get_device(-1);
    // Indices outside the valid range on either side share one stand-by device, so callers get a
    // usable pointer instead of null.
    EXPECT_EQ(none, vibration_get_device(9));
    none->Enable(true);
    none->Vibrate(0, 1.0f, 0);
    EXPECT_NE(none->GetStatus(), VibrationDevice::kVibrating);
}

TEST_F(VibrationTest, DisablingStopsAndClearStopsEveryDevice)
{
    VibrationDevice* device = EnabledRemote();
    device->Vibrate(0, 1.0f, 1);
    // Enable returns the resulting state and not whether the call worked, so a successful disable
    // gives false.
    EXPECT_FALSE(device->Enable(false));
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kDisabled);
    EXPECT_FLOAT_EQ(console_controls_request(0)->VibStrength(), 0.0f);

    device->Enable(true);
    device->Vibrate(0, 1.0f, 1);
    // Emptying the log first means that the switch checked below comes from vibration_clear and
    // not from the request.
    Switches().clear();
    vibration_clear();
    EXPECT_EQ(device->GetStatus(), VibrationDevice::kIdle);
    ASSERT_FALSE(Switches().empty());
    EXPECT_FALSE(Switches().back().mbOn);
}

TEST_F(VibrationTest, RumbleThreadSwitchesTheMotor)
{
    // The listener has no captures and stays installed after this function returns, so what it
    // uses is static. The flag is reset by hand because a static keeps its value if the test is
    // run again in one process.
    static std::mutex sLock;
    static std::condition_variable sSignal;
    static bool sbOn = false;
    sbOn = false;
    PI::SetMotorListener([](int channel, bool on) {
        std::lock_guard<std::mutex> lock(sLock);
        if (channel == 0 && on)
            sbOn = true;
        sSignal.notify_all();
    });
    vibration_set_thread_enabled(true);
    StartVibrationService();
    // The thread starts with nothing to do and waits; each request wakes it.
    for (int request = 0; request < 2; ++request)
    {
        console_controls_request(0)->Vibrate(0, 1.0f);
        {
            std::unique_lock<std::mutex> lock(sLock);
            // The condition is tested under the lock before waiting, so a switch that came before
            // this line is not missed and a spurious wake-up does not end the wait. The 5 s are
            // real time and only bound a failure.
            EXPECT_TRUE(sSignal.wait_for(lock, std::chrono::seconds(5), [] { return sbOn; })) << request;
            // Reset while the lock is still held, so the second pass needs a new call of the
            // listener to succeed.
            sbOn = false;
        }
        console_controls_request(0)->ClearVib();
    }
    StopVibrationService();
    vibration_set_thread_enabled(false);
    console_controls_request(0)->ClearVib();
}
