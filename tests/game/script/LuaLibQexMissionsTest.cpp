// The "qex" functions of missions, objectives, the report, minimap blips,
// mission conversations and ambient sounds, called from script on a level
// with one story mission whose objective manager has two objectives.
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"

#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/CConversation.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/script/Lua.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/state/QexIni.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMission.h"
#include "game/missions/CMissionDefinition.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CMissionSequence.h"
#include "game/missions/CObjectiveManager.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "tests/support/LogCapture.h"
#include "tests/game/hud/HudMinimapSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Inv = CInventoryManager;

// Builds a level in memory for the tests: one story mission in a sequence, an objective manager
// read from a names table, minimaps, the HUD and a script state holding the qex functions. SetUp
// leaves the mission loaded but not running, so a test can first call a function outside a mission
// and then again after StartMission. Scripts hand results back through Lua globals, and the tests
// set those beside what the C++ managers hold. The fixture also changes process-wide settings,
// which it saves first and puts back in TearDown.
class LuaLibQexMissionsTest : public QorvTest::HudTest
{
protected:
    // The globals are saved before the first ASSERT. A failed ASSERT returns from here early and
    // skips the test body, but gtest still runs TearDown, which then writes the saved values back.
    void SetUp() override
    {
        HudTest::SetUp();
        Inv::Instance()->Reset();
        CMapID::SetCurrentMapID(1);
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        CPlayerManager::smiNumPlayers = 1;
        muSavedLocalPlayers = g_IniData.muNumLocalPlayers;
        // Copies the whole buffer, not just the text up to its terminator, so that TearDown
        // restores it byte for byte.
        std::memcpy(macSavedStart, g_szStartMissionName, sizeof macSavedStart);
        mbSavedAfter = g_bReallyStartAfterMission;
        mSavedStream = GameState::GetCurrentStreamFilename();
        CMission::PreInitPlacedObjects();
        CMissionManager::FlushLevel(true);

        // Two objectives, the first with one sub-objective.
        SetTexts({{"NEWLINE", "\n"}, {"TAB", "\t"}, {"OBJ_A", "Find it"}, {"OBJ_A1", "Look"}, {"OBJ_B", "Keep it"}});
        // The first index picks the objective. In the second, slot 0 holds the objective's own
        // text name and slot 1 its first sub-objective. The clear leaves the remaining slots
        // blank, so the three names below give a count of two objectives.
        std::memset(CObjectiveManager::sacNames, 0, sizeof CObjectiveManager::sacNames);
        std::strcpy(CObjectiveManager::sacNames[0][0], "OBJ_A");
        std::strcpy(CObjectiveManager::sacNames[0][1], "OBJ_A1");
        std::strcpy(CObjectiveManager::sacNames[1][0], "OBJ_B");
        // The names table has to be filled by now: PostStuff is followed at once by a check that
        // the manager counts two objectives.
        mpObjectives = Make<CObjectiveManager>("Objectives");
        ASSERT_EQ(0u, mpObjectives->PostStuff());
        ASSERT_EQ(2u, mpObjectives->GetObjectiveCount());

        mpStory = std::make_unique<CStoryMissionSpec>();
        mpStory->SetName("Story");
        mpStory->mpObjectiveManager = mpObjectives;
        mpSequence = std::make_unique<CMissionSequence>();
        // Keeps the story mission from starting by itself on entry. The tests need a stretch
        // outside any mission, and start it through StartMission.
        mpSequence->mbStartStoryMission0OnEntry = false;
        // The sequence and the mission manager are handed raw pointers here and below. The
        // fixture's unique_ptrs stay the owners and must outlive their use.
        mpSequence->AddMissionSpec(mpStory.get());
        CMissionManager::PreLoadStream(true);
        CMissionManager::SetMissionSequence(mpSequence.get());
        CMissionManager::PreInitPlacedObjects();
        CMissionManager::PostInitPlacedObjects();

        mpMinimaps = std::make_unique<QorvTest::PlacedMinimaps>();
        ASSERT_NE(nullptr, CQEXHud::Create(1));
        // The script state has to exist before the qex functions can be registered in it, so Init
        // of the library comes last.
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        LuaLibQex::Init();
    }
    // Goes roughly backwards through SetUp: script first, then the HUD and its minimaps, then the
    // missions, and the base fixture last.
    void TearDown() override
    {
        Lua::Shutdown();
        CQEXHud::Shutdown();
        mpMinimaps.reset();
        // The mission manager was given raw pointers to the sequence and, through it, to the
        // mission, so it is flushed before either is freed below.
        CMissionManager::FlushLevel(true);
        CMission::FlushLevel();
        mpSequence.reset();
        mpStory.reset();
        // The table is static and would otherwise carry these objective names into the next test
        // that builds an objective manager.
        std::memset(CObjectiveManager::sacNames, 0, sizeof CObjectiveManager::sacNames);
        CMapID::SetCurrentMapID(0);
        Inv::Instance()->Reset();
        // The stream loading test ends with a level change still requested. Cancelling it here
        // keeps a later test from seeing it, and the stream name that call set is put back next.
        Game::CancelLevelChangeRequest();
        GameState::SetCurrentStreamFilename(mSavedStream.c_str());
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        g_IniData.muNumLocalPlayers = muSavedLocalPlayers;
        std::memcpy(g_szStartMissionName, macSavedStart, sizeof macSavedStart);
        g_bReallyStartAfterMission = mbSavedAfter;
        CSoundArchetype::sShared = {};
        HudTest::TearDown();
    }
    // Index 0 is the one mission SetUp added to the sequence. From here on
    // CMissionManager::GetObjectives gives mpObjectives.
    static void StartMission() { CMissionManager::SetCurrentMission(Mission::kTypeStory, 0); }
    // A run-time target the minimap and beacons can follow.
    CPlacedLocatable* Target(const char* name) { return Make<CPlacedLocatable>(name); }

