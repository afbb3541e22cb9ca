// The two-player report read from level records: the link that needs both
// player windows, the tie and win/lose texts by outcome, the co-operative
// success and failure lines, each player's own dismissal after the input
// delay, and the replay offered when the report is done.
#include "engine/gui/ScreenManager.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "framework/hud/CHudManager.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/script/Lua.h"
#include "framework/shell/ShellControls.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/ViewFadeManager.h"
#include "framework/windows/CSpriteBank.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/GameControls.h"
#include "game/state/QexIni.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CFadeBackTextWindow.h"
#include "game/missions/CMission.h"
#include "game/missions/CMissionDefinition.h"
#include "game/state/CMissionManager.h"
#include "game/missions/mp/CMPMissionReport.h"
#include "game/missions/mp/MPReferee.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/missions/MissionReportTestBase.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

namespace Input = Qorv::PlatformInput;

// Records refer to one another by these ids, so they must differ. None may be 0, which Place takes
// as "leave this window out".
constexpr uint64_t kBorderId = 0x6400;
constexpr uint64_t kPanelId = 0x6401;
constexpr uint64_t kStartId = 0x6402;
constexpr uint64_t kResultId = 0x6403;
constexpr uint64_t kPlayer1Id = 0x6404;
constexpr uint64_t kPlayer2Id = 0x6405;
constexpr uint64_t kReportId = 0x6406;
constexpr uint32_t kSkipButton = Input::kRemoteB; // action 63

// Builds the report and what it needs from records, as a level would, and checks after every test
// that the HUD hide count is back at 0.
class MPMissionReportTest : public QorvTest::MissionReportTestBase
{
protected:
    MPMissionReportTest() : MissionReportTestBase(2) {}
    void SetUp() override
    {
        MissionReportTestBase::SetUp();
        // Maps text tags to the strings the tests expect to see. The M_ tags give titles and the
        // failure reason, the MP_ tags the two-player lines and the tie.
        SetTexts({{"M_WIN", "Won"},
                  {"M_LOST", "Lost"},
                  {"M_WHY", "Too slow"},
                  {"MP_WIN", "You took it"},
                  {"MP_LOSE", "They took it"},
                  {"MP_COMP_TIE_01", "Tie"},
                  {"MY_TIE", "Even"}});
    }
    void TearDown() override
    {
        // One test here makes a box; for the others this deletes null, which does nothing.
        delete CConfirmBox::GetInstance();
        Purge();
        // Checked after the purge, so a report that is destroyed while still open must have given
        // back its hide as well.
        EXPECT_EQ(0, HudHidden()) << "the HUD given back";
        MissionReportTestBase::TearDown();
    }

    // The banks, the report's four windows and the report; the player
    // windows' references as given (0 leaves one out).
    CMPMissionReport* Place(uint64_t player1 = kPlayer1Id, uint64_t player2 = kPlayer2Id)
    {
        // The two banks are reached in different ways: the windows name the border by its id and
        // the panel by its object name, so both the id and the name matter here.
        EXPECT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kBorderId, "CSpriteBank", "Border", {}}));
        EXPECT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kPanelId, "CSpriteBank", "MissionPanel", {}}));
        struct SWindow
        {
            uint64_t id;
            const char* className;
            const char* name;
        };
        for (const SWindow& w : {SWindow{kStartId, "CFadeBackTextWindow", "MPStartWindow"},
                                 SWindow{kResultId, "CFadeBackTextWindow", "MPResultWindow"},
                                 SWindow{kPlayer1Id, "CTextWindow", "MPResult1"},
                                 SWindow{kPlayer2Id, "CTextWindow", "MPResult2"}})
        {
            SObjectRecord window{w.id, w.className, w.name, {}};
            window.List("CWindow", PropertyListBuilder().Instance("Border Sprite Bank Name", kBorderId));
            // This list belongs to the fade-back class alone; the two player windows are plain
            // text windows and go without it.
            if (std::strcmp(w.className, "CFadeBackTextWindow") == 0)
                window.List("CFadeBackTextWindow",
                            PropertyListBuilder().String("Background Sprite Bank Name", "MissionPanel"));
            EXPECT_TRUE(QorvTest::ReadObjectRecord(window));
        }
        PropertyListBuilder own;
        // A zero leaves the property out of the record altogether, instead of writing a reference
        // to nothing.
        if (player1)
            own.Instance("Player 1 TextWindow Object", player1);
        if (player2)
            own.Instance("Player 2 TextWindow Object", player2);
        SObjectRecord report{kReportId, "CMPMissionReport", "MPReport", {}};
        // The start and result windows are found by name, the player windows by the ids put into
        // the second list.
        report
            .List("CMissionReport", PropertyListBuilder()
                                        .String("Start TextWindow Name", "MPStartWindow")
                                        .String("TextWindow Name", "MPResultWindow")
                                        .String("Mission Success Title Tag", "M_WIN")
                                        .String("Mission Failed Title Tag", "M_LOST"))
            .List("CMPMissionReport", own);
        EXPECT_TRUE(QorvTest::ReadObjectRecord(report));
        // References are resolved after all records have been read. If the link fails there is no
        // report instance, and Place returns null; callers that want a report must check for that.
        QorvTest::LinkAndInitPlacedObjects();
        return static_cast<CMPMissionReport*>(CMissionReport::GetInstance());
    }
    // A count and not a flag: 1 means exactly one hide is outstanding, so a doubled hide or a
    // missed show is noticed.
    static int HudHidden() { return CHudManager::Instance().GetHideCount(CHudManager::kLayer1); }
};

} // namespace

