// The game's trigger zones: who a filtered zone reacts to and its default
// layer, the contextual alien during its callbacks, the seen-player zone, the
// out-of-bounds count and its 20-second kill, the special abduction zone, and
// trigger-object groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/system/CallTrace.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/bosses/cars/CParamBlockAITank.h"
#include "game/props/CParamBlockProp.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/QexPhysics.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CGameTriggerZones.h"
#include "game/world/CTriggerObject.h"
#include "platform/physics/Body.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

using namespace QorvTest;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Tanks and turrets share this tag, so a zone cannot tell them apart by tag alone; the turret's
// tuning has to be asked.
constexpr uint32_t kTank = CGameOid::kTagTank;

// Sizes, initialises and enables a zone, in that order, and hands the same pointer back with its
// own type. Fields that steer Init, such as the detect type, have to be set before the call. The
// caller destroys the zone.
template <class Zone>
Zone* MakeZone(Zone* zone)
{
    zone->mDimensions = Qorv::Vector3(2, 2, 2);
    EXPECT_EQ(0u, zone->Init());
    zone->Enable();
    return zone;
}

// The link step, which the level's loading runs.
template <class Zone>
struct Linkable : Zone
{
    using Zone::_onLink;
};

// The collision layer is the low five bits of the filter info, a value from 0 to 31: 0x1000F & 31
// gives 15. The zone must have been initialised, as it is the phantom body that is asked.
uint32_t PhantomLayer(CTriggerZone* zone)
{
    return zone->GetPhantomBody()->GetKitBody()->GetFilterInfo() & 31u;
}

// Base for the zone tests. The out-of-bounds managers, the shared avatar manager and the call
// trace are shared between tests, so TearDown puts them back before the world itself is taken
// down.
class GameTriggerZonesTest : public GameWorldTest
{
protected:
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
            COutOfBoundsManager::Instance(i)->Reset();
        // One test registers a saucer that lives on its own stack, so the pointer must not stay
        // behind for the next test.
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        Qorv::CallTrace::Enable(false);
        GameWorldTest::TearDown();
    }
};

// Runs a table of detect types over one set of actors and checks two things for each zone: the
// layer of its phantom body and the answer of its filter for each actor.
TEST_F(GameTriggerZonesTest, AQexZoneReactsToTheActorsItsDetectTypeSelects)
{
    FakeActor zeth(CGameOid::kTagZeth), remoteZeth(CGameOid::kTagRemoteZeth), gorbo(CGameOid::kTagGorbo),
        ufo(CGameOid::kTagUfo), prop(CGameOid::kTagProp), human(CGameOid::kTagAIHuman),
        remoteHuman(CGameOid::kTagRemoteAIHuman), car(CGameOid::kTagCar), remoteCar(CGameOid::kTagRemoteCar),
        tank(kTank), turret(kTank), zombie(CGameOid::kTagAIHuman), dead(CGameOid::kTagAIHuman, {}, 0.0f),
        animal(CGameOid::kTagAIHuman);
    for (FakeActor* ai : {&human, &remoteHuman, &car, &remoteCar, &tank, &turret, &zombie, &dead, &animal})
        ai->mbIsAI = true;
    // A turret and an animal are what their tuning makes them.
    CParamBlockAITank turretTuning;
    // The tuning blocks are handed over by address, so they are locals of the test and stay alive
    // through all the Filter calls below.
    turretTuning.mbTurret = true;
    CGameOidAITank realTurret;
    realTurret.SetAIParameterBlock(&turretTuning);
    turret.mpAI = &realTurret;
    CParamBlockAIHuman animalTuning;
    animalTuning.mbAnimal = true;
    animal.mAI.SetAIParameterBlock(&animalTuning);
    zombie.mAI.SetZombie(true);
    Walker notAnActor(Qorv::Vector3(50, 0, 0));

    // One row: the zone's two settings, the actors it must let in, and its expected layer. An
    // actor missing from the pass list must be refused.
    struct SCase
    {
        int detect;
        int aiType;
        std::vector<FakeActor*> pass;
        uint32_t layer;
    };
    const std::vector<FakeActor*> all = {&zeth, &remoteZeth, &gorbo, &ufo,    &prop,   &human, &remoteHuman,
                                         &car,  &remoteCar,  &tank,  &turret, &zombie, &dead,  &animal};
    // The AI type matters in the rows with detect type 1. There type 1 takes humans, the dead one
    // and the animal but not the zombie, while type 7 takes the zombie and leaves out the animal.
    // Detect types 7 and -1 lie outside the table and give layer 31, with nobody let in.
    const SCase cases[] = {
        {0, 0, {&zeth, &remoteZeth}, 15},
        {2, 0, {&gorbo}, 15},
        {3, 0, {&ufo}, 15},
        {4, 0, {&prop}, 18},
        {5, 0, all, 15},
        {7, 0, {}, 31},
        {-1, 0, {}, 31},
        // AI actors: every actor but a plain prop passes "any AI".
        {1,
         0,
         {&zeth, &remoteZeth, &gorbo, &ufo, &human, &remoteHuman, &car, &remoteCar, &tank, &turret, &zombie, &dead,
          &animal},
         16},
        {1, 1, {&human, &remoteHuman, &dead, &animal}, 16},
        {1, 2, {&dead}, 16},
        {1, 3, {&car, &remoteCar}, 16},
        {1, 4, {&tank}, 16},
        {1, 5, {&turret}, 16},
        {1, 6, {&zombie}, 16},
        {1, 7, {&human, &remoteHuman, &zombie, &dead}, 16},
    };
    for (const SCase& c : cases)
    {
        // A new zone for each row, with both types set before MakeZone, because the layer is
        // checked as Init leaves it.
        auto* zone = new CQexTriggerZone();
        zone->miDetectType = c.detect;
        zone->miAIType = c.aiType;
        MakeZone(zone);
        EXPECT_EQ(c.layer, PhantomLayer(zone)) << c.detect;
        for (FakeActor* actor : all)
        {
            const bool expected = std::find(c.pass.begin(), c.pass.end(), actor) != c.pass.end();
            EXPECT_EQ(expected, zone->Filter(actor))
                << "detect " << c.detect << " ai " << c.aiType << " actor " << (actor - &zeth);
        }
        // A body that is no actor is refused in each row, even by detect type 5, which lets in all
        // the actors.
        EXPECT_FALSE(zone->Filter(&notAnActor));
        CGameObject::DestroyObject(zone);
    }
}

