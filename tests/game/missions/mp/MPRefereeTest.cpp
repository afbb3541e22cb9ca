// The two-player referee and its "mp" table, driven from script on a game of
// two players (the second local or of another machine): round ends and their
// outcomes, score texts, death scoring, the co-op defend zone and the
// respawn-point choice.
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"

#include "engine/core/math/QuatMath.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hud/CHudText.h"
#include "framework/hud/CHudTimer.h"
#include "framework/net/NetGame.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObGroup.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/script/Lua.h"
#include "game/missions/mp/MPReferee.h"
#include "game/missions/mp/MPRefereeState.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A prop of a chosen designer type.
class TypedProp : public CGameOidProp
{
public:
    explicit TypedProp(int32_t type) { miDesignerType = type; }
};

class MPRefereeTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        muSavedTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
        MPReferee::ResetForTests();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        MPReferee::Init();
        // The callbacks write what they were told into the global "log".
        ASSERT_EQ(0, QorvTest::RunScript("log = '' "
                                         "function RoundEnd(p, o) log = log .. p .. ':' .. o .. ' ' end "
                                         "function Zone(p, i, o) log = log .. p .. ',' .. i .. ',' .. o .. ' ' end"));
    }
    void TearDown() override
    {
        MPReferee::ResetForTests();
        dropPlayers();
        Lua::Shutdown();
        NetGame::ClearForcedSessionState();
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedTime;
        HudTest::TearDown();
    }
    // Two players; the mask names those of this machine.
    void Players(unsigned int localMask)
    {
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        dropPlayers();
        CPlayerManager::Init(2, localMask);
        mbPlayers = true;
    }
    void dropPlayers()
    {
        if (!mbPlayers)
            return;
        CPlayerManager::Shutdown();
        for (unsigned int id = 0; id < 2; ++id)
            if (CView* view = ViewManager::GetView(id))
            {
                ViewManager::UnregisterView(id);
                delete view;
            }
        mbPlayers = false;
    }
    static CGameOidZeth* Zeth(int local)
    {
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(local);
        return player ? player->GetZeth() : nullptr;
    }
    static void Run(const std::string& script) { ASSERT_EQ(0, QorvTest::RunScript(script)) << script; }
    static std::string Log() { return QorvTest::GlobalText("log"); }
    static void SetScores(float first, float second)
    {
        MPRefereeState::Get().mafScores[0] = first;
        MPRefereeState::Get().mafScores[1] = second;
    }
    CLocator* Spot(const char* name, const Qorv::Vector3& at)
    {
        CLocator* spot = Make<CLocator>(name);
        spot->SetControlPos(at);
        return spot;
    }

    uint32_t muSavedTime = 0;
    bool mbPlayers = false;
};

// Competitive rounds ended by the manual timer or by script: equal truncated
// scores tie, negative scores never win, a forced end names its winner
// whatever the scores. Each player hears its number and outcome.
TEST_F(MPRefereeTest, CompetitiveRoundsEndWithOutcomesByScoreOrByTheNamedWinner)
{
    Players(3u);
    const struct
    {
        float first, second;
        const char* end; // script run after the start, before the update
        const char* heard;
        int outcome1, outcome2;
    } cases[] = {
        {12.9f, 12.1f, "", "1:0 2:0 ", 0, 0},
        {-3.0f, -5.0f, "", "1:-1 2:-1 ", -1, -1},
        {0.0f, 0.0f, "", "1:0 2:0 ", 0, 0},
        {7.5f, 3.0f, "", "1:1 2:-1 ", 1, -1},
        {0.0f, -1.0f, "", "1:1 2:-1 ", 1, -1},
        {50.0f, 0.0f, "mp.force_end_of_round(2)", "1:-1 2:1 ", -1, 1},
        {50.0f, 0.0f, "mp.set_round_timer_elapse_outcome(2)", "1:-1 2:1 ", -1, 1},
    };
    Run("mp.set_end_of_round_callback('RoundEnd') mp.set_round_duration(1)");
    for (const auto& c : cases)
    {
        SetScores(c.first, c.second);
        Run(std::string("log = '' mp.set_round_timer_elapse_outcome(0) mp.start_round() ") + c.end);
        MPReferee::GameRunUpdate(1.0f);
        EXPECT_FALSE(MPReferee::IsRoundRunning());
        EXPECT_EQ(c.heard, Log()) << c.first << " " << c.second << " " << c.end;
        EXPECT_EQ(c.outcome1, MPReferee::GetPlayerOutcome(0));
        EXPECT_EQ(c.outcome2, MPReferee::GetPlayerOutcome(1));
    }
}