    // The mission spec holds this same pointer, so a test can look past the script functions at
    // the manager they should reach. The fixture does not delete it itself.
    CObjectiveManager* mpObjectives = nullptr;
    std::unique_ptr<CStoryMissionSpec> mpStory;
    std::unique_ptr<CMissionSequence> mpSequence;
    std::unique_ptr<QorvTest::PlacedMinimaps> mpMinimaps;
    int miSavedPlayers = 1;
    uint32_t muSavedLocalPlayers = 1;
    // Sized from the global it mirrors, so the copies in both directions can use one sizeof.
    char macSavedStart[sizeof g_szStartMissionName] = {};
    bool mbSavedAfter = false;
    // A copy of the text, because the current stream name is changed while a test runs.
    std::string mSavedStream;
};

} // namespace

// Outside a mission there are no objectives: the queries answer false and
// the setters do nothing. In the mission they reach its objective manager;
// an index it does not have, a negative one or NaN answers false.
TEST_F(LuaLibQexMissionsTest, ObjectiveRowsReachTheRunningMissionsObjectivesOnly)
{
    // The run must return 0: outside a mission the setters are quiet and raise no script error.
    // The text "false" rather than "nil" shows that the queries return a real boolean.
    ASSERT_EQ(0, QorvTest::RunScript("qex.objective_set_active(0) qex.objective_set_complete(0) "
                                     "qex.objective_set_failed(1) qex.sub_objective_set_failed(0, 0) "
                                     "c = qex.objective_is_complete(0) s = qex.sub_objective_is_failed(0, 0)"));
    EXPECT_EQ("false", QorvTest::GlobalText("c"));
    EXPECT_EQ("false", QorvTest::GlobalText("s"));
    // Read from the manager directly. Without a mission the script queries answer false whatever
    // the manager holds, so they could not show that a setter had slipped through.
    EXPECT_FALSE(mpObjectives->IsObjectiveComplete(0)) << "nothing reached the manager";
    EXPECT_FALSE(mpObjectives->IsObjectiveFailed(1));

    StartMission();
    ASSERT_EQ(mpObjectives, CMissionManager::GetObjectives());
    // The active flags are read before the completing calls, so a and sa belong to the active
    // state alone. The false passed to objective_set_complete does not undo the completion: c
    // still comes out true. Objective 1 is failed but not completed, which keeps the two states
    // apart. With two objectives the valid indexes are 0 and 1, so 7 is past the end.
    ASSERT_EQ(0, QorvTest::RunScript("qex.objective_set_active(0) qex.sub_objective_set_active(0, 0) "
                                     "a = qex.objective_is_active(0) sa = qex.sub_objective_is_active(0, 0) "
                                     "qex.objective_set_complete(0, false) qex.sub_objective_set_complete(0, 0) "
                                     "c = qex.objective_is_complete(0) sc = qex.sub_objective_is_complete(0, 0) "
                                     "qex.objective_set_active(1) qex.objective_set_failed(1) "
                                     "f = qex.objective_is_failed(1) other = qex.objective_is_complete(1) "
                                     "qex.sub_objective_set_failed(0, 0) sf = qex.sub_objective_is_failed(0, 0) "
                                     "far = qex.objective_is_failed(7) neg = qex.objective_is_complete(-1)"));
    for (const char* name : {"a", "sa", "c", "sc", "f"})
        EXPECT_EQ("true", QorvTest::GlobalText(name)) << name;
    for (const char* name : {"other", "far", "neg"})
        EXPECT_EQ("false", QorvTest::GlobalText(name)) << name;
    // Sub-objective 0 was already complete when it was failed. The test takes no side on whether
    // that failure counts. It asks that the script's answer and the manager's agree.
    EXPECT_EQ(QorvTest::GlobalText("sf") == "true", mpObjectives->IsSubObjectiveFailed(0, 0));

    QorvTest::LogCapture log;
    // A missing index raises a script error, unlike an index out of range, which answers false.
    // The two sub-objective calls do give the objective, so what they lack is the second index.
    for (const char* call : {"qex.objective_is_complete()", "qex.objective_set_failed()",
                             "qex.sub_objective_is_active(0)", "qex.sub_objective_set_failed(0)"})
        EXPECT_NE(0, QorvTest::RunScript(call)) << call << ": the index is required";
}