// A real turret made a turret by its tuning, in two zones that look for AI:
// at rest its body lies on the props' keyframed layer, which the AI zones'
// layer does not meet; thrown, its simulated body crosses them and the zone
// that looks for turrets sees it, the one that looks for tanks does not.
TEST_F(GameTriggerZonesTest, AThrownTurretIsSeenByTheZoneForTurretsAndNotByTheZoneForTanks)
{
    // The collision table has to be in place before the bodies are made: the test depends on which
    // layers meet, not only on the zone's filter.
    ASSERT_NE(nullptr, PhysicsManager::gpFilter);
    QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
    CPhysicsParams box;
    box.muShapeKind = CPhysicsParams::kShapeBox;
    box.mDimensions = Qorv::Vector3(0.5f, 0.5f, 0.5f);
    box.muMotionType = CPhysicsParams::kMotionDynamic;
    CParamBlockProp look;
    look.mpPhysicsParams = &box;
    look.mfTorsoHeight = 1.0f;
    look.mfMaxHealth = 100.0f;
    look.muFlagsB = CParamBlockProp::kShadowOffAlways;
    CParamBlockAITank tuning;
    tuning.mbTurret = true;
    // Look, tuning and position are given before Init. The IsTurret check is fatal, because
    // without the tuning the rest would test a tank.
    auto* turret = new CGameOidAITank();
    turret->SetPropParameterBlock(&look);
    turret->SetAIParameterBlock(&tuning);
    turret->InitializePosition(Qorv::Vector3(0, 0, 0), Qorv::Quat());
    ASSERT_EQ(0u, turret->Init());
    turret->Enable();
    ASSERT_TRUE(turret->IsTurret());

    static int sSeen[2];
    // Statics keep their values when the test is repeated in one process, so they are cleared by
    // hand.
    sSeen[0] = sSeen[1] = 0;
    // Kept in a variable so that registering and unregistering name the same function. The data
    // pointer tells the two zones' counters apart.
    const auto count = [](Qorv::Event&, void* data) { ++*static_cast<int*>(data); };
    CQexTriggerZone* zones[2];
    for (int i = 0; i < 2; ++i)
    {
        zones[i] = new CQexTriggerZone();
        zones[i]->miDetectType = 1;
        zones[i]->miAIType = i == 0 ? 5 : 4; // turrets, tanks that are none
        MakeZone(zones[i]);
        Qorv::RegisterForEvent(zones[i]->GetEnterEventID(), count, &sSeen[i]);
    }
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(0, sSeen[0]) << "at rest: a layer the zones do not meet";
    turret->PKThrow(Qorv::Vector3(0.0f, 1.0f, 0.0f), kInflictorNone);
    // Fatal, because a turret that was not thrown would stay on its resting layer and the counts
    // below would say nothing about the filter.
    ASSERT_EQ(CGameOidProp::kStateThrown, turret->GetState());
    for (int i = 0; i < 5; ++i)
        Tick();
    // One, although five ticks have passed: the enter event fires on the crossing and not for each
    // tick spent inside.
    EXPECT_EQ(1, sSeen[0]) << "the zone for turrets";
    EXPECT_EQ(0, sSeen[1]) << "the zone for tanks";
    for (int i = 0; i < 2; ++i)
    {
        // The event ID is asked of the zone, so this has to come before the zone is destroyed.
        Qorv::UnregisterForEvent(zones[i]->GetEnterEventID(), count, &sSeen[i]);
        CGameObject::DestroyObject(zones[i]);
    }
    CGameObject::DestroyObject(turret);
    CGameObject::PurgeDeadObjects();
}

