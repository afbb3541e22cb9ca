// Shell controls: the generic mapping, the game's command function, and the
// priority levels of the controllers.
#include "framework/shell/CShellPriorityManager.h"
#include "tests/framework/shell/ShellInputSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QorvTest::ShellInput;

// Runs the shell controls on a polled remote. Stop() also removes the game's command function and
// clears the swapped-button flag, so a test can leave either set without affecting the next one.
class ShellControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { mInput.Start(); }
    void TearDown() override { mInput.Stop(); }
    // The commands of one update of controller 0 while holding those buttons.
    std::string Commands(uint32_t held)
    {
        // The buttons go in before the frame because the frame polls them. A press counts as new
        // against the buttons of the previous call, so the calls within a test build on each
        // other.
        mInput.Hold(held);
        mInput.Frame();
        ShellControls::CommandList list;
        ShellControls::GetCommands(0, list);
        std::string all;
        for (unsigned i = 0; i < list.GetCount(); ++i)
            all += (all.empty() ? "" : " ") + std::string(list.Get(i));
        return all;
    }
    // Runs no frame of its own, so it reports on the update made by the last Commands call.
    std::string ZoneCommands()
    {
        ShellControls::CommandList list;
        ShellControls::GetPointerZoneCommands(0, list);
        return list.GetCount() ? list.Get(0) : "";
    }
    ShellInput mInput;
};

// Platform button flags, which can be combined with |. ShellInput::kA and its neighbours are input
// indices for the translation table and do not work with Hold.
constexpr uint32_t kA = Qorv::PlatformInput::kRemoteA, kB = Qorv::PlatformInput::kRemoteB,
                   kUp = Qorv::PlatformInput::kRemoteUp;

// The command count grows by every command listed, the pointer's too, and
// not by a held button or while shell input is off.
TEST_F(ShellControlsTest, NewPressesBecomeCommandsInTableOrderAndAHoldIsOneCommand)
{
    const unsigned before = ShellControls::GetCommandCount();
    EXPECT_EQ("", Commands(0));
    EXPECT_EQ(before, ShellControls::GetCommandCount());
    EXPECT_EQ("ACCEPT UP", Commands(kA | kUp));
    EXPECT_EQ("ACCEPT", ZoneCommands());
    EXPECT_TRUE(ShellControls::GetDPadUsed(0));
    EXPECT_EQ("", Commands(kA | kUp)) << "held";
    // The three are ACCEPT, UP and the pointer's ACCEPT; the held frame adds none.
    EXPECT_EQ(before + 3, ShellControls::GetCommandCount());
    EXPECT_FALSE(ShellControls::GetDPadUsed(0)) << "cleared by each update";
    EXPECT_EQ("CANCEL", Commands(kB));
    // A is a new press again because the frame before held B alone.
    EXPECT_EQ("ACCEPT", Commands(kA));

    ShellControls::Enable(false);
    // Releases A, so that the silence after the next press comes from the disabled input and not
    // from a hold.
    EXPECT_EQ("", Commands(0));
    EXPECT_EQ("", Commands(kA)) << "shell input off";
    EXPECT_EQ("", ZoneCommands());
    // CANCEL and the second ACCEPT bring the three to five.
    EXPECT_EQ(before + 5, ShellControls::GetCommandCount());
}

TEST_F(ShellControlsTest, SwappedButtonsSwapAcceptAndCancelButNotThePointerPress)
{
    QorvTest::gbButtonsSwapped = true;
    EXPECT_EQ("CANCEL", Commands(kA));
    EXPECT_EQ("ACCEPT", ZoneCommands());
    EXPECT_EQ("ACCEPT", Commands(kB));
    EXPECT_EQ("", ZoneCommands());
}

void OnlyStart(int controller, ShellControls::CommandList& list)
{
    list.Add(controller == 0 ? "START" : "OTHER");
}

TEST_F(ShellControlsTest, TheGamesCommandFunctionReplacesTheGenericMappingUntilRemoved)
{
    ShellControls::SetCommandFunc(&OnlyStart);
    EXPECT_EQ("START", Commands(kA));
    ShellControls::SetCommandFunc(nullptr);
    // A is still down from the START frame, so the generic mapping sees a hold: presses are
    // tracked even while the game's function supplies the commands.
    EXPECT_EQ("", Commands(kA));
    EXPECT_EQ("CANCEL", Commands(kB));
    ShellControls::CommandList list;
    ShellControls::GetCommands(8, list);
    ShellControls::GetCommands(-1, list);
    EXPECT_EQ(0u, list.GetCount()) << "controllers outside 0-7 give nothing";
    EXPECT_EQ(nullptr, ShellControls::GetController(8));
}

TEST(ShellPriorityTest, TheHighestHeldLevelRulesAndUniversalRequestsHoldEveryController)
{
    CShellPriorityManager::Reset();
    CShellPriorityManager::RegisterPriorityRequest(2, 0, true);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(2u, CShellPriorityManager::GetPriorityLevel(c));
    // The universal level 2 still outranks this request, but the request stays registered and
    // becomes the level of controller 3 once the higher ones are released.
    CShellPriorityManager::RegisterPriorityRequest(1, 3, false);
    EXPECT_EQ(2u, CShellPriorityManager::GetPriorityLevel(3)) << "a level-1 menu on 3 takes no input";
    CShellPriorityManager::RegisterPriorityRequest(3, 3, false);
    EXPECT_EQ(3u, CShellPriorityManager::GetPriorityLevel(3));
    EXPECT_EQ(2u, CShellPriorityManager::GetPriorityLevel(4));
    CShellPriorityManager::UnregisterPriorityRequest(3, 3, false);
    CShellPriorityManager::UnregisterPriorityRequest(2, 0, true);
    EXPECT_EQ(1u, CShellPriorityManager::GetPriorityLevel(3));
    EXPECT_EQ(0u, CShellPriorityManager::GetPriorityLevel(0));
    // Nothing holds level 1 on controller 0 here, so both releases must leave its count at zero.
    // The single request that follows is then enough to raise the level to 1.
    CShellPriorityManager::UnregisterPriorityRequest(1, 0, true);
    CShellPriorityManager::UnregisterPriorityRequest(1, 0, true);
    CShellPriorityManager::RegisterPriorityRequest(1, 0, false);
    EXPECT_EQ(1u, CShellPriorityManager::GetPriorityLevel(0)) << "extra releases do not wrap the counter";
    CShellPriorityManager::RegisterPriorityRequest(0, 5, false);
    EXPECT_EQ(0u, CShellPriorityManager::GetPriorityLevel(5)) << "level 0 holds nothing";
    EXPECT_EQ(0u, CShellPriorityManager::GetPriorityLevel(9));
    // The requests are static state, so they are dropped before another test reads them.
    CShellPriorityManager::Reset();
}

} // namespace
