// The research screen: stepping through a group's upgradeables (wrapping),
// sets (the title above set 0) and levels; the icons of each level, the
// requirement lines with their highlight and minutes-and-seconds counts, and
// a locked vehicle's upgradeables shown empty.
#include <string>

#include "engine/shell/Variable.h"
#include "game/menus/CResearchScreen.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CParamBlockUpgradeRequirement.h"
#include "game/state/QexIni.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Inv = CInventoryManager;
using Spec = CInventoryManager::InventoryItemSpec;

// Returns 0 when the lookup writes nothing, because the lookup's own result is dropped; a 0 here
// therefore cannot tell a missing variable from one set to zero.
int ResearchInt(const char* name)
{
    int value = 0;
    Qorv::Shell::Variable::GetIntegerValue(name, value);
    return value;
}

std::string ResearchText(const char* name)
{
    return QorvTest::NarrowText(Qorv::Shell::Variable::GetVariableStringValue(name));
}

// One level's record: its icon kind and at most one requirement (general item, count).
bool ResearchLevel(unsigned int u, int set, int level, unsigned int type, int item = -1, unsigned int count = 0)
{
    // Reset comes before the fields are filled, so every field not assigned below keeps its reset
    // state and a level made without an item carries no requirement.
    InventoryParams::SRequirementDataBlock block;
    block.Reset();
    block.meUpgradeable = u;
    block.miSetIndex = set;
    block.miLevel = level;
    block.muUpgradeType = type;
    // Item 0 is a real item, used by the first level in SetUp, so "no requirement" is -1 and the
    // check must be >= 0.
    if (item >= 0)
    {
        block.mabUse[0] = true;
        block.maiIndex[0] = item;
        block.maiSubIndex[0] = -1;
        block.mauCount[0] = count;
    }
    return Inv::Instance()->InitRequirement(block);
}

class ResearchScreenTest : public QorvTest::ShellTest
{
protected:
    // The inventory records must exist before the screen is made, since the screen shows them. An
    // ASSERT that fails on the way returns with mpScreen still null, which the delete in TearDown
    // accepts.
    void SetUp() override
    {
        ShellTest::SetUp();
        mSavedIni = g_QexIniData;
        // Forced to 0 so results do not depend on what the global held before; TearDown puts the
        // saved copy back.
        g_QexIniData.muCheatUnlockAll = 0;
        Inv::Instance()->Reset();
        // Upgradeable 0: set 0 with three levels of kind 2, set 1 with one of kind 1.
        ASSERT_TRUE(ResearchLevel(0, 0, 1, 2, 0, 150));
        // 125 seconds is 2 * 60 + 5, which the requirement test expects to read as 02:05.
        ASSERT_TRUE(ResearchLevel(0, 0, 2, 2, Inv::kItemBodySnatchSeconds, 125));
        ASSERT_TRUE(ResearchLevel(0, 0, 3, 2));
        ASSERT_TRUE(ResearchLevel(0, 1, 1, 1));
        ASSERT_TRUE(ResearchLevel(19, 0, 1, 3)); // the mech group's first
        Inv::Instance()->SetUpgradeableUnlockState(0, true, false);
        Inv::Instance()->SetUpgradeableUnlockState(19, true, false);
        mpScreen = new CResearchScreen;
        ASSERT_EQ(1, mpScreen->Init());
        // Selects the group's first upgradeable, index 0, from which the tests count their steps.
        mpScreen->SetUpgradeGroup(CResearchScreen::kGroupZeth);
    }
    // The screen is deleted while the inventory it shows still stands; only then are the inventory
    // and the ini data put back.
    void TearDown() override
    {
        delete mpScreen;
        Inv::FlushLevel();
        Inv::Instance()->Reset();
        g_QexIniData = mSavedIni;
        ShellTest::TearDown();
    }
    // One Update follows each command so the shell variables are read after the screen has had a
    // frame; the step of 0 lets no time pass.
    void Command(const char* name, int argc = 0, const char* const* argv = nullptr)
    {
        mpScreen->ExecuteCommand(name, argc, argv);
        mpScreen->Update(0.0f);
    }
    CResearchScreen* mpScreen = nullptr;
    SQexIniData mSavedIni;
};

