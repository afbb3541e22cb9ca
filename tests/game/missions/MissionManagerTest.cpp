// The mission manager: progress read at a full load, the triggers it offers,
// the world's groups replayed from progress, the system tick's complete and
// fail requests, the end of a mission, a restart's reload, the mission-scoped
// lists and the queries.
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CameraManager.h"
#include "framework/event/EventRegistry.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/media/CConversation.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/Lua.h"
#include "framework/shell/ShellControls.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CVisualObject.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/missions/CQexLuaScriptModule.h"
#include "game/state/QexIni.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMission.h"
#include "game/state/CMissionManager.h"
#include "game/state/CMissionReport.h"
#include "game/missions/CMissionSequence.h"
#include "game/missions/CMissionDefinition.h"
#include "game/missions/CMissionTrigger.h"
#include "game/state/CPlayerManager.h"
#include "game/player/CPlayerRespawnManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CDistanceListener.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/game/hud/HudMinimapSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Inv = CInventoryManager;

namespace {

// Reads the flag that the replay of the mission groups sets and clears; an object does not have to
// run for it to change.
bool IsAutoEnabled(const CGameObject& object)
{
    return (object.GetFlags() & CGameObject::kFlagAutoEnable) != 0;
}

// Builds mission data by hand instead of from a stream. CMissionManager is used through static
// calls, so its state outlives a test and is flushed at both ends. The fixture owns the
// definitions, groups, objects, triggers and the sequence; what the tests pass around are plain
// pointers to them.
class MissionManagerTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Inv::Instance()->Reset();
        CMapID::SetCurrentMapID(1);
        // The player count, the start mission name and the start-after-mission flag are globals of
        // the whole program. They are kept aside here, set to known values and put back in
        // TearDown, so a test run leaves them as it found them.
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        CPlayerManager::smiNumPlayers = 1;
        std::snprintf(msSavedStart, sizeof msSavedStart, "%s", g_szStartMissionName);
        g_szStartMissionName[0] = '\0';
        mbSavedAfter = g_bReallyStartAfterMission;
        g_bReallyStartAfterMission = false;
        CMission::PreInitPlacedObjects();
        CMissionManager::FlushLevel(true);
    }
    void TearDown() override
    {
        // The order matters: the manager and the missions are flushed while the sequence and its
        // definitions still exist. Then the sequence goes before the definitions it points to.
        CMissionManager::FlushLevel(true);
        CMission::FlushLevel();
        mSequence.reset();
        mSpecs.clear();
        // Groups first: a plain delete does not tell the groups an object went.
        mGroups.clear();
        mObjects.clear();
        mTriggers.clear();
        CMapID::SetCurrentMapID(0);
        Inv::Instance()->Reset();
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        std::snprintf(g_szStartMissionName, sizeof g_szStartMissionName, "%s", msSavedStart);
        g_bReallyStartAfterMission = mbSavedAfter;
        ObjectModelTest::TearDown();
    }
    // Makes a definition of the kind T and keeps it until TearDown, even after the sequence it was
    // filed in is gone. The restart test depends on this, since a mission still points at its old
    // definition until the new one is linked.
    template <class T>
    T* Spec(const char* name)
    {
        auto* spec = new T();
        spec->SetName(name);
        mSpecs.emplace_back(spec);
        return spec;
    }
    // Made on first use, so after mSequence.reset() the next call gives a new and empty sequence.
    // The story and restart tests use this to begin again.
    CMissionSequence& Sequence()
    {
        if (!mSequence)
            mSequence = std::make_unique<CMissionSequence>();
        return *mSequence;
    }
    CObGroup* Group()
    {
        mGroups.emplace_back(new CObGroup());
        return mGroups.back().get();
    }
    CNamedObject* Object()
    {
        mObjects.emplace_back(new CNamedObject());
        return mObjects.back().get();
    }
    CMissionTrigger* Trigger()
    {
        mTriggers.emplace_back(new CMissionTrigger());
        return mTriggers.back().get();
    }
    // A full load's set-up of the sequence built so far.
    void FullLoad()
    {
        // Follows the order of a real load: the manager is prepared, the sequence arrives, then
        // the two set-up passes run over it. The definitions have to be in the sequence before
        // this call, and progress has to be in the inventory, because the set-up reads both.
        CMissionManager::PreLoadStream(true);
        CMissionManager::SetMissionSequence(&Sequence());
        CMissionManager::PreInitPlacedObjects();
        CMissionManager::PostInitPlacedObjects();
    }

    std::vector<std::unique_ptr<CMissionTrigger>> mTriggers;
    std::vector<std::unique_ptr<CObGroup>> mGroups;
    std::vector<std::unique_ptr<CNamedObject>> mObjects;
    std::vector<std::unique_ptr<CMissionSpec>> mSpecs;
    std::unique_ptr<CMissionSequence> mSequence;
    int miSavedPlayers = 1;
    char msSavedStart[64] = {};
    bool mbSavedAfter = false;
};

} // namespace

TEST_F(MissionManagerTest, SequenceNumbersMapToTheSaveTitleNumbers)
{
    // Numbers 0 to 10 map to themselves. After that the order breaks: 11 gives 12, 12 gives 19, 18
    // gives 14 and 21 gives 13. The number 11 does not occur as a result, and 24, one past the
    // last known number, gives 0.
    const unsigned int expected[25] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 19,
                                       20, 21, 22, 23, 24, 14, 15, 16, 13, 17, 18, 0};
    for (unsigned int sequence = 0; sequence < 25; ++sequence)
        EXPECT_EQ(expected[sequence], CMissionManager::SequenceToID(sequence)) << sequence;
    // The largest unsigned value, which is what -1 becomes when converted, has to give 0 as well
    // and not read past the table.
    EXPECT_EQ(0u, CMissionManager::SequenceToID(0xFFFFFFFFu));
}

