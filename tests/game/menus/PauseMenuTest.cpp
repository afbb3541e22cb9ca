// The pause menu: its starting page, the map's figures, the confirmation box
// it closes, and what closing it leaves behind.
#include "engine/core/containers/LinkedList.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Variable.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/shell/CShellObject.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/update/CUpdateManager.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CPauseMenu.h"
#include "game/menus/CGuideParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionReport.h"
#include "game/state/CMissionTotalsParamBlock.h"
#include "game/state/CPlayerManager.h"
#include "tests/framework/shell/ShellObjectTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Opens up _onInit, because the fixture has to call it by hand after the shell object is set.
class TestPauseMenu : public CPauseMenu
{
public:
    using CPauseMenu::_onInit;
};

// A mission report whose window is up.
class ShownMissionReport : public CMissionReport
{
public:
    bool IsShown() const override { return true; }
};

// Narrows a variable's text unit by unit. A null variable gives an empty string, so an expected ""
// does not tell a missing variable from an empty one.
std::string textOf(const Qorv::Shell::Variable* variable)
{
    std::string s;
    for (const unsigned short* c = variable ? variable->GetStringValue() : nullptr; c && *c; ++c)
        s += static_cast<char>(*c);
    return s;
}

// Sets up one player on map 0 with an empty inventory and a menu on a chunk that holds the pages
// the menu can go to. The player count and the map are globals shared with other tests, so both
// are saved first and put back at the end.
class PauseMenuTest : public QorvTest::ShellObjectTest
{
protected:
    void SetUp() override
    {
        ShellObjectTest::SetUp();
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        CPlayerManager::smiNumPlayers = 1;
        // The figures are the current map's: a map another test left (one
        // past the inventory's sets) would hold none.
        miSavedMap = CMapID::GetCurrentMapID();
        CMapID::SetCurrentMapID(0);
        CInventoryManager::Instance()->Reset();

        mpChunk = PagesChunk("Pause", {"invasion_report", "mission_report", "guide", "guide_description", "simple_pause"});
        mpShell = MakeShell(mpChunk, "invasion_report");
        ASSERT_NE(nullptr, mpShell);
        mpMenu = new TestPauseMenu;
        CGameObject::ManageObject(mpMenu);
        // The shell object goes in before _onInit, which is expected to return 0 with it in place.
        mpMenu->SetShellObject(mpShell);
        ASSERT_EQ(0u, mpMenu->_onInit());
    }
    void TearDown() override
    {
        // The base goes first, so the menu and its shell are gone before the inventory and the
        // globals change under them.
        ShellObjectTest::TearDown();
        CInventoryManager::Instance()->Reset();
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        CMapID::SetCurrentMapID(miSavedMap);
    }
    // The starting page is chosen on opening, so the menu is closed first to make the second call
    // a real opening. On a menu that is already closed the first call changes nothing, hint mode
    // included.
    std::string OpenOn()
    {
        mpMenu->SetActive(false);
        mpMenu->SetActive(true);
        return mpShell->GetStartingPage();
    }
    std::string Figure(const char* name) { return textOf(mpMenu->FindVariable(name)); }

    TestPauseMenu* mpMenu = nullptr;
    CShellObject* mpShell = nullptr;
    Qorv::Shell::Chunk* mpChunk = nullptr;
    int miSavedPlayers = 0;
    int miSavedMap = 0;
};

TEST_F(PauseMenuTest, TheStartingPageFollowsThePlayersTheReportAndTheHintMode)
{
    // The order of precedence can be read from the rows: a shown report gives simple_pause
    // whatever else is set; failing that, two players give mission_report even in hint mode; then
    // hint mode gives guide, and invasion_report is left for the rest.
    const struct
    {
        int miPlayers;
        bool mbReportShown;
        bool mbHint;
        const char* mpPage;
    } kCases[] = {
        {1, false, false, "invasion_report"}, {1, false, true, "guide"},         {1, true, false, "simple_pause"},
        {1, true, true, "simple_pause"},      {2, false, true, "mission_report"}, {2, true, true, "simple_pause"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.miPlayers) + (c.mbReportShown ? " shown" : "") + (c.mbHint ? " hint" : ""));
        CPlayerManager::smiNumPlayers = c.miPlayers;
        // The report lives for one row, so the next row starts without it.
        std::unique_ptr<ShownMissionReport> report(c.mbReportShown ? new ShownMissionReport : nullptr);
        // Closing clears hint mode, so the menu has to be closed before the mode is set. The close
        // inside OpenOn then meets a closed menu and the mode lasts until the page is chosen.
        mpMenu->SetActive(false);
        mpMenu->SetHintMode(c.mbHint);
        EXPECT_EQ(c.mpPage, OpenOn());
        EXPECT_TRUE(CPauseMenu::IsMenuActive());
    }
    mpMenu->SetActive(false);
    EXPECT_FALSE(mpMenu->GetHintMode()) << "closing clears hint mode";
    EXPECT_EQ(0, mpMenu->FindVariable("currently_in_mission")->GetIntegerValue());
    EXPECT_EQ("", Figure("objective_text")) << "no mission: no objective";
}