TEST_F(ResearchScreenTest, RegistersAsPlayerZerosScreenWhileItLives)
{
    EXPECT_EQ(mpScreen, CResearchScreen::GetInstance(0));
    EXPECT_EQ(nullptr, CResearchScreen::GetInstance(1));
    EXPECT_EQ(nullptr, CResearchScreen::GetInstance(7));
}

TEST_F(ResearchScreenTest, UpgradeablesWrapWithinTheirGroup)
{
    // The portrait is the upgradeable's index plus 1: L1 from index 0 wraps to index 11, portrait
    // 12, and R1 from there returns to index 0, portrait 1.
    Command("L1");
    EXPECT_EQ(12, ResearchInt("portrait")) << "from the first to the last";
    Command("R1");
    EXPECT_EQ(1, ResearchInt("portrait")) << "R1 on portrait 12";
    // A_LEFT and the later R1 both end on index 18, portrait 19, so stepping in this group wraps
    // onto the same upgradeable in either direction.
    mpScreen->SetUpgradeGroup(CResearchScreen::kGroupSaucer);
    Command("A_LEFT");
    EXPECT_EQ(19, ResearchInt("portrait"));
    // The value 5 is cast in to stand for a group the screen does not know; the selection has to
    // stay at 18.
    mpScreen->SetUpgradeGroup(static_cast<CResearchScreen::EUpgradeGroup>(5));
    EXPECT_EQ(18, mpScreen->GetUpgradeable()) << "an unknown group changes nothing";
    Command("R1");
    EXPECT_EQ(19, ResearchInt("portrait"));
}

TEST_F(ResearchScreenTest, SetsAndLevelsStepWithinWhatExists)
{
    Command("UP");
    EXPECT_TRUE(mpScreen->IsTitleSelected()) << "UP from set 0";
    EXPECT_EQ(2, ResearchInt("title_select"));
    EXPECT_EQ(2, ResearchInt("slider_arrow_L"));
    EXPECT_EQ("", ResearchText("cur_set_name"));
    Command("DOWN");
    EXPECT_FALSE(mpScreen->IsTitleSelected());
    EXPECT_EQ(0, mpScreen->GetSet());
    EXPECT_EQ(1, mpScreen->GetLevel());
    Command("LEFT");
    EXPECT_EQ(1, mpScreen->GetLevel()) << "never below 1";
    Command("RIGHT");
    Command("RIGHT");
    Command("RIGHT");
    EXPECT_EQ(3, mpScreen->GetLevel()) << "stays on the last";
    // DOWN keeps the level, so it is refused when the next set lacks that level. Set 1 has level 1
    // only: from level 3 nothing moves, and after two LEFTs the same command works.
    Command("DOWN");
    EXPECT_EQ(0, mpScreen->GetSet()) << "set 1 has no level 3";
    Command("LEFT");
    Command("LEFT");
    Command("DOWN");
    EXPECT_EQ(1, mpScreen->GetSet());
    // These names count from 1, so slider_upgrade2 belongs to set 1. It reads 2 for the selected
    // set, while the other set reads 1.
    EXPECT_EQ(2, ResearchInt("slider_upgrade2"));
    EXPECT_EQ(1, ResearchInt("slider_upgrade1"));
    Command("DOWN");
    EXPECT_EQ(1, mpScreen->GetSet()) << "no set 2";
    // The arguments are text, set first and then level; sets count from 0 and levels from 1.
    const char* const args[] = {"0", "3"};
    Command("setCurSetLevel", 2, args);
    EXPECT_EQ(0, mpScreen->GetSet());
    EXPECT_EQ(3, mpScreen->GetLevel());
    const char* const one[] = {"1"};
    Command("selectSet", 1, one);
    EXPECT_EQ(1, mpScreen->GetSet());
    EXPECT_EQ(1, mpScreen->GetLevel()) << "forced onto a set without the level: level 1";
    Command("highlight_R_arrow");
    EXPECT_EQ(3, ResearchInt("slider_arrow_R"));
    // Called directly because Command drops the return value. No Update runs here, so the next
    // check reads the screen's own state and not a shell variable.
    EXPECT_EQ(0, mpScreen->ExecuteCommand("ACCEPT", 0, nullptr)) << "ACCEPT is not reported handled";
    EXPECT_EQ(1, mpScreen->GetUpgradeable()) << "ACCEPT on the right arrow steps on";
    Command("LOSEFOCUS");
    EXPECT_EQ(0, mpScreen->GetSet());
    EXPECT_FALSE(mpScreen->HasFocus());
}

