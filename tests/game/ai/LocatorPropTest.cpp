// Prop locators read from level records: the chance roll, spawning and
// despawning around the local player, the rotating unspawned update, the
// spawn limit and the end of a locator whose prop the game destroyed.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Random.h"
#include "framework/camera/CCamera.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/state/GameRandom.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidGateArm.h"
#include "game/props/CGameOidProp.h"
#include "game/ai/CLocatorProp.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MotionExpect.h"
#include "tools/lib/stream/StreamWriter.h"

#include "tests/framework/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Ids of the records SetUp makes for every test. The tests number their own records from
// 0x740000010, 0x740000100, 0x740000200 and 0x740000400 upward, clear of these three and of the
// heat manager's 0x7400000F0; a new record needs an id outside those too.
constexpr uint64_t kBlockId = 0x740000001ull;
constexpr uint64_t kVisualId = 0x740000002ull;
constexpr uint64_t kArchetypeId = 0x740000003ull;

// Puts one barrel archetype and empty managers in place. A test then reads its locators, places
// the player, calls LoadAndEnable and drives everything with Tick.
class LocatorPropTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        PropManager::Init();
        CLocatorPropManager::Init();
        CPlayerManager::Init(1, 1);
        CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeZeth);
        // Props without a fade distance spawn within the heat manager's outer radius.
        QorvTest::SHeatManagerValues heat;
        heat.outer[0] = 100.0f;
        ASSERT_TRUE(QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(0x7400000F0ull, heat)));
        // The scratch is static and keeps values from the last record read. Without this reset a
        // locator that omits a BOOL could take it from an earlier test.
        CLocatorProp::sScratch = CLocatorProp::SScratch();
        CLocatorProp::suNumNonForceSpawnedProps = 0;
        CLocatorProp::suNumForceSpawn = 0;
        // Locators draw their chance rolls from this global generator, so it is copied here and
        // put back in TearDown; the rolls then leave no trace for other tests.
        mSavedNet = gNetRandom;
        // The block and the visual get their ids before the archetype record that refers to both.
        SObjectRecord block{kBlockId, "CParamBlockProp", "BarrelParams", {}};
        block.List("CParamBlockProp", PropertyListBuilder());
        ASSERT_TRUE(QorvTest::ReadObjectRecord(block));
        Qorv::UidRegistry::Register(kVisualId, MakeMeshArchetype());
        SObjectRecord type{kArchetypeId, "CPropArchetype", "BarrelType", {}};
        type.List("CPropArchetype", PropertyListBuilder()
                                        .Instance("Param Block Prop Name", kBlockId)
                                        .Instance("Anim Object Archetype Name", kVisualId));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(type));
    }
    void TearDown() override
    {
        // Not the mirror of SetUp: the base fixture goes down first, while the player, locator and
        // prop managers still exist, and the object records stop after them.
        PhysicsObjectTest::TearDown();
        CPlayerManager::Shutdown();
        CLocatorPropManager::Shutdown();
        PropManager::Shutdown();
        QorvTest::StopObjectRecords();
        gNetRandom = mSavedNet;
        // The counters are static and tests write to them directly, so they are cleared here as
        // well as in SetUp.
        CLocatorProp::suNumNonForceSpawnedProps = 0;
        CLocatorProp::suNumForceSpawn = 0;
    }
    // A locator record at x (z 0); the BOOLs only when given (the scratch keeps the last ones).
    static void ReadLocator(uint64_t id, float x, float chance, int force = -1, const char* propName = nullptr)
    {
        SObjectRecord record{id, "CLocatorProp", "Barrel", {}};
        // The first three rows are an identity rotation, the fourth is the position, so locators
        // differ only along x.
        const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, 0, 0}};
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
        record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", rows));
        PropertyListBuilder list;
        if (propName)
            list.String("Prop Name", propName);
        list.Instance("Prop Archetype Name", kArchetypeId).Float(" Chance to Appear", chance);
        // With force at -1 the BOOL is left out and the scratch value applies: a locator read
        // after one with force 0 is unforced too, after one with force 1 it is forced.
        if (force >= 0)
            list.Bool(" Force Init Spawn", static_cast<uint32_t>(force));
        record.List("CLocatorProp", list);
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record));
    }
    // The cast is unchecked, so the id must be one given to a locator record. The registry is
    // asked again on each call, which lets a test see whether a locator still exists.
    static CLocatorProp* Locator(uint64_t id) { return static_cast<CLocatorProp*>(Qorv::UidRegistry::Lookup(id)); }
    // Called once in each test, after its last record is read and before the first Tick.
    static void LoadAndEnable() { QorvTest::LinkAndInitPlacedObjects(); }
    // Props spawn around the player's current camera.
    static void PlayerAt(float x)
    {
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
        player->GetCamera(player->GetCurrentCameraType())->mData.mPosition = Qorv::Vector3(x, 0, 0);
    }
    static void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The locators go first, so a prop spawned in this tick is already updated in the same
            // tick. Deferred lists and dead objects are handled last, so a prop destroyed during
            // the tick is gone when the test looks.
            CLocatorPropManager::Update();
            for (uint32_t slot = 0; slot < PropManager::kMaxProps; ++slot)
                if (CGameOidProp* prop = PropManager::GetObject(slot))
                    prop->PreCollideUpdate(QorvTest::kTick30Hz);
            PropManager::Update(QorvTest::kTick30Hz);
            CGameObject::MaintainDefferedLists();
            CGameObject::PurgeDeadObjects();
        }
    }
    // The spawn distance of the test archetype.
    static float Reach() { return std::sqrt(Locator(0x740000100ull)->GetSpawnDistanceSqr(0)); }

    Qorv::Random mSavedNet{0};
};