TEST_F(MPMissionReportTest, TheLinkNeedsBothPlayerWindowsAsTextWindows)
{
    // Leaves out one window at a time, so each of the two references is shown to be needed by
    // itself.
    for (uint64_t missing : {kPlayer1Id, kPlayer2Id})
    {
        SCOPED_TRACE(missing);
        EXPECT_EQ(nullptr, Place(missing == kPlayer1Id ? 0 : kPlayer1Id, missing == kPlayer2Id ? 0 : kPlayer2Id));
        // The next round reads the same ids and names again, so the objects of this one must go
        // first.
        Purge();
    }
    // The id resolves to an object that exists, so it is the class of that object that makes the
    // link fail.
    EXPECT_EQ(nullptr, Place(kPlayer1Id, kBorderId)) << "a sprite bank is no text window";
    CGameObject::LockDestructList(true);
    CGameObject::PurgeAllManagedObjects();
    CGameObject::LockDestructList(false);
    CMPMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    // The record gives no tie tag, so this is the default.
    EXPECT_STREQ("MP_COMP_TIE_01", report->GetTieTag());
    EXPECT_EQ(report, report->AsMPMissionReport());
}

// Both 0 is a tie in the result window; otherwise only -1 reads the lose text.
TEST_F(MPMissionReportTest, TheOutcomesPickTheTieOrEachPlayersWinOrLoseText)
{
    CMPMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    report->SetMPSuccessTextTagName("MP_WIN");
    report->SetMPFailedTextTagName("MP_LOSE");
    struct SCase
    {
        // One outcome per player; the strings below are null where that window must stay down.
        int outcome1, outcome2;
        const char* reason;
        CMissionReport::EState state;
        const char* result; // result window; null when it stays down
        const char* player1;
        const char* player2;
    };
    // In the third case player 1 has 0 but still gets the win text, because the other outcome is 1
    // and so it is no tie. In the last, the failure reason takes the place of the lose line,
    // "Lost" and then "Too slow", while the winner's text is unaffected.
    const SCase cases[] = {
        {0, 0, "", CMissionReport::kStateSuccessWindow, "Tie", nullptr, nullptr},
        {1, -1, "", CMissionReport::kStateMPResults, nullptr, "Won\nYou took it", "Lost\nThey took it"},
        {0, 1, "", CMissionReport::kStateMPResults, nullptr, "Won\nYou took it", "Won\nYou took it"},
        {-1, 1, "M_WHY", CMissionReport::kStateMPResults, nullptr, "Lost\nToo slow", "Won\nYou took it"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.outcome1) + ", " + std::to_string(c.outcome2));
        // Set for every case, also when empty, so that no reason is carried over from another
        // case.
        report->SetFailureReasonTagName(c.reason);
        report->ReportMPCompMissionComplete(c.outcome1, c.outcome2);
        EXPECT_EQ(c.state, report->GetState());
        EXPECT_EQ(c.result != nullptr, report->GetResultWindow()->IsShown());
        if (c.result)
        {
            EXPECT_EQ(c.result, Ascii(report->GetResultWindow()->GetText()));
        }
        const char* texts[2] = {c.player1, c.player2};
        for (int player = 0; player < 2; ++player)
        {
            // Checks both the report's own record of which player windows are up and the windows
            // themselves, since the two could drift apart.
            EXPECT_EQ(texts[player] != nullptr, report->IsPlayerWindowShown(player)) << "player " << player + 1;
            EXPECT_EQ(texts[player] != nullptr, report->GetPlayerWindow(player)->IsShown());
            if (texts[player])
            {
                EXPECT_EQ(texts[player], Ascii(report->GetPlayerWindow(player)->GetText()));
            }
        }
        EXPECT_TRUE(report->IsShown());
        // One hold and one HUD hide per report, no matter whether one result window or two player
        // windows are up.
        EXPECT_EQ(1u, Held());
        EXPECT_EQ(1, HudHidden());
        // The same report is used for all cases, so this also shows that the delay starts again at
        // a full second every time.
        EXPECT_FLOAT_EQ(1.0f, report->GetInputDelayLeft());
        // Closing gives back the hold and the HUD before the next case opens the report again.
        report->SetDone();
        EXPECT_FALSE(report->IsShown());
        EXPECT_EQ(0u, Held());
        EXPECT_EQ(0, HudHidden());
    }

    // A round won by player 1 with no round-end callback stores no outcome: a tie.
    MPReferee::ResetForTests();
    // The round is started and ended from script, so Lua has to be up before the referee is used.
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    MPReferee::Init();
    ASSERT_EQ(0, QorvTest::RunScript("mp.start_round() mp.force_end_of_round(1)"));
    // The forced end is followed by an update before the round is checked and the result is read.
    MPReferee::GameRunUpdate(0.1f);
    EXPECT_FALSE(MPReferee::IsRoundRunning());
    // Called without arguments, the report takes the outcomes from the referee instead of from the
    // caller.
    report->ReportMPCompMissionComplete();
    EXPECT_EQ("Tie", Ascii(report->GetResultWindow()->GetText()));
    report->SetDone();
    MPReferee::ResetForTests();
    Lua::Shutdown();
}