// The end is logged; without a callback nothing is stored, and the report
// sees the tie of the round start.
TEST_F(MPRefereeTest, ARoundWithoutCallbackStoresNoOutcome)
{
    Players(3u);
    SetScores(9.0f, 1.0f);
    QorvTest::LogCapture log;
    Run("mp.set_round_duration(1) mp.start_round()");
    MPReferee::GameRunUpdate(0.5f);
    EXPECT_TRUE(MPReferee::IsRoundRunning());
    MPReferee::GameRunUpdate(0.5f);
    EXPECT_FALSE(MPReferee::IsRoundRunning());
    EXPECT_EQ((std::vector<std::string>{"MPReferee: round over, scores 9 1"}), log.Texts(Qorv::Log::kInfo));
    EXPECT_EQ(0, MPReferee::GetPlayerOutcome(0));
    EXPECT_EQ(0, MPReferee::GetPlayerOutcome(1));
}

// A HUD timer measures the round instead: started at the duration, the round
// ends when it reaches 0, and it is stopped and disabled until the start.
TEST_F(MPRefereeTest, AHudTimerMeasuresTheRound)
{
    Players(3u);
    auto* timer = Make<CHudTimer>("RoundClock");
    timer->SetLimits(0.0f, 100.0f);
    timer->Enable();
    Run("mp.set_round_hud_timer('RoundClock') mp.set_round_duration(20) mp.set_round_warning_time(5)");
    EXPECT_FALSE(timer->IsEnabled());
    Run("mp.start_round()");
    EXPECT_TRUE(timer->IsEnabled());
    EXPECT_EQ(20.0f, timer->GetTime());
    EXPECT_EQ(-1, timer->GetDirection()) << "counting down";
    MPReferee::GameRunUpdate(30.0f);
    EXPECT_TRUE(MPReferee::IsRoundRunning()) << "the timer, not dt, measures the round";
    timer->Reset(0.0f);
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_FALSE(MPReferee::IsRoundRunning());
    EXPECT_EQ(0, timer->GetDirection());
}

