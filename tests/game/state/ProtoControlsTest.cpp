// The action layer: the game actions from scripted remote input, timed holds,
// analogue shaping, the pointer window and the rumble bookkeeping against a
// recording device.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "engine/input/PointerDevice.h"
#include "game/state/GameControls.h"
#include "game/state/CVibration.h"
#include "game/state/GestureDevice.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/support/RecordingVibrationDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace Input = Qorv::PlatformInput;

// The input system's clock, moved only by the frames below.
double sControlsNow = 100.0;
// SetUp installs this as the input clock's source. Only Frame moves the value, so hold times
// depend on the lengths a test passes and not on how fast it runs. The value is not set back
// between tests, so only differences between frames mean anything.
double controlsNow()
{
    return sControlsNow;
}
using P = ProtoControls;

// Game inputs on remote buttons (editor numbers of the button map).
constexpr uint32_t kAttackButton = Input::kRemoteA;    // 37 "Zeth Attack"
constexpr uint32_t kTargetButton = Input::kRemoteB;    // 38 "Zeth PK Target"
constexpr uint32_t kSnatchButton = Input::kRemote1;    // 47 "PK Body Snatch"
constexpr uint32_t kSelectButton = Input::kRemote2;    // 33 "Zeth Weapon Select", 58 "Gorbo Weapon Select"
constexpr uint32_t kCycleButton = Input::kRemoteMinus; // 34, 59 cycles +, 61 "Gorbo Cycle Weapon -"
constexpr uint32_t kCycleDownButton = Input::kUnitZ;   // 36 "Zeth Cycle Weapon -"
constexpr uint32_t kCenterButton = Input::kUnitC;      // 31 "Center Camera"

// Tests write the state of remote 0 through Live, run Frame to have it polled and turned into
// actions, and then query ProtoControls. The button table, the input backend and the clock source
// are global, so SetUp replaces them and TearDown puts the table and backend back and removes the
// clock.
class ProtoControlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        Qorv::Controls::InputClock::SetSource(&controlsNow);
        // The lost mark of a pointer is kept per player outside the fixture, so one left by an
        // earlier test is removed here.
        for (int p = 0; p < P::kMaxLocalPlayers; ++p)
            P::RecoverPointer(p);
        // The table is about to be overwritten by the build below; this copy is what TearDown
        // restores.
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        // Indexed by the number of the game input, each value being the editor's number of a
        // button. Entry 37 set to 7, for example, puts "Zeth Attack" on A. Inputs not listed stay
        // 0.
        int values[GameControls::CButtonMap::kValues] = {};
        values[37] = 7; // A
        values[38] = 8; // B
        values[47] = 5; // 1
        // Several inputs may share one button. 33 and 58 both sit on 2, and 34, 59 and 61 all sit
        // on minus, so one event there reaches several actions.
        values[33] = 6; // 2
        values[58] = 6;
        values[34] = 9; // minus
        values[59] = 9;
        values[61] = 9;
        values[36] = 12; // Z
        values[31] = 13; // C
        // Stick axes go through the same table as buttons, and two inputs may read one axis: 30
        // and 27 both take x.
        values[30] = 14; // stick x
        values[27] = 14;
        values[28] = 15; // stick y
        GameControls::BuildButtonTranslationTable(GameControls::sGameControls, values,
                                                  GameControls::sEditorToPhysicalButtonMap,
                                                  GameControls::kEditorButtons, GameControls::sButtonTypes);
        // The backend in use has to be noted before the manual one is selected, or TearDown could
        // not return to it.
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        // Only player 0 gets a remote. The checks on player 1 depend on it staying unconnected.
        Input::SetRemoteConnected(0, true);
        // The whole sample is reset before the device type is set; the other way round the
        // assignment would wipe the type.
        Live() = Input::SRemoteSample();
        Live().miDeviceType = Input::kDeviceStickUnit;
        DebugControls::Enable(false);
        // Both switches must be on: with either one off, CheckAction reports nothing and the
        // analogue values read 0.
        P::Enable();
        P::SetDesignControls(true);
        // Idle frames first, so that the buttons have been seen at rest and the first press of a
        // test counts as a new one.
        Frame(0);
        Frame(0);
    }
    void TearDown() override
    {
        // The remote is brought to rest and polled once more while it is still connected and the
        // test clock is still installed, so no held button or tilt carries over.
        Live() = Input::SRemoteSample();
        Frame(0);
        Input::SetRemoteConnected(0, false);
        Input::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
        std::memcpy(GameControls::sGameControls, mSavedTable, sizeof mSavedTable);
        P::Enable();
        P::SetPointerOffscreenRatio(0.0f, 0.0f);
    }
    // Returns a reference into the backend's state, so a write takes effect at the next poll.
    // Frame replaces only the buttons; stick and acceleration values stay until a test sets them
    // back.
    static Input::SRemoteSample& Live() { return Input::Remote(0).mLive; }
    // One frame of the given length: the poll, then the game's controls update.
    void Frame(uint32_t buttons, double seconds = 1.0 / 60.0)
    {
        // The clock moves before the poll, so the length given is the time since the previous
        // frame. A press therefore starts with a hold time of 0, and the length of the next frame
        // is how long it has been held.
        sControlsNow += seconds;
        Live().muButtons = buttons;
        Qorv::Controls::Update();
        P::Update();
    }
    // Collects the actions that fire for player 0. The loop also asks for -1 and for ACTION_COUNT
    // itself, so comparing the result with an exact set shows that numbers at the edges do not
    // fire either.
    static std::set<int> Firing(bool always)
    {
        std::set<int> out;
        for (int a = -1; a <= P::ACTION_COUNT; ++a)
            if (always ? P::CheckActionAlways(0, a) : P::CheckAction(0, a))
                out.insert(a);
        return out;
    }

    Qorv::Controls::ButtonTranslation mSavedTable[GameControls::kTableSize];
    Input::EBackend mBackend = Input::kBackendManual;
};