// The first story mission's place against the all-maps story count decides
// whether the level's story can be offered.
TEST_F(MissionManagerTest, TheStoryTriggerIsOfferedOnlyWhenTheStoryHasReachedTheLevel)
{
    // The story has number 4, so the three before it must be done: a count of 2 locks it and a
    // count of 3 offers it. The two cases sit on either side of that limit.
    const struct
    {
        unsigned int count;
        bool offered;
    } cases[] = {{2, false}, {3, true}};
    for (const auto& c : cases)
    {
        Inv::Instance()->SetItemCount(Inv::InventoryItemSpec(Inv::kMissionSetAll, Inv::kMissionDataStory), c.count);
        mSequence.reset();
        auto* story = Spec<CStoryMissionSpec>("Story4");
        story->miMissionSequence = 4;
        story->mpOpenWorldTrigger = Trigger();
        // Switched off so that the load leaves the open world running. A story started on entry
        // would put the manager in a mission, and then no trigger would be on offer.
        Sequence().mbStartStoryMission0OnEntry = false;
        Sequence().AddMissionSpec(story);
        FullLoad();
        EXPECT_FALSE(CMissionManager::IsInAMission()) << c.count;
        EXPECT_EQ(c.offered, IsAutoEnabled(*story->mpOpenWorldTrigger)) << c.count;
        EXPECT_EQ(!c.offered, CMissionManager::IsStoryLocked()) << c.count;
        // The next pass replaces the sequence, so the manager lets go of this one first.
        CMissionManager::FlushLevel(true);
    }
}

// Completed side missions first (ascending), the others failed from the
// highest index down, then the story: each object shows which came last.
TEST_F(MissionManagerTest, GroupsAreReplayedFromProgressInTheirOrder)
{
    CSideMissionSpec* side[4];
    for (int i = 0; i < 4; ++i)
    {
        side[i] = Spec<CSideMissionSpec>(("Side" + std::to_string(i)).c_str());
        side[i]->mpMissionOnlyGroup = Group();
        side[i]->mpExcludeGroup = Group();
        side[i]->mpAddOnCompletionGroup = Group();
        // The index of a side mission is its place in the order of adding, so side[i] has index i.
        // The completed bits set below rely on that.
        Sequence().AddMissionSpec(side[i]);
    }
    auto* story = Spec<CStoryMissionSpec>("Story");
    story->miMissionSequence = 1;
    story->mpMissionOnlyGroup = Group();
    Sequence().AddMissionSpec(story);
    Sequence().mbStartStoryMission0OnEntry = false;
    // Missions 0 and 2 of map 1 are done, 1 and 3 are not. The replay is then complete(0),
    // complete(2), fail(3), fail(1) and last the failure of the story.
    Inv::Instance()->SetSideMissionCompleted(1, 0, true);
    Inv::Instance()->SetSideMissionCompleted(1, 2, true);

    CNamedObject* completeOrder = Object(); // on by complete(0), off by complete(2)
    // Completing switches the exclude group on and the mission-only group off. In ascending order
    // mission 2 has the last word and the object ends off; in descending order it would end on.
    side[0]->mpExcludeGroup->AddObject(completeOrder);
    side[2]->mpMissionOnlyGroup->AddObject(completeOrder);
    CNamedObject* failOrder = Object(); // off by fail(3), on by fail(1)
    // Failing also switches mission-only off and exclude on. Mission 3 comes before mission 1, so
    // the object ends on; in ascending order it would end off.
    side[3]->mpMissionOnlyGroup->AddObject(failOrder);
    side[1]->mpExcludeGroup->AddObject(failOrder);
    CNamedObject* completeThenFail = Object(); // on by complete(2), off by fail(1)
    side[2]->mpAddOnCompletionGroup->AddObject(completeThenFail);
    side[1]->mpAddOnCompletionGroup->AddObject(completeThenFail);
    CNamedObject* sideThenStory = Object(); // on by complete(0), off by the story's fail
    side[0]->mpAddOnCompletionGroup->AddObject(sideThenStory);
    story->mpMissionOnlyGroup->AddObject(sideThenStory);
    for (CNamedObject* object : {completeOrder, failOrder, completeThenFail, sideThenStory})
        object->AutoDisable();
    // These two begin on and have to end off, while failOrder begins off and has to end on, so for
    // these three an object the replay did not touch would fail its check.
    completeOrder->AutoEnable();
    sideThenStory->AutoEnable();

    FullLoad();
    EXPECT_FALSE(IsAutoEnabled(*completeOrder));
    EXPECT_TRUE(IsAutoEnabled(*failOrder));
    EXPECT_FALSE(IsAutoEnabled(*completeThenFail));
    EXPECT_FALSE(IsAutoEnabled(*sideThenStory));
}

