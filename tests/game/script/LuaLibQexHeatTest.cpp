// The "qex" functions on the heat level, heat-managed spawning, spawn points,
// spawn groups and spawn locks, called from script on a level read from
// records: a heat manager, one prop archetype, spawn points and spawn groups.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/game/props/CrateArchetype.h"
#include "tests/support/LogCapture.h"

#include "engine/core/asset/UidRegistry.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/ai/CSpawnGroup.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace LuaLibQexHeatTests {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// The fixed ids end at 0x1060A0010, below the range used for placed objects. kOnceId belongs to no
// record: the spawn group test registers its archetype under it by hand.
constexpr uint64_t kBlockId = 0x1060A0001ull;
constexpr uint64_t kVisualId = 0x1060A0002ull;
constexpr uint64_t kArchetypeId = 0x1060A0003ull;
constexpr uint64_t kOnceId = 0x1060A0004ull;
constexpr uint64_t kHeatId = 0x1060A0010ull;
// First id of the range for spawn points and spawn groups. Point and Group add muNext to it, so
// the first object of a test gets 0x1060A0100 and the third 0x1060A0102.
constexpr uint64_t kPlacedIds = 0x1060A0100ull;

// Makes one prop of the crate archetype, then nothing.
class COnceArchetype : public CBasePropArchetype
{
public:
    // Hands out the wrapped archetype whether or not miLeft is used up; the limit applies to
    // making objects alone.
    CPropArchetype* GetNextArchetype() override { return mpReal; }
    CPropArchetype* mpReal = nullptr;
    int miLeft = 1;

protected:
    // The test and the decrement are one step: with miLeft at 1 the first call makes a prop and
    // leaves 0, and the second finds 0 and gives null. Later calls keep counting below zero and
    // stay null. Without an mpReal the count isn't touched.
    CGameObject* _makeObject() override { return mpReal && miLeft-- > 0 ? mpReal->MakeObject() : nullptr; }
};