// Read from the stream, a detect type past the table reacts to nothing on a layer nothing
// collides with, and a designer type no AI has lets no AI in: the values are meant, so they
// are taken as they are, without a word.
TEST_F(GameTriggerZonesTest, DetectTypesPastTheirTablesReadFromTheStreamLetNothingIn)
{
    ASSERT_TRUE(StartObjectRecords());
    // The first three rows are axes of length 2 and the last is the position, so the zones lie at
    // the origin.
    const float place[4][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}};
    // Builds one object record with a property list for each class level and reads it back as a
    // zone. Each call needs an ID of its own.
    const auto read = [&place](uint64_t id, int detect, int aiDetect) {
        SObjectRecord record{id, "CQexTriggerZone", "Zone", {}};
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
        record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", place));
        record.List("CQexTriggerZone",
                    PropertyListBuilder().Enum("Detect Type", detect).Enum("AI Detect Type", aiDetect));
        return ReadObjectRecordAs<CQexTriggerZone>(record);
    };
    LogCapture log;
    CQexTriggerZone* nothing = read(0x7a0000001ull, 7, 0);
    CQexTriggerZone* noAI = read(0x7a0000002ull, 1, 13);
    CQexTriggerZone* anyAI = read(0x7a0000003ull, 1, 0);
    ASSERT_TRUE(nothing && noAI && anyAI);
    LinkAndInitPlacedObjects();
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    EXPECT_EQ(7, nothing->miDetectType);
    // The value from the stream is found in miAIDetectType, a different field from miAIType, which
    // the tests that build their zones by hand set.
    EXPECT_EQ(13, noAI->miAIDetectType);

    static int sCalls = 0;
    // The script caller captures nothing, so it counts in a static, which has to start at 0 for
    // each run.
    sCalls = 0;
    CScriptCallSeam::SetCaller([](const char*, const CScriptCallSeam::SArg*, int) {
        ++sCalls;
        return 0;
    });
    Qorv::RegisterScriptCallback(nothing->GetEnterEventID(), "OnEnter");
    FakeActor zeth(CGameOid::kTagZeth);
    FakeActor human(CGameOid::kTagAIHuman);
    human.mbIsAI = true;
    // The alien walks through: its body is not on the zone's layer, and were it reported the
    // zone would still not count it nor call its script.
    EXPECT_EQ(31u, PhantomLayer(nothing));
    // BodyEnter is called directly, past the physics, so this tests the filter alone; the layer
    // was checked just before.
    for (FakeActor* actor : {&zeth, &human})
        nothing->BodyEnter(actor);
    EXPECT_EQ(0u, nothing->GetOccupantCount());
    EXPECT_EQ(0, sCalls);
    noAI->BodyEnter(&human);
    EXPECT_EQ(0u, noAI->GetOccupantCount());
    // The control: the same human is let in by AI type 0, so it was type 13 that kept it out
    // above.
    anyAI->BodyEnter(&human);
    EXPECT_EQ(1u, anyAI->GetOccupantCount());
    anyAI->BodyLeave(&human);
    // The caller is shared by the whole program, so it is taken out again before the next test.
    CScriptCallSeam::SetCaller(nullptr);
    for (CQexTriggerZone* zone : {nothing, noAI, anyAI})
        CGameObject::DestroyObject(zone);
    CGameObject::PurgeDeadObjects();
    StopObjectRecords();
}