TEST_F(PauseMenuTest, TheMapsFiguresAreZeroWithoutTotalsAndKeptInATwoPlayerGame)
{
    CInventoryManager& inventory = *CInventoryManager::Instance();
    const int map = CMapID::GetCurrentMapID();
    const CInventoryManager::InventoryItemSpec cores(static_cast<CInventoryManager::EMissionSet>(map),
                                                     CInventoryManager::kMissionDataDataCores);
    // Three cores are held, and still the figure reads 0 on the first opening: without a totals
    // block neither the counts nor the totals are filled in.
    inventory.SetItemCount(cores, 3);
    OpenOn();
    for (const char* figure : {"num_missions_completed", "total_missions_completed", "num_data_cores_collected",
                               "total_data_cores_collected", "num_energy_cells_collected", "total_site_energy_cells"})
        EXPECT_EQ("0", Figure(figure)) << figure;

    // Once the block exists, the next opening fills both figures. The eight-digit total keeps its
    // last seven digits, so 12345678 reads 2345678.
    CMissionTotalsParamBlock totals;
    totals.SetMaxNumber(static_cast<unsigned>(map), CInventoryManager::kMissionDataDataCores, 12345678);
    OpenOn();
    EXPECT_EQ("3", Figure("num_data_cores_collected"));
    EXPECT_EQ("2345678", Figure("total_data_cores_collected")) << "seven places at most";

    CPlayerManager::smiNumPlayers = 2;
    // The count moves on to 4 so that a refresh would show; the figure keeps the 3 from the
    // one-player opening.
    inventory.SetItemCount(cores, 4);
    OpenOn();
    EXPECT_EQ("3", Figure("num_data_cores_collected")) << "not refreshed with two players";
}

TEST_F(PauseMenuTest, OpeningClosesAnOpenConfirmationBoxFirst)
{
    auto* box = new CConfirmBox;
    CGameObject::ManageObject(box);
    CShellObject* boxShell = MakeShell(PagesChunk("Dialogs", {"confirm_dialog"}), "confirm_dialog");
    ASSERT_NE(nullptr, boxShell);
    box->SetShellObject(boxShell);
    // The box is made active with a page kind and a shell of its own, so that it is truly open
    // when the menu opens over it.
    box->SetPageKind(CConfirmBox::PAGE_CONFIRM);
    box->SetActive(true);
    OpenOn();
    EXPECT_FALSE(box->IsActive());
    EXPECT_EQ(CConfirmBox::RESULT_NONE, box->GetResult()) << "closed, not answered";
}

TEST_F(PauseMenuTest, AHintShowsTheGuideEntrysPictureAndText)
{
    OpenOn();
    mpMenu->ShowHint(3, false);
    EXPECT_EQ(0, mpMenu->FindVariable("slider_guide_desc")->GetIntegerValue()) << "no guide: nothing set";
    // The guide registers itself when constructed, so the same ShowHint call now finds it. Image
    // type 4 gives slider value 5, one more than the type, which leaves 0 for "nothing set".
    CGuideParams guide;
    guide.SetHintImageType(3, 4);
    mpMenu->ShowHint(3, false);
    EXPECT_EQ(5, mpMenu->FindVariable("slider_guide_desc")->GetIntegerValue());
    // Page changes wait in the chunk's queue, so the page name is compared only after a flush; the
    // same holds for the two changes below.
    mpChunk->FlushQueue();
    EXPECT_STREQ("guide_description", mpChunk->GetCurrentPageName());
    mpMenu->ReturnFromHintDisplay();
    mpChunk->FlushQueue();
    EXPECT_STREQ("guide", mpChunk->GetCurrentPageName());
    mpMenu->GotoMissionOrInvasion();
    mpChunk->FlushQueue();
    EXPECT_STREQ("invasion_report", mpChunk->GetCurrentPageName()) << "no mission runs";
}

} // namespace