// Script setters normalise the elapse outcome by mode; callback names keep
// 63 characters; unknown kill classes are ignored; difficulty and time
// index read back.
TEST_F(MPRefereeTest, SettersNormaliseCutAndIgnoreWhatTheyCannotUse)
{
    Players(3u);
    const struct
    {
        const char* script;
        int outcome;
    } cases[] = {
        {"mp.set_coop_mode(false) mp.set_round_timer_elapse_outcome(-4)", 0},
        {"mp.set_coop_mode(false) mp.set_round_timer_elapse_outcome(3)", 1},
        {"mp.set_coop_mode(false) mp.set_round_timer_elapse_outcome(2)", 2},
        {"mp.set_coop_mode(true) mp.set_round_timer_elapse_outcome(0)", -1},
        {"mp.set_coop_mode(true) mp.set_round_timer_elapse_outcome(-7)", -7},
        {"mp.set_coop_mode(false) mp.set_round_timer_elapse_outcome(0) mp.set_coop_mode(true)", -1},
        {"mp.set_coop_mode(true) mp.set_round_timer_elapse_outcome(5) mp.set_coop_mode(false)", 1},
        {"mp.set_coop_mode(true) mp.set_round_timer_elapse_outcome(-1) mp.set_coop_mode(false)", 0},
    };
    for (const auto& c : cases)
    {
        Run(c.script);
        EXPECT_EQ(c.outcome, MPRefereeState::Get().miTimerElapseOutcome) << c.script;
    }

    const std::string kept(63, 'c');
    Run("mp.set_end_of_round_callback('" + kept + "xyz') mp.set_coop_defend_zone_callback('" + kept + "q')");
    EXPECT_EQ(kept, MPRefereeState::Get().macRoundEndCallback);
    EXPECT_EQ(kept, MPRefereeState::Get().macDefendZoneCallback);
    Run("mp.set_end_of_round_callback()");
    EXPECT_STREQ("", MPRefereeState::Get().macRoundEndCallback);

    Run("mp.set_player_kill_ai_points('civilian', 1) mp.set_player_kill_ai_points('local heat', 2) "
        "mp.set_player_kill_ai_points('elite heat', 3) mp.set_player_kill_ai_points('military', 4) "
        "mp.set_player_kill_ai_points('military vehicles', 5) mp.set_player_kill_ai_points('Civilian', 99) "
        "mp.set_player_kill_ai_points('aliens', 99)");
    const int* points = MPRefereeState::Get().maiKillPoints;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), std::vector<int>(points, points + 5));

    EXPECT_EQ("3 7", QorvTest::ScriptValue("mp.set_msn_difficulty(3) mp.set_msn_timeindex(7) "
                                           "v = mp.get_msn_difficulty() .. ' ' .. mp.get_msn_timeindex()"));
    for (const char* call : {"mp.set_round_duration()", "mp.force_end_of_round()", "mp.set_coop_mode()",
                             "mp.set_player_kill_ai_points('civilian')", "mp.init_general_respawn_points('None')"})
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript(call)) << call;
}

// Deaths score only while a round runs: the victim's player the death
// points, a killing player the player-kill points (also for itself), a
// killed prop or tank by its kind. An avatar of no player scores nothing.
TEST_F(MPRefereeTest, DeathsScoreByVictimAndKiller)
{
    Players(3u);
    Run("mp.set_player_die_points(-2) mp.set_player_kill_player_points(10) "
        "mp.set_player_kill_ai_points('civilian', 1) mp.set_player_kill_ai_points('local heat', 2) "
        "mp.set_player_kill_ai_points('elite heat', 3) mp.set_player_kill_ai_points('military', 4)");
    const auto killer = static_cast<EInflictorType>(1);
    const auto nobody = static_cast<EInflictorType>(-1);
    MPReferee::ReportGameOidDying(Zeth(0), killer);
    EXPECT_EQ(0.0f, MPReferee::GetPlayerScore(1)) << "no round runs";

    Run("mp.set_round_duration(60) mp.start_round()");
    MPReferee::ReportGameOidDying(Zeth(0), killer);
    EXPECT_EQ(-2.0f, MPReferee::GetPlayerScore(0));
    EXPECT_EQ(10.0f, MPReferee::GetPlayerScore(1));
    MPReferee::ReportGameOidDying(Zeth(1), static_cast<EInflictorType>(1));
    EXPECT_EQ(18.0f, MPReferee::GetPlayerScore(1)) << "a player that kills itself";

    const struct
    {
        int32_t type;
        float points;
    } kinds[] = {{0, 0}, {1, 3}, {2, 1}, {3, 2}, {4, 0}, {5, 2}, {6, 4},
                 {7, 3}, {8, 2}, {9, 0}, {10, 4}, {11, 2}, {12, 1}, {13, 0}};
    for (const auto& kind : kinds)
    {
        SetScores(0.0f, 0.0f);
        TypedProp prop(kind.type);
        MPReferee::ReportGameOidDying(&prop, static_cast<EInflictorType>(0));
        MPReferee::ReportGameOidDying(&prop, nobody);
        EXPECT_EQ(kind.points, MPReferee::GetPlayerScore(0)) << "designer type " << kind.type;
    }

    // An alien that no player drives has id -1.
    SetScores(0.0f, 0.0f);
    auto orphan = std::make_unique<CGameOidZeth>();
    ASSERT_EQ(-1, orphan->GetPlayerId());
    MPReferee::ReportGameOidDying(orphan.get(), static_cast<EInflictorType>(0));
    EXPECT_EQ(0.0f, MPReferee::GetPlayerScore(0));
    EXPECT_EQ(0.0f, MPReferee::GetPlayerScore(1));
}