// Fixture that gives each test a fresh level with a heat manager, a crate archetype, one player
// and a Lua state with the "qex" functions. A test adds points, groups and props through the
// helpers, runs a script line and then compares the C++ objects with what the script asked for.
// Much of the state is static and outlives a test, so SetUp and TearDown both reset it.
class LuaLibQexHeatTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        PropManager::Init();
        CSpawner::ResetStaging();
        CSpawnPoint::ResetStaging();
        CSpawnGroup::InitList();
        // A script or a cutscene of an earlier test may have left these on.
        CSpawner::sbSpecialAlert = false;
        CSpawner::sbSpawnAllInOuterRadius = false;
        // The clock is a static shared by the whole process. It is saved here for TearDown to put
        // back, then set to a fixed time so that delays measured from it don't depend on earlier
        // tests.
        muSavedClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        CPlayerManager::Init(1, 1u);
        // The caps test relies on this mode: GetTotalBipedCap and GetTotalCarCap take no avatar
        // kind, and the test expects them to show the row that scripts set as kind 0.
        CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeZeth);
        ReadArchetype();
        // The record has to be read before the link and init pass, and the instance is fetched
        // only after both. A change of heat manager values here also changes the default caps that
        // the caps test compares with.
        ASSERT_TRUE(QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(kHeatId, QorvTest::SHeatManagerValues())));
        QorvTest::LinkAndInitPlacedObjects();
        mpHeat = CHeatManager::Instance();
        ASSERT_NE(nullptr, mpHeat);
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        Lua::Shutdown();
        // Leaving the mission comes before the despawning, because the mission holds spawn locks
        // on the heat manager's entries and lets them go when it ends.
        CMissionManager::ExitCurrentMission();
        CMissionManager::SetCurrentMission(false, false);
        // googletest runs TearDown even when an assertion stopped SetUp, so mpHeat may still be
        // null here.
        if (mpHeat)
            mpHeat->DespawnAll();
        // Purges the despawned props while their heat manager still exists. The manager is
        // destroyed next and needs the second purge for itself.
        CGameObject::PurgeDeadObjects();
        if (mpHeat)
            CGameObject::DestroyObject(mpHeat);
        mpHeat = nullptr;
        CGameObject::PurgeDeadObjects();
        // The figure was made for the crate archetype, so it is kept until the props have been
        // purged.
        mpFigure.reset();
        PhysicsObjectTest::TearDown();
        CSpawnGroup::DeInitList();
        CPlayerManager::Shutdown();
        PropManager::Shutdown();
        QorvTest::StopObjectRecords();
        // These switches are class-wide, and the switches test leaves sbSpawnAllInOuterRadius on.
        // Without the reset, later tests in the same process would start with it.
        CSpawner::sbSpawnAllInOuterRadius = false;
        CSpawner::sbSpecialAlert = false;
        CSpawner::ResetStaging();
        CSpawnPoint::ResetStaging();
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedClock;
    }

    void ReadArchetype()
    {
        // mpFigure receives the figure that goes with the archetype, which leaves the fixture as
        // its owner for the length of the test.
        ASSERT_TRUE(QorvTest::ReadCrateArchetype(mModel.Get(), kBlockId, kVisualId, kArchetypeId, mpFigure));
    }
    static SObjectRecord Placed(uint64_t id, const char* cls, const std::string& name, const Vector3& at,
                                bool startEnabled)
    {
        // Three identity rows for the rotation, then the position as the last row: a point at (15,
        // 0, 0) ends in {15, 0, 0}. Point and Group add the lists of their own class to the
        // returned record.
        const float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {at.x, at.y, at.z}};
        SObjectRecord record{id, cls, name, {}};
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", startEnabled ? 1 : 0))
            .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", m));
        return record;
    }
    // A spawn point of the crate archetype (none: an empty point) that keeps one alive.
    CSpawnPoint* Point(const std::string& name, bool withArchetype = true)
    {
        // The point starts disabled, and the tests get their props from it by ForceSpawn or by
        // script. The post-increment gives each record its own id, which two points in one test
        // need.
        SObjectRecord record = Placed(kPlacedIds + muNext++, "CSpawnPoint", name, Vector3(15, 0, 0), false);
        record.List("CSpawner", PropertyListBuilder().Instance("Navigation Mesh", 0))
            .List("CSpawnPoint", PropertyListBuilder()
                                     .Instance("Spawn Archetype", withArchetype ? kArchetypeId : 0)
                                     .Int("Number To Spawn", withArchetype ? 1 : 0)
                                     .Float("Time Interval of Spawning", 0.0f)
                                     .Bool("Always Regenerate On Despawn", 0)
                                     .Bool("Don't Find Ground", 1));
        // Linking runs for each new point, so the archetype id is resolved before the caller sees
        // the pointer. The pointer is null if the record could not be read, which the tests check.
        auto* point = QorvTest::ReadObjectRecordAs<CSpawnPoint>(record);
        QorvTest::LinkAndInitPlacedObjects();
        return point;
    }
    CSpawnGroup* Group(const std::string& name, uint64_t archetype, bool enabled)
    {
        // Any archetype given by id must be registered before this call, since the link pass below
        // is where the group gets to it. The last test registers kOnceId first for that reason.
        SObjectRecord record = Placed(kPlacedIds + muNext++, "CSpawnGroup", name, Vector3(10, 0, -4), enabled);
        record.List("CSpawnGroup", PropertyListBuilder()
                                       .Instance("Archetype Group", archetype)
                                       .Instance("Navigation Mesh", 0)
                                       .Float("Width", 4)
                                       .Float("Depth", 4)
                                       .Bool("Spawn to Heat Manager", 0));
        auto* group = QorvTest::ReadObjectRecordAs<CSpawnGroup>(record);
        QorvTest::LinkAndInitPlacedObjects();
        return group;
    }
    // A prop placed by the level, not spawned: named, managed, disabled.
    static CGameOidProp* PlacedProp(const char* name)
    {
        // The name is set before the prop enters the registry, where scripts look it up by name. A
        // failed Init is reported with EXPECT, as a fatal ASSERT can't be used in a function that
        // returns a value. The prop belongs to the object system, so a caller that despawns it
        // should keep its handle instead of the pointer.
        auto* prop = new CGameOidProp();
        prop->SetName(name);
        EXPECT_EQ(0u, prop->Init());
        CObjectRegistry::spCurrentManager->AddObject(prop);
        CGameObject::ManageObject(prop);
        return prop;
    }
    static CObGroup* ObGroup(const char* name, const std::vector<CGameObject*>& members)
    {
        // Members keep the order given. Several tests put an object of another class between the
        // others to show that a group call passes over it and goes on.
        CObGroup* group = CObGroup::CreateObjectGroup(name);
        for (CGameObject* member : members)
            group->AddObject(member);
        return group;
    }
    const CHeatManager::SSpawnedInfo* EntryOf(const CGameOidProp* prop) const
    {
        // Compares addresses only and never looks into the prop, so it can also be asked about one
        // that was just despawned. The result points into the manager's own list; the tests ask
        // again after each script call instead of keeping it.
        for (uint32_t i = 0; i < mpHeat->GetSpawnedCount(); ++i)
            if (mpHeat->GetSpawned(i)->mpProp == prop)
                return mpHeat->GetSpawned(i);
        return nullptr;
    }

    CHeatManager* mpHeat = nullptr;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    uint32_t muSavedClock = 0;
    uint64_t muNext = 0;
};

