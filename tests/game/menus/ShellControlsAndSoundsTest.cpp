// The game's shell controls (the stick's commands and their latches), the
// front end's game mode and its remotes, and the shared interface sounds.
#include "engine/input/ConsoleControls.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "framework/control/CoreControls.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/menus/CQEXGameModeShell.h"
#include "game/menus/QEXShellControls.h"
#include "platform/PlatformInput.h"
#include "tests/engine/shell/ShellTestFixture.h"
#include "tests/engine/input/InputFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The shell's controls on the manual backend with the game's remote layout:
// remote 0 drives shell controller 0.
class MenuStickInput : public InputFixture
{
public:
    // This object is a member of other fixtures, so the test framework never runs its SetUp and
    // TearDown; Start and Stop call them by hand. The remote layout and the connected remote are
    // in place before the shell controls are initialised and enabled.
    void Start()
    {
        SetUp();
        Qorv::Controls::config_init(0, CoreControls::RemoteTable());
        mpLive = &ConnectRemote(0);
        ShellControls::Init();
        ShellControls::Enable(true);
    }
    // Undoes Start in reverse: shell input goes off and the command function is removed before the
    // input fixture is torn down, so no later test inherits either.
    void Stop()
    {
        ShellControls::Enable(false);
        ShellControls::SetCommandFunc(nullptr);
        TearDown();
    }
    // Writes into the sample kept from ConnectRemote; the buttons take effect at the next Frame,
    // which polls it.
    void Hold(uint32_t buttons) { mpLive->muButtons = buttons; }
    void Frame()
    {
        Advance(1.0 / 30.0);
        Poll();
    }
    // The framework's test class leaves TestBody pure virtual; this empty body lets the class be
    // created as a plain member.
    void TestBody() override {}

private:
    Qorv::PlatformInput::SRemoteSample* mpLive = nullptr;
};

class QexShellControlsTest : public ::testing::Test
{
protected:
    // The latches are static and outlive a test, so they are reset here and again in TearDown; a
    // stick left pushed by one test would otherwise swallow the next test's first command.
    void SetUp() override
    {
        mInput.Start();
        QEXShellControls::ResetLatches();
        QEXShellControls::Init();
    }
    void TearDown() override
    {
        QEXShellControls::Shutdown();
        QEXShellControls::ResetLatches();
        mInput.Stop();
    }
    // The commands of one update of controller 0 with the stick's x and those buttons held.
    std::string Commands(float x, uint32_t held = 0)
    {
        Qorv::PlatformInput::Remote(0).mLive.mfStick[0] = x;
        mInput.Hold(held);
        mInput.Frame();
        // A new list is used for each update, and its entries are joined with spaces in order. An
        // empty string therefore means that the update gave no command.
        ShellControls::CommandList list;
        ShellControls::GetCommands(0, list);
        std::string all;
        for (unsigned i = 0; i < list.GetCount(); ++i)
            all += (all.empty() ? "" : " ") + std::string(list.Get(i));
        return all;
    }
    MenuStickInput mInput;
};

TEST_F(QexShellControlsTest, AStickPushGivesOneCommandUntilTheStickComesBackInside)
{
    // The stick reads in 127ths, cut toward 0: -0.8 reads inside the threshold, -0.81 past it.
    const struct
    {
        float x;
        const char* commands;
    } kSteps[] = {{-0.9f, "A_LEFT"}, {-0.95f, ""}, {-0.5f, ""}, {-0.81f, "A_LEFT"}, {-0.8f, ""},
                  {-0.9f, "A_LEFT"}, {0.9f, "A_RIGHT"},   {0.9f, ""},    {0.8f, ""},    {0.9f, "A_RIGHT"}};
    // The steps share one latch, so their order matters. -0.8 * 127 is -101.6 and reads -101,
    // inside, which frees the latch; -0.81 * 127 is -102.87 and reads -102, past it. The jump from
    // -0.9 to 0.9 gives A_RIGHT at once, without a stop in the middle.
    for (const auto& step : kSteps)
        EXPECT_EQ(step.commands, Commands(step.x)) << step.x;
}