// Each local player's text shows its truncated score, written when the
// score changes and once after each round start.
TEST_F(MPRefereeTest, ScoreTextsShowTruncatedScoresWhenTheyChange)
{
    Players(3u);
    auto* first = Make<CHudText>("Score1");
    auto* second = Make<CHudText>("Score2");
    Run("mp.set_player_score_hud_text('Score')");
    SetScores(3.7f, -1.5f);
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_EQ("3", QorvTest::ShownAscii(first));
    EXPECT_EQ("-1", QorvTest::ShownAscii(second));

    first->ClearText();
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_EQ("", QorvTest::ShownAscii(first)) << "unchanged: not written again";
    Run("mp.start_round()");
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_EQ("3", QorvTest::ShownAscii(first)) << "written after the round start";

    Run("mp.set_player_score_hud_text('Nothing')");
    SetScores(8.0f, 8.0f);
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_EQ("3", QorvTest::ShownAscii(first)) << "no text is set any more";
}

// A two-player game whose second player plays on another machine: that
// player scores and has an outcome but no score text, and the round ends as
// in a local game.
TEST_F(MPRefereeTest, ARemoteSecondPlayerScoresWithoutTextAndTheRoundEndsAsLocally)
{
    NetGame::ForceSessionStateForTests(true, true, 2);
    Players(1u);
    ASSERT_EQ(2, CPlayerManager::smiNumPlayers);
    ASSERT_EQ(1, CPlayerManager::smiNumLocalPlayers);
    auto* first = Make<CHudText>("Score1");
    auto* second = Make<CHudText>("Score2");
    Run("mp.set_player_score_hud_text('Score') mp.set_player_kill_player_points(5) "
        "mp.set_end_of_round_callback('RoundEnd') mp.set_round_duration(1) mp.start_round()");
    MPReferee::ReportGameOidDying(Zeth(0), static_cast<EInflictorType>(1));
    EXPECT_EQ(5.0f, MPReferee::GetPlayerScore(1));
    MPReferee::GameRunUpdate(1.0f);
    EXPECT_EQ("0", QorvTest::ShownAscii(first));
    EXPECT_EQ("", QorvTest::ShownAscii(second));
    EXPECT_EQ("1:-1 2:1 ", Log());
    EXPECT_EQ(1, MPReferee::GetPlayerOutcome(1));
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth()) << "every bracket closed";

    // The teleport names players by index: the remote one is left alone, an
    // index outside the list is a script error.
    Spot("There", Qorv::Vector3(4.0f, 0.0f, 9.0f));
    Run("mp.zeth_teleport_to_object(1, 'There') mp.zeth_teleport_to_object(0, 'Nowhere')");
    Qorv::Vector3 pos;
    Zeth(0)->GetProvidedPos(pos);
    EXPECT_NE(Qorv::Vector3(4.0f, 0.0f, 9.0f), pos);
    Run("mp.zeth_teleport_to_object(0, 'There')");
    Zeth(0)->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(4.0f, 0.0f, 9.0f), pos);
    for (const char* call : {"mp.zeth_teleport_to_object(2, 'There')", "mp.zeth_teleport_to_object(-1, 'There')"})
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript(call)) << call;
}