// The value and the level, quiet and unforced; the bounds are stored as
// given and "clear" restores 4 and 0, while the level stays within 0..4.
TEST_F(LuaLibQexHeatTest, TheHeatValueLevelAndBounds)
{
    ASSERT_EQ(0, QorvTest::RunScript("qex.add_heat(10) v = qex.get_heat_value()"));
    EXPECT_EQ("10", QorvTest::GlobalText("v"));
    // Both rises run in one script with no clock step between them, so the level goes from 0 to 2
    // and the request for 3 is refused.
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_heat_level_quiet(2) qex.set_heat_level_quiet(3)"));
    EXPECT_EQ(2, mpHeat->GetHeatLevel()) << "unforced: the second rise waits for the delay since the first";
    // The clock still hasn't moved, yet the drop from 2 to 0 goes through: the delay holds back
    // rises, not falls.
    ASSERT_EQ(0, QorvTest::RunScript("qex.set_heat_level_quiet(-1)"));
    EXPECT_EQ(0, mpHeat->GetHeatLevel()) << "a negative level is 0";

    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_set_maximum_heatlevel(2) "
                                     "qex.heat_manager_set_minimum_heatlevel(1)"));
    EXPECT_EQ(2, mpHeat->miMaxHeatLevel);
    EXPECT_EQ(1, mpHeat->miMinHeatLevel);
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_clear_heatlevel_min_max()"));
    EXPECT_EQ(4, mpHeat->miMaxHeatLevel);
    EXPECT_EQ(0, mpHeat->miMinHeatLevel);

    // The bounds are not limited when stored, so the limit of 4 has to come from the level itself.
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_set_minimum_heatlevel(9) "
                                     "qex.heat_manager_set_maximum_heatlevel(9)"));
    EXPECT_EQ(9, mpHeat->miMaxHeatLevel) << "stored unchanged";
    // The level is at 0 and no script raises it; the stored minimum pulls it up through Update.
    // Clock and time step advance together, 33 ms and 0.033 s a tick, 132 ms in total, and the
    // level stops at 4 although the minimum is 9.
    for (int tick = 0; tick < 4; ++tick)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
        mpHeat->Update(0.033f);
    }
    EXPECT_EQ(4, mpHeat->GetHeatLevel());
    // A missing argument is a script error, not a default of zero.
    for (const char* call : {"qex.add_heat()", "qex.set_heat_level_quiet()", "qex.heat_manager_set_maximum_heatlevel()",
                             "qex.heat_manager_set_minimum_heatlevel()"})
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript(call)) << call;
}