TEST_F(QexShellControlsTest, TheButtonsFollowTheStickAndNoButtonReadsAsTheStick)
{
    constexpr uint32_t kA = Qorv::PlatformInput::kRemoteA;
    EXPECT_EQ("ACCEPT", Commands(0.0f, kA)) << "A is no stick push";
    EXPECT_EQ("A_RIGHT", Commands(0.9f, kA)) << "held A is no new press";
    // A is let go for one update so that the next press counts as new; the stick stays pushed and
    // its latch keeps it silent.
    EXPECT_EQ("", Commands(0.9f, 0));
    EXPECT_EQ("ACCEPT", Commands(0.9f, kA));
    ShellControls::Enable(false);
    EXPECT_EQ("", Commands(-0.9f, kA)) << "shell input off";
}

TEST_F(QexShellControlsTest, AFullListStillSetsTheLatchAndBothControllersShareIt)
{
    ShellControls::CommandList full;
    // Fills the list to its limit, so the A_LEFT of the push below finds no room and the count
    // stays at kMax.
    for (unsigned i = 0; i < ShellControls::CommandList::kMax; ++i)
        full.Add("X");
    Qorv::PlatformInput::Remote(0).mLive.mfStick[0] = -0.9f;
    mInput.Frame();
    // The command function is called directly here instead of through GetCommands, so the
    // controller is brought up to date by hand first.
    ShellControls::GetController(0)->Update();
    QEXShellControls::QexCommandFunc(0, full);
    EXPECT_EQ(ShellControls::CommandList::kMax, full.GetCount());
    EXPECT_EQ("", Commands(-0.9f)) << "that push's command is lost";

    // Controller 1 (no remote: its stick reads 0) clears the latch controller 0 set.
    ShellControls::CommandList other;
    // A stick at 0 is inside the threshold, and the latch is not kept per controller. Controller
    // 0's stick has not moved, yet its next update gives A_LEFT again.
    QEXShellControls::QexCommandFunc(1, other);
    EXPECT_EQ(0u, other.GetCount());
    EXPECT_EQ("A_LEFT", Commands(-0.9f));
}

class QexGameModeShellTest : public QorvTest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mInput.Start();
        // Starts with no current chunk, so the mode sees a page only once OnPage has set one.
        Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
        Qorv::Tools::ShellData::SChunk source;
        source.bankName = "Front";
        source.frameArrays = {{0, {Qorv::Tools::ShellData::SFrame{}}}};
        // One ordinary page and the two on which a second remote may stay.
        source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}, {1, "multiplayer", {}, {0, 0}, {0, 0}},
                        {1, "mp_load", {}, {0, 0}, {0, 0}}};
        mpChunk = Load(source);
        ASSERT_TRUE(mpChunk);
    }
    // The current chunk is cleared before mpChunk is freed, since ShellState was given only a bare
    // pointer to it. Remotes 1 to 3 are disconnected because a test may leave them connected.
    void TearDown() override
    {
        Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
        mpChunk.reset();
        for (int remote = 1; remote <= 3; ++remote)
            Qorv::PlatformInput::SetRemoteConnected(remote, false);
        mInput.Stop();
        ShellTest::TearDown();
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on and may then run
    // with an older chunk or none.
    void OnPage(const char* page)
    {
        ASSERT_EQ(1, mpChunk->ResetToPage(page));
        mpChunk->FlushQueue(); // a move from a page is queued until the chunk's next frame
        ASSERT_STREQ(page, mpChunk->GetCurrentPageName());
        Qorv::Shell::ShellState::SetCurrentChunk(mpChunk.get());
    }
    // Remotes 1-3 connected, then given these states as the poll would.
    static void Remotes(int one, int two, int three)
    {
        for (int remote = 1; remote <= 3; ++remote)
            Qorv::PlatformInput::SetRemoteConnected(remote, true);
        // The new connections are taken in first and the states set afterwards, so the update
        // cannot replace the states the test asks for.
        Qorv::Controls::Update();
        const int states[3] = {one, two, three};
        for (int remote = 1; remote <= 3; ++remote)
            Qorv::Controls::console_controls_request(remote)->_setStatus(states[remote - 1]);
    }
    static bool Connected(int remote) { return Qorv::PlatformInput::Remote(remote).mbConnected; }

    MenuStickInput mInput;
    std::unique_ptr<Qorv::Shell::Chunk> mpChunk;
};