TEST_F(LocatorPropTest, TheChanceRollOfTheNetworkGeneratorDecidesWhetherALocatorExists)
{
    const float chances[] = {1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f};
    // A copy, so predicting the draws does not advance the generator the locators will use.
    Qorv::Random predict = gNetRandom;
    std::vector<bool> expected;
    for (size_t i = 0; i < sizeof(chances) / sizeof(chances[0]); ++i)
    {
        ReadLocator(0x740000010ull + i, 1000.0f, chances[i], 0);
        // One draw per locator in record order, even for chance 1 or 0. The comparison includes
        // equality: chance 0.25 passes on a draw of 25 and fails on 26, and chance 0 still passes
        // on a draw of 0.
        expected.push_back(100.0f * chances[i] >= static_cast<float>(predict.urand(100)));
    }
    QorvTest::LogCapture log;
    LoadAndEnable();
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty()) << "a missed roll is no failure";
    // No tick has run, so nothing has spawned and a locator that made its roll must be in the
    // unspawned list.
    std::vector<bool> alive(expected.size(), false);
    for (const Qorv::ListNode* node = CLocatorPropManager::Instance()->GetUnspawnedList().GetHead(); node;
         node = node->GetNext())
        for (size_t i = 0; i < expected.size(); ++i)
            alive[i] = alive[i] || node->GetData() == Locator(0x740000010ull + i);
    EXPECT_EQ(expected, alive);
    EXPECT_TRUE(alive[0]); // chance 1 always
}