// Each cap function sets its cap for the avatar kind; a kind outside 0..2 is
// a script error that changes nothing, and a negative cap allows nothing.
TEST_F(LuaLibQexHeatTest, CapsAreSetPerAvatarKindAndOtherKindsAreRefused)
{
    struct SCase
    {
        const char* call;
        int status;
        CHeatManager::EHeatType type; // kHeatNone: the on-foot totals
        CPlayer::EAvatarMode kind;
        // Caps are unsigned, so the script's -2 has to be raised to 0 before it is stored.
        // Converted as it is, it would become 4294967294, in effect no cap.
        unsigned int cap;
    };
    // The order of the rows matters. The refused biped call for kind 3 expects the 0 that the row
    // before it stored for kind 0, and the refused vehicle calls expect the 2 that the heat
    // manager's record gave, which no earlier row changes.
    const SCase cases[] = {
        {"qex.heat_manager_set_enemy_biped_cap(1, 3)", 0, CHeatManager::kHeatEnemyBiped, CPlayer::kAvatarModeUfo, 3},
        {"qex.heat_manager_set_enemy_vehicle_cap(2, 5)", 0, CHeatManager::kHeatEnemyVehicle, CPlayer::kAvatarModeGorbo,
         5},
        {"qex.heat_manager_set_enemy_biped_cap(0, -2)", 0, CHeatManager::kHeatEnemyBiped, CPlayer::kAvatarModeZeth, 0},
        {"qex.heat_manager_set_enemy_biped_cap(3, 1)", LUA_ERRRUN, CHeatManager::kHeatEnemyBiped,
         CPlayer::kAvatarModeZeth, 0},
        {"qex.heat_manager_set_enemy_vehicle_cap(-1, 1)", LUA_ERRRUN, CHeatManager::kHeatEnemyVehicle,
         CPlayer::kAvatarModeZeth, 2},
        {"qex.heat_manager_set_enemy_vehicle_cap(0)", LUA_ERRRUN, CHeatManager::kHeatEnemyVehicle,
         CPlayer::kAvatarModeZeth, 2},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.status, QorvTest::RunScript(c.call)) << c.call;
        EXPECT_EQ(c.cap, mpHeat->GetUnitCap(c.type, c.kind)) << c.call;
    }
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_set_total_biped_cap(0, 7) "
                                     "qex.heat_manager_set_total_vehicle_cap(0, 1)"));
    EXPECT_EQ(7u, mpHeat->GetTotalBipedCap()) << "the on-foot row, the player's";
    EXPECT_EQ(1u, mpHeat->GetTotalCarCap());
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.heat_manager_set_total_biped_cap(4, 9)"));
    // In Lua 0/0 is NaN, and every ordered comparison with NaN is false. A check that only asks
    // whether the kind is below 0 or above 2 would let it pass.
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.heat_manager_set_total_vehicle_cap(0/0, 9)")) << "NaN is no kind";
    EXPECT_EQ(7u, mpHeat->GetTotalBipedCap());
    EXPECT_EQ(1u, mpHeat->GetTotalCarCap());
}

// The heat manager's flags and the spawners' class-wide switches.
TEST_F(LuaLibQexHeatTest, SwitchesReachTheHeatManagerAndTheSpawners)
{
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_disable_spawning() qex.turn_on_special_alert()"));
    EXPECT_FALSE(mpHeat->mbSpawningEnabled);
    EXPECT_TRUE(CSpawner::sbSpecialAlert);
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_enable_spawning() qex.turn_off_special_alert()"));
    EXPECT_TRUE(mpHeat->mbSpawningEnabled);
    EXPECT_FALSE(CSpawner::sbSpecialAlert);

    // Cleared first, so that the true found below can only come from the script call.
    mpHeat->mbDespawnImmediately = false;
    ASSERT_EQ(0, QorvTest::RunScript("qex.spawn_all_in_outer_radius()"));
    EXPECT_TRUE(CSpawner::sbSpawnAllInOuterRadius);
    EXPECT_TRUE(mpHeat->mbDespawnImmediately);

    CSpawnPoint* point = Point("Point");
    ASSERT_NE(nullptr, point);
    CGameOidProp* crate = point->ForceSpawn(false, nullptr);
    ASSERT_NE(nullptr, crate);
    // Enabling and disabling take effect when the deferred lists are worked through, so each
    // change is followed by MaintainDefferedLists before IsEnabled is asked.
    crate->Enable();
    CGameObject::MaintainDefferedLists();
    ASSERT_TRUE(crate->IsEnabled());
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_disable_spawned_objects()"));
    CGameObject::MaintainDefferedLists();
    EXPECT_FALSE(crate->IsEnabled());
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_enable_spawned_objects()"));
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(crate->IsEnabled());
    ASSERT_EQ(0, QorvTest::RunScript("qex.heat_manager_despawn_all()"));
    // No pass over the deferred lists is needed here: the entries are gone as soon as the script
    // returns.
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount());
}