TEST_F(MPMissionReportTest, CoOperativeResultsAddTheTwoPlayerLinesAndTheFailureLineOnlyWithoutAReason)
{
    CMPMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    // No two-player tags have been set yet, so the title must stand alone, without an empty second
    // line.
    report->ReportMissionSuccess();
    EXPECT_EQ("Won", Ascii(report->GetResultWindow()->GetText())) << "no two-player line";
    report->SetDone();
    report->SetMPSuccessTextTagName("MP_WIN");
    report->SetMPFailedTextTagName("MP_LOSE");
    report->ReportMissionSuccess();
    EXPECT_EQ(CMissionReport::kStateSuccessWindow, report->GetState());
    EXPECT_EQ("Won\nYou took it", Ascii(report->GetResultWindow()->GetText()));
    report->SetDone();

    report->ReportMissionFailed();
    EXPECT_EQ("Lost\nThey took it", Ascii(report->GetResultWindow()->GetText()));
    report->SetDone();
    // A reason replaces the two-player failure line and is not added below it, the same rule as
    // for a loser in the competitive results.
    report->SetFailureReasonTagName("M_WHY");
    report->ReportMissionFailed();
    EXPECT_EQ("Lost\nToo slow", Ascii(report->GetResultWindow()->GetText()));
    report->SetDone();
}

TEST_F(MPMissionReportTest, EachPlayerClosesOnlyTheirOwnWindowAndOnlyAfterTheInputDelay)
{
    CMPMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    report->ReportMPCompMissionComplete(1, -1);
    // Within the delay (wall clock) neither press counts.
    Press(1, kSkipButton);
    // The delay is 1 second. After 0.5 and 0.4 there is 0.1 left, so both windows must still be up
    // even though each player has pressed the button.
    report->WallClockUpdate(0.5f);
    Press(0, kSkipButton);
    report->WallClockUpdate(0.4f);
    EXPECT_TRUE(report->IsPlayerWindowShown(0));
    EXPECT_TRUE(report->IsPlayerWindowShown(1));
    // The button is let go before the delay runs out, so the next press is a new one and not a
    // leftover of the early presses.
    Press(0, 0);
    // The updates now add up to 1.1 seconds; what is left stops at 0 and does not go negative.
    report->WallClockUpdate(0.2f);
    EXPECT_FLOAT_EQ(0.0f, report->GetInputDelayLeft());

    Press(1, kSkipButton);
    // Player 2's press takes down player 2's window alone. The HUD stays hidden as long as one of
    // the two is up.
    report->WallClockUpdate(0.1f);
    EXPECT_TRUE(report->IsPlayerWindowShown(0));
    EXPECT_FALSE(report->IsPlayerWindowShown(1));
    EXPECT_FALSE(report->GetPlayerWindow(1)->IsShown());
    EXPECT_EQ(1, HudHidden()) << "player 1's window is still up";
    Press(0, 0); // both let go
    Press(0, kSkipButton);
    report->WallClockUpdate(0.1f);
    // With both windows closed the report no longer shows and the HUD is back, but its state and
    // its hold remain until SetDone.
    EXPECT_FALSE(report->IsShown());
    EXPECT_EQ(0, HudHidden());
    EXPECT_EQ(CMissionReport::kStateMPResults, report->GetState()) << "the script ends the report";
    EXPECT_EQ(1u, Held());
    report->SetDone();
    EXPECT_EQ(0u, Held());
}

