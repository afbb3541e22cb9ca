// The mission report read from level records: the init that needs two
// faded-back windows, the start window with its text, pause and HUD, the skip
// on the wall clock after the input delay, the result texts, dismissal by
// state with balanced pause requests, and the restart after a failure.
#include "engine/gui/ScreenManager.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/windows/CSpriteBank.h"
#include "framework/state/GameState.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/state/GameControls.h"
#include "game/hud/CFadeBackTextWindow.h"
#include "game/hud/CPauseMenu.h"
#include "game/state/CMissionReport.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/missions/MissionReportTestBase.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

namespace Input = Qorv::PlatformInput;

// The two banks are referred to differently: window records point at the border bank by this id,
// but at the panel bank by its name, "MissionPanel". The ids only have to be distinct among the
// objects placed in one test.
constexpr uint64_t kReportBorderId = 0x6300;
constexpr uint64_t kReportPanelId = 0x6301;
constexpr uint64_t kReportStartId = 0x6302;
constexpr uint64_t kReportResultId = 0x6303;
constexpr uint64_t kReportObjectId = 0x6304;
constexpr uint32_t kReportSkipButton = Input::kRemoteB; // action 63

// Each test places the windows and the report through Place(), then drives the report by hand:
// Press() feeds one input frame, WallClockUpdate() runs the input delay and
// ViewFadeManager::Update() runs the fades. Held() counts pause requests relative to the fixture's
// start, so the checks do not depend on requests made earlier.
class MissionReportTest : public QorvTest::MissionReportTestBase
{
protected:
    MissionReportTest() : MissionReportTestBase(1) {}
    void SetUp() override
    {
        // The base has to go first, because it starts the object records and clears the shared
        // sprite bank assets that ReadBanks() then relies on.
        MissionReportTestBase::SetUp();
        ReadBanks();
        // The tests pass the tags, not the texts. UNLOCK_MAP_DORNVALE is passed by no test or
        // record here; the report arrives at it from the map number 3.
        SetTexts({{"M_NAME", "Square"},
                  {"M_DESC", "Clear it"},
                  {"M_WIN", "Won"},
                  {"M_LOST", "Lost"},
                  {"M_WHY", "Too slow"},
                  {"M_CORE", "Datacore"},
                  {"M_CELL", "cell"},
                  {"M_CELLS", "cells"},
                  {"UNLOCK_MAP_DORNVALE", "Dornvale"}});
    }
    void TearDown() override
    {
        // The menu goes before the base purges the objects, compares the pause count and restarts
        // the screen manager.
        mpPauseMenu.reset();
        MissionReportTestBase::TearDown();
    }

    // Hides the base's two-argument form and drives remote 0, the only one connected. Press(0) is
    // a frame with all buttons released.
    void Press(uint32_t buttons) { MissionReportTestBase::Press(0, buttons); }
    std::unique_ptr<CPauseMenu> mpPauseMenu;
    // The two windows (the result one as className) and the report.
    CMissionReport* Place(const char* resultClass = "CFadeBackTextWindow")
    {
        // These names must match the "Start TextWindow Name" and "TextWindow Name" strings in the
        // report record below, which are its only link to the windows.
        for (const auto& w : {std::pair<uint64_t, const char*>{kReportStartId, "MissionStartWindow"},
                              std::pair<uint64_t, const char*>{kReportResultId, "MissionResultWindow"}})
        {
            const char* className = w.first == kReportResultId ? resultClass : "CFadeBackTextWindow";
            SObjectRecord window{w.first, className, w.second, {}};
            window.List("CWindow", PropertyListBuilder().Instance("Border Sprite Bank Name", kReportBorderId));
            // The background bank belongs to the faded-back class's own property list, so a result
            // window of another class gets only the CWindow list.
            if (std::strcmp(className, "CFadeBackTextWindow") == 0)
                window.List("CFadeBackTextWindow",
                            PropertyListBuilder().String("Background Sprite Bank Name", "MissionPanel"));
            if (!QorvTest::ReadObjectRecord(window))
                return nullptr;
        }
        SObjectRecord report{kReportObjectId, "CMissionReport", "MissionReport", {}};
        report.List("CMissionReport", PropertyListBuilder()
                                          .String("Start TextWindow Name", "MissionStartWindow")
                                          .String("TextWindow Name", "MissionResultWindow")
                                          .String("Mission Success Title Tag", "M_WIN")
                                          .String("Mission Failed Title Tag", "M_LOST")
                                          .String("Datacore Unlocked Tag", "M_CORE")
                                          .String("Single Energy Cell Tag", "M_CELL")
                                          .String("Plural Energy Cells Tag", "M_CELLS"));
        if (!QorvTest::ReadObjectRecord(report))
            return nullptr;
        // Linking waits until all three records are read, since the report names windows that must
        // exist by then. If its init refuses them, there is no instance and the caller gets null.
        QorvTest::LinkAndInitPlacedObjects();
        return CMissionReport::GetInstance();
    }
    // Kept apart from Place() because Purge() removes the banks too, so a second placement in the
    // same test needs them read again. It returns void because the ASSERT macros require that.
    void ReadBanks()
    {
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kReportBorderId, "CSpriteBank", "Border", {}}));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kReportPanelId, "CSpriteBank", "MissionPanel", {}}));
    }
};

} // namespace