// The mission switches act only in a mission; fail-on-death left out is true.
TEST_F(LuaLibQexMissionsTest, MissionSwitchesActOnlyInAMission)
{
    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_set_fail_on_death() qex.mission_lock_out_failure() "
                                     "qex.mission_fail_current() story = qex.mission_is_story() "
                                     "side = qex.mission_is_side()"));
    EXPECT_EQ("false", QorvTest::GlobalText("story"));
    EXPECT_EQ("false", QorvTest::GlobalText("side"));
    StartMission();
    // Checked before any call is made inside the mission, so a true here could only be left over
    // from the call above.
    EXPECT_FALSE(CMissionManager::IsMissionFailOnDeath()) << "set outside the mission: nothing";

    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_set_fail_on_death() story = qex.mission_is_story() "
                                     "side = qex.mission_is_side()"));
    EXPECT_TRUE(CMissionManager::IsMissionFailOnDeath());
    EXPECT_EQ("true", QorvTest::GlobalText("story"));
    EXPECT_EQ("false", QorvTest::GlobalText("side"));
    // An explicit false must win over the default of true that the call without an argument has
    // just used.
    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_set_fail_on_death(false)"));
    EXPECT_FALSE(CMissionManager::IsMissionFailOnDeath());

    // Locked out, a failure request waits; without the lock it ends the mission.
    QorvTest::LogCapture log;
    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_lock_out_failure() qex.mission_fail_current()"));
    // The outcome is looked at after a tick, because a failure request is acted on there and not
    // inside the script call.
    CMissionManager::SystemTickUpdate();
    EXPECT_TRUE(CMissionManager::IsInAMission());
    // The lock is lifted on the manager directly. The request is then made again, so the result
    // does not depend on the earlier one having been kept.
    CMissionManager::SetFailLockedOut(false);
    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_fail_current()"));
    CMissionManager::SystemTickUpdate();
    EXPECT_FALSE(CMissionManager::IsInAMission());
}