// A forced spawn is locked until it dies and registered under its name; an
// empty point, or a name of another class, spawns nothing and returns nothing.
// The regenerate flag goes to spawn points only.
TEST_F(LuaLibQexHeatTest, SpawnPointsSpawnOnRequestAndTakeTheRegenerateFlag)
{
    CSpawnPoint* point = Point("Point");
    CSpawnPoint* empty = Point("Empty", false);
    ASSERT_TRUE(point && empty);
    // select('#', ...) counts the returned values, which tells no result from a nil result: a
    // returned nil would give 1, not 0.
    ASSERT_EQ(0, QorvTest::RunScript("h = qex.spawn_from_spawn_point('Point') n = select('#', "
                                     "qex.spawn_from_spawn_point('Empty')) m = select('#', "
                                     "qex.spawn_from_spawn_point('CrateType'))"));
    CGameObject* made = QorvTest::GlobalObject("h");
    ASSERT_NE(nullptr, made);
    const auto* prop = static_cast<CGameOidProp*>(made->GetAs(&CGameOidProp::s_ClassInfo));
    ASSERT_NE(nullptr, prop);
    EXPECT_EQ(static_cast<CNamedObject*>(made), CObjectRegistry::spCurrentManager->GetObjectByName(prop->GetName()));
    ASSERT_NE(nullptr, EntryOf(prop));
    EXPECT_TRUE(EntryOf(prop)->mbSpawnLock);
    EXPECT_EQ("0", QorvTest::GlobalText("n"));
    EXPECT_EQ("0", QorvTest::GlobalText("m"));

    // The spawned prop sits between the two points. If the group call stopped at the first member
    // that is no spawn point, the empty point would not get the flag.
    ObGroup("Points", {point, made, empty});
    ASSERT_EQ(0, QorvTest::RunScript("qex.always_regen('Point', true)"));
    EXPECT_TRUE(point->GetOptions() & CSpawnPoint::kAlwaysRegenerate);
    EXPECT_FALSE(empty->GetOptions() & CSpawnPoint::kAlwaysRegenerate);
    // The first point already has the flag from the single call, so only the empty point shows
    // that the group call worked.
    ASSERT_EQ(0, QorvTest::RunScript("qex.always_regen_group('Points', true)"));
    EXPECT_TRUE(empty->GetOptions() & CSpawnPoint::kAlwaysRegenerate);
    ASSERT_EQ(0, QorvTest::RunScript("qex.always_regen_group('Points', false)"));
    EXPECT_FALSE(point->GetOptions() & CSpawnPoint::kAlwaysRegenerate);
    EXPECT_FALSE(empty->GetOptions() & CSpawnPoint::kAlwaysRegenerate);
    for (const char* call : {"qex.spawn_from_spawn_point()", "qex.always_regen('Point')", "qex.always_regen_group()"})
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript(call)) << call;
}