// In co-op the zone's notices name the player, whether it is inside and
// player 1 when it is inside (only player 2's notices can); both players out
// ends the round at the next update with (-1, -1).
TEST_F(MPRefereeTest, CoopZoneNoticesAndTheEmptyZoneEndsTheRound)
{
    Players(3u);
    auto* zone = Make<CTriggerZone>("Defend");
    Run("mp.set_coop_mode(true) mp.set_end_of_round_callback('RoundEnd') mp.set_coop_defend_zone('Defend') "
        "mp.set_coop_defend_zone_callback('Zone') mp.set_round_duration(60) mp.start_round()");
    EXPECT_TRUE(zone->IsEnabled());
    CGameOidZeth* one = Zeth(0);
    CGameOidZeth* two = Zeth(1);
    ASSERT_GT(one->GetHealth(), 0.0f);
    zone->BodyEnter(one);
    zone->BodyEnter(two);
    zone->BodyLeave(one);
    EXPECT_EQ("1,1,-1 2,1,1 1,0,-1 ", Log());
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_TRUE(MPReferee::IsRoundRunning()) << "player 2 is still inside";
    Run("log = ''");
    zone->BodyLeave(two);
    EXPECT_EQ("2,0,-1 ", Log());
    EXPECT_TRUE(MPReferee::IsRoundRunning()) << "ended at the next update";
    MPReferee::GameRunUpdate(0.0f);
    EXPECT_FALSE(MPReferee::IsRoundRunning());
    EXPECT_EQ("2,0,-1 -1:-1 ", Log());

    // A level flush forgets the zone: its events reach the referee no more.
    MPReferee::OnLevelFlush();
    Run("log = ''");
    zone->BodyEnter(one);
    EXPECT_EQ("", Log());
}

// The nearest point to the subject wins, but never one within 2 units of the
// other player, nor the last one chosen within 3000 ms of game time.
TEST_F(MPRefereeTest, RespawnPointsKeepAwayFromTheOtherPlayerAndAreNotReusedAtOnce)
{
    Players(3u);
    ASSERT_EQ(0, QorvTest::RunScript("v = mp.select_nearest_general_respawn_point()"));
    EXPECT_EQ(nullptr, QorvTest::GlobalObject("v")) << "no list yet: the null handle";
    Zeth(0)->ControlTeleport(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    Zeth(1)->ControlTeleport(Qorv::Vector3(20.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    CObGroup* group = CObGroup::CreateObjectGroup("Respawns");
    ASSERT_NE(nullptr, group);
    group->AddObject(Spot("Far", Qorv::Vector3(-9.0f, 0.0f, 0.0f)));
    group->AddObject(Spot("Near", Qorv::Vector3(3.0f, 0.0f, 0.0f)));
    group->AddObject(Make<CHudText>("NotAPoint"));
    group->AddObject(Spot("ByTheOther", Qorv::Vector3(18.0f, 0.0f, 0.0f))); // d² = 4 from player 2
    Run("mp.init_general_respawn_points('Respawns')");
    EXPECT_EQ(3, MPRefereeState::Get().miRespawnCount);

    auto choose = [] {
        CGameObject* point = QorvTest::RunScript("p = mp.select_nearest_general_respawn_point()") == 0
                                 ? QorvTest::GlobalObject("p")
                                 : nullptr;
        auto* named = point ? static_cast<CNamedObject*>(point->GetAs(&CNamedObject::s_ClassInfo)) : nullptr;
        return std::string(named ? named->GetName() : "none");
    };
    CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFF00u;
    EXPECT_EQ("Near", choose());
    CGameTimer::suGameTimerLowerOrderMilliseconds += 2999; // across the wrap
    EXPECT_EQ("Far", choose()) << "the last point is held";
    CGameTimer::suGameTimerLowerOrderMilliseconds += 3000;
    EXPECT_EQ("Near", choose()) << "free again";

    // Player 2's own callback measures from its alien; the other is player 1.
    Zeth(1)->ControlTeleport(Qorv::Vector3(17.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    Zeth(0)->ControlTeleport(Qorv::Vector3(-8.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    CGameTimer::suGameTimerLowerOrderMilliseconds += 3000;
    LuaLibQex::SetContextualZeth(Zeth(1));
    EXPECT_EQ("ByTheOther", choose());
    LuaLibQex::SetContextualZeth(nullptr);
}

} // namespace