TEST_F(ProtoControlsTest, TimedHoldsWaitForTheirTimeAndFireHeldChecksGateThem)
{
    // The press frame starts the hold at 0, the next one brings it to 0.05 s and the one after to
    // 0.07 s. Fire answers only in the first, and the held check only in the last.
    Frame(kAttackButton);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_FIRE));
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_FIRE_HELD));
    Frame(kAttackButton, 0.05);
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_FIRE)) << "a press fires once";
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_FIRE_HELD)) << "0.05 s is not yet a hold";
    Frame(kAttackButton, 0.02);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_FIRE_HELD)) << "0.07 s is";
    Frame(kAttackButton | kTargetButton);
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_FIRE_HELD)) << "never while the target button is held";
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_GRAB)) << "held attack, pressed target";
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_GRAB_HELD));
    // Both buttons are let go in the same frame, which yields the target release and the let-go
    // together.
    Frame(0);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_TARGET_RELEASED));
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_LET_GO));

    // Weapon select (33) and the mech's (58) share button 2: both need 0.3 s.
    Frame(kSelectButton);
    // The frame before this one is the press, so the hold counts from there: 0.25 s is too short,
    // and a further 0.06 s makes 0.31 s, past the 0.3 s needed.
    Frame(kSelectButton, 0.25);
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_WEAPON_SELECT));
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_GORBO_WEAPON_SELECT));
    Frame(kSelectButton, 0.06);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_WEAPON_SELECT));
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_GORBO_WEAPON_SELECT));
    // Letting go after a full hold does not fire the selection again.
    Frame(0);
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_WEAPON_SELECT));
}

TEST_F(ProtoControlsTest, WeaponCyclingFiresOnReleaseNotOnPress)
{
    struct Case
    {
        uint32_t button;
        std::initializer_list<int> actions;
    };
    // The minus button carries the inputs 34, 59 and 61, so a single release must fire three
    // actions; Z carries only 36.
    const Case cases[] = {
        {kCycleButton, {P::ACTION_WEAPON_NEXT, P::ACTION_GORBO_WEAPON_NEXT, P::ACTION_GORBO_WEAPON_PREV}},
        {kCycleDownButton, {P::ACTION_WEAPON_PREV}},
    };
    for (const Case& c : cases)
    {
        Frame(c.button);
        for (int a : c.actions)
            EXPECT_FALSE(P::CheckAction(0, a)) << a << " on press";
        // A second frame with the button still down, so the release that follows ends a hold and
        // not just a single-frame press.
        Frame(c.button);
        Frame(0);
        for (int a : c.actions)
            EXPECT_TRUE(P::CheckAction(0, a)) << a << " on release";
        // The release is an event of one frame; another idle frame must no longer report it.
        Frame(0);
        for (int a : c.actions)
            EXPECT_FALSE(P::CheckAction(0, a)) << a << " once";
    }
}