namespace {

// A story mission 0 and a side mission 0 of map 1, made by a full load.
class MissionFlowTest : public MissionManagerTest
{
protected:
    void SetUp() override
    {
        MissionManagerTest::SetUp();
        mpStory = Spec<CStoryMissionSpec>("SoloStory");
        mpStory->miMissionSequence = 1;
        mpSide = Spec<CSideMissionSpec>("SideJob");
        mpSide->muEnergyCellsAwarded = 2;
        Sequence().AddMissionSpec(mpStory);
        Sequence().AddMissionSpec(mpSide);
        // Keeps the load in the open world, so that each test chooses its own current mission with
        // SetCurrentMission or through a trigger.
        Sequence().mbStartStoryMission0OnEntry = false;
        FullLoad();
    }
    CStoryMissionSpec* mpStory = nullptr;
    CSideMissionSpec* mpSide = nullptr;
};

} // namespace

// On one tick failure comes first; completion then finds no mission. A
// locked-out failure waits for the flush while completion still works.
TEST_F(MissionFlowTest, FailureWinsATickAndALockedOutFailureWaitsForTheFlush)
{
    QorvTest::LogCapture log;
    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    // Both requests are made before the tick, and neither does its work at once. The tick looks at
    // failure first and ends the mission, so the completion finds nothing to complete.
    CMissionManager::RequestFailCurrentMission();
    CMissionManager::RequestCompleteCurrentMission();
    CMissionManager::SystemTickUpdate();
    EXPECT_FALSE(CMissionManager::IsInAMission());
    EXPECT_FALSE(Inv::Instance()->IsSideMissionCompleted(1, 0));
    // A second tick shows that the completion request was not kept for later.
    CMissionManager::SystemTickUpdate();
    EXPECT_FALSE(Inv::Instance()->IsSideMissionCompleted(1, 0)) << "the completion was dropped";

    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    // The lock holds back the failure on the tick but not the request itself, which is still
    // logged. The mission then stays current and can be completed as usual.
    CMissionManager::SetFailLockedOut(true);
    CMissionManager::RequestFailCurrentMission();
    CMissionManager::SystemTickUpdate();
    EXPECT_TRUE(CMissionManager::IsInAMission()) << "locked out";
    CMissionManager::RequestCompleteCurrentMission();
    CMissionManager::SystemTickUpdate();
    EXPECT_FALSE(CMissionManager::IsInAMission());
    EXPECT_TRUE(Inv::Instance()->IsSideMissionCompleted(1, 0));
    // These are the 2 cells of the side definition, paid once. The failed run before it paid
    // nothing.
    EXPECT_EQ(2u,
              Inv::Instance()->GetItemCount(Inv::InventoryItemSpec(Inv::kMissionSetAll, Inv::kMissionDataEnergyCells)));
    // The message \"is to fail\" comes with the request and \"failed\" with the tick that carries
    // it out. The second request therefore has no \"failed\" after it, and a completion request
    // writes nothing at this level.
    const std::vector<std::string> infos = {"Missions: the current mission is to fail", "Missions: SideJob failed",
                                            "Missions: the current mission is to fail", "Missions: SideJob complete"};
    EXPECT_EQ(infos, log.Texts(Qorv::Log::kInfo));
}

// A story completion moves the level's progress past it; the next story
// trigger is then offered.
TEST_F(MissionFlowTest, CompletingAStoryMissionMovesTheLevelsProgress)
{
    mpStory->mpOpenWorldTrigger = Trigger();
    CMissionManager::SetCurrentMission(Mission::kTypeStory, 0);
    EXPECT_STREQ("SoloStory", CMissionManager::GetCurrentMissionName());
    EXPECT_EQ(0, CMissionManager::GetCurrentMissionIndex());
    CMissionManager::RequestCompleteCurrentMission();
    CMissionManager::SystemTickUpdate();
    EXPECT_EQ(1u, CMissionManager::GetNumStoryMissionsCompleted());
    // The story has number 1 and the all-maps count stood at 0, so completing it raises the count
    // to 1.
    EXPECT_EQ(1u, Inv::Instance()->GetItemCount(Inv::InventoryItemSpec(Inv::kMissionSetAll, Inv::kMissionDataStory)));
    EXPECT_FALSE(IsAutoEnabled(*mpStory->mpOpenWorldTrigger)) << "its story is done";
    // With no current mission the name is an empty string and not null.
    EXPECT_STREQ("", CMissionManager::GetCurrentMissionName());
}

// A non-full flush keeps the current indices; the reload's set-up re-points
// the missions at the new definitions and starts the same mission.
TEST_F(MissionFlowTest, ARestartsReloadStartsTheSameMissionOnTheNewDefinitions)
{
    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    // Kept for comparison: the restart has to reuse the mission object and change just the
    // definition it points to.
    CMission* const before = CMissionManager::GetCurrentMission();
    CMissionManager::FlushLevel(false);
    EXPECT_TRUE(CMissionManager::IsInASideMission());

    // The new definitions are filed in the same order as the old ones, so index 0 again means
    // SideJob among the side missions. The old ones stay in mSpecs, which leaves the mission's
    // pointer valid until it is linked anew.
    auto* story = Spec<CStoryMissionSpec>("SoloStory");
    auto* side = Spec<CSideMissionSpec>("SideJob");
    mSequence.reset();
    Sequence().AddMissionSpec(story);
    Sequence().AddMissionSpec(side);
    QorvTest::LogCapture log;
    // FullLoad cannot be used here because it passes true. A load that is not full keeps the
    // current mission type and index, and PreInitPlacedObjects starts the mission from them.
    CMissionManager::PreLoadStream(false);
    CMissionManager::SetMissionSequence(&Sequence());
    CMissionManager::PreInitPlacedObjects();
    EXPECT_EQ(before, CMissionManager::GetCurrentMission()) << "the same mission object";
    EXPECT_EQ(side, CMissionManager::GetCurrentMission()->GetSpec());
    // The single line shows that the mission was started once, with its kind and index unchanged.
    EXPECT_EQ(std::vector<std::string>{"Missions: SideJob started (side 0)"}, log.Texts(Qorv::Log::kInfo));
}