TEST_F(ResearchScreenTest, IconsShowKindResearchedAndSelected)
{
    // Marks level 1 of set 0 as researched for upgradeable 0, so the three levels of that set end
    // up in three different states.
    Inv::Instance()->SetUpgradeLevel(0, 0, 1, false);
    Command("RIGHT"); // level 2 selected
    // An icon is 4 times the level's kind plus its state: 1 not researched, 2 not researched but
    // selected, 3 researched. Kind 2 gives 11, 10 and 9 here, and the single level of set 1, kind
    // 1, gives 5.
    EXPECT_EQ(4 * 2 + 3, ResearchInt("set0_level1")) << "researched";
    EXPECT_EQ(4 * 2 + 2, ResearchInt("set0_level2")) << "not researched, selected";
    EXPECT_EQ(4 * 2 + 1, ResearchInt("set0_level3"));
    EXPECT_EQ(4 * 1 + 1, ResearchInt("set1_level1"));
    EXPECT_EQ(CResearchScreen::kNoIcon, ResearchInt("set1_level2"));
    EXPECT_EQ(CResearchScreen::kNoIcon, ResearchInt("set2_level1"));
}

TEST_F(ResearchScreenTest, RequirementLinesAndTheirCounts)
{
    Inv::Instance()->SetItemCount(Spec(static_cast<Inv::EInventoryItemGeneral>(0)), 20);
    // The count was changed after the screen was made, so the screen is given focus again before
    // its lines are read.
    Command("GAINFOCUS");
    EXPECT_EQ(1, ResearchInt("unlock1")) << "not met";
    EXPECT_EQ(3, ResearchInt("unlock_slider1")) << "not met, wide";
    EXPECT_EQ("20", ResearchText("unlock_val1"));
    EXPECT_EQ("150", ResearchText("unlock_req1"));
    EXPECT_EQ(4, ResearchInt("unlock2")) << "no second requirement";
    EXPECT_EQ(1, ResearchInt("unlock_slider2"));
    // 200 seconds are held but 125 are needed; the shown value is the smaller, so both texts read
    // 02:05.
    Inv::Instance()->SetItemCount(Spec(Inv::kItemBodySnatchSeconds), 200);
    Command("RIGHT");
    EXPECT_EQ(2, ResearchInt("unlock1")) << "met";
    EXPECT_EQ(4, ResearchInt("unlock_slider1")) << "met, in minutes and seconds";
    EXPECT_EQ("02:05", ResearchText("unlock_val1")) << "limited to the count needed";
    EXPECT_EQ("02:05", ResearchText("unlock_req1"));
    Command("UP");
    Command("UP");
    EXPECT_EQ(4, ResearchInt("unlock1")) << "none while the title is selected";
    char text[16];
    // 6005 is 100 * 60 + 5. Minutes do not roll over into hours and may take three digits.
    CResearchScreen::FormatMinutesSeconds(6005, text, sizeof(text));
    EXPECT_STREQ("100:05", text);
}

TEST_F(ResearchScreenTest, ALockedMechShowsNoSetsAndNoRequirements)
{
    // SetUp unlocked upgradeable 19 and gave it a level, so the empty icons below come from this
    // flag alone.
    Inv::Instance()->SetGorboUnlocked(false);
    mpScreen->SetUpgradeGroup(CResearchScreen::kGroupMech);
    // A step away and back lands on the group's first upgradeable, index 19 and so portrait 20,
    // with the lock already in force.
    Command("R1");
    Command("L1");
    EXPECT_EQ(20, ResearchInt("portrait"));
    for (const char* icon : {"set0_level1", "set0_level2", "set1_level1", "set2_level3"})
        EXPECT_EQ(CResearchScreen::kNoIcon, ResearchInt(icon)) << icon;
    EXPECT_EQ(4, ResearchInt("unlock1"));
    Inv::Instance()->SetGorboUnlocked(true);
    Command("GAINFOCUS");
    EXPECT_EQ(4 * 3 + 2, ResearchInt("set0_level1")) << "unlocked: level 1 selected";
}

} // namespace
