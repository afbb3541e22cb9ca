// The navigation computer and the research menu as switches for the avatars,
// and whether travel may be chosen at all.
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/hud/CResearchMenu.h"
#include "game/hud/CStarmap.h"
#include "game/state/CLocalPlayer.h"
#include "tests/framework/level/ObjectRecordSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks when travel may be chosen and how the two menus share the lock on the pause toggle. The
// ini data, the inventory and the current mission outlive a single test, so the fixture resets the
// last two around each test and puts back the ini data it saved. One test changes the unlocks, the
// ini switch and the mission flag step by step, the other opens and closes both menus while
// following the lock count.
class StarmapTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        mSavedIni = g_QexIniData;
        CInventoryManager::Instance()->Reset();
        CMissionManager::SetCurrentMission(false, false);
    }
    void TearDown() override
    {
        CMissionManager::SetCurrentMission(false, false);
        CInventoryManager::Instance()->Reset();
        g_QexIniData = mSavedIni;
        ObjectRecordTest::TearDown();
    }
    SQexIniData mSavedIni;
};

TEST_F(StarmapTest, TravelNeedsAnotherMapNoMissionAndTheSwitchOff)
{
    CInventoryManager& inv = *CInventoryManager::Instance();
    for (unsigned int map = 2; map <= 4; ++map)
        inv.SetMapUnlocked(map, false);
    g_QexIniData.muCheatUnlockAll = 0;
    EXPECT_FALSE(CStarmap::IsStarmapAllowed()) << "only map 1";
    inv.SetMapUnlocked(3, true);
    EXPECT_TRUE(CStarmap::IsStarmapAllowed());
    g_QexIniData.mbDisableStarmap = true;
    EXPECT_FALSE(CStarmap::IsStarmapAllowed()) << "\"disableStarmap\"";
    g_QexIniData.mbDisableStarmap = false;
    // With the maps unlocked and the switch off again, only the mission can account for the
    // refusal below.
    for (unsigned int map = 2; map <= 4; ++map)
        inv.SetMapUnlocked(map, true);
    CMissionManager::SetCurrentMission(true, false);
    EXPECT_FALSE(CStarmap::IsStarmapAllowed()) << "in a mission";
}

// Opening locks the pause toggle and clears done; closing gives the lock back.
TEST_F(StarmapTest, OpeningClearsDoneAndHoldsThePauseLock)
{
    EXPECT_EQ(nullptr, CStarmap::GetInstance());
    // The count is shared state and need not be zero here, so every later check is relative to
    // this value.
    const unsigned locks = CLocalPlayer::GetLockTogglePause();
    {
        auto starmap = std::make_unique<CStarmap>();
        auto research = std::make_unique<CResearchMenu>();
        ASSERT_EQ(starmap.get(), CStarmap::GetInstance());
        ASSERT_EQ(research.get(), CResearchMenu::GetInstance());
        starmap->SetDestinationMap(3);
        // Done is set before opening, so the false read below shows that opening cleared it.
        starmap->SetDone(true);
        starmap->SetActive(true);
        research->SetActive(true);
        EXPECT_EQ(locks + 2, CLocalPlayer::GetLockTogglePause());
        EXPECT_TRUE(starmap->IsActive());
        EXPECT_FALSE(starmap->IsDone()) << "opening cleared done; the screen decides";
        EXPECT_FALSE(research->IsDone());
        EXPECT_EQ(3, starmap->GetDestinationMap()) << "the chosen map stays until the screen chooses";
        // Closing one menu gives back one lock only; the research menu is still open and holds the
        // other.
        starmap->SetActive(false);
        EXPECT_EQ(locks + 1, CLocalPlayer::GetLockTogglePause());
        starmap->SetDone(true);
        starmap->SetActive(true);
        starmap->SetActive(false);
        EXPECT_FALSE(starmap->IsDone()) << "re-opening cleared done";
    }
    // The research menu was still open when the block ended, so its destruction releases the last
    // lock, while the closed starmap must not release a second one.
    EXPECT_EQ(locks, CLocalPlayer::GetLockTogglePause()) << "an open menu that goes gives its lock back";
    EXPECT_EQ(nullptr, CStarmap::GetInstance());
    EXPECT_EQ(nullptr, CResearchMenu::GetInstance());
}

} // namespace