// Names are found per kind; a missing sequence, null or empty names find none.
TEST_F(MissionFlowTest, MissionsAreFoundByNameAndTrigger)
{
    EXPECT_EQ(0, CMissionManager::FindStoryMissionByName("SoloStory"));
    EXPECT_EQ(-1, CMissionManager::FindStoryMissionByName("SideJob"));
    EXPECT_EQ(-1, CMissionManager::FindStoryMissionByName(""));
    EXPECT_EQ(-1, CMissionManager::FindStoryMissionByName(nullptr));
    EXPECT_EQ(-1, CMissionManager::FindMPMissionByName("SoloStory"));
    EXPECT_EQ(nullptr, CMissionManager::GetMission(Mission::kTypeNone, 0));
    // The level has one side mission, so index 1 is just past the end and gives null.
    EXPECT_EQ(nullptr, CMissionManager::GetMission(Mission::kTypeSide, 1));
    EXPECT_NE(nullptr, CMissionManager::GetSideMission(0));

    // Left without values on purpose: the failed search has to write both, kTypeNone and -1, so
    // that a caller does not read leftovers.
    Mission::EType type;
    int index;
    CMissionTrigger stray;
    EXPECT_FALSE(CMissionManager::FindMissionFromTrigger(type, index, &stray));
    EXPECT_EQ(Mission::kTypeNone, type);
    EXPECT_EQ(-1, index);
    mpSide->mpOpenWorldTrigger = &stray;
    EXPECT_TRUE(CMissionManager::FindMissionFromTrigger(type, index, &stray));
    EXPECT_EQ(Mission::kTypeSide, type);
    EXPECT_EQ(0, index);
    // The trigger is a local object, while the definition lives until TearDown. The link is cut so
    // that the flush there does not follow a pointer to a destroyed trigger.
    mpSide->mpOpenWorldTrigger = nullptr;
}

// The state field keeps 15 characters; the script hears the whole name.
TEST_F(MissionFlowTest, TheMissionStateKeepsFifteenCharacters)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    // The manager joins OnMissionState_ and the state name into the name of the function to call.
    // A name cut to 15 characters would miss this function and nothing would be printed.
    const char* script = "function OnMissionState_ABCDEFGHIJKLMNOPQRST() print('whole') end";
    ASSERT_EQ(0, Lua::LoadBuffer(script, static_cast<int>(std::strlen(script))));
    // A script's print arrives in the log at debug level, so that level has to be on before the
    // capture can see it.
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    CMissionManager::RequestSetCurrentMissionState("ABCDEFGHIJKLMNOPQRST");
    Lua::Shutdown();
    EXPECT_EQ(std::vector<std::string>{"Lua: whole"}, log.Texts(Qorv::Log::kDebug));
    // The 20 letters A to T go in and the first 15, A to O, stay.
    EXPECT_STREQ("ABCDEFGHIJKLMNO", CMissionManager::GetCurrentMissionState());
    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    EXPECT_STREQ("", CMissionManager::GetCurrentMissionState()) << "a new current mission clears it";
}

// A full list refuses: the caller must not make the object, so nothing outlives the mission.
TEST_F(MissionFlowTest, FullMissionListsRefuseAndTheEndEmptiesThem)
{
    QorvTest::LogCapture log;
    // The ids run from 1 to kMaxEventIDs and fill the list exactly.
    for (unsigned int i = 0; i < CMissionManager::kMaxEventIDs; ++i)
        EXPECT_TRUE(CMissionManager::AddMissionEventID(i + 1));
    // An id already in the list is accepted even when the list is full, as it needs no new place.
    // Id 1000 is new and is therefore refused.
    EXPECT_TRUE(CMissionManager::AddMissionEventID(1)) << "already kept";
    EXPECT_FALSE(CMissionManager::AddMissionEventID(1000));
    CMissionManager::RemoveMissionEventID(50);
    EXPECT_EQ(CMissionManager::kMaxEventIDs - 1, CMissionManager::GetMissionEventIDCount());

    std::vector<CSimpleTimer*> timers;
    // Makes one timer more than the list holds; the last one is the refused one.
    for (unsigned int i = 0; i <= CMissionManager::kMaxTimers; ++i)
    {
        auto* timer = new CSimpleTimer();
        timers.push_back(timer);
        EXPECT_EQ(i < CMissionManager::kMaxTimers, CMissionManager::AddMissionTimer(timer)) << i;
    }
    // One warning comes from event id 1000 and one from the last timer. The repeated id did not
    // cause any.
    EXPECT_EQ(2u, log.Texts(Qorv::Log::kWarning).size());
    // Destroying a timer while its mission still runs takes it out of the list, so the end of the
    // mission does not come across it again.
    CGameObject::DestroyObject(timers[3]);
    EXPECT_EQ(CMissionManager::kMaxTimers - 1, CMissionManager::GetMissionTimerCount()) << "a destroyed timer leaves";

    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    CMissionManager::EndCurrentMission("complete");
    EXPECT_EQ(0u, CMissionManager::GetMissionEventIDCount());
    EXPECT_EQ(0u, CMissionManager::GetMissionTimerCount());
    EXPECT_FALSE(CMissionManager::IsInAMission());
    for (unsigned int i = 0; i < CMissionManager::kMaxTimers; ++i)
    {
        // Timer 3 was destroyed on its own above, so its pointer is not read any more.
        if (i != 3)
        {
            EXPECT_TRUE(timers[i]->IsDead()) << "a mission timer dies with its mission: " << i;
        }
    }
    EXPECT_FALSE(timers.back()->IsDead()) << "the refused one was never the mission's";
    CGameObject::PurgeDeadObjects();
    // The refused timer belongs to the test and not to the mission, so the test has to destroy it
    // itself.
    CGameObject::DestroyObject(timers.back());
}