// Done offers the mission again: yes starts the same two-player mission, no
// returns to the front end; either way the HUD comes back.
TEST_F(MPMissionReportTest, DoneOffersTheSameMissionAgainOrTheFrontEnd)
{
    CMPMissionReport* report = Place();
    ASSERT_NE(nullptr, report);
    // Without the box only the report closes.
    report->ReportMPCompMissionComplete(0, 0);
    report->SetDone();
    // No confirm box exists yet, so SetDone goes straight to idle. The loop below covers the same
    // call with a box present.
    EXPECT_EQ(CMissionReport::kStateIdle, report->GetState());
    EXPECT_EQ(0, HudHidden());

    CMPMissionSpec spec;
    // The 2 is the mission's index, which comes back below as the current mission after a yes.
    CMPMission mission(&spec, 2);
    // Creating the box is enough for the report to use it; it is not passed in. TearDown deletes
    // it through GetInstance.
    CConfirmBox* box = new CConfirmBox;
    // Starting the mission may change these globals, so they are kept here and put back at the end
    // for the tests that follow.
    const uint32_t players = g_IniData.muNumLocalPlayers;
    const bool startAfter = g_bReallyStartAfterMission;
    const bool autosave = CMissionManager::GetAutosaveOnCompletion();
    for (bool yes : {true, false})
    {
        SCOPED_TRACE(yes ? "yes" : "no");
        // Queued again on each pass, because a yes takes the mission out of the queue while a no
        // leaves it there.
        report->QueueMissionStart(&mission, "", "", false);
        report->ReportMPCompMissionComplete(1, -1);
        report->SetDone();
        EXPECT_TRUE(box->IsActive());
        EXPECT_EQ(CConfirmBox::PAGE_MP_END, box->GetPageKind());
        EXPECT_EQ(0, box->GetController());
        EXPECT_FALSE(report->IsShown()) << "the player windows go with the report";
        // The hide passes from the report to the question without a gap: the count is 1 here, and
        // drops to 0 once the answer has been dealt with.
        EXPECT_EQ(1, HudHidden()) << "hidden while the box asks";
        EXPECT_EQ(1u, Held()) << "the report's own are gone; the open box holds one";
        if (yes)
            box->HandleAccept();
        else
            box->HandleCancel();
        EXPECT_EQ(yes ? nullptr : &mission, report->GetQueuedMission());
        if (yes)
        {
            EXPECT_TRUE(CMissionManager::IsInAMPMission());
            EXPECT_EQ(2, CMissionManager::GetCurrentMissionIndex());
            // The mission start's own hold, let go as its reload would.
            ViewFadeManager::Update(1.0f);
            ::Game::CancelLevelChangeRequest();
            ::Game::PopSimPauseRequest();
            // Takes back one hide, so that the check at the end of the pass finds 0 after a yes as
            // well.
            CHudManager::Instance().Show(CHudManager::kLayer1);
            ProtoControls::Enable();
            ShellControls::Enable(true);
            ProtoControls::ResumeContinuousVibration(-1);
            SoundManager::ResumeAllSound();
            // Leaves no current mission behind before the pass that answers no.
            CMissionManager::SetCurrentMission(Mission::kTypeNone, 0);
        }
        else
        {
            // A no asks for a full level change; the request is cancelled at once so that it does
            // not outlast the test.
            EXPECT_EQ(::Game::kLevelChangeFull, ::Game::GetLevelChangeRequest());
            ::Game::CancelLevelChangeRequest();
        }
        EXPECT_EQ(0, HudHidden());
    }
    g_IniData.muNumLocalPlayers = players;
    g_bReallyStartAfterMission = startAfter;
    CMissionManager::SetAutosaveOnCompletion(autosave);
}