TEST_F(ProtoControlsTest, OneEventFiresEveryActionThatReadsIt)
{
    // The button is mapped to one input only, yet three actions read it. The held variant answers
    // already in the press frame, unlike the fire hold, which waits for its time.
    Frame(kSnatchButton);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_SNATCH));
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_BODY_SNATCH));
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_SNATCH_HELD));
    Frame(0);
    Frame(kTargetButton); // B is cancel too
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_SKIP));
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_MENU_CANCEL));
    Frame(0);

    // A swing: the long axis beyond 1.4 g for a few frames.
    Live().mfAccel[2] = 2.0f;
    Frame(0);
    Frame(0);
    for (int a : {P::ACTION_PK_SWING, P::ACTION_GORBO_MELEE_SWING, P::ACTION_GORBO_ATTACK_SWING})
        EXPECT_TRUE(P::CheckAction(0, a)) << a;
    EXPECT_FALSE(P::CheckAction(1, P::ACTION_PK_SWING)) << "player 1's remote is still";
    // Frame does not touch the acceleration, so the remote has to be put back to rest here.
    Live().mfAccel[2] = 0.0f;
    Frame(0);
}

// A reset context leaves no press pending: a button held across it is not
// pressed again until it is let go. The idle time counts from the last change.
TEST_F(ProtoControlsTest, ResetContextAndIdleTime)
{
    Frame(kAttackButton);
    // The reset falls between two frames that both have the button down. Without it the second
    // would be a continued hold; with it the button must not be taken for a new press either.
    P::ResetControllerContext(0);
    Frame(kAttackButton);
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_FIRE));
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_PK_LET_GO)) << "it reads at rest";
    Frame(0);
    Frame(kAttackButton);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_FIRE));

    Frame(0);
    // The release in the frame before is the last change, so the idle time is 2.0 + 0.5 = 2.5 s.
    // The next press brings it back to 0.
    Frame(0, 2.0);
    Frame(0, 0.5);
    EXPECT_NEAR(2.5f, P::GetNoInputTime(0), 0.01f);
    Frame(kAttackButton);
    EXPECT_NEAR(0.0f, P::GetNoInputTime(0), 0.01f);
}

// With actions disabled only the always-checks answer, and only from the
// utility table: the camera actions 2-4 stop and 5 never fires.
TEST_F(ProtoControlsTest, DisabledActionsLeaveOnlyTheUtilityTable)
{
    Live().mfStick[0] = 1.0f; // the camera stick at full right
    Frame(kCenterButton | kAttackButton);
    // The attack button alone fires these three actions, and they are the ones still answered
    // after Disable. The camera actions added below come from the stick and the centre button and
    // stop with it.
    const std::set<int> utility{P::ACTION_GORBO_NO_GRAB, P::ACTION_FIRE, P::ACTION_MENU_ACCEPT};
    std::set<int> all = utility;
    all.insert({P::ACTION_CAMERA_RIGHT, P::ACTION_CAMERA_CENTER});
    EXPECT_EQ(all, Firing(false));
    EXPECT_EQ(all, Firing(true));
    EXPECT_FLOAT_EQ(1.0f, P::GetAnalogValue(0, 0));

    // No frame runs between the checks before and after this call, so the input is identical and
    // any difference comes from the switch alone.
    P::Disable();
    EXPECT_EQ(std::set<int>{}, Firing(false));
    EXPECT_EQ(utility, Firing(true));
    EXPECT_EQ(0.0f, P::GetAnalogValue(0, 0));
    P::Enable();

    // This switch outranks Enable: actions have just been enabled again, and still even the
    // always-checks stay silent.
    P::SetDesignControls(false);
    EXPECT_EQ(std::set<int>{}, Firing(true)) << "the master switch silences everything";
    EXPECT_EQ(0.0f, P::GetAnalogValue(0, 0));
    P::SetDesignControls(true);
    Live().mfStick[0] = 0.0f;
}