TEST_F(LuaLibQexMissionsTest, StateAndStoryProgressReadBack)
{
    // The sequence has a single mission, at index 0, so the 3 read back below can come from this
    // inventory count and not from the running mission.
    Inv::Instance()->SetItemCount(Inv::InventoryItemSpec(Inv::kMissionSetAll, Inv::kMissionDataStory), 3);
    StartMission();
    // State and progress are read in the script that sets the state, with no tick between, so the
    // new state must be readable at once.
    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_set_state('guards') state = qex.mission_get_state() "
                                     "last = qex.mission_get_last_completed_story_mission()"));
    EXPECT_EQ("guards", QorvTest::GlobalText("state"));
    EXPECT_EQ("3", QorvTest::GlobalText("last"));
    QorvTest::LogCapture log;
    EXPECT_NE(0, QorvTest::RunScript("qex.mission_set_state()")) << "the state is required";
}

// The start-mission name holds 63 characters: a longer mission name is
// refused whole, and nothing loads. The start-after flag takes the given
// bool, else its default. Only one or two local players can be asked for.
TEST_F(LuaLibQexMissionsTest, LoadStreamWithMissionAndThePlayerCountRefuseWhatTheyCannotHold)
{
    // The last load below leaves the flag out and expects false, so the value it falls back on is
    // fixed first.
    g_bSavedStartAfterMission = false;
    // The longest name that fits: 63 characters and a terminator take 64 bytes. Adding the N below
    // makes 64 characters, one too many.
    const std::string fits(63, 'M');
    {
        QorvTest::LogCapture log;
        EXPECT_NE(0, QorvTest::RunScript("qex.load_stream_with_mission('Level9.stream', '" + fits + "N', true)"));
        // The mission name cannot be left out, while the flag after it can, as the 'Side' call
        // below shows.
        EXPECT_NE(0, QorvTest::RunScript("qex.load_stream_with_mission('Level9.stream')"));
    }
    EXPECT_EQ(Game::kLevelChangeNone, Game::GetLevelChangeRequest());
    // The refused name is these 63 characters plus an N, so a copy cut to length would equal fits
    // exactly. This check tells a refusal from a silent truncation.
    EXPECT_STRNE(fits.c_str(), g_szStartMissionName);

    // One call has four effects, checked in turn: the mission name, the start-after flag, a full
    // level change request and the stream name.
    ASSERT_EQ(0, QorvTest::RunScript("qex.load_stream_with_mission('Level9.stream', '" + fits + "', true)"));
    EXPECT_STREQ(fits.c_str(), g_szStartMissionName);
    EXPECT_TRUE(g_bReallyStartAfterMission);
    EXPECT_EQ(Game::kLevelChangeFull, Game::GetLevelChangeRequest());
    EXPECT_STREQ("Level9.stream", GameState::GetCurrentStreamFilename());
    // Drops the first request before the next call makes its own. The flag is true at this point,
    // so the false expected after that call has to be written by it.
    Game::CancelLevelChangeRequest();
    ASSERT_EQ(0, QorvTest::RunScript("qex.load_stream_with_mission('Level9.stream', 'Side')"));
    EXPECT_STREQ("Side", g_szStartMissionName);
    EXPECT_FALSE(g_bReallyStartAfterMission) << "left out: the default";

    ASSERT_EQ(0, QorvTest::RunScript("qex.debug_wii_set_number_players(2)"));
    EXPECT_EQ(2u, g_IniData.muNumLocalPlayers);
    QorvTest::LogCapture log;
    // 3 and 0 lie just outside the accepted 1 and 2. In Lua 0/0 gives NaN, which compares false
    // with everything, so a test such as n < 1 or n > 2 would not catch it.
    for (const char* call : {"qex.debug_wii_set_number_players(3)", "qex.debug_wii_set_number_players(0)",
                             "qex.debug_wii_set_number_players(0/0)", "qex.debug_wii_set_number_players()"})
        EXPECT_NE(0, QorvTest::RunScript(call)) << call;
    // Still the 2 set above, so the refused calls wrote nothing before raising their errors.
    EXPECT_EQ(2u, g_IniData.muNumLocalPlayers);
}