TEST_F(GameTriggerZonesTest, AQexZoneRunsItsCallbacksWithTheEnteringAlienAsContextualAndSkipsOthers)
{
    auto* zone = MakeZone(new CQexTriggerZone());
    Qorv::RegisterScriptCallback(zone->GetEnterEventID(), "OnEnter");
    Qorv::RegisterScriptCallback(zone->GetLeaveEventID(), "OnLeave");
    static CGameOid* sSeen = nullptr;
    static int sCalls = 0;
    sSeen = nullptr;
    sCalls = 0;
    CScriptCallSeam::SetCaller([](const char*, const CScriptCallSeam::SArg*, int) {
        sSeen = LuaLibQex::GetContextualZeth();
        ++sCalls;
        return 0;
    });
    FakeActor zeth(CGameOid::kTagZeth);
    FakeActor prop(CGameOid::kTagProp);
    zone->BodyEnter(&prop); // filtered out: no count, no call
    EXPECT_EQ(0u, zone->GetOccupantCount());
    EXPECT_EQ(0, sCalls);

    zone->BodyEnter(&zeth);
    EXPECT_EQ(1, sCalls);
    EXPECT_EQ(&zeth, sSeen);
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth()) << "only during the callback";
    EXPECT_EQ(1u, zone->GetOccupantCount());
    // Cleared so that the leave callback has to set it again; the value from entering would
    // otherwise hide a missing one.
    sSeen = nullptr;
    zone->BodyLeave(&zeth);
    EXPECT_EQ(2, sCalls);
    EXPECT_EQ(&zeth, sSeen);
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth());
    EXPECT_EQ(0u, zone->GetOccupantCount());
    CScriptCallSeam::SetCaller(nullptr);
    CGameObject::DestroyObject(zone);
}

// Each non-null call opens a bracket and each null closes one. After outer, inner and one null,
// one bracket is still open and the alien is still inner: the outer one is not brought back.
TEST(LuaLibQexContext, NestedBracketsKeepTheAlienUntilTheLastNull)
{
    FakeActor outer(CGameOid::kTagZeth);
    FakeActor inner(CGameOid::kTagZeth);
    LuaLibQex::SetContextualZeth(&outer);
    LuaLibQex::SetContextualZeth(&inner);
    LuaLibQex::SetContextualZeth(nullptr);
    EXPECT_EQ(&inner, LuaLibQex::GetContextualZeth());
    LuaLibQex::SetContextualZeth(nullptr);
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth());
    LuaLibQex::SetContextualZeth(nullptr); // an extra null does not unbalance the next bracket
    LuaLibQex::SetContextualZeth(&outer);
    LuaLibQex::SetContextualZeth(nullptr);
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth());
}

// Counters for the two events, handed to the handlers through their data pointer.
struct SNpcEvents
{
    int seen = 0;
    int notSeen = 0;
};