TEST_F(ProtoControlsTest, ShapedAnalogueInputs)
{
    // The camera stick: nothing inside +-0.7, then linear to full deflection.
    struct StickCase
    {
        float stick;
        float camera;
    };
    // Outside the dead zone the value is rescaled so that it starts at 0: (0.85 - 0.7) / (1.0 -
    // 0.7) = 0.5. The limit of 0.7 itself still reads 0, and the sign follows the stick.
    for (const StickCase& c : {StickCase{0.7f, 0.0f}, StickCase{-0.7f, 0.0f}, StickCase{0.85f, 0.5f},
                               StickCase{-1.0f, -1.0f}, StickCase{1.0f, 1.0f}})
    {
        Live().mfStick[0] = c.stick;
        Frame(0);
        // The tolerance follows from the rescaling: one stick step of 1/127 is about 0.0079, which
        // divided by 0.3 becomes about 0.026.
        EXPECT_NEAR(c.camera, P::CameraLeftRight(0), 0.03f) << c.stick; // the stick reads in 1/127 steps
    }
    Live().mfStick[0] = 0.0f;

    // The remote held still and level: no climb, no turn.
    P::SetUFOParameters(0.1f, 1.0f, 0.1f, 0.1f, 1.0f, 1.0f);
    P::SetGorboParameters(0.0f, 1.0f);
    Frame(0);
    EXPECT_EQ(0.0f, P::UFOMovementUpDown(0));
    EXPECT_EQ(0.0f, P::UFOTurnLeftRight(0));
    EXPECT_FALSE(P::CheckAction(0, P::ACTION_SAUCER_UP));

    // Tipped so that x reads 0.5 g: a turn of asin(0.5) past the dead zone.
    Live().mfAccel[0] = 0.5f;
    Frame(0);
    // asin(0.5) is 0.5235988 and a quarter turn is 1.5707963. Taking the dead zone of 0.1 from
    // both gives 0.4236 / 1.4708, about 0.288, so the value starts at 0 at the edge of the dead
    // zone and reaches 1 at full tilt.
    const float expected = (0.5235988f - 0.1f) / (1.5707963f - 0.1f);
    EXPECT_NEAR(expected, P::UFOTurnLeftRight(0), 0.01f);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_SAUCER_TURN_PLUS));
    // Nose down (z negative) climbs, nose up descends.
    Live().mfAccel[0] = 0.0f;
    Live().mfAccel[2] = -0.5f;
    Frame(0);
    EXPECT_NEAR(expected, P::UFOMovementUpDown(0), 0.01f);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_SAUCER_UP));
    Live().mfAccel[2] = 0.5f;
    Frame(0);
    EXPECT_NEAR(-expected, P::UFOMovementUpDown(0), 0.01f);
    EXPECT_TRUE(P::CheckAction(0, P::ACTION_SAUCER_DOWN));

    // The mech normalises the tilt, and ignores it while the remote is shaken
    // (each channel reads at most 1 g, so shaking is all three at 1 g).
    Live().mfAccel[0] = 0.5f;
    Live().mfAccel[2] = 0.0f;
    Frame(0);
    // Only x is set, so the length of the vector is 0.5 and 0.5 / 0.5 = 1, a full turn. The saucer
    // reads the same tilt as about 0.288 because it does not normalise.
    EXPECT_NEAR(1.0f, P::GorboTurnLeftRight(0), 0.01f) << "x alone normalises to 1";
    for (float& a : Live().mfAccel)
        a = 1.0f;
    Frame(0);
    // Normalising alone would leave x at 1 / 1.732, about 0.577, so the exact 0 shows that the
    // shaken reading is discarded.
    EXPECT_EQ(0.0f, P::GorboTurnLeftRight(0));
    for (float& a : Live().mfAccel)
        a = 0.0f;
}