TEST_F(MissionReportTest, InitNeedsBothWindowsAsFadedBackWindows)
{
    EXPECT_EQ(nullptr, Place("CTextWindow"));
    // Clears what the refused placement left behind, as the next Place() reads records with the
    // same ids.
    Purge();
    ReadBanks();
    ASSERT_NE(nullptr, Place());
}

TEST_F(MissionReportTest, TheStartWindowPausesUntilSkippedAfterTheInputDelayThenFadesIn)
{
    CMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    report->TriggerQueuedMissionStart(static_cast<CCutscene*>(nullptr));
    EXPECT_EQ(CMissionReport::kStateIdle, report->GetState()) << "nothing outside state 1";
    EXPECT_EQ(0u, Held());

    report->QueueMissionStart(nullptr, "M_NAME", "M_DESC", false);
    report->TriggerQueuedMissionStart(static_cast<CCutscene*>(nullptr));
    EXPECT_EQ(CMissionReport::kStateStartWindow, report->GetState());
    CFadeBackTextWindow* start = report->GetStartWindow();
    ASSERT_NE(nullptr, start);
    // Title and description are looked up by tag and joined with a line break.
    EXPECT_EQ("Square\nClear it", Ascii(start->GetText()));
    EXPECT_TRUE(start->IsShown());
    EXPECT_TRUE(start->GetShowBackground());
    EXPECT_TRUE(report->IsShown());
    EXPECT_EQ(1u, Held());
    EXPECT_TRUE(GameState::IsSimPaused());
    EXPECT_GT(CHudManager::Instance().GetHideCount(CHudManager::kLayer1), 0u);

    // Within the delay the press is ignored; the delay runs on the wall clock.
    Press(kReportSkipButton);
    report->WallClockUpdate(0.5f);
    EXPECT_EQ(CMissionReport::kStateStartWindow, report->GetState());
    Press(0);
    // 0.5 s and 0.6 s add up to 1.1 s, by which time the delay must be used up and read 0.
    report->WallClockUpdate(0.6f);
    EXPECT_FLOAT_EQ(0.0f, report->GetInputDelayLeft());
    // Not while the pause menu is up.
    mpPauseMenu = std::make_unique<CPauseMenu>();
    mpPauseMenu->SetActive(true);
    Press(kReportSkipButton);
    report->WallClockUpdate(0.1f);
    EXPECT_EQ(CMissionReport::kStateStartWindow, report->GetState());
    mpPauseMenu->SetActive(false);
    // A released frame makes the next press a new one, not the button still held from under the
    // pause menu.
    Press(0);
    Press(kReportSkipButton);
    report->WallClockUpdate(0.1f);
    // The state turns idle at once, but the pause, the shown report and the hidden HUD layer last
    // until the fade ends. Stepping 0.1 s past the fade time completes it and releases all three.
    EXPECT_EQ(CMissionReport::kStateIdle, report->GetState());
    EXPECT_EQ(1u, Held()) << "held through the fade to black";
    ViewFadeManager::Update(CMissionReport::sfStartScreenFadeTime + 0.1f);
    EXPECT_EQ(0u, Held());
    EXPECT_FALSE(report->IsShown());
    EXPECT_EQ(0u, CHudManager::Instance().GetHideCount(CHudManager::kLayer1));
}