TEST_F(GameTriggerZonesTest, TheNpcDetectZoneFiresSeenOnceWhenSeenWithSomethingInsideAndNotSeenOnce)
{
    // The game clock is a global that this test pushes forward, so it is put back at the end.
    const uint32_t savedClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
    auto* heat = new CHeatManager();
    // A seen player is forgotten once no AI saw one for the 500 ms hold.
    const auto notSeen = [heat] {
        // The clock moves before Update, which is what notices that the time has run out. Exactly
        // 500 ms is already enough.
        CGameTimer::suGameTimerLowerOrderMilliseconds += 500;
        heat->Update(0.0f);
    };
    auto* zone = new Linkable<CTriggerZoneNPCDetect>();
    // The link step runs after the heat manager exists, since the zone becomes one of its
    // receivers.
    ASSERT_EQ(0u, zone->_onLink());
    MakeZone(zone);
    EXPECT_EQ(15u, PhantomLayer(zone));
    SNpcEvents events;
    Qorv::RegisterForEvent(
        zone->GetPlayerSeenEventID(),
        [](Qorv::Event& e, void* d) {
            EXPECT_NE(nullptr, e.mpSender);
            ++static_cast<SNpcEvents*>(d)->seen;
        },
        &events);
    Qorv::RegisterForEvent(
        zone->GetPlayerNotSeenEventID(), [](Qorv::Event&, void* d) { ++static_cast<SNpcEvents*>(d)->notSeen; },
        &events);
    Qorv::RegisterScriptCallback(zone->GetPlayerSeenEventID(), "OnSeen");

    heat->NoteAvatarSeen(); // seen while empty: nothing
    EXPECT_EQ(0, events.seen);
    EXPECT_TRUE(zone->IsPlayerSeen());
    FakeActor first(CGameOid::kTagAIHuman);
    FakeActor second(CGameOid::kTagAIHuman);
    // The player was seen before this body came in, so the entry itself fires the event. It takes
    // both conditions, in either order.
    zone->BodyEnter(&first);
    EXPECT_EQ(1, events.seen);
    ASSERT_EQ(1u, ScriptCalls().size());
    EXPECT_EQ("OnSeen", ScriptCalls()[0].name);
    EXPECT_EQ(static_cast<CGameObject*>(zone), ScriptCalls()[0].objects[0]);
    zone->BodyEnter(&second);
    zone->BodyLeave(&first);
    zone->BodyLeave(&second); // emptied but still seen: stays triggered
    EXPECT_EQ(1, events.seen);
    EXPECT_EQ(0, events.notSeen);
    notSeen();
    // The event comes although the zone is empty by now: what ends the triggered state is losing
    // sight of the player, not the last body leaving.
    EXPECT_EQ(1, events.notSeen);
    EXPECT_FALSE(zone->IsTriggered());
    // Seen again while empty: nothing until a body enters.
    heat->NoteAvatarSeen();
    EXPECT_EQ(1, events.seen);
    zone->BodyEnter(&first);
    EXPECT_EQ(2, events.seen);

    // A destroyed zone leaves the heat manager's receivers.
    CGameObject::DestroyObject(zone);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(0u, Qorv::GetReceiverCount(heat->GetPlayerNotSeenEventID()));
    // Fires the manager's event once more with the zone gone, which would reach freed memory if
    // the zone were still a receiver.
    notSeen();
    CGameObject::DestroyObject(heat);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CHeatManager::Instance());
    CGameTimer::suGameTimerLowerOrderMilliseconds = savedClock;
}

// Sets up local player 0 driving a saucer, with an out-of-bounds zone. Bodies are entered and left
// by hand, and Run moves the time on.
class OutOfBoundsTest : public GameTriggerZonesTest
{
protected:
    void SetUp() override
    {
        GameTriggerZonesTest::SetUp();
        // The kill is timed, so the clock starts from a known state in each test.
        CGameTimer::Reset();
        CPlayerManager::smapLocalPlayerList[0] = &mPlayer;
        mpZone = MakeZone(new CTriggerZoneOutOfBounds());
        mSaucer.mpPlayer = &mPlayer;
        mZeth.mpPlayer = &mPlayer;
        mPlayer.Drive(CPlayer::kAvatarModeUfo, &mSaucer);
    }
    void TearDown() override
    {
        // The zone goes first, while the player is still in his slot; the base class then resets
        // the managers' counts.
        CGameObject::DestroyObject(mpZone);
        CPlayerManager::smapLocalPlayerList[0] = nullptr;
        GameTriggerZonesTest::TearDown();
    }
    int OutOfBoundsCalls() const
    {
        int n = 0;
        for (const ScriptCall& call : ScriptCalls())
            n += call.name == "GBL_OnOutOfBounds";
        return n;
    }

    DrivingPlayer mPlayer{0, CPlayer::kAvatarModeUfo};
    FakeActor mSaucer{CGameOid::kTagUfo};
    FakeActor mZeth{CGameOid::kTagZeth};
    CTriggerZoneOutOfBounds* mpZone = nullptr;
};