// A single blip needs a known type, a locatable and the HUD; a group's blips
// also need a mission with objectives.
TEST_F(LuaLibQexMissionsTest, BlipsNeedAKnownTypeAndGroupBlipsAMission)
{
    CMinimap* minimap = CQEXHud::Instance()->GetMinimap(0);
    ASSERT_NE(nullptr, minimap);
    CPlacedLocatable* tower = Target("Tower");
    CPlacedLocatable* hut = Target("Hut");
    CObGroup* group = Make<CObGroup>("Houses");
    // The hut goes in before the tower, and the tower also gets blips of its own, so group calls
    // can be told from single ones on the same object.
    group->AddObject(hut);
    group->AddObject(tower);

    // Five calls that add nothing, yet none is a script error. In order: an unknown type, an
    // object that does not exist, a known type in the wrong case, a type left out, and a group
    // call with no mission running.
    ASSERT_EQ(0, QorvTest::RunScript("qex.add_minimap_blip('Tower', 'FOO') qex.add_minimap_blip('Nobody', 'ENEMY') "
                                     "qex.add_minimap_blip('Tower', 'enemy') qex.add_minimap_blip('Tower') "
                                     "qex.group_add_minimap_blips('Houses', 'BOSS')"));
    EXPECT_EQ(0u, minimap->GetNumBlips()) << "unknown types, a missing object, no mission";

    // No mission is running yet, and single blips do not need one. One object may carry several
    // blips as long as their types differ.
    ASSERT_EQ(0,
              QorvTest::RunScript("qex.add_minimap_blip('Tower', 'ENEMY') qex.add_minimap_blip('Tower', 'P2_BEACON') "
                                  "qex.set_minimap_blip_always_show('Tower', true)"));
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::ENEMY, tower));
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::P2_BEACON, tower));
    ASSERT_EQ(2u, minimap->GetNumBlips());
    // Blips keep the order they were added in, so index 0 is ENEMY and index 1 is P2_BEACON. The
    // always-show call names an object and no type, and it reached just the first of the tower's
    // two blips.
    EXPECT_TRUE(minimap->GetBlip(0).mbAlwaysShow) << "the ENEMY blip";
    EXPECT_FALSE(minimap->GetBlip(1).mbAlwaysShow);
    // Removal goes by object and type together. The tower's P2_BEACON stays, and the check after
    // the group removal relies on it.
    ASSERT_EQ(0, QorvTest::RunScript("qex.remove_minimap_blip('Tower', 'ENEMY')"));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::ENEMY, tower));

    StartMission();
    // The call that added nothing before, now with the mission and its objectives present. Both
    // members of the group get a blip.
    ASSERT_EQ(0, QorvTest::RunScript("qex.group_add_minimap_blips('Houses', 'BOSS')"));
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::BOSS, hut));
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::BOSS, tower));
    ASSERT_EQ(0, QorvTest::RunScript("qex.group_remove_minimap_blips('Houses', 'BOSS')"));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::BOSS, hut));
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::P2_BEACON, tower)) << "other types stay";
    QorvTest::LogCapture log;
    EXPECT_NE(0, QorvTest::RunScript("qex.set_minimap_blip_always_show('Tower')")) << "the flag is required";
}