TEST_F(ProtoControlsTest, PointerWindowTakesTheOffscreenMargins)
{
    P::SetPointerOffscreenRatio(0.1f, 0.1f);
    P::SetPointerWindowSize(0, 640, 480);
    int left = 0, top = 0, width = 0, height = 0;
    Qorv::Controls::PointerDevice::GetDevice(0)->GetScreenParameters(&left, &top, &width, &height);
    // A tenth of the size is added on each side: 640 gives 64, so the left edge is -64 and the
    // width 640 + 2 * 64 = 768; 480 gives 48, so the top is -48 and the height 576.
    EXPECT_EQ(-64, left);
    EXPECT_EQ(-48, top);
    EXPECT_EQ(768, width);
    EXPECT_EQ(576, height);
    int w = 0, h = 0;
    // The game gets back the size it asked for, without the margins that the device works with.
    ASSERT_TRUE(P::GetPointerWindowSize(0, w, h));
    EXPECT_EQ(640, w);
    EXPECT_EQ(480, h);
    P::SetPointerOffscreenRatio(0.0f, 0.0f);
    // The size is set again after the ratio is cleared, so that the device ends up with a window
    // that has no margins.
    P::SetPointerWindowSize(0, 640, 480);

    // Player 1's remote is not connected: its pointer is not enabled and
    // nothing is written.
    ASSERT_NE(Qorv::Controls::PointerDevice::kEnabled, Qorv::Controls::PointerDevice::GetDevice(1)->GetState());
    // Arbitrary marker values: if the call wrote anything despite returning false, they would
    // change.
    int x = 12345, y = 6789;
    EXPECT_FALSE(P::GetPointerValue(1, &x, &y));
    EXPECT_EQ(12345, x);
    EXPECT_EQ(6789, y);
    // The lost mark is the game's own, per player.
    P::LosePointer(1);
    EXPECT_TRUE(P::PointerIsLost(1));
    EXPECT_FALSE(P::PointerIsLost(0));
    P::RecoverPointer(1);
    EXPECT_FALSE(P::PointerIsLost(1));
}

// --- Rumble ---

CVibrationSequence::SPhase phase(int loops, float level, float sustain)
{
    CVibrationSequence::SPhase p;
    // A loop count of 0 marks a phase as absent, and such a phase is not handed to the device.
    p.miLoopCount = loops;
    p.mfLevel = level;
    p.mEnvelope.mfSustainLevel = 1.0f;
    p.mEnvelope.mfSustainTime = sustain;
    p.mfDelay = 0.05f;
    return p;
}

// Builds a sequence whose three phases differ in level (0.2, 0.5, 0.8) and sustain time (0.1, 0.2,
// 0.3), so that a recorded entry shows which phase it came from. The sustained phase always has 3
// loops; the caller chooses the other two counts, with 0 leaving the phase out.
std::unique_ptr<CVibrationSequence> sequence(int priority, int leading, int trailing)
{
    auto s = std::make_unique<CVibrationSequence>();
    s->miPriority = priority;
    s->maPhases[CVibrationSequence::kLeading] = phase(leading, 0.2f, 0.1f);
    s->maPhases[CVibrationSequence::kSustained] = phase(3, 0.5f, 0.2f);
    s->maPhases[CVibrationSequence::kTrailing] = phase(trailing, 0.8f, 0.3f);
    return s;
}

// Works on the rumble calls directly, with no frames and no remote. Each test gets new recording
// devices for players 0 and 1, and checks either the calls they logged or the sequence stored per
// player.
class RumbleTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Stopping with -1 addresses all players and drops their stored sequences, so the next
        // test finds nothing to resume. The devices are members and still exist at this point.
        P::StopVibration(-1);
        P::EnableVibration(true);
    }
    QorvTest::RecordingVibrationDevice mDevice{0};
    QorvTest::RecordingVibrationDevice mOther{1};
};