// The first half-second tick gives the warning and starts the clock. After 39 more ticks, 19.5 s,
// there is no hit; the next one makes it 20 s and hits, and the tick after that hits again. The
// script is called once in all.
TEST_F(OutOfBoundsTest, TheSaucerIsWarnedAtOnceAndKilledAtTwentySecondsAndEveryTickAfter)
{
    COutOfBoundsManager* manager = COutOfBoundsManager::Instance(0);
    mpZone->BodyEnter(&mSaucer);
    EXPECT_EQ(1, manager->GetCount(1));
    EXPECT_TRUE(manager->IsActive());
    Run(1, 0.5f);
    EXPECT_EQ(1, OutOfBoundsCalls());
    EXPECT_TRUE(manager->IsWarned());
    Run(39, 0.5f); // 19.5 s after the warning
    EXPECT_TRUE(mSaucer.mHits.empty());
    EXPECT_EQ(1, OutOfBoundsCalls());
    Run(1, 0.5f);
    ASSERT_EQ(1u, mSaucer.mHits.size());
    EXPECT_FLOAT_EQ(10.0f, mSaucer.mHits[0].amount);
    EXPECT_EQ(kDamageStandard, mSaucer.mHits[0].type);
    EXPECT_EQ(kInflictorNone, mSaucer.mHits[0].inflictor);
    Run(1, 0.5f);
    EXPECT_EQ(2u, mSaucer.mHits.size());
    EXPECT_EQ(1, OutOfBoundsCalls());
}

TEST_F(OutOfBoundsTest, LeavingInTimeResetsTheWarningAndOnlyTheCurrentModeCounts)
{
    COutOfBoundsManager* manager = COutOfBoundsManager::Instance(0);
    FakeActor second(CGameOid::kTagUfo);
    second.mpPlayer = &mPlayer;
    mpZone->BodyEnter(&mSaucer);
    mpZone->BodyEnter(&second);
    // Ten seconds, half of the time allowed, so the clock is well under way when the saucers
    // leave.
    Run(20, 0.5f);
    mpZone->BodyLeave(&second); // one of two left: still active
    EXPECT_TRUE(manager->IsActive());
    mpZone->BodyLeave(&mSaucer);
    EXPECT_FALSE(manager->IsActive());
    EXPECT_FALSE(manager->IsWarned());
    mpZone->BodyLeave(&mSaucer); // a count never goes below 0
    EXPECT_EQ(0, manager->GetCount(1));
    mpZone->BodyEnter(&mSaucer);
    // Had the clock gone on from the first 10 s, it would have stood at 25 s here and the saucer
    // would have been hit.
    Run(30, 0.5f); // 15 s: the clock started again
    EXPECT_TRUE(mSaucer.mHits.empty());
    EXPECT_EQ(2, OutOfBoundsCalls());

    // The player steps out on foot: the parked saucer inside no longer counts.
    mPlayer.Drive(CPlayer::kAvatarModeZeth, &mZeth);
    // Another 15 s with the saucer's body still in the zone, 30 s in all since it came back. The
    // missing hits show that the count of the mode being played decides.
    Run(30, 0.5f);
    EXPECT_TRUE(mSaucer.mHits.empty());
    EXPECT_TRUE(mZeth.mHits.empty());
    EXPECT_FALSE(manager->IsWarned());
    EXPECT_EQ(2, OutOfBoundsCalls());
}

TEST_F(OutOfBoundsTest, BodiesOfNoPlayerOrNoActorAreNotCountedButStillCrossTheZone)
{
    FakeActor stray(CGameOid::kTagUfo); // no player
    Walker walker(Qorv::Vector3(50, 0, 0));
    mpZone->BodyEnter(&stray);
    mpZone->BodyEnter(&walker);
    // The zone's own occupant count includes both bodies, while the managers of the two players
    // stay at 0.
    EXPECT_EQ(2u, mpZone->GetOccupantCount());
    EXPECT_EQ(0, COutOfBoundsManager::Instance(0)->GetCount(1));
    EXPECT_EQ(0, COutOfBoundsManager::Instance(1)->GetCount(1));
    mpZone->BodyLeave(&stray);
    mpZone->BodyLeave(&walker);
    EXPECT_EQ(0u, mpZone->GetOccupantCount());
    // A player index outside the two local players has no manager.
    DrivingPlayer third(2, CPlayer::kAvatarModeUfo);
    stray.mpPlayer = &third;
    // The player's index is 2, for which Instance gives null, so entering and leaving have to cope
    // with having no manager.
    mpZone->BodyEnter(&stray);
    EXPECT_EQ(nullptr, COutOfBoundsManager::Instance(2));
    EXPECT_EQ(nullptr, COutOfBoundsManager::Instance(-1));
    mpZone->BodyLeave(&stray);
}