TEST_F(LocatorPropTest, APlayerComingNearSpawnsTheFarOnesInTurnAndGoingBeyondTheMarginDespawns)
{
    // The explicit 0 also serves the sixteen locators below, which leave the BOOL out.
    ReadLocator(0x740000100ull, 0.0f, 1.0f, 0, "Barrel1");
    for (uint64_t i = 1; i <= 16; ++i)
        ReadLocator(0x740000100ull + i, 5000.0f + static_cast<float>(i), 1.0f);
    // Far from all of them, so the first tick spawns nothing and the count of 17 holds.
    PlayerAt(-10000.0f);
    LoadAndEnable();
    CLocatorPropManager* manager = CLocatorPropManager::Instance();
    ASSERT_EQ(17u, manager->GetUnspawnedCount());
    // Reach asks locator 0x740000100, so that one has to be loaded before this call.
    const float reach = Reach();
    ASSERT_GT(reach, 0.0f);

    // 17 unspawned: 17 / 8 + 1 = 3 a tick, so every locator is looked at within six ticks.
    Tick();
    EXPECT_EQ(3u, manager->GetLastChecks());
    PlayerAt(0.5f * reach);
    CLocatorProp* near = Locator(0x740000100ull);
    int ticks = 0;
    // The bound of 8 ends the loop if the prop never spawns; the ASSERT after it then reports
    // that.
    while (!near->GetSpawned() && ticks < 8)
    {
        Tick();
        ++ticks;
    }
    ASSERT_NE(nullptr, near->GetSpawned());
    EXPECT_LE(ticks, 6);
    EXPECT_STREQ("Barrel1", near->GetSpawned()->GetName());
    EXPECT_EQ(1u, manager->GetSpawnedCount());
    EXPECT_EQ(1u, CLocatorProp::suNumNonForceSpawnedProps);
    Tick();
    EXPECT_EQ(1u + 16u / 8u + 1u, manager->GetLastChecks()); // the spawned one every tick

    // Spawning and despawning use different distances: 1.04 times the reach keeps a spawned prop,
    // 1.2 times lets it go. A player moving about at the edge therefore does not make it come and
    // go.
    PlayerAt(1.04f * reach); // within the margin: stays
    Tick();
    ASSERT_NE(nullptr, near->GetSpawned());
    near->GetSpawned()->ChangeState(CGameOidProp::kStateThrown);
    PlayerAt(1.2f * reach); // beyond it, but the prop is in flight
    Tick();
    ASSERT_NE(nullptr, near->GetSpawned());
    near->GetSpawned()->ChangeState(CGameOidProp::kStateIdle);
    Tick();
    ASSERT_NE(nullptr, near->GetSpawned());
    // The despawn held back by the throw starts on the first tick after it, as a fade; the locator
    // keeps its pointer until the fade is over.
    EXPECT_EQ(CGameOidProp::kStateFadeOut, near->GetSpawned()->GetState());
    Tick(40); // the fade ends and the prop is destroyed
    EXPECT_EQ(nullptr, near->GetSpawned());
    EXPECT_EQ(0u, CLocatorProp::suNumNonForceSpawnedProps);
    EXPECT_EQ(near, Locator(0x740000100ull)); // despawned by the locator: ready again
    PlayerAt(0.0f);
    // 17 unspawned again give 3 looks a tick, so 8 ticks make 24 and reach this locator wherever
    // the rotation stands.
    Tick(8);
    EXPECT_NE(nullptr, near->GetSpawned());
}

TEST_F(LocatorPropTest, AtTheSpawnLimitLessTheForcedOnesANearPropWaits)
{
    for (uint64_t i = 0; i < 10; ++i)
        ReadLocator(0x740000200ull + i, 9000.0f, 1.0f, 1); // forced, far away
    ReadLocator(0x740000100ull, 0.0f, 1.0f, 0);
    PlayerAt(0.0f);
    LoadAndEnable();
    EXPECT_EQ(10u, CLocatorProp::suNumForceSpawn);
    // Setting the counter stands in for 290 real props. The ten forced locators take their share
    // off the limit even before they spawn.
    CLocatorProp::suNumNonForceSpawnedProps = 290;             // 300 - 10 reached
    Tick(8);                                                   // 11 / 8 + 1 a tick: each one looked at
    EXPECT_NE(nullptr, Locator(0x740000200ull)->GetSpawned()); // forced ones spawn anyway
    EXPECT_EQ(nullptr, Locator(0x740000100ull)->GetSpawned());
    CLocatorProp::suNumNonForceSpawnedProps = 289;
    // One tick is enough: with the ten forced ones spawned a single locator is left, and 1 / 8 + 1
    // = 1 look reaches it.
    Tick();
    EXPECT_NE(nullptr, Locator(0x740000100ull)->GetSpawned());
    // Only the unforced prop raised the counter, from 289 to 290.
    EXPECT_EQ(290u, CLocatorProp::suNumNonForceSpawnedProps);
}

TEST_F(LocatorPropTest, APropTheGameDestroysEndsItsLocator)
{
    ReadLocator(0x740000100ull, 0.0f, 1.0f, 0);
    PlayerAt(0.0f);
    LoadAndEnable();
    Tick();
    CGameOidProp* prop = Locator(0x740000100ull)->GetSpawned();
    ASSERT_NE(nullptr, prop);
    // Destroyed from outside, not by the locator's own despawn. That difference decides the
    // outcome: after its own despawn a locator waits to spawn again, here it leaves both lists.
    CGameObject::DestroyObject(prop);
    Tick(); // the locator is marked for death and purged
    EXPECT_EQ(0u, CLocatorPropManager::Instance()->GetUnspawnedCount());
    EXPECT_EQ(0u, CLocatorPropManager::Instance()->GetSpawnedCount());
}