// The end tells the host and then the client script, restarts the script
// state with the common scripts, resets player spawning and only then
// returns to the open world.
TEST_F(MissionFlowTest, TheEndCallsHostThenClientThenReturnsOnAFreshScriptState)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    // Prints whether the host function of the mission still exists. It has to be nil by then,
    // which proves that the mission's script state was replaced and that the common scripts were
    // loaded into the new one.
    const char* common = "function GBL_ReturnToOpenWorld() print('open world', HOST_EndCurrentMission == nil) end";
    CQexLuaScriptModule::mCommonScripts.PushBack(common);
    const char* mission = "function HOST_EndCurrentMission(r) print('host ' .. r) end\n"
                          "function CLIENT_EndCurrentMission(r) print('client ' .. r) end";
    Lua::LoadBuffer(mission, static_cast<int>(std::strlen(mission)));
    // The respawn manager may already exist. It is shut down at the end just when this test made
    // it, so that one owned elsewhere is left alone.
    const bool ownRespawns = !CPlayerRespawnManager::Instance();
    if (ownRespawns)
        CPlayerRespawnManager::Init();
    // Gives the reset something to undo; the mode is read again after the mission has ended.
    CPlayerRespawnManager::Instance()->SetRespawnMode(CPlayer::kAvatarModeZeth);
    CMissionManager::SetCurrentMission(Mission::kTypeStory, 0);
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    QorvTest::LogCapture log;
    CMissionManager::RequestFailCurrentMission();
    CMissionManager::SystemTickUpdate();
    EXPECT_EQ(3, static_cast<int>(CPlayerRespawnManager::Instance()->GetRespawnMode())) << "spawning was reset";
    if (ownRespawns)
        CPlayerRespawnManager::Shutdown();
    // Other parts also write to the log while a mission ends. Just the lines of the scripts and
    // those about SoloStory are kept, because their order is what counts; rfind with position 0
    // tests for a prefix.
    std::vector<std::string> lines;
    for (const QorvTest::LogCapture::SLine& line : log.Lines())
    {
        const std::string text = line.mChannel + ": " + line.mMessage;
        if (text.rfind("Lua: ", 0) == 0 || text.rfind("Missions: SoloStory", 0) == 0)
            lines.push_back(text);
    }
    // The result is logged first, then host and client each get the reason \"fail\", and the open
    // world function runs last. Lua's print puts a tab between its values, hence the \\t before
    // true.
    const std::vector<std::string> expected = {"Missions: SoloStory failed", "Lua: host fail", "Lua: client fail",
                                               "Lua: open world\ttrue"};
    EXPECT_EQ(expected, lines);
    EXPECT_FALSE(CMissionManager::IsInAMission());
    // The list is shared by the whole class, so the script added here has to go or it would be
    // loaded into later script states too.
    CQexLuaScriptModule::mCommonScripts.Clear();
    Lua::Shutdown();
}

// A mission's trigger offers it through the confirm box; a "no" leaves the
// open world as it was and forgets the offer, and a trigger of no mission offers nothing.
TEST_F(MissionFlowTest, EnteringATriggerOffersItsMissionAndANoForgetsTheOffer)
{
    // The constructor makes this box the one GetInstance returns, which is how the manager finds
    // it and how the test deletes it at the end.
    CConfirmBox* box = new CConfirmBox;
    ASSERT_NE(nullptr, box);
    mpSide->mpOpenWorldTrigger = Trigger();
    std::snprintf(mpSide->macNameTag, sizeof mpSide->macNameTag, "SIDEJOB_NAME");
    // The page kind and the controller are set to other values first, so the checks below show
    // that the offer itself sets PAGE_CONFIRM and controller 0.
    box->SetPageKind(CConfirmBox::PAGE_NOTICE);
    box->SetController(2);
    CMissionManager::TriggerBodyEntered(mpSide->mpOpenWorldTrigger);
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(CConfirmBox::PAGE_CONFIRM, box->GetPageKind());
    EXPECT_STREQ("SIDEJOB_NAME", box->GetConfirmStringTextTag());
    EXPECT_EQ(0, box->GetController());
    box->HandleCancel();
    EXPECT_FALSE(CMissionManager::IsInAMission());
    EXPECT_FALSE(CMissionManager::IsStartFadeRunning());
    // Calls the callback with a \"yes\" after the \"no\". If the offer were still kept, this would
    // start the mission and its fade.
    CMissionManager::ConfirmBoxCallback(nullptr, true);
    EXPECT_FALSE(CMissionManager::IsStartFadeRunning()) << "the offer was forgotten";

    // The box is closed by hand so that finding it closed after the stray trigger means that this
    // trigger did not open it.
    box->SetActive(false);
    CMissionTrigger stray;
    CMissionManager::TriggerBodyEntered(&stray);
    EXPECT_FALSE(box->IsActive());
    mpSide->mpOpenWorldTrigger = nullptr;
    delete CConfirmBox::GetInstance();
}