TEST_F(QexGameModeShellTest, PresentRemotesButTheFirstAreDisconnectedOnceEach)
{
    OnPage("Main");
    CQEXGameModeShell mode;
    // The level is lowered before the capture starts, because the disconnect messages are logged
    // at debug level.
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    // States 3 and 4 get remotes 1 and 2 dropped while state 2 leaves remote 3 alone. The next
    // round reconnects all three and uses state 5 to drop remote 3.
    Remotes(3, 4, 2);
    mode.SystemTickUpdate();
    EXPECT_FALSE(Connected(1));
    EXPECT_FALSE(Connected(2));
    EXPECT_TRUE(Connected(3)) << "state 2: no controller to drop";
    Remotes(2, 2, 5);
    mode.SystemTickUpdate();
    EXPECT_FALSE(Connected(3));
    // Gives remote 3 a present state again without reconnecting it, as if the disconnect had not
    // yet taken hold. The mode handles it once more, but the log must still hold one line per
    // remote.
    Qorv::Controls::console_controls_request(3)->_setStatus(3);
    mode.SystemTickUpdate(); // still there: asked again, told once
    EXPECT_EQ((std::vector<std::string>{"Shell: remote 1 disconnected on page Main",
                                        "Shell: remote 2 disconnected on page Main",
                                        "Shell: remote 3 disconnected on page Main"}),
              log.Texts(Qorv::Log::kDebug));
    EXPECT_TRUE(Connected(0)) << "remote 0 is never touched";
}

TEST_F(QexGameModeShellTest, TheSecondRemoteStaysOnTheJoiningPagesOnly)
{
    CQEXGameModeShell mode;
    for (const char* page : {"multiplayer", "mp_load"})
    {
        OnPage(page);
        // Reconnects all three each time round, because the previous page has already cost remote
        // 2 its connection.
        Remotes(5, 5, 5);
        mode.SystemTickUpdate();
        EXPECT_TRUE(Connected(1)) << page;
        EXPECT_FALSE(Connected(2)) << page;
    }
    // Only the page changes: remote 1 is still connected in state 5, so leaving the joining pages
    // is what drops it.
    OnPage("Main");
    mode.SystemTickUpdate();
    EXPECT_FALSE(Connected(1));
}

TEST(ShellSharedSoundParams, TheFirstMadeIsPlayedFromAndAnyDestroyedLeavesNone)
{
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kAcceptOK); // none: nothing happens
    auto first = std::make_unique<CShellSharedSoundParams>();
    // A second object does not take over; GetInstance keeps returning the first while both live.
    auto second = std::make_unique<CShellSharedSoundParams>();
    EXPECT_EQ(first.get(), CShellSharedSoundParams::GetInstance());
    EXPECT_EQ(nullptr, first->GetSound(CShellSharedSoundParams::kError)) << "a slot the stream left empty";
    EXPECT_EQ(nullptr, first->GetSound(17));
    // Playing an empty slot has to return without a sound, just as playing with no instance does
    // above.
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kError);
    // The second was never the instance, yet destroying it clears the pointer although the first
    // is still alive.
    second.reset();
    EXPECT_EQ(nullptr, CShellSharedSoundParams::GetInstance());
}

} // namespace