TEST_F(RumbleTest, SequencePriorityFollowsTheDeviceRule)
{
    const auto s5 = sequence(5, 0, 0);
    const auto s3 = sequence(3, 0, 0);
    const auto s2 = sequence(2, 0, 0);
    // A smaller number is more important. Against a rumble playing at 3, the sequences with 5 and
    // 3 are turned away and only the one with 2 gets through; starting a continuous rumble follows
    // the same rule.
    mDevice.SetPlaying(3);
    P::PlayVibrationSequence(0, *s5);
    P::PlayVibrationSequence(0, *s3);
    P::BeginContinuousVibration(0, *s3);
    EXPECT_EQ("", mDevice.Kinds()) << "a lower or equal importance does nothing";
    P::PlayVibrationSequence(0, *s2);
    ASSERT_EQ("Sequence", mDevice.Kinds());
    EXPECT_EQ(2u, mDevice.mCalls[0].mEntries[0].muPriority);
    mDevice.SetIdle();
    P::PlayVibrationSequence(0, *s5);
    EXPECT_EQ("Sequence Sequence", mDevice.Kinds()) << "an idle device takes anything";
}

TEST_F(RumbleTest, SequencesLayOutTheirPhasesAndResumePoints)
{
    struct Case
    {
        int leading;
        int trailing;
        bool continuous;
        std::vector<int> loops; // of the entries handed to the device
        // Index of the stored entry at which a resume would start. For a continuous rumble that is
        // the sustained phase: 1 after a leading phase, otherwise 0. For a one-shot sequence it
        // lies just past the last entry, where the loop count is 0, so there is nothing to
        // restart.
        int resume;
        int storedTrailing; // loop count of stored entry 2
    };
    // Absent phases close up, so without a leading phase the sustained one moves to entry 0. A
    // continuous rumble replaces its 3 loops with 2147483647, the largest 32-bit signed value, and
    // keeps the trailing phase in entry 2 for the finish, even where it is not handed over yet.
    const Case
        cases
            [] =
                {
                    {2, 1, false, {2, 3, 1}, 3, 1},   {0, 0, false, {3}, 1, 0},
                    {0, 1, false, {3, 1}, 2, 0},      {2, 1, true, {2, 2147483647, 1}, 1, 1},
                    {0, 1, true, {2147483647}, 0, 1}, // entry 1 stays zero and ends the sequence
                    {0, 0, true, {2147483647}, 0, 0},
                };
    for (const Case& c : cases)
    {
        mDevice.mCalls.clear();
        const auto s = sequence(4, c.leading, c.trailing);
        if (c.continuous)
            P::BeginContinuousVibration(0, *s);
        else
            P::PlayVibrationSequence(0, *s);
        ASSERT_EQ("Sequence", mDevice.Kinds());
        std::vector<int> loops;
        for (const auto& e : mDevice.mCalls[0].mEntries)
        {
            loops.push_back(e.miRepeatCount);
            EXPECT_EQ(1u, e.muDuration);
            EXPECT_EQ(4u, e.muPriority);
        }
        const std::string what = std::to_string(c.leading) + std::to_string(c.trailing) + (c.continuous ? "c" : "");
        EXPECT_EQ(c.loops, loops) << what;
        EXPECT_EQ(c.resume, P::GetResumePoint(0)) << what;
        EXPECT_EQ(c.storedTrailing, P::GetStoredSequence(0)[2].miRepeatCount) << what;
        // Three phases fill at most entries 0 to 2, so entry 3 stays zero and ends the sequence.
        EXPECT_EQ(0, P::GetStoredSequence(0)[3].miRepeatCount) << what;
    }
    // The entry's fields come from its phase.
    const auto& sustained = P::GetStoredSequence(0)[0];
    EXPECT_EQ(0.5f, sustained.mfStrength);
    EXPECT_EQ(0.2f, sustained.mEnvelope.mfSustainTime);
    EXPECT_EQ(0.05f, sustained.mfGap);
}