TEST_F(LocatorPropTest, SpawnAllInOuterLooksAtEveryLocatorAndDespawnsAtOnce)
{
    for (uint64_t i = 0; i < 24; ++i)
        ReadLocator(0x740000100ull + i, static_cast<float>(i), 1.0f, 0);
    PlayerAt(-10000.0f);
    LoadAndEnable();
    const float reach = Reach();
    PlayerAt(0.0f);
    // The normal rotation would look at 24 / 8 + 1 = 4 a tick and need six ticks; after this call
    // a single tick must spawn all 24.
    CLocatorPropManager::BeginCutscene();
    Tick();
    EXPECT_EQ(24u, CLocatorPropManager::Instance()->GetSpawnedCount());
    for (uint64_t i = 0; i < 24; ++i)
        EXPECT_NE(nullptr, Locator(0x740000100ull + i)->GetSpawned());
    PlayerAt(100.0f * reach);
    CLocatorPropManager::Instance()->SpawnAllInOuter();
    // The manager's update alone, without the prop updates and the purge in Tick: the locators
    // must have let go of their props by the time it returns.
    CLocatorPropManager::Update();
    for (uint64_t i = 0; i < 24; ++i)
        EXPECT_EQ(nullptr, Locator(0x740000100ull + i)->GetSpawned()) << "destroyed at once, not faded";
    EXPECT_EQ(0u, CLocatorProp::suNumNonForceSpawnedProps);
}

// A gate placed by a locator: the scripts raise and lower the locator's
// current prop when it is a gate, and leave any other prop alone.
TEST_F(LocatorPropTest, ScriptsRaiseAndLowerTheGateALocatorSpawned)
{
    // A gate's block record carries the common prop list as well as its own. The arm starts down,
    // so the raise below is a real change.
    SObjectRecord block{0x740000400ull, "CParamBlockGateArm", "GateParams", {}};
    block.List("CParamBlockProp", PropertyListBuilder());
    block.List("CParamBlockGateArm", PropertyListBuilder().Bool("Start Arm Up", 0));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(block));
    SObjectRecord type{0x740000401ull, "CPropArchetype", "GateType", {}};
    type.List("CPropArchetype", PropertyListBuilder()
                                    .Instance("Param Block Prop Name", 0x740000400ull)
                                    .Instance("Anim Object Archetype Name", kVisualId));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(type));
    // Built by hand because ReadLocator gives every locator the name "Barrel" and the barrel
    // archetype, while the scripts find this one by its own name.
    SObjectRecord spot{0x740000402ull, "CLocatorProp", "GateArmSpot", {}};
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    spot.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    spot.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", rows));
    spot.List("CLocatorProp", PropertyListBuilder()
                                  .Instance("Prop Archetype Name", 0x740000401ull)
                                  .Float(" Chance to Appear", 1.0f)
                                  .Bool(" Force Init Spawn", 1));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(spot));
    // The locator the script call on 'Barrel' finds; its archetype is no gate.
    ReadLocator(0x740000403ull, 4.0f, 1.0f, 1);
    PlayerAt(0.0f);
    LoadAndEnable();
    Tick();
    auto* gate =
        static_cast<CGameOidGateArm*>(Locator(0x740000402ull)->GetSpawned()->GetAs(&CGameOidGateArm::s_ClassInfo));
    ASSERT_NE(nullptr, gate);
    EXPECT_EQ(CGameOidGateArm::kArmDown, gate->GetArmPosition());

    // Only this test needs scripts, so it starts Lua and the two libraries itself and shuts Lua
    // down at its end.
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(0, LuaLibGame::Init());
    LuaLibQex::Init();
    EXPECT_EQ(0, QorvTest::RunScript("qex.raise_locatorprop_gate_arm('GateArmSpot')"));
    EXPECT_EQ(CGameOidGateArm::kArmUp, gate->GetArmPosition());
    // The arm position reports where the arm was sent, not where the animation is: it reads up at
    // once while the animation is still short of its end. No tick runs before the next script, so
    // lowering starts from an unfinished raise.
    EXPECT_LT(gate->GetAnimTimePercentage("gateArmUp"), 1.0f) << "animated";
    EXPECT_EQ(0, QorvTest::RunScript("qex.lower_locatorprop_gate_arm('GateArmSpot')"));
    EXPECT_EQ(CGameOidGateArm::kArmDown, gate->GetArmPosition());
    EXPECT_EQ(0, QorvTest::RunScript("qex.raise_locatorprop_gate_arm('Barrel')")) << "no gate: nothing";
    EXPECT_NE(0, QorvTest::RunScript("qex.lower_locatorprop_gate_arm()")) << "the locator is required";
    Lua::Shutdown();
}

} // namespace