TEST_F(LuaLibQexMissionsTest, BlipTypeNamesMatchExactly)
{
    // A name without a match gives -1, and so does a null pointer. The pair GORBO and gorbo shows
    // that case counts. ANY is not accepted as a type name either.
    const struct
    {
        const char* name;
        int type;
    } cases[] = {{"LOCATION", 0}, {"GORBO", 5}, {"P2_BEACON", 12}, {"ANY", -1}, {"gorbo", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.type, CMapBlip::GetBlipTypeFromName(c.name)) << (c.name ? c.name : "null");
}

// The mission bar follows one object and forgets it when it is destroyed.
TEST_F(LuaLibQexMissionsTest, TheMissionHealthBarFollowsItsObjectUntilItIsDestroyed)
{
    CQEXHud* hud = CQEXHud::Instance();
    CGameOid* boss = Make<CGameOidProp>("Boss");
    // The call for the missing object comes last on purpose: if it cleared the followed object,
    // the check for boss below would fail.
    ASSERT_EQ(0, QorvTest::RunScript("qex.hud_set_mission_gameoid('Boss') qex.mission_health_on() "
                                     "qex.hud_set_mission_gameoid('Nobody')"));
    EXPECT_EQ(boss, hud->GetMissionGameOid()) << "a missing object changes nothing";
    EXPECT_TRUE(hud->IsMissionHealthOn());
    // From here boss points at a destroyed object and must not be used. Destroying it clears the
    // HUD's pointer and switches the bar off too, with no script call.
    CGameObject::DestroyObject(boss);
    EXPECT_EQ(nullptr, hud->GetMissionGameOid());
    EXPECT_FALSE(hud->IsMissionHealthOn());
    // Runs with no object followed. Neither call may raise an error, and the bar must end up off.
    ASSERT_EQ(0, QorvTest::RunScript("qex.mission_health_on() qex.mission_health_off()"));
    EXPECT_FALSE(hud->IsMissionHealthOn());
}

// A conversation that advances with its sound is ignored; a timed one plays
// and, in a mission, goes with the mission.
TEST_F(LuaLibQexMissionsTest, TriggerMissionConversationIgnoresSoundAndPlaysTimed)
{
    // The list comes back in the order of the names given, so index 0 is Greeting.
    const std::vector<CConversation*> conversations = Load({{"Greeting", 1}, {"Warning", 1}});
    ASSERT_EQ(2u, conversations.size());
    StartMission();
    // The advance mode 'Sound' is ignored without a script error, so the script cannot tell from
    // the call that nothing will play.
    ASSERT_EQ(0, QorvTest::RunScript("qex.trigger_mission_conversation('Greeting', 'NoWindow', 'Sound', "
                                     "'Interrupt', 1.0)"));
    // A frame is run before looking, so that an empty result means the conversation was not taken
    // up, not that it had no chance to start.
    ConversationTest::Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(0u, CMissionManager::GetMissionConversationCount());

    // Greeting is valid and is recorded for the mission. Nobody matches no conversation, so the
    // count below is 1 and not 2.
    ASSERT_EQ(0, QorvTest::RunScript("qex.trigger_mission_conversation('Greeting', 'NoWindow', 'Timed', "
                                     "'Interrupt', 1.0) qex.trigger_mission_conversation('Nobody', 'NoWindow', "
                                     "'Timed', 'Interrupt', 1.0)"));
    ConversationTest::Frame();
    EXPECT_EQ(conversations[0], ConversationManager::GetCurrentConversation());
    EXPECT_EQ(1u, CMissionManager::GetMissionConversationCount()) << "an unknown name records nothing";

    // The frame above made Greeting the current conversation, so clearing the queue leaves it and
    // its record in place.
    ASSERT_EQ(0, QorvTest::RunScript("qex.clear_conversation_queue()"));
    EXPECT_EQ(1u, CMissionManager::GetMissionConversationCount()) << "the playing one is kept";
    QorvTest::LogCapture log;
    EXPECT_NE(0, QorvTest::RunScript("qex.trigger_mission_conversation('Greeting', 'NoWindow', 'Timed', "
                                     "'Interrupt')"))
        << "the time is required";
}

// A mission that cannot keep another conversation refuses to play it: it
// would talk on past the mission's end.
TEST_F(LuaLibQexMissionsTest, AConversationTheMissionCannotKeepIsNotPlayed)
{
    const std::vector<CConversation*> conversations = Load({{"Greeting", 1}});
    ASSERT_EQ(1u, conversations.size());
    StartMission();
    // Fills the mission's list to its limit with conversations of different names. Each add must
    // succeed, or the list would not be full and the refusals below would prove nothing.
    for (unsigned int i = 0; i < CMissionManager::kMaxConversations; ++i)
        ASSERT_TRUE(CMissionManager::AddMissionConversation(MakePlaced("Filler" + std::to_string(i))));
    const std::string trigger = "qex.trigger_mission_conversation('Greeting', 'NoWindow', 'Timed', 'Interrupt', 1.0)";
    {
        QorvTest::LogCapture log;
        // The three ways to start a mission conversation must all refuse when the list is full.
        // Each raises a script error, so the caller learns of it, unlike the ignored 'Sound' mode.
        EXPECT_NE(0, QorvTest::RunScript(trigger));
        EXPECT_NE(0, QorvTest::RunScript("qex.play_mission_conversation('Greeting')"));
        EXPECT_NE(0, QorvTest::RunScript("qex.preload_and_play_mission_conversation('Greeting')"));
    }
    // Run after the errors, to show that no call queued the conversation before refusing it.
    ConversationTest::Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());

    // None of the fillers is playing, so clearing the queued ones frees the whole list. The count
    // of 1 after the next call is Greeting alone.
    CMissionManager::ClearQueuedMissionConversations();
    ASSERT_EQ(0, QorvTest::RunScript("qex.play_mission_conversation('Greeting')"));
    EXPECT_EQ(1u, CMissionManager::GetMissionConversationCount());
    // Greeting is already recorded from the call above. Triggering it again succeeds, and the
    // count stays at 1 because the duplicate takes no second place.
    ASSERT_EQ(0, QorvTest::RunScript(trigger));
    ConversationTest::Frame();
    EXPECT_EQ(conversations[0], ConversationManager::GetCurrentConversation());
    EXPECT_EQ(1u, CMissionManager::GetMissionConversationCount()) << "kept once";
}