TEST_F(RumbleTest, FinishingContinuousRumblePlaysTheTrailingPhaseOrStopsAtOnce)
{
    const auto bare = sequence(1, 0, 0);
    P::BeginContinuousVibration(0, *bare);
    mDevice.mCalls.clear();
    P::FinishContinuousVibration(0);
    EXPECT_EQ("Clear", mDevice.Kinds()) << "no trailing phase: stops at once";
    EXPECT_EQ(0, P::GetStoredSequence(0)[0].miRepeatCount);

    const auto tailed = sequence(1, 2, 1);
    P::BeginContinuousVibration(0, *tailed);
    mDevice.mCalls.clear();
    P::FinishContinuousVibration(0);
    // The endless rumble has to be cleared before its ending is played. Only the trailing phase
    // follows, recognisable by its level of 0.8, and the resume point of 3 is the empty entry at
    // the end.
    ASSERT_EQ("Clear Sequence", mDevice.Kinds());
    ASSERT_EQ(1u, mDevice.mCalls[1].mEntries.size());
    EXPECT_EQ(0.8f, mDevice.mCalls[1].mEntries[0].mfStrength);
    EXPECT_EQ(3, P::GetResumePoint(0));
    mDevice.mCalls.clear();
    P::ResumeContinuousVibration(0);
    EXPECT_EQ("", mDevice.Kinds()) << "a finished rumble does not come back";
}

TEST_F(RumbleTest, PauseAndResumeRestartOnlyContinuousRumble)
{
    // The two sequences are alike, so the different outcome after the pause comes only from how
    // each was started.
    const auto beam = sequence(1, 2, 1);
    const auto hit = sequence(1, 2, 1);
    P::BeginContinuousVibration(0, *beam);
    P::PlayVibrationSequence(1, *hit);
    mDevice.mCalls.clear();
    mOther.mCalls.clear();
    P::PauseVibration(-1);
    EXPECT_EQ("Clear", mDevice.Kinds());
    EXPECT_EQ("Clear", mOther.Kinds());
    P::ResumeContinuousVibration(-1);
    // The log was not emptied after the pause: the first Clear belongs to it, the second to the
    // resume, which clears before it plays. The leading phase is not repeated.
    ASSERT_EQ("Clear Clear Sequence", mDevice.Kinds());
    EXPECT_EQ(2147483647, mDevice.mCalls[2].mEntries[0].miRepeatCount) << "resumes at the sustained phase";
    EXPECT_EQ("Clear", mOther.Kinds()) << "a one-shot sequence is not restarted";

    // Unlike a pause, a stop also drops the stored sequence, so the resume that follows has
    // nothing to play.
    P::StopVibration(0);
    mDevice.mCalls.clear();
    P::ResumeContinuousVibration(0);
    EXPECT_EQ("", mDevice.Kinds()) << "stopped is forgotten";
}

TEST_F(RumbleTest, VibrateAndOneShots)
{
    // A duration of 0 becomes a plain vibrate call with a level only. A duration above 0 becomes a
    // one-shot whose envelope has no attack and holds full level for that time, here 1.5 s.
    P::Vibrate(0, 0.6f, 0.0f, 7);
    P::Vibrate(0, 0.4f, 1.5f, 2);
    CVibration vibration;
    vibration.miPriority = -3; // a negative priority is the most important, not the least
    vibration.mfLevel = 0.9f;
    vibration.mEnvelope.mfAttack = 0.1f;
    vibration.mEnvelope.mfRelease = 0.2f;
    P::PlayVibration(0, vibration);
    ASSERT_EQ("Vibrate OneShot OneShot", mDevice.Kinds());
    EXPECT_EQ(0.6f, mDevice.mCalls[0].mfLevel);
    EXPECT_EQ(7u, mDevice.mCalls[0].muPriority);
    const Qorv::Controls::ADSR& timed = mDevice.mCalls[1].mEnvelope;
    EXPECT_EQ(0.0f, timed.mfAttack);
    EXPECT_EQ(1.0f, timed.mfSustainLevel);
    EXPECT_EQ(1.5f, timed.mfSustainTime);
    // The device takes an unsigned priority. Converted directly, -3 would wrap to 4294967293, the
    // far end of the scale, so it is raised to 0 instead.
    EXPECT_EQ(0u, mDevice.mCalls[2].muPriority);
    EXPECT_EQ(0.2f, mDevice.mCalls[2].mEnvelope.mfRelease);

    mDevice.mCalls.clear();
    // The switch is both remembered by the game and passed on to the device; TearDown turns it on
    // again for later tests.
    P::EnableVibration(false);
    EXPECT_FALSE(P::VibrationIsEnabled());
    ASSERT_EQ("Enable", mDevice.Kinds());
    EXPECT_FALSE(mDevice.mCalls[0].mbOn);
}

} // namespace