// What the heat manager spawned it despawns itself (its entry goes at once);
// a placed prop is despawned directly. The group form despawns each prop
// directly, also when a despawn destroys its prop at once.
TEST_F(LuaLibQexHeatTest, ForcedDespawnsGoThroughTheHeatManagerOnlyForItsOwnSpawns)
{
    CSpawnPoint* point = Point("Point");
    ASSERT_NE(nullptr, point);
    CGameOidProp* spawned = point->ForceSpawn(false, nullptr);
    ASSERT_NE(nullptr, spawned);
    spawned->Enable();
    CGameObject::MaintainDefferedLists();
    CObjectRegistry::spCurrentManager->AddObject(spawned);
    // Handles are taken before the script runs, because a despawn may destroy the prop and leave
    // its pointer dangling. FromHandle gives null once the object is gone.
    const uint32_t spawnedHandle = spawned->GetHandle();
    CGameOidProp* placed = PlacedProp("Placed");
    const uint32_t placedHandle = placed->GetHandle();

    // Pushes the handle and lets lua_setglobal pop it into h, so the script below covers a despawn
    // by handle as well as by name. The unknown name 'Nobody' is passed over without a script
    // error.
    GameLua::PushObHandle(spawned);
    lua_setglobal(Lua::GetLuaState(), "h");
    ASSERT_EQ(0, QorvTest::RunScript("qex.force_despawn(h) qex.force_despawn('Placed') qex.force_despawn('Nobody')"));
    EXPECT_EQ(nullptr, EntryOf(spawned)) << "removed by the heat manager before the prop goes";
    // Checked with ASSERT before the pointer is used: an enabled prop fades out first and so must
    // still exist, unlike the disabled one below.
    ASSERT_EQ(spawned, CGameObject::FromHandle(spawnedHandle));
    EXPECT_TRUE(spawned->IsFadingOut());
    EXPECT_EQ(nullptr, CGameObject::FromHandle(placedHandle)) << "a disabled placed prop goes at once";

    std::vector<uint32_t> handles;
    std::vector<CGameObject*> members;
    for (const char* name : {"A", "B", "C"})
    {
        CGameOidProp* prop = PlacedProp(name);
        handles.push_back(prop->GetHandle());
        members.push_back(prop);
    }
    // The walk meets A, Point, B, C. The point must be skipped, and each prop is destroyed while
    // the walk is still under way, which must not cost the next member its turn.
    members.insert(members.begin() + 1, point);
    ObGroup("Crates", members);
    ASSERT_EQ(0, QorvTest::RunScript("qex.force_despawn_group('Crates')"));
    for (uint32_t handle : handles)
        EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    EXPECT_NE(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("Point")) << "not a prop";
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.force_despawn()"));
}

// A lock taken during a mission goes to the mission; unlocking records
// nothing, and a prop the heat manager does not hold takes no lock. When the
// mission keeps no more spawns the lock is taken back with a script error.
TEST_F(LuaLibQexHeatTest, SpawnLocksDuringAMissionAreKeptByTheMission)
{
    CSpawnPoint* point = Point("Point");
    ASSERT_NE(nullptr, point);
    // The point's record asks for one prop, but ForceSpawn isn't held to that number and makes
    // three.
    CGameOidProp* first = point->ForceSpawn(false, nullptr);
    CGameOidProp* second = point->ForceSpawn(false, nullptr);
    CGameOidProp* third = point->ForceSpawn(false, nullptr);
    ASSERT_TRUE(first && second && third);
    first->SetName("First");
    second->SetName("Second");
    third->SetName("Third");
    for (CGameOidProp* prop : {first, second, third})
        CObjectRegistry::spCurrentManager->AddObject(prop);
    PlacedProp("Placed");
    CMissionManager::SetCurrentMission(true, false);
    // The first call unlocks an entry and the second names a prop that has no entry. Neither may
    // add to the mission's count.
    ASSERT_EQ(0, QorvTest::RunScript("qex.lock_spawn('First', false) qex.lock_spawn('Placed', true)"));
    EXPECT_FALSE(EntryOf(first)->mbSpawnLock);
    EXPECT_EQ(0u, CMissionManager::GetMissionSpawnCount()) << "no lock, no mission spawn";
    ASSERT_EQ(0, QorvTest::RunScript("qex.lock_spawn('First', true)"));
    EXPECT_TRUE(EntryOf(first)->mbSpawnLock);
    EXPECT_EQ(1u, CMissionManager::GetMissionSpawnCount());

    ObGroup("Pair", {first, point, second});
    ASSERT_EQ(0, QorvTest::RunScript("qex.lock_spawn_group('Pair', false)"));
    EXPECT_FALSE(EntryOf(first)->mbSpawnLock);
    EXPECT_FALSE(EntryOf(second)->mbSpawnLock);
    // First was already recorded by the single lock above, so locking the pair brings the count
    // from 1 to 2, not 3.
    ASSERT_EQ(0, QorvTest::RunScript("qex.lock_spawn_group('Pair', true)"));
    EXPECT_TRUE(EntryOf(second)->mbSpawnLock);
    EXPECT_EQ(2u, CMissionManager::GetMissionSpawnCount());

    // Fills the remaining places directly with placed props, which the mission accepts without a
    // heat manager entry. The lock on Third then finds no room.
    for (unsigned int i = CMissionManager::GetMissionSpawnCount(); i < CMissionManager::kMaxSpawns; ++i)
        ASSERT_TRUE(CMissionManager::AddMissionSpawn(PlacedProp("Filler")));
    {
        // The script error is expected, so the log is captured for this one call only.
        QorvTest::LogCapture log;
        EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.lock_spawn('Third', true)"));
    }
    EXPECT_FALSE(EntryOf(third)->mbSpawnLock) << "a lock the mission cannot let go is not taken";

    CMissionManager::ExitCurrentMission();
    CMissionManager::SetCurrentMission(false, false);
    EXPECT_FALSE(EntryOf(second)->mbSpawnLock) << "the mission's end lets its locks go";
    // The same call that failed during the full mission now succeeds, since outside a mission
    // nothing has to be recorded.
    ASSERT_EQ(0, QorvTest::RunScript("qex.lock_spawn('Third', true)"));
    EXPECT_TRUE(EntryOf(third)->mbSpawnLock) << "in the open world the lock stays the script's";
    EXPECT_EQ(0u, CMissionManager::GetMissionSpawnCount());
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.lock_spawn('Third')"));
}

