// Debug actions from one controller: the rule order, the shoulder chord and
// the switch.
#include "tests/engine/input/InputFixture.h"

#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "engine/input/DebugControls.h"

using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

// The configuration slot is filled in SetUp and read through DebugControls::Init, so both must
// name the same one.
constexpr int kSlot = 5;

// Framework buttons 0..12 from thirteen remote buttons.
const ButtonTranslation kTable[] = {
    {6, 0, 1}, {7, 1, 1}, {4, 2, 1}, {5, 3, 1},  {18, 4, 1}, {19, 5, 1}, {10, 6, 1},
    {9, 7, 1}, {0, 8, 1}, {1, 9, 1}, {3, 10, 1}, {2, 11, 1}, {8, 12, 1}, {0, 0, 0},
};

// These masks go into the remote's raw sample. kTable then turns the physical buttons into the
// framework buttons that the rules look at.
constexpr uint32_t kX = PI::kRemoteA, kCircle = PI::kRemoteB, kTriangle = PI::kRemote2, kL1 = PI::kUnitC,
                   kR1 = PI::kUnitZ, k6 = PI::kRemotePlus, kLeft = PI::kRemoteLeft, kRight = PI::kRemoteRight,
                   kUp = PI::kRemoteUp, kDown = PI::kRemoteDown, kSelect = PI::kRemoteMinus;

class DebugControlsTest : public InputFixture
{
protected:
    void SetUp() override
    {
        // The base must run first: it selects the manual backend and calls Controls::Init, which
        // empties the configuration tables. A table bound earlier would be lost.
        InputFixture::SetUp();
        // The reference is to the backend's live sample, so keeping its address lets Frame change
        // the buttons without connecting again.
        mpLive = &ConnectRemote(0);
        config_init(kSlot, kTable);
    }
    void TearDown() override
    {
        // The debug controls are static and would stay enabled for whichever test runs next in the
        // process.
        DebugControls::Enable(false);
        InputFixture::TearDown();
    }
    void Start(bool lrRequired)
    {
        DebugControls::Init(0, kSlot, lrRequired);
        DebugControls::Enable(true);
    }
    // One frame with these buttons down.
    void Frame(uint32_t buttons)
    {
        // The order matters: the sample is written, Poll reads it into the console controllers,
        // and only then does Update look at it. A press is a change between two frames, so a test
        // needs one call without the button and one with it.
        mpLive->muButtons = buttons;
        Advance(1.0 / 60.0);
        Poll();
        DebugControls::Update();
    }
    // The cast lets the cases pass plain numbers, including 52, which lies beyond the table.
    static bool Check(int action) { return DebugControls::CheckAction(static_cast<DebugControls::EAction>(action)); }

    PI::SRemoteSample* mpLive = nullptr;
};

} // namespace

TEST_F(DebugControlsTest, TheRuleOrderDecidesEachAction)
{
    // Each case gives the buttons of two frames in a row. X pressed alone answers action 12, but
    // with RIGHT already held the same press answers 28 and no longer 12. Action 10 is expected
    // from two different inputs.
    const struct
    {
        const char* mpName;
        uint32_t muBefore;
        uint32_t muNow;
        int miAction;
        bool mbExpected;
    } cases[] = {
        {"UP held alone", kUp, kUp, 10, true},
        {"UP held is not pressed", kUp, kUp, 6, false},
        {"LEFT held, SELECT pressed", kLeft, kLeft | kSelect, 10, true},
        {"LEFT held, SELECT pressed, plain SELECT", kLeft, kLeft | kSelect, 2, false},
        {"LEFT held, SELECT pressed, LEFT held", kLeft, kLeft | kSelect, 8, true},
        {"X pressed", 0, kX, 12, true},
        {"X pressed is held", 0, kX, 16, true},
        {"X held is not pressed", kX, kX, 12, false},
        {"X pressed with RIGHT held", kRight, kRight | kX, 12, false},
        {"X pressed with RIGHT held, as RIGHT + X", kRight, kRight | kX, 28, true},
        {"X pressed with DOWN held", kDown, kDown | kX, 12, false},
        {"TRIANGLE held with DOWN held", kDown | kTriangle, kDown | kTriangle, 51, true},
        {"DOWN held with a face button held", kDown | kTriangle, kDown | kTriangle, 11, false},
        {"LEFT pressed with X held", kX, kX | kLeft, 4, false},
        {"LEFT pressed", 0, kLeft, 4, true},
        {"CIRCLE pressed with UP held", kUp, kUp | kCircle, 24 + 13, true},
        {"action 6 pressed", 0, k6, 0, true},
        {"action 6 held", k6, k6, 0, false},
        {"beyond the table", kDown, kDown | kX, 52, false},
    };
    Start(false);
    for (const auto& c : cases)
    {
        // An empty frame releases the buttons of the case before. Without it, X left down by one
        // case would not count as newly pressed in the next.
        Frame(0);
        Frame(c.muBefore);
        Frame(c.muNow);
        EXPECT_EQ(c.mbExpected, Check(c.miAction)) << c.mpName;
    }
}

TEST_F(DebugControlsTest, TheChordGuardsActionsFromTwoUp)
{
    Start(true);
    Frame(0);
    Frame(k6 | kSelect);
    EXPECT_TRUE(Check(0)); // 0 and 1 need no chord
    EXPECT_FALSE(Check(2));
    EXPECT_FALSE(DebugControls::InUse());
    // The chord goes down while SELECT is up, so that SELECT in the next frame is a fresh press.
    Frame(kL1 | kR1);
    EXPECT_TRUE(DebugControls::InUse());
    Frame(kL1 | kR1 | kSelect);
    EXPECT_TRUE(Check(2));
    // SELECT is still down but R1 is not: half the chord neither lets action 3 through nor counts
    // as in use.
    Frame(kL1 | kSelect);
    EXPECT_FALSE(Check(3));
    EXPECT_FALSE(DebugControls::InUse());
}

TEST_F(DebugControlsTest, DisabledControlsAnswerNothingAndAreNotInUse)
{
    Start(false);
    DebugControls::Enable(false);
    Frame(0);
    Frame(k6 | kUp | kL1 | kR1);
    for (int action = 0; action < DebugControls::kActionCount; ++action)
        EXPECT_FALSE(Check(action)) << action;
    EXPECT_FALSE(DebugControls::InUse());
    // No frame runs between this and the checks, so the answer comes from the press already read
    // while disabled.
    DebugControls::Enable(true);
    EXPECT_TRUE(Check(0));
    EXPECT_TRUE(DebugControls::InUse());
}
