// The navigation computer's screen: the other three maps on its lines, the
// cursor stepping over locked maps to the exit line and round, and travel:
// saved at once, then the map's level asked for, unless the console's storage
// is corrupt; the menu closes either way.
#include <memory>
#include <string>

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/Kernel.h"
#include "engine/shell/Variable.h"
#include "framework/main/Game.h"
#include "game/hud/CStarmap.h"
#include "game/menus/CStarmapScreen.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/QexIni.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include <gtest/gtest.h>

namespace {

using Inv = CInventoryManager;

int StarmapInt(const char* name)
{
    int value = 0;
    Qorv::Shell::Variable::GetIntegerValue(name, value);
    return value;
}

class StarmapScreenTest : public QorvTest::ShellTest
{
protected:
    // Maps count from 1. All four start unlocked with map 1 current, so the lines show maps 2, 3
    // and 4 unless a test changes this before Open.
    void SetUp() override
    {
        ShellTest::SetUp();
        mSavedIni = g_QexIniData;
        g_QexIniData.muCheatUnlockAll = 0;
        Inv::Instance()->Reset();
        for (unsigned int map = 1; map <= 4; ++map)
            Inv::Instance()->SetMapUnlocked(map, true);
        CMapID::SetCurrentMapID(1);
    }
    // The queued level change, the storage status, the write mode and the current map are global,
    // so each is put back here once the screen is gone.
    void TearDown() override
    {
        mpScreen.reset();
        Game::CancelLevelChangeRequest();
        Qorv::Kernel::_resetSystemStatus();
        Qorv::SaveDataManager::SetAsynchronousWrite(true);
        CMapID::SetCurrentMapID(0);
        Inv::Instance()->Reset();
        g_QexIniData = mSavedIni;
        ShellTest::TearDown();
    }
    // Kept apart from SetUp so that a test can set the current map, the locks or the storage
    // status before the screen is initialised.
    void Open()
    {
        mpScreen = std::make_unique<CStarmapScreen>();
        ASSERT_EQ(1, mpScreen->Init());
        mpScreen->Update(0.0f);
    }
    void Command(const char* name, const char* arg = nullptr)
    {
        // Without an argument the count passed is 0, and the array's single null entry is not
        // counted.
        const char* const args[] = {arg};
        mpScreen->ExecuteCommand(name, arg ? 1 : 0, args);
        mpScreen->Update(0.0f);
    }
    std::unique_ptr<CStarmapScreen> mpScreen;
    SQexIniData mSavedIni;
};

TEST_F(StarmapScreenTest, TheLinesShowTheOtherMapsInOrder)
{
    // The current map gets no line: with map 2 current the three lines hold 1, 3 and 4.
    CMapID::SetCurrentMapID(2);
    Open();
    EXPECT_EQ(1, mpScreen->GetLineMap(CStarmapScreen::kLine1));
    EXPECT_EQ(3, mpScreen->GetLineMap(CStarmapScreen::kLine2));
    EXPECT_EQ(4, mpScreen->GetLineMap(CStarmapScreen::kLine3));
    EXPECT_EQ(1, StarmapInt("slider_map"));
    Command("DOWN");
    EXPECT_EQ(1, mpScreen->GetSelection()) << "DOWN from none";
    EXPECT_EQ(2, StarmapInt("slider_nav_line1"));
    EXPECT_EQ(2, StarmapInt("slider_map")) << "map 1 + 1";
}

TEST_F(StarmapScreenTest, TheCursorSkipsLockedMapsAndWraps)
{
    Inv::Instance()->SetMapUnlocked(3, false);
    Inv::Instance()->SetMapUnlocked(4, false);
    Open();
    EXPECT_EQ(3, StarmapInt("slider_nav_line2")) << "locked";
    Command("UP");
    EXPECT_EQ(CStarmapScreen::kSelectExit, mpScreen->GetSelection()) << "UP from none";
    EXPECT_EQ(2, StarmapInt("slider_exit"));
    Command("DOWN");
    EXPECT_EQ(1, mpScreen->GetSelection()) << "exit wraps to line 1";
    Command("DOWN");
    EXPECT_EQ(CStarmapScreen::kSelectExit, mpScreen->GetSelection()) << "lines 2 and 3 are locked";
    Command("setSelection", "2");
    EXPECT_EQ(CStarmapScreen::kSelectExit, mpScreen->GetSelection()) << "a locked line is not selected";
    Command("setSelection", "1");
    EXPECT_EQ(1, mpScreen->GetSelection());
}

TEST_F(StarmapScreenTest, ExitAndATravelCloseTheMenu)
{
    // The starmap is never handed to the screen; it exists before the commands run, and the screen
    // reaches it by itself to report the result.
    CStarmap starmap;
    Open();
    Command("ACCEPT");
    EXPECT_FALSE(starmap.IsDone()) << "nothing selected does nothing";
    Command("UP");
    Command("ACCEPT");
    EXPECT_TRUE(starmap.IsDone()) << "exit";
    EXPECT_FALSE(Game::IsLevelQueuedForLoad());
    // The exit has already set the flag, so it is cleared by hand; otherwise the check after the
    // second ACCEPT would pass without the travel.
    starmap.SetDone(false);
    Command("DOWN");
    Command("ACCEPT");
    EXPECT_TRUE(starmap.IsDone()) << "a map chosen";
    EXPECT_EQ(2, starmap.GetDestinationMap());
    EXPECT_TRUE(Game::IsLevelQueuedForLoad());
}

TEST_F(StarmapScreenTest, CorruptStorageSavesButLoadsNothing)
{
    CStarmap starmap;
    // Set before the screen opens, so the status already holds when the travel is accepted;
    // TearDown resets it.
    Qorv::Kernel::FlagNANDCorruptSystemMemory();
    Open();
    Command("DOWN");
    Command("ACCEPT");
    EXPECT_FALSE(Game::IsLevelQueuedForLoad());
    EXPECT_TRUE(starmap.IsDone()) << "the menu closes although the travel was refused";
    // The chosen map is recorded even though no level is queued, so a destination alone does not
    // mean that a load will follow.
    EXPECT_EQ(2, starmap.GetDestinationMap());
}

} // namespace