// The archetype is found by name; a toggle twice returns the sound to its first state.
TEST_F(LuaLibQexMissionsTest, AnAmbientSoundIsMadeFromItsArchetypeAndToggles)
{
    CSoundSingleArchetype* hum =
        QorvTest::MakeSingleArchetype("Hum", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1);
    // The script function looks the archetype up by name, so it has to be registered before the
    // call. The test adds it by hand and therefore also removes and deletes it at the end.
    CObjectRegistry::spCurrentManager->AddObject(hum);
    // An unknown archetype gives no object rather than an error, so a script has to check what it
    // gets back.
    ASSERT_EQ(0, QorvTest::RunScript("none = qex.create_ambient_sound_object('Nothing', 1.0, 2.0) "
                                     "s = qex.create_ambient_sound_object('Hum', 1.0, 2.0)"));
    EXPECT_EQ(nullptr, QorvTest::GlobalObject("none"));
    CGameObject* object = QorvTest::GlobalObject("s");
    ASSERT_NE(nullptr, object);
    // The global comes back as a general object. GetAs confirms its class before the cast, and a
    // wrong class would show as null in the check below.
    auto* sound = static_cast<CAmbientSound*>(object->GetAs(&CAmbientSound::s_ClassInfo));
    ASSERT_NE(nullptr, sound);
    // The starting state is recorded and not assumed, so the test holds whether a new sound begins
    // enabled or disabled.
    const bool first = sound->IsEnabled();
    ASSERT_EQ(0, QorvTest::RunScript("qex.toggle_ambient_sound(s)"));
    EXPECT_NE(first, sound->IsEnabled());
    ASSERT_EQ(0, QorvTest::RunScript("qex.toggle_ambient_sound(s)"));
    EXPECT_EQ(first, sound->IsEnabled());
    QorvTest::LogCapture log;
    EXPECT_NE(0, QorvTest::RunScript("qex.create_ambient_sound_object('Hum', 1.0)")) << "the range is required";
    EXPECT_NE(0, QorvTest::RunScript("qex.toggle_ambient_sound()"));
    // The sound goes before its archetype. Marking alone does not remove it, so the purge follows,
    // and then the archetype leaves the registry before it is deleted.
    CGameObject::MarkObjectForDeath(sound);
    CGameObject::PurgeDeadObjects();
    CObjectRegistry::spCurrentManager->RemoveObject(hum);
    delete hum;
}