// Only the alien on foot sets a mission trigger off: the saucer, the mech and
// the alien wearing a snatched body offer nothing.
TEST_F(MissionFlowTest, OnlyTheAlienOnFootSetsATriggerOff)
{
    CConfirmBox* box = new CConfirmBox;
    ASSERT_NE(nullptr, box);
    CMissionTrigger* trigger = Trigger();
    mpSide->mpOpenWorldTrigger = trigger;
    CGameOidUfo saucer;
    CGameOidGorbo mech;
    CGameOidZeth snatched;
    // This is the same class as the body accepted below and differs just in this flag, so the
    // class alone does not decide.
    snatched.FlagsB().mbInBodySnatch = true;
    for (CRigidBodyOwner* body : {static_cast<CRigidBodyOwner*>(&saucer), static_cast<CRigidBodyOwner*>(&mech),
                                  static_cast<CRigidBodyOwner*>(&snatched)})
    {
        trigger->BodyEnter(body);
        EXPECT_FALSE(box->IsActive());
    }
    // The accepted body comes last: once it has opened the box, a refused body could no longer be
    // told apart by IsActive.
    CGameOidZeth alien;
    trigger->BodyEnter(&alien);
    EXPECT_TRUE(box->IsActive());
    // Answers the open offer before the trigger link and the box go away.
    box->HandleCancel();
    mpSide->mpOpenWorldTrigger = nullptr;
    delete CConfirmBox::GetInstance();
}

// A confirmed start stops play (sound, vibration, controls, the upper HUD
// layer, one pause request) and fades to black; only the end of that fade
// asks for the reload. A second start while the fade runs changes nothing.
TEST_F(MissionFlowTest, TheStartFadeHoldsPlayAndReloadsOnceBlack)
{
    // The pause and hide counts belong to the whole program and need not start at 0, so the checks
    // compare with these values plus one.
    const uint32_t pauses = GameState::GetSimPauseRequestCount();
    const int hides = CHudManager::Instance().GetHideCount(CHudManager::kLayer1);
    CConfirmBox* box = new CConfirmBox;
    ASSERT_NE(nullptr, box);
    mpSide->mpOpenWorldTrigger = Trigger();
    CMissionManager::TriggerBodyEntered(mpSide->mpOpenWorldTrigger);
    EXPECT_FALSE(CMissionManager::IsInAMission()) << "only the answer starts it";
    box->HandleAccept();
    // The box has done its work when the answer is given. The fade runs on without it, so it can
    // be deleted before the fade ends.
    delete CConfirmBox::GetInstance();
    mpSide->mpOpenWorldTrigger = nullptr;
    // The mission becomes current as soon as the offer is accepted, before the reload. The reload
    // then finds it by its type and index.
    EXPECT_TRUE(CMissionManager::IsInASideMission());
    EXPECT_TRUE(CMissionManager::IsStartFadeRunning());
    EXPECT_EQ(pauses + 1, GameState::GetSimPauseRequestCount());
    EXPECT_EQ(hides + 1, CHudManager::Instance().GetHideCount(CHudManager::kLayer1));
    EXPECT_FALSE(ProtoControls::IsEnabled());
    EXPECT_FALSE(ShellControls::IsEnabled());
    EXPECT_EQ(Qorv::Color(0, 0, 0, 255), Qorv::FullscreenFade::GetTargetColor());

    // Both requests arrive during the fade and are dropped. A second pause request would need a
    // second release, and the story must not take the place of the side mission.
    CMissionManager::RequestRestartCurrentMission();
    CMissionManager::RequestStartMission(Mission::kTypeStory, 0);
    EXPECT_EQ(pauses + 1, GameState::GetSimPauseRequestCount()) << "one fade, one request";
    EXPECT_TRUE(CMissionManager::IsInASideMission());
    CMissionManager::RequestCompleteCurrentMission();
    CMissionManager::SystemTickUpdate();
    EXPECT_TRUE(CMissionManager::IsInASideMission()) << "a pending restart holds the completion back";

    // After 0.45 seconds the fade is still running and no reload is asked for; after another 0.1,
    // at 0.55 in total, it has ended. Its length lies between the two.
    ViewFadeManager::Update(0.45f);
    EXPECT_EQ(Game::kLevelChangeNone, Game::GetLevelChangeRequest());
    ViewFadeManager::Update(0.1f);
    EXPECT_FALSE(CMissionManager::IsStartFadeRunning());
    EXPECT_EQ(Game::kLevelChangeInstances, Game::GetLevelChangeRequest());

    // The level is not reloaded here, so the test takes back by hand what the start held: the
    // level change, the fade, the pause request, the hidden HUD layer, the controls, the vibration
    // and the sound. Left out, any of these would carry over into later tests.
    Game::CancelLevelChangeRequest();
    ViewFadeManager::Flush();
    Game::PopSimPauseRequest();
    CHudManager::Instance().Show(CHudManager::kLayer1);
    ProtoControls::Enable();
    ShellControls::Enable(true);
    ProtoControls::ResumeContinuousVibration(-1);
    SoundManager::ResumeAllSound();
}