TEST_F(MissionReportTest, TheSuccessTextNamesCellsOrTheUnlockedMapAndTheDatacore)
{
    CMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    struct Case
    {
        const char* name;
        bool story;
        unsigned int cells;
        // Passed to MapUnlocked() in every case; 0 and 1 add no map name to the text, while 3 adds
        // "Dornvale".
        int map;
        const char* text;
    };
    const Case cases[] = {
        {"side, 3 cells", false, 3, 0, "Won\n3 cells"},
        {"side, 1 cell", false, 1, 0, "Won\n1 cell"},
        {"side, no cells", false, 0, 0, "Won"},
        {"story unlocking map 1", true, 0, 1, "Won\nDatacore"},
        {"story unlocking map 3", true, 0, 3, "Won\nDornvale\nDatacore"},
    };
    // All cases share one report, so totals must not carry over: after the 3 cells of the first
    // case, the second must read "1 cell", not "4 cells".
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        report->QueueMissionStart(nullptr, "M_NAME", "", c.story);
        report->AddEnergyCells(c.cells);
        report->MapUnlocked(c.map);
        // The mission is reported from the queued state, without a start window, so the one
        // request held is the result window's own.
        report->ReportMissionSuccess();
        EXPECT_EQ(CMissionReport::kStateSuccessWindow, report->GetState());
        EXPECT_EQ(c.text, Ascii(report->GetResultWindow()->GetText()));
        EXPECT_TRUE(report->GetResultWindow()->IsShown());
        EXPECT_EQ(1u, Held());
        // Unlike the start window, a result window gives its pause back at once, with no fade
        // update needed.
        report->SetDone();
        EXPECT_EQ(0u, Held());
        EXPECT_FALSE(report->IsShown());
    }
}

TEST_F(MissionReportTest, AFailurePushesAndPopsOnceAndRestartsOnlyWhenAsked)
{
    CMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    // Failing while only a start is queued: the dismissal pops nothing it did not push.
    Game::PushSimPauseRequest(); // someone else's request
    report->QueueMissionStart(nullptr, "M_NAME", "", true);
    report->SetFailureReasonTagName("M_WHY");
    report->ReportMissionFailed();
    EXPECT_EQ(CMissionReport::kStateFailureWindow, report->GetState());
    EXPECT_EQ("Lost\nToo slow", Ascii(report->GetResultWindow()->GetText()));
    // One request from outside plus one from the failure window. The queued start was never
    // triggered, so it pushed nothing.
    EXPECT_EQ(2u, Held());
    report->SetDone();
    EXPECT_EQ(1u, Held()) << "the other request stays";
    // Balances the push at the top, so the second half counts from 0 and the teardown's comparison
    // holds.
    Game::PopSimPauseRequest();

    // A failure over the start window's closing fade: the later pop leaves the window paused.
    report->QueueMissionStart(nullptr, "M_NAME", "", true);
    report->TriggerQueuedMissionStart(static_cast<CCutscene*>(nullptr));
    // Starts the closing fade while the start window's request is still held. The failure then
    // adds its own, making 2; the end of the fade pops one and must not hide the report, and the
    // last SetDone() pops the other.
    report->SetDone();
    report->ReportMissionFailed();
    EXPECT_EQ(2u, Held());
    ViewFadeManager::Update(1.0f);
    EXPECT_EQ(1u, Held());
    EXPECT_TRUE(report->IsShown()) << "the failure window stays up";
    report->SetDone();
    EXPECT_EQ(0u, Held());
    // Nothing in this test asks for a restart, so the flag has to stay clear after both
    // dismissals.
    EXPECT_FALSE(report->GetRestartMissionOnClose());
}
