// The AI car's own life: which requests it takes in which state, what its
// detection zone makes of the bodies in it, destroy priority between cars,
// the drop-off's finish and the damage it converts or ignores.
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/bosses/cars/CarGround.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/state/QexPhysics.h"
#include "tools/lib/collision/CollisionWriter.h"

#include "framework/event/EventRegistry.h"
#include "framework/physics/CTriggerZone.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockTransmog.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CParamBlockWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Qorv::Vector3;

// A car built by hand, with the protected steps the archetype and the prop's
// throw code would call opened up.
class ProbeCar : public CGameOidAICar
{
public:
    using CGameOidAICar::_restoreFromThrownState;
    using CGameOidAICar::_takeDamage;
    void SetDesignerType(int32_t type) { miDesignerType = type; }
};

class RecordingDropoff : public CParamBlockAICarDropoff
{
public:
    bool DropOff(CGameOidAICar* car, int player) override
    {
        ++miCalls;
        miPlayer = player;
        return true;
    }
    int miCalls = 0;
    int miPlayer = 0;
};

class CarAITest : public QorvTest::GameWorldTest
{
protected:
    void TearDown() override
    {
        mCars.clear();
        CGameObject::PurgeDeadObjects();
        GameWorldTest::TearDown();
    }
    ProbeCar* MakeCar(const char* name, int priority = 5)
    {
        mBlocks.push_back(std::make_unique<CParamBlockAICar>());
        CParamBlockAICar& block = *mBlocks.back();
        block.mfDriveSlowSpeed = 6.0f;
        block.mfDriveFastSpeed = 15.0f;
        block.mbImmuneToZombieHealthDamage = mbImmune;
        block.mbImmuneToProbeHealthDamage = mbImmune;
        block.miDestroyPriority = priority;
        mCars.push_back(std::make_unique<ProbeCar>());
        ProbeCar* car = mCars.back().get();
        car->SetName(name);
        car->SetAIParameterBlock(mBlocks.back().get());
        car->Drive(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        car->Enable();
        return car;
    }

    bool mbImmune = false;
    std::vector<std::unique_ptr<CParamBlockAICar>> mBlocks;
    std::vector<std::unique_ptr<ProbeCar>> mCars;
};

// A car takes drive requests only while it stands or drives; one that comes
// back from a throw drives on at desired speed 0 until it is asked again.
TEST_F(CarAITest, DriveRequestsAreTakenStandingOrMovingOnly)
{
    struct SCase
    {
        const char* name;
        int state;
        bool taken;
    };
    const SCase cases[] = {
        {"idle", CGameOidProp::kStateIdle, true},
        {"moving", CGameOidAI::kStateMoving, true},
        {"thrown", CGameOidProp::kStateThrown, false},
        {"carried", CGameOidProp::kStateCarried, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeCar* car = MakeCar(c.name);
        car->ChangeState(c.state);
        ASSERT_EQ(c.state, car->GetState());
        car->AIDesireDrive(0.5f, 1.0f);
        EXPECT_EQ(c.taken ? static_cast<int>(CGameOidAI::kStateMoving) : c.state, car->GetState());
        EXPECT_FLOAT_EQ(c.taken ? 3.0f : 0.0f, car->GetDesiredSpeed()) << "half the slow speed";
        EXPECT_FLOAT_EQ(c.taken ? 1.0f : 0.0f, car->GetDesiredYaw());
        car->AIDesireDriveFast(1.0f, 2.0f);
        EXPECT_FLOAT_EQ(c.taken ? 15.0f : 0.0f, car->GetDesiredSpeed());
        EXPECT_EQ(c.taken ? CGameOidAI::kMovingRun : car->GetMovingSubState(), car->GetMovingSubState());
    }

    ProbeCar* thrown = MakeCar("Restored");
    thrown->AIDesireDrive(1.0f, 0.0f);
    thrown->ChangeState(CGameOidProp::kStateThrown);
    thrown->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ(0.0f, thrown->GetDesiredSpeed()) << "a thrown car wants to stand";
    thrown->_restoreFromThrownState();
    EXPECT_EQ(CGameOidAI::kStateMoving, thrown->GetState());
    EXPECT_EQ(0.0f, thrown->GetDesiredSpeed());
}

// A moving car destroys one of lower priority outright; equal priorities
// leave both whole, and a higher one is not hurt.
TEST_F(CarAITest, DestroyPriorityDecidesWhoSurvivesACarHit)
{
    struct SCase
    {
        const char* name;
        int hit;
        int hitter;
        bool destroyed;
    };
    const SCase cases[] = {
        {"equal", 5, 5, false},
        {"lower", 3, 5, true},
        {"higher", 7, 5, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeCar* hit = MakeCar("Hit", c.hit);
        ProbeCar* hitter = MakeCar("Hitter", c.hitter);
        hit->HitByCar(hitter, 10.0f);
        EXPECT_EQ(c.destroyed, hit->IsDead());
        EXPECT_FALSE(hitter->IsDead());
    }
}

// What enters the detection zone: the car's own body and other sensors are
// ignored, AI humans are pedestrians, the alien is held once, bodies of
// anything else (actors or not) are obstructions; leaving undoes each.
TEST_F(CarAITest, TheDetectionZoneSortsWhatEntersIt)
{
    ProbeCar* car = MakeCar("Sensing");
    CGameOidProp human;
    human.SetGameOidType(CGameOid::kTagAIHuman);
    CGameOidProp alien;
    alien.SetGameOidType(CGameOid::kTagZeth);
    CGameOidProp secondAlien;
    secondAlien.SetGameOidType(CGameOid::kTagZeth);
    CGameOidProp crate;
    QorvTest::PlainOwner wall(Vector3(50.0f, 0.0f, 0.0f));
    CTriggerZone* zone =
        new CTriggerZone(Vector3(), Qorv::Quat(), Vector3(1.0f, 1.0f, 1.0f), kTriggerZoneBox, 1, kTriggerZoneFixed);

    car->DetectionZoneEnter(car);
    EXPECT_FALSE(car->ObstructionExists()) << "its own body";
    car->DetectionZoneEnter(&human);
    EXPECT_TRUE(car->PedestrianObstructionExists());
    EXPECT_FALSE(car->ObstructionExists());
    car->DetectionZoneEnter(&alien);
    car->DetectionZoneEnter(&secondAlien);
    EXPECT_EQ(&alien, car->GetZethObstruction()) << "the first alien only";
    car->DetectionZoneLeave(&secondAlien);
    EXPECT_EQ(&alien, car->GetZethObstruction());
    car->DetectionZoneEnter(&crate);
    car->DetectionZoneEnter(&wall);
    EXPECT_EQ(2, car->GetObstructionCount()) << "an actor of another kind and a body of no actor";
    car->DetectionZoneEnter(zone);
    EXPECT_EQ(2, car->GetObstructionCount()) << "another sensor is no obstruction";

    car->DetectionZoneLeave(&alien);
    car->DetectionZoneLeave(&human);
    car->DetectionZoneLeave(&crate);
    car->DetectionZoneLeave(zone);
    car->DetectionZoneLeave(&wall);
    EXPECT_EQ(nullptr, car->GetZethObstruction());
    EXPECT_FALSE(car->PedestrianObstructionExists());
    EXPECT_FALSE(car->ObstructionExists());
    CGameObject::DestroyObject(zone);
}

// The drop-off finishes once: the car keeps Moving at desired speed 0 and
// says "DropoffFinish"; without a block nothing happens.
TEST_F(CarAITest, AFinishedDropoffStopsTheCarAndSaysSo)
{
    RecordingDropoff dropoff;
    ProbeCar* car = MakeCar("Van1");
    car->SetCarDropoffParameterBlock(&dropoff);
    int finished = 0;
    const auto onFinish = [](Qorv::Event&, void* count) { ++*static_cast<int*>(count); };
    const uint64_t id = car->MakeEventID(CGameOidAICar::sDropoffFinishEvent);
    Qorv::RegisterForEvent(id, onFinish, &finished);
    car->AIDesireDrive(1.0f, 0.0f);
    car->AIDesireSpawnPassengers();
    car->AIDesireSpawnPassengers();
    Qorv::UnregisterForEvent(id, onFinish, &finished);
    EXPECT_EQ(1, dropoff.miCalls);
    EXPECT_EQ(-1, dropoff.miPlayer) << "nobody to turn on";
    EXPECT_EQ(1, finished);
    EXPECT_TRUE(car->ArePassengersDropped());
    EXPECT_EQ(CGameOidAI::kStateMoving, car->GetState());
    EXPECT_FALSE(car->ArePassengersShown());

    ProbeCar* suppressed = MakeCar("Belched");
    suppressed->SetCarDropoffParameterBlock(&dropoff);
    suppressed->SuppressDropOff(2.0f);
    suppressed->AIDesireSpawnPassengers();
    EXPECT_FALSE(suppressed->ArePassengersDropped()) << "not while the delay runs";

    ProbeCar* plain = MakeCar("Plain");
    plain->AIDesireSpawnPassengers();
    EXPECT_FALSE(plain->ArePassengersDropped()) << "no drop-off block: nobody gets out";
}

// A destroyed car counts in the inventory by its designer type: a civilian's
// as item 3, any other as item 2, and it lies dead.
TEST_F(CarAITest, ADestroyedCarCountsAsACivilianOrAnotherCar)
{
    using Inventory = CInventoryManager;
    const auto count = [](unsigned int item) {
        return Inventory::Instance()->GetItemCount(
            Inventory::InventoryItemSpec(static_cast<Inventory::EInventoryItemGeneral>(item)));
    };
    struct SCase
    {
        const char* name;
        int32_t designerType;
        unsigned int item;
    };
    const SCase cases[] = {{"civilian", 2, 3}, {"radical", 3, 2}, {"none", 0, 2}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeCar* car = MakeCar(c.name);
        car->SetDesignerType(c.designerType);
        const unsigned int civilians = count(3);
        const unsigned int others = count(2);
        car->Kill();
        EXPECT_TRUE(car->IsDead());
        EXPECT_EQ(CGameOidProp::kStateDead, car->GetState());
        EXPECT_EQ(civilians + (c.item == 3 ? 1u : 0u), count(3));
        EXPECT_EQ(others + (c.item == 2 ? 1u : 0u), count(2));
    }
}

// Passengers show while the car is enabled and has them; the override shows
// or hides them whatever happens. A car placed before it is enabled carries
// no jump over to its riders.
TEST_F(CarAITest, PassengersFollowTheOverrideAndRidersStartStill)
{
    RecordingDropoff dropoff;
    ProbeCar* car = MakeCar("Bus");
    EXPECT_TRUE(car->ArePassengersShown());
    car->SetPassengersOverride(CGameOidAICar::kPassengersHidden);
    EXPECT_FALSE(car->ArePassengersShown());
    car->SetCarDropoffParameterBlock(&dropoff);
    car->SetPassengersOverride(CGameOidAICar::kPassengersShown);
    car->AIDesireSpawnPassengers();
    EXPECT_TRUE(car->ArePassengersShown()) << "the override holds through the drop-off";
    car->SetPassengersOverride(CGameOidAICar::kPassengersDefault);
    EXPECT_FALSE(car->ArePassengersShown()) << "they are out";

    mCars.push_back(std::make_unique<ProbeCar>());
    ProbeCar* placed = mCars.back().get();
    placed->Drive(Vector3(30.0f, 0.0f, 5.0f), 1.0f);
    placed->Enable();
    Vector3 rider(31.0f, 1.0f, 5.0f);
    Qorv::Quat desired;
    Qorv::Quat current;
    placed->UpdateRider(rider, desired, current);
    EXPECT_EQ(Vector3(31.0f, 1.0f, 5.0f), rider);
    EXPECT_EQ(1.0f, desired.w);
}

// A car takes a fear behaviour by the world block's "Civilian Car Flee
// Chance": always at 1, never at 0 or without a world block.
TEST_F(CarAITest, TheFleeChanceDecidesWhetherACarCanFlee)
{
    CParamBlockWorld* saved = CParamBlockWorld::spInstance;
    CParamBlockWorld world;
    struct SCase
    {
        const char* name;
        CParamBlockWorld* world;
        float chance;
        bool flees;
    };
    const SCase cases[] = {
        {"always", &world, 1.0f, true}, {"never", &world, 0.0f, false}, {"no block", nullptr, 1.0f, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        world.mfCivilianCarFleeChance = c.chance;
        CParamBlockWorld::spInstance = c.world;
        mCars.push_back(std::make_unique<ProbeCar>());
        ProbeCar* car = mCars.back().get();
        EXPECT_EQ(0u, car->Init());
        EXPECT_EQ(c.flees, car->GetBehaviorSlot(CGameOidAI::kBehaviorFlee) != nullptr);
    }
    CParamBlockWorld::spInstance = saved;
}

// The transmogrify beam crushes a car: a stage that makes the prop
// inoperable leaves it Transmogrified, at rest and deaf to requests; any
// other stage leaves it driving.
TEST_F(CarAITest, AnInoperableTransmogrifyStageLeavesTheCarTransmogrified)
{
    for (bool inoperable : {true, false})
    {
        SCOPED_TRACE(inoperable);
        CParamBlockTransmog stage;
        stage.mfCrushRatio = 0.5f;
        stage.mbSetPropInoperable = inoperable;
        CParamBlockProp prop;
        prop.mfMaxTransmogrifyHealth = 100.0f;
        prop.mapTransmogrifyParams[0] = &stage;
        ProbeCar* car = MakeCar("Crushed");
        car->SetPropParameterBlock(&prop);
        car->AIDesireDrive(1.0f, 0.0f);
        car->InitPKTransmogrify(); // the beam holds it
        car->_takeDamage(60.0f, kDamageActionTransmogrify, kDamageStandard, Vector3(), kInflictorNone);
        EXPECT_EQ(0, car->GetTransmogrifyIndex());
        EXPECT_EQ(inoperable ? static_cast<int>(CGameOidAICar::kStateTransmogrified)
                             : static_cast<int>(CGameOidAI::kStateMoving),
                  car->GetState());
        if (inoperable)
        {
            EXPECT_EQ(CGameOidProp::kMotionAtRest, car->GetMotionScheme());
            EXPECT_FALSE(car->CanDesireChangeState());
        }
        car->Disable();
        mCars.pop_back(); // before the blocks it reads
    }
}

// Zombie and probe health damage count as plain damage of their own types
// unless the AI block is immune; a zombie's explosion never hurts a car.
TEST_F(CarAITest, ZombieAndProbeDamageAreConvertedOrIgnored)
{
    struct SCase
    {
        const char* name;
        int action;
        EDamageType type;
        bool immune;
        bool hurt;
        EDamageType taken;
    };
    const SCase cases[] = {
        {"zombie", 12, kDamageStandard, false, true, kDamageZombieGun},
        {"zombie, immune", 12, kDamageStandard, true, false, kDamageStandard},
        {"probe", 4, kDamageStandard, false, true, kDamageProbe},
        {"probe, immune", 4, kDamageStandard, true, false, kDamageStandard},
        {"zombie explosion", 0, kDamageZombieExplosion, false, false, kDamageStandard},
        {"plain", 0, kDamageSmallArms, false, true, kDamageSmallArms},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mbImmune = c.immune;
        ProbeCar* car = MakeCar(c.name);
        const float before = car->GetHealth();
        car->_takeDamage(10.0f, static_cast<EDamageAction>(c.action), c.type, Vector3(), kInflictorNone);
        EXPECT_EQ(c.hurt, car->GetHealth() < before);
        EXPECT_EQ(c.taken, car->GetLastDamageType());
    }
}

// A fixed collision mesh of one box part whose triangles are all of one
// material, in the physics world while it lives.
class MeshWall : public CRigidBodyOwner
{
public:
    MeshWall(const Vector3& centre, const Vector3& halfExtents, uint8_t material)
    {
        const float c[3] = {centre.x, centre.y, centre.z};
        const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
        Qorv::Tools::SCollisionObjectSource object;
        object.parts.push_back(Qorv::Tools::CollisionWriter::Box(c, h, material));
        mpList = QorvTest::MakeCollisionList({object});
        if (!mpList)
            return;
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = mpList->GetObject(0)->GetHavokShapeWrappedInBv();
        desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
        mpBody = CGameRigidBody::Create(desc, this);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpBody);
    }
    ~MeshWall()
    {
        if (mpBody)
        {
            PhysicsManager::RemoveEntity(mpBody);
            mpBody->Release();
        }
    }
    MeshWall(const MeshWall&) = delete;
    MeshWall& operator=(const MeshWall&) = delete;
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }

    std::unique_ptr<Qorv::CollisionObjectList> mpList;
    CGameRigidBody* mpBody = nullptr;
};

// A car driven at a wall of the collision mesh stops at it, unless the wall
// is of the invisible-boundary material: AI vehicles drive through those.
TEST_F(CarAITest, ACarDrivesThroughTheInvisibleBoundaryOfAMesh)
{
    ASSERT_TRUE(CollisionMaterialManager::Init(2));
    CollisionMaterialManager::Register("Road");
    CollisionMaterialManager::Register("Inv_Boundary");
    CollisionMaterialManager::PostInit();
    const int savedBoundary = QexPhysics::siInvisibleBoundaryId;
    QexPhysics::siInvisibleBoundaryId = CollisionMaterialManager::GetMaterial("Inv_Boundary")->GetId();
    PhysicsManager::SetGravity(-9.8f);
    QorvTest::CarGround ground;
    CPhysicsParams box;
    CParamBlockProp prop;
    QorvTest::MakeCarBody(box, prop);
    CParamBlockAICar block;
    block.mfDriveSlowSpeed = 6.0f;
    CCarArchetype archetype;
    archetype.SetName("WallCarType");
    archetype.mpParamBlock = &prop;
    archetype.mpCarParams = &block;
    struct SCase
    {
        const char* material;
        uint8_t index;
        bool through;
    };
    const SCase cases[] = {{"Road", 0, false}, {"Inv_Boundary", 1, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.material);
        MeshWall wall(Vector3(0.0f, 5.0f, 10.0f), Vector3(10.0f, 5.0f, 0.5f), c.index);
        ASSERT_NE(nullptr, wall.mpBody);
        CGameObject* made = archetype.MakeObject();
        auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
        ASSERT_NE(nullptr, car);
        car->SetName("WallCar");
        car->Drive(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        car->Enable();
        for (int i = 0; i < 30 * 5; ++i)
        {
            CGameTimer::Advance(1.0f / 30.0f);
            car->AIDesireDrive(1.0f, 0.0f);
            car->PreCollideUpdate(1.0f / 30.0f); // a car without a driving block is off the schedule
            Tick();
            car->PostCollideUpdate(1.0f / 30.0f);
        }
        EXPECT_EQ(c.through, car->GetPosition().z > 11.0f) << car->GetPosition().z;
        CGameObject::DestroyObject(car);
        CGameObject::PurgeDeadObjects();
    }
    QexPhysics::siInvisibleBoundaryId = savedBoundary;
    CollisionMaterialManager::Shutdown();
}

} // namespace