// A mission runs its client script and then its host script; the open world
// runs the sequence's pair. A script that does not compile is reported and
// the level goes on without it.
TEST_F(MissionFlowTest, ScriptsLoadClientFirstAndABrokenOneIsLeftOut)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    // One of the scripts is broken on purpose, so Lua's own error reports are turned off for the
    // time being; the manager's warning is what the test checks.
    Lua::SetReportErrors(false);
    mpSide->mpClientScript = "print('side client')";
    // The closing bracket is missing, so this script does not compile and cannot print anything.
    mpSide->mpHostScript = "print('side host'";
    Sequence().mpOpenWorldClientScript = "print('world client')";
    // Defines SetDebug, which the loader calls with 1 because mbLuaScriptDebug is on. The side
    // mission's client script does not define it, and its load goes through without a debug line.
    Sequence().mpOpenWorldHostScript = "print('world host') function SetDebug(on) print('debug', on) end";
    const bool debug = g_QexIniData.mbLuaScriptDebug;
    g_QexIniData.mbLuaScriptDebug = true;
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    CMissionManager::LoadLuaScript();
    // LoadLuaScript picks its pair by the current mission; with kTypeNone it takes the pair of the
    // sequence.
    CMissionManager::SetCurrentMission(Mission::kTypeNone, 0);
    CMissionManager::LoadLuaScript();
    const std::vector<std::string> expected = {"Lua: side client", "Lua: world client", "Lua: world host",
                                               "Lua: debug\t1"};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kDebug));
    ASSERT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());
    // The warning has to say which script of which mission was left out, so that its author can
    // find it.
    EXPECT_NE(std::string::npos, log.Texts(Qorv::Log::kWarning)[0].find("host script of SideJob"));
    g_QexIniData.mbLuaScriptDebug = debug;
    mpSide->mpClientScript = mpSide->mpHostScript = nullptr;
    Lua::SetReportErrors(true);
    Lua::Shutdown();
}

// Everything the mission made goes with it: visual objects at once, listeners
// and timers marked for death, conversations told to forget their scripts,
// the minimaps' blips, the boss cameras and camera 0's locator flag.
TEST_F(MissionFlowTest, TheEndTakesEveryMissionObjectWithIt)
{
    auto* kept = new CVisualObject();
    auto* destroyed = new CVisualObject();
    EXPECT_TRUE(CMissionManager::AddMissionVisualObject(kept));
    EXPECT_TRUE(CMissionManager::AddMissionVisualObject(destroyed));
    // Destroyed while the mission still runs, so it leaves the list by itself and the count falls
    // from 2 to 1.
    CGameObject::DestroyObject(destroyed);
    EXPECT_EQ(1u, CMissionManager::GetMissionVisualObjectCount());
    // The object is destroyed at once when the mission ends, so its pointer cannot be used
    // afterwards. Looking up the handle shows that it is gone.
    const uint32_t keptHandle = kept->GetHandle();

    QorvTest::LogCapture log;
    std::vector<CDistanceListener*> listeners;
    for (unsigned int i = 0; i <= CMissionManager::kMaxDistanceListeners; ++i)
    {
        listeners.push_back(new CDistanceListener(nullptr, nullptr, 1.0f, nullptr, nullptr));
        EXPECT_EQ(i < CMissionManager::kMaxDistanceListeners,
                  CMissionManager::AddMissionDistanceListener(listeners.back()))
            << i;
    }
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());

    auto* ended = new CConversation();
    // This conversation is still open at the end of the mission. Its callback names a script
    // function that goes with the script state, so the mission has to cut the link to its end
    // event.
    auto* open = new CConversation();
    open->SetCompletionCallback("OnTalkDone");
    EXPECT_TRUE(CMissionManager::AddMissionConversation(ended));
    EXPECT_TRUE(CMissionManager::AddMissionConversation(open));
    Qorv::Event event;
    // Sends the end event by hand, as if the conversation had finished. The manager listens for it
    // and takes the conversation out of the list.
    Qorv::SendEvent(ended->GetEndEventId(), event, nullptr);
    EXPECT_EQ(1u, CMissionManager::GetMissionConversationCount()) << "an ended conversation leaves";

    // The cameras may already be set up by an earlier test, and then that set-up is used as it is.
    if (CameraManager::GetMaxCameras() == 0)
        CameraManager::Init(8);
    std::unique_ptr<CCameraLocatable> camera(new CCameraLocatable());
    ASSERT_TRUE(CameraManager::RegisterCamera(0, camera.get()));
    EXPECT_TRUE(camera->GetLocatorFlag());

    QorvTest::PlacedMinimaps minimaps;
    CQEXHud* hud = CQEXHud::CreateInstance();
    hud->Init(1);
    CVisualObject marked;
    hud->AddBlip(CMapBlip::MISSION, &marked, true);
    ASSERT_EQ(1u, hud->GetMinimap(0)->GetNumBlips());

    CGameOidGorbo gorbo;
    CGameOidUfo ufo;
    // The end of a mission finds both vehicles through the shared avatar manager, so they are
    // registered there with their boss cameras on.
    gorbo.EnableBossCam();
    ufo.EnableIslandBossCam();
    CSharedAvatarManager::Instance()->SetGorbo(&gorbo);
    CSharedAvatarManager::Instance()->SetUfo(&ufo);

    CMissionManager::SetCurrentMission(Mission::kTypeSide, 0);
    CMissionManager::EndCurrentMission("complete");
    // Both vehicles are local objects, so the manager has to let go of them before they are
    // destroyed.
    CSharedAvatarManager::Instance()->SetGorbo(nullptr);
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    EXPECT_FALSE(gorbo.IsBossCamEnabled());
    EXPECT_FALSE(ufo.IsIslandBossCamEnabled());
    EXPECT_EQ(0u, hud->GetMinimap(0)->GetNumBlips());
    CQEXHud::DestroyInstance();
    EXPECT_EQ(nullptr, CGameObject::FromHandle(keptHandle)) << "destroyed at once";
    EXPECT_EQ(0u, CMissionManager::GetMissionVisualObjectCount());
    EXPECT_EQ(0u, CMissionManager::GetMissionDistanceListenerCount());
    EXPECT_EQ(0u, CMissionManager::GetMissionConversationCount());
    // Listeners are just marked dead at this point and freed by PurgeDeadObjects further down, so
    // they can still be read here.
    for (unsigned int i = 0; i < CMissionManager::kMaxDistanceListeners; ++i)
        EXPECT_TRUE(listeners[i]->IsDead()) << i;
    EXPECT_FALSE(listeners.back()->IsDead()) << "the refused one was never the mission's";
    EXPECT_EQ(0u, Qorv::GetReceiverCount(open->GetEndEventId()));
    EXPECT_FALSE(camera->GetLocatorFlag());

    // The camera manager holds a plain pointer, so the camera is taken out before its unique_ptr
    // frees it.
    CameraManager::UnregisterCamera(0);
    CGameObject::PurgeDeadObjects();
    CGameObject::DestroyObject(listeners.back());
    // The mission lets go of its conversations but does not destroy them, so both are left for the
    // test, as is the refused listener.
    CGameObject::DestroyObject(ended);
    CGameObject::DestroyObject(open);
}