// Unregistering detaches the callback and drops the mission's record of the
// event; outside a mission it does nothing.
TEST_F(LuaLibQexMissionsTest, UnregisteringAMissionEventDropsItsRecord)
{
    Make<CObGroup>("Crowd");
    StartMission();
    // Registering names the object, its class, the event and the script function to call.
    // Unregistering below gives the first three and no function name.
    ASSERT_EQ(0, QorvTest::RunScript("qex.register_for_object_mission_event('Crowd', 'CObGroup', "
                                     "'LastObjectRemoved', 'OnEmpty')"));
    ASSERT_EQ(1u, CMissionManager::GetMissionEventIDCount());
    // The object and class match but the event does not. The call passes without an error, and the
    // record must survive it.
    ASSERT_EQ(0, QorvTest::RunScript("qex.unregister_for_object_mission_event('Crowd', 'CObGroup', 'NoSuchEvent')"));
    EXPECT_EQ(1u, CMissionManager::GetMissionEventIDCount()) << "another event";
    ASSERT_EQ(0, QorvTest::RunScript("qex.unregister_for_object_mission_event('Crowd', 'CObGroup', "
                                     "'LastObjectRemoved')"));
    EXPECT_EQ(0u, CMissionManager::GetMissionEventIDCount());
    QorvTest::LogCapture log;
    EXPECT_NE(0, QorvTest::RunScript("qex.unregister_for_object_mission_event('Crowd', 'CObGroup')"));
}

// The AI humans sit below the missions: a dead one's beacon leaves the
// running mission's objectives through their hook.
TEST_F(LuaLibQexMissionsTest, ADeadHumansBeaconLeavesTheMissionsObjectives)
{
    // The hook is a function pointer that is called directly below, so it must be set first.
    ASSERT_NE(nullptr, CGameOidAIHuman::spBeaconRemovalHook);
    CPlacedLocatable* man = Target("Man");
    // Added on the manager itself, because no mission is running yet for a script call to work
    // through.
    mpObjectives->AddBeacon(man);
    CGameOidAIHuman::spBeaconRemovalHook(man);
    EXPECT_EQ(1u, mpObjectives->GetBeaconCount()) << "no mission, no objectives";
    StartMission();
    // The same call as before the mission. What differs is that the hook can now find the
    // objectives.
    CGameOidAIHuman::spBeaconRemovalHook(man);
    EXPECT_EQ(0u, mpObjectives->GetBeaconCount());
}

// Group beacons follow a group only while the mission's objectives exist.
TEST_F(LuaLibQexMissionsTest, GroupBeaconsNeedTheMissionsObjectives)
{
    CObGroup* group = Make<CObGroup>("Crowd");
    group->AddObject(Target("Man"));
    // Without a mission the call is quiet: no error and no listener. The group has a member, so an
    // empty group is not the reason.
    ASSERT_EQ(0, QorvTest::RunScript("qex.group_add_objective_beacons('Crowd')"));
    EXPECT_EQ(0u, mpObjectives->GetGroupListenerCount());
    StartMission();
    // 'None' names no group, so one listener is expected from the two calls.
    ASSERT_EQ(0,
              QorvTest::RunScript("qex.group_add_objective_beacons('Crowd') qex.group_add_objective_beacons('None')"));
    EXPECT_EQ(1u, mpObjectives->GetGroupListenerCount());
    // The beacon of Man is removed after all beacons have been cleared. Removing one that is
    // already gone must not be an error.
    ASSERT_EQ(0, QorvTest::RunScript("qex.group_remove_objective_beacons('Crowd') qex.clear_objective_beacons() "
                                     "qex.remove_objective_beacon('Man')"));
    EXPECT_EQ(0u, mpObjectives->GetGroupListenerCount());
    EXPECT_EQ(0u, mpObjectives->GetBeaconCount());
}