// Spawn groups: up to the count, stopping at the first that makes nothing;
// a disabled group makes none. Despawning all groups takes their objects.
TEST_F(LuaLibQexHeatTest, SpawnAiReturnsOneHandlePerObjectMade)
{
    // The archetype is managed and registered before the group that names it is read. mpReal is
    // the crate archetype that SetUp read, so what the group spawns is an ordinary crate.
    auto* once = new COnceArchetype();
    once->mpReal = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kArchetypeId));
    CGameObject::ManageObject(once);
    Qorv::UidRegistry::Register(kOnceId, once);
    ASSERT_NE(nullptr, Group("Once", kOnceId, true));
    ASSERT_NE(nullptr, Group("Idle", kArchetypeId, false));
    CSpawnGroup* crowd = Group("Mob", kArchetypeId, true);
    ASSERT_NE(nullptr, crowd);
    struct SCase
    {
        const char* call;
        const char* count;
    };
    // 'Once' is asked for 3 and returns 1: the second attempt makes nothing, which ends the loop.
    // The rows run in order and their objects stay, so the two from 'Mob' still count further
    // down.
    const SCase cases[] = {
        {"qex.spawn_ai('Once', 3)", "1"}, {"qex.spawn_ai('Idle', 3)", "0"}, {"qex.spawn_ai('Mob', 2)", "2"},
        {"qex.spawn_ai('Mob', 0)", "0"},  {"qex.spawn_ai('Mob', -4)", "0"}, {"qex.spawn_ai('Nobody', 2)", "0"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.count, QorvTest::ScriptValue(std::string("v = select('#', ") + c.call + ")")) << c.call;
    ASSERT_EQ(0, QorvTest::RunScript("a, b = qex.spawn_ai('Mob', 2)"));
    CGameObject* a = QorvTest::GlobalObject("a");
    CGameObject* b = QorvTest::GlobalObject("b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(crowd->IsObjectInGroup(a));
    // Two from the table and two from the last call; the requests for 0 and -4 added none.
    EXPECT_EQ(4, crowd->GetNumInGroup());

    ASSERT_EQ(0, QorvTest::RunScript("qex.spawn_group_despawn_all()"));
    EXPECT_EQ(0, crowd->GetNumInGroup());
    EXPECT_EQ(LUA_ERRRUN, QorvTest::RunScript("qex.spawn_ai('Mob')"));
}

} // namespace LuaLibQexHeatTests