TEST_F(OutOfBoundsTest, ALevelFlushForgetsTheCountsOfItsZones)
{
    mpZone->BodyEnter(&mSaucer);
    Run(1, 0.5f);
    COutOfBoundsManager::FlushLevel();
    EXPECT_EQ(0, COutOfBoundsManager::Instance(0)->GetCount(1));
    EXPECT_FALSE(COutOfBoundsManager::Instance(0)->IsActive());
    // 25 seconds, past the 20 s limit. The saucer never left the zone, so it was the flush that
    // cleared the count.
    Run(50, 0.5f);
    EXPECT_TRUE(mSaucer.mHits.empty()) << "no kill by a zone of the flushed level";
}

TEST_F(GameTriggerZonesTest, TheSpecialAbductionZoneTellsOnlyTheSaucerAndNeedsItsEndPoint)
{
    Qorv::CallTrace::Enable(true);
    // The calls land on this object, registered with the avatar manager. The fake saucer only
    // supplies the tag that the zone looks at.
    CGameOidUfo saucerState;
    CSharedAvatarManager::Instance()->SetUfo(&saucerState);
    auto* zone = MakeZone(new Linkable<CTriggerZoneSpecialAbduction>());
    FakeActor saucer(CGameOid::kTagUfo);
    FakeActor zeth(CGameOid::kTagZeth);
    // The alien enters first and must leave no step in the trace; the comparison below allows the
    // saucer's two and nothing else.
    zone->BodyEnter(&zeth);
    zone->BodyEnter(&saucer);
    zone->BodyLeave(&saucer);
    EXPECT_EQ(0u, zone->GetOccupantCount()) << "no base enter or leave";
    std::vector<std::string> steps;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        steps.push_back(Qorv::CallTrace::Step(i));
    EXPECT_EQ(
        (std::vector<std::string>{"CGameOidUfo::SpecialAbductionZoneEnter", "CGameOidUfo::SpecialAbductionZoneLeave"}),
        steps);
    // A result other than 0 means that the link failed. The same zone links once the end point is
    // set.
    EXPECT_NE(0u, zone->_onLink()) << "no drain end point";
    zone->mpDrainEndPoint = reinterpret_cast<CLocatable*>(static_cast<CGameObject*>(&zeth)); // as the level links it
    EXPECT_EQ(0u, zone->_onLink());
    EXPECT_EQ(static_cast<CLocatable*>(&zeth), zone->GetDrainEndPoint());
    CGameObject::DestroyObject(zone);
}

// Writes itself into a shared list instead of doing anything, so the list shows the firing order.
// mpOrder has to be set before Trigger, as it starts out null.
class OrderingTrigger : public CTriggerObject
{
public:
    void Trigger() override { mpOrder->push_back(this); }
    std::vector<CTriggerObject*>* mpOrder = nullptr;
};

TEST_F(GameTriggerZonesTest, ATriggerGroupFiresItsTriggerObjectsInMemberOrder)
{
    std::vector<CTriggerObject*> order;
    OrderingTrigger a, b;
    a.mpOrder = b.mpOrder = &order;
    FakeActor notATrigger(CGameOid::kTagProp);
    CTriggerObGroup group;
    // Added as b, then a, the reverse of their declaration, so the result can only come from the
    // order of adding. The prop between them is no trigger and has to be passed over without
    // stopping the rest.
    group.AddObject(&b);
    group.AddObject(&notATrigger);
    group.AddObject(&a);
    group.Trigger();
    EXPECT_EQ((std::vector<CTriggerObject*>{&b, &a}), order);
    EXPECT_EQ(&group, group.GetAs(&CTriggerObject_Base::s_ClassInfo) ? &group : nullptr);
    EXPECT_NE(nullptr, group.GetAs(&CGroup::s_ClassInfo));
    EXPECT_EQ(nullptr, group.GetAs(&CTriggerObject::s_ClassInfo)) << "a group is no mission trigger";
}

} // namespace