// Failing the level's first story mission restarts it when the failure
// report closes, but only on the first map.
TEST_F(MissionFlowTest, FailingTheFirstStoryMissionRestartsItOnlyOnTheFirstMap)
{
    const uint32_t pauses = GameState::GetSimPauseRequestCount();
    // The first map last: its restart leaves a mission starting.
    const struct
    {
        unsigned int map;
        bool restart;
    } cases[] = {{2, false}, {1, true}};
    for (const auto& c : cases)
    {
        // A new report for each case, so neither its state nor its restart mark comes from the
        // case before.
        CMissionReport report;
        CMapID::SetCurrentMapID(c.map);
        CMissionManager::SetCurrentMission(Mission::kTypeStory, 0);
        // As the mission's start report does.
        report.QueueMissionStart(CMissionManager::GetCurrentMission(), "", "", true);
        CMissionManager::RequestFailCurrentMission();
        CMissionManager::SystemTickUpdate();
        // The mark is set when the mission fails, but the mission has already ended by then. The
        // restart itself waits until SetDone closes the report.
        EXPECT_EQ(c.restart, report.GetRestartMissionOnClose()) << c.map;
        EXPECT_EQ(CMissionReport::kStateFailureWindow, report.GetState()) << c.map;
        EXPECT_FALSE(CMissionManager::IsInAMission()) << c.map;
        report.SetDone();
        EXPECT_EQ(c.restart, CMissionManager::IsInAStoryMission()) << c.map << ": restarted on dismissal";
        EXPECT_EQ(c.restart, CMissionManager::IsStartFadeRunning()) << c.map;
        // The mark is used up by the restart, so closing the report again would not start the
        // mission a second time.
        EXPECT_FALSE(report.GetRestartMissionOnClose()) << c.map;
    }
    // The restart's fade to black ends in the reload.
    ViewFadeManager::Update(1.0f);
    EXPECT_EQ(Game::kLevelChangeInstances, Game::GetLevelChangeRequest());
    // Counted over both cases: map 2 added no request and map 1 added one, for its start fade.
    EXPECT_EQ(pauses + 1, GameState::GetSimPauseRequestCount()) << "the start fade's request alone";
    // As in the start fade test, no level is reloaded, so what the start held is released by hand.
    Game::CancelLevelChangeRequest();
    ViewFadeManager::Flush();
    Game::PopSimPauseRequest();
    CHudManager::Instance().Show(CHudManager::kLayer1);
    ProtoControls::Enable();
    ShellControls::Enable(true);
    ProtoControls::ResumeContinuousVibration(-1);
    SoundManager::ResumeAllSound();
    CMapID::SetCurrentMapID(1);
}

// Clearing the queued conversations, with none playing, empties the list and
// lets go of their end events.
TEST_F(MissionFlowTest, ClearingTheQueuedConversationsWithNonePlayingEmptiesTheList)
{
    auto* queued = new CConversation();
    EXPECT_TRUE(CMissionManager::AddMissionConversation(queued));
    // Adding the same conversation again succeeds but takes no second place, so the count stays at
    // 1.
    EXPECT_TRUE(CMissionManager::AddMissionConversation(queued)) << "already kept";
    EXPECT_EQ(1u, CMissionManager::GetMissionConversationCount());
    CMissionManager::ClearQueuedMissionConversations();
    EXPECT_EQ(0u, CMissionManager::GetMissionConversationCount()) << "nothing plays";
    // The manager no longer listens to the end event, so a later end of this conversation does not
    // reach it.
    EXPECT_EQ(0u, Qorv::GetReceiverCount(queued->GetEndEventId()));
    // Clearing the list does not destroy the conversation, so it is still there for the test to
    // destroy.
    CGameObject::DestroyObject(queued);
}
