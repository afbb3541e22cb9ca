// The on-foot alien's ground motion: the stick's dead zone and speed steps,
// turning and facing, walking into walls, the distance statistic, car bumps
// and rides, projectiles that touch it, the scripted-flight setters and the
// stick's direction from the scripted remote to the walk.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/TimeSync.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/state/GameControls.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/state/QexPhysics.h"
#include "platform/PlatformInput.h"
#include "platform/physics/Body.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/UfoTestBlocks.h"
#include "tools/lib/text/InputScriptWriter.h"

#include <gtest/gtest.h>

namespace {

namespace Input = Qorv::PlatformInput;
namespace Kit = Qorv::PhysicsKit;
using Qorv::Vector3;

constexpr float kMotionTick = Qorv::TimeSync::kGameTickLength;

double sMotionInputNow = 700.0;
double motionInputNow()
{
    return sMotionInputNow;
}

// The alien with its motion opened up, ready to walk without its player's
// start-up: tuning, collision sphere and ground phantom set by hand.
class MotionZeth : public CGameOidZeth
{
public:
    using CGameOidAvatar::mfHealth;
    using CGameOidAvatar::mfMaxHealth;
    using CGameOidAvatar::mfYaw;
    using CGameOidAvatar::mGroundState;
    using CGameOidAvatar::mISect;
    using CGameOidAvatar::mPosition;
    using CGameOidAvatar::mpPlayer;
    using CGameOidAvatar::mVelocity;
    using CGameOidLocalAvatar::_setRidingVehicle;
    using CGameOidLocalAvatar::_setupOutOfBoundEffect;
    using CGameOidZeth::_getDesiredFacing;
    using CGameOidZeth::_groundStateIsAirborne;
    using CGameOidZeth::_manageStunned;
    using CGameOidZeth::_motionUpdate;
    using CGameOidZeth::mFaceTargetTimer;
    using CGameOidZeth::mfDistanceAccumulator;
    using CGameOidZeth::mfGroundSpeed;
    using CGameOidZeth::mfKnockdownYaw;
    using CGameOidZeth::mfMotionYaw;
    using CGameOidZeth::mfStunTimeLeft;
    using CGameOidZeth::mpParams;

    void Ready(const CParamBlockZeth* params, const Vector3& at)
    {
        mpParams = params;
        mPosition = at;
        InitWalkerPhysics(nullptr, kBodyLayer, params->mfCollideRadius, params->mfTorsoHeight);
        mISect.Enable(at, params->mfTorsoHeight, params->mfCollideRadius, kISectLayer, GetISectCollisionGroup(), this,
                      ISECT_CATEGORY_0, true);
        mpRaycastPhantom.reset(
            ISect::CreateGroundFindPhantom(at, params->mfTorsoHeight, kGroundPhantomLayer, GetISectCollisionGroup()));
        AddRaycastPhantom();
    }
    // Driven by its player: only an active alien takes hits.
    void MarkActive() { muAvatarFlags |= kAvatarFlagActive; }
    ~MotionZeth() override
    {
        _setRidingVehicle(nullptr);
        RemoveRaycastPhantom();
        mpPlayer = nullptr;
    }
    // The game's order: the motion, then the physics step that moves the
    // collision sphere and finds what is near it.
    void Tick(int ticks = 1, float dt = kMotionTick)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(dt);
            _motionUpdate(dt);
            PhysicsManager::Poll(dt);
        }
    }
};

// Owners of fixed boxes: the static world (walls, floors) and decoration.
struct MotionWorldOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

// A shot that the test aims, from a firer it names.
class MotionTestShot : public CProjectile
{
public:
    MotionTestShot(const CGameOid* firer, float damage, EInflictorType inflictor = kInflictorPlayer2)
    {
        mpFirer = firer;
        meFirerInflictorId = inflictor;
        SetDamage(damage);
    }
};

class ZethMotionTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        // Before the fixture puts its own update manager and world in place,
        // so that the game's services start on the process's own.
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        // The stick on the button map: x and y of the stick unit.
        Qorv::Controls::InputClock::SetSource(&motionInputNow);
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        int values[GameControls::CButtonMap::kValues] = {};
        values[27] = 14;
        values[28] = 15;
        GameControls::BuildButtonTranslationTable(GameControls::sGameControls, values,
                                                  GameControls::sEditorToPhysicalButtonMap,
                                                  GameControls::kEditorButtons, GameControls::sButtonTypes);
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Live() = Input::SRemoteSample();
        Live().miDeviceType = Input::kDeviceStickUnit;
        DebugControls::Enable(false);
        ProtoControls::Enable();
        ProtoControls::SetDesignControls(true);
        Stick(0.0f, 0.0f);

        mParams.SetDefaults();
        mpPlayer = std::make_unique<QorvTest::DrivingPlayer>(0, CPlayer::kAvatarModeZeth);
    }
    void TearDown() override
    {
        mBoxes.clear();
        for (CGameRigidBody* body : mBodies)
        {
            PhysicsManager::RemoveEntity(body);
            body->Release();
        }
        mBodies.clear();
        Live() = Input::SRemoteSample();
        Poll();
        Input::SetRemoteConnected(0, false);
        Input::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
        std::memcpy(GameControls::sGameControls, mSavedTable, sizeof mSavedTable);
        mpPlayer.reset();
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }

    static Input::SRemoteSample& Live() { return Input::Remote(0).mLive; }
    static void Poll()
    {
        sMotionInputNow += 1.0 / 60.0;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // The stick unit held at (x, y), up positive, as the scripted remote gives it.
    static void Stick(float x, float y)
    {
        Live().mfStick[0] = x;
        Live().mfStick[1] = y;
        Poll();
    }

    // A fixed box of the half-extents about the centre, owned by the owner.
    CGameRigidBody* Box(const Vector3& at, const Vector3& half, CRigidBodyOwner* owner, uint32_t layer = 1)
    {
        Kit::BodyDesc desc;
        desc.shape = Kit::Shape::CreateBox(Kit::Vec3{half.x, half.y, half.z}, 0.0f);
        desc.position = Kit::Vec3{at.x, at.y, at.z};
        desc.motion = Kit::MotionKind::Fixed;
        desc.filterInfo = Kit::CalcFilterInfo(layer, 0);
        CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
        return body;
    }
    // A floor whose top is y = 0, 100 units square about the origin.
    void Floor() { Box(Vector3(0, -1, 0), Vector3(50, 1, 50), &mWorld); }

    // An alien of the default tuning at the point, driven by the player.
    std::unique_ptr<MotionZeth> Alien(const Vector3& at = Vector3(0, 0, 0))
    {
        auto zeth = std::make_unique<MotionZeth>();
        zeth->Ready(&mParams, at);
        zeth->mpPlayer = mpPlayer.get();
        PhysicsManager::Poll(1e-4f); // the sphere finds what is near it
        return zeth;
    }
    static unsigned int Walked()
    {
        return CInventoryManager::Instance()->GetItemCount(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDistanceWalked));
    }

    CParamBlockZeth mParams;
    std::unique_ptr<QorvTest::DrivingPlayer> mpPlayer;
    MotionWorldOwner mWorld;
    std::vector<CGameRigidBody*> mBodies;
    std::vector<int> mBoxes;
    Qorv::Controls::ButtonTranslation mSavedTable[GameControls::kTableSize];
    Input::EBackend mBackend = Input::kBackendManual;
};

} // namespace

// The controller reads the stick in steps of 1/127, truncated: a stick at 0.1,
// 0.3 or 0.8 reads just below and counts as centred, as standing and as a walk.
TEST_F(ZethMotionTest, DeflectionPastADeadZoneTurnsAndPastEachStepPicksWalkOrRun)
{
    Floor();
    struct SCase
    {
        float stick; // straight left
        bool turns;  // the motion yaw leaves 0
        float speed; // after a second
    } cases[] = {
        {0.1f, false, 0.0f}, {0.11f, true, 0.0f}, {0.3f, true, 0.0f},
        {0.31f, true, 2.5f}, {0.8f, true, 2.5f},  {0.81f, true, 6.0f},
    };
    for (const SCase& c : cases)
    {
        auto zeth = Alien();
        Stick(-c.stick, 0.0f);
        zeth->Tick(30);
        EXPECT_EQ(c.turns, zeth->mfMotionYaw != 0.0f) << c.stick;
        EXPECT_NEAR(c.speed, zeth->mfGroundSpeed, 1e-4f) << c.stick;
    }
}

// From yaw 0 toward a quarter turn one tick turns by half-turns x 5 x "Turn
// Rate" x dt; at a half turn the rate is 5 x "Turn Rate"; the body's facing
// follows the motion yaw without passing it, and a teleport sets both.
TEST_F(ZethMotionTest, TurningSlowsAsTheGapClosesAndFacingNeverPassesItsTarget)
{
    Floor();
    auto zeth = Alien();
    Stick(-1.0f, 0.0f); // left: a quarter turn toward +x
    zeth->Tick();
    EXPECT_NEAR(0.366886f, zeth->mfMotionYaw, 1e-5f);

    float previousGap = Qorv::kPi / 2.0f - zeth->mfMotionYaw;
    for (int i = 0; i < 60; ++i)
    {
        const float before = zeth->mfYaw;
        zeth->Tick();
        const float gap = Qorv::kPi / 2.0f - zeth->mfMotionYaw;
        EXPECT_LE(gap, previousGap) << i;
        EXPECT_GE(zeth->mfYaw, before) << i;
        EXPECT_LE(zeth->mfYaw, zeth->mfMotionYaw + 1e-6f) << i;
        previousGap = gap;
    }
    EXPECT_NEAR(Qorv::kPi / 2.0f, zeth->mfMotionYaw, 1e-3f);

    // A half turn: down on the stick from motion yaw 0 turns at 5 x "Turn Rate".
    auto back = Alien(Vector3(20, 0, 0));
    Stick(0.0f, -1.0f);
    back->Tick(1, 0.01f);
    EXPECT_NEAR(5.0f * mParams.mfTurnRate * 0.01f, std::fabs(back->mfMotionYaw), 1e-4f);

    // A long tick would carry the facing far past its target: it stops there.
    auto quick = Alien(Vector3(-20, 0, 0));
    Stick(0.0f, 0.0f);
    quick->mfMotionYaw = 3.0f;
    quick->mfYaw = -3.0f; // the short way runs through a half turn
    quick->Tick(1, 1.0f);
    EXPECT_NEAR(3.0f, quick->mfYaw, 1e-5f);

    // Teleported to face a yaw, a standing alien keeps facing it.
    auto placed = Alien(Vector3(20, 0, 20));
    Qorv::Quat turned;
    Qorv::muBuildQuatFromYaw(turned, 1.0f);
    placed->ControlTeleport(Vector3(20, 0, 20), turned, Vector3(0, 0, 0));
    placed->Tick(10);
    EXPECT_NEAR(1.0f, placed->GetYaw(), 1e-5f);
    EXPECT_NEAR(1.0f, placed->mfMotionYaw, 1e-5f);
}

// A thin wall crossed in one long step blocks the move: the alien stays and
// its speed drops to what it achieved. Against a thick wall it stops short by
// its radius and its speed drops with its progress.
TEST_F(ZethMotionTest, WallsKeepThePositionAndCutTheSpeedToWhatWasAchieved)
{
    Floor();
    Box(Vector3(0, 2, 2), Vector3(5, 2, 0.05f), &mWorld);
    auto zeth = Alien();
    zeth->Tick(); // lands
    Stick(0.0f, 1.0f);
    zeth->Tick(); // off at a walk
    const Vector3 start = zeth->mPosition;
    zeth->Tick(1, 0.6f); // 3.6 units at the run rate: through the wall
    EXPECT_EQ(start, zeth->mPosition);
    EXPECT_EQ(0.0f, zeth->mfGroundSpeed);
    EXPECT_EQ(0.0f, zeth->mVelocity.z);
    // The sphere stays with the alien rather than sweeping on at the walk.
    Vector3 sphere;
    zeth->mISect.GetBody()->GetPosition(sphere);
    QorvTest::ExpectNearVector(start + Vector3(0, mParams.mfTorsoHeight, 0), sphere, 1e-3f);

    Box(Vector3(20, 2, 2.5f), Vector3(5, 2, 1), &mWorld); // face at z 1.5
    auto walker = Alien(Vector3(20, 0, 0));
    walker->Tick(30);
    EXPECT_NEAR(0.5f, walker->mPosition.z, 0.05f);
    EXPECT_LT(walker->mfGroundSpeed, 1.0f);
}

// The wall the sphere touches is probed for its material: the invisible
// boundary plays the alien's out-of-bounds effect, another wall does not.
TEST_F(ZethMotionTest, TouchingTheInvisibleBoundaryPlaysTheOutOfBoundsEffect)
{
    const int savedBoundary = QexPhysics::siInvisibleBoundaryId;
    QexPhysics::siInvisibleBoundaryId = 4;
    CCollisionMaterial boundary;
    boundary.miId = 4;
    CCollisionMaterial rock;
    rock.miId = 2;
    QorvTest::TestEffectArchetype* spark = QorvTest::TestEffectArchetype::Make("Spark", 1.0f);
    Floor();
    Stick(0.0f, 1.0f);
    for (const CCollisionMaterial* material : {&rock, &boundary})
    {
        CGameRigidBody* wall = Box(Vector3(0, 2, 2.5f), Vector3(5, 2, 1), &mWorld); // face at z 1.5
        wall->SetDefaultMaterial(material);
        auto zeth = Alien();
        zeth->_setupOutOfBoundEffect(spark, 10.0f);
        const unsigned int before = CEffect::GetFireAndForgetCount();
        zeth->Tick(30);
        EXPECT_EQ(material == &boundary ? before + 1 : before, CEffect::GetFireAndForgetCount()) << material->miId;
        zeth.reset();
        PhysicsManager::RemoveEntity(wall);
        wall->Release();
        mBodies.pop_back();
    }
    CEffect::PurgeFireAndForgets();
    CGameObject::PurgeDeadObjects();
    delete spark;
    QexPhysics::siInvisibleBoundaryId = savedBoundary;
}

// Only whole units count in the statistic; the fraction carries over.
TEST_F(ZethMotionTest, TheDistanceStatisticCountsWholeUnitsAndCarriesTheRest)
{
    Floor();
    mParams.mfWalkRate = 2.7f;
    mParams.mfRunRate = 2.7f;
    mParams.mfMaxAccel = 1000.0f;
    auto zeth = Alien();
    zeth->Tick(); // lands
    Stick(0.0f, 1.0f);
    const unsigned int before = Walked();
    zeth->Tick(1, 1.0f);
    EXPECT_EQ(before + 2, Walked());
    EXPECT_NEAR(0.7f, zeth->mfDistanceAccumulator, 1e-4f);
    zeth->Tick(1, 0.1f);
    EXPECT_EQ(before + 2, Walked());
    zeth->Tick(1, 0.1f);
    EXPECT_EQ(before + 3, Walked());
    EXPECT_NEAR(0.24f, zeth->mfDistanceAccumulator, 1e-4f);

    // Up in the air nothing is walked.
    auto flier = Alien(Vector3(20, 30, 0));
    flier->Tick(1, 1.0f);
    EXPECT_EQ(before + 3, Walked());
}

// A bump pushes the alien along the push for "Bump Time", in the air as well,
// whatever the stick says; then it lies still until it is up again.
TEST_F(ZethMotionTest, ABumpPushesForTheBumpTimeAndTheStickIsIgnored)
{
    auto zeth = Alien(Vector3(0, 10, 0)); // airborne
    Stick(0.0f, 1.0f);
    zeth->Bump(Vector3(2, 0, 0), Vector3(-5, 0, 0)); // from the side
    EXPECT_TRUE(zeth->GetFlagsB().mbBumped);
    EXPECT_TRUE(zeth->GetFlagsB().mbKnockedDown);
    EXPECT_FLOAT_EQ(mParams.mfStunTime, zeth->mfStunTimeLeft);
    EXPECT_NEAR(Qorv::kPi / 2.0f, zeth->mfKnockdownYaw, 1e-6f);
    EXPECT_NEAR(-Qorv::kPi / 2.0f, zeth->GetYaw(), 1e-6f); // it faces the push

    zeth->Tick();
    EXPECT_NEAR(mParams.mfBumpSpeed, zeth->mVelocity.x, 1e-3f);
    EXPECT_NEAR(0.0f, zeth->mVelocity.z, 1e-3f);

    // Past the push (the stun runs down elsewhere) the knocked-down alien stays put.
    zeth->mfStunTimeLeft = mParams.mfStunTime - mParams.mfBumpTime - 0.01f;
    zeth->Tick();
    EXPECT_NEAR(0.0f, zeth->mVelocity.x, 1e-3f);
    EXPECT_NEAR(0.0f, zeth->mVelocity.z, 1e-3f);
}

// The stun runs down only on the ground; then the alien gets up and has its
// weapons, jetpack and psychokinesis back.
TEST_F(ZethMotionTest, ABumpedAlienGetsUpOnceTheStunHasRunDownOnTheGround)
{
    mParams.mfStunTime = 1.0f;
    mParams.mfStunGetUpTime = 0.5f;
    Floor();
    auto flier = Alien(Vector3(0, 30, 0));
    flier->Bump(Vector3(2, 0, 0), Vector3(-5, 30, 0));
    flier->_manageStunned(2.0f);
    EXPECT_FLOAT_EQ(1.0f, flier->mfStunTimeLeft);
    EXPECT_TRUE(flier->GetFlagsB().mbStunned);

    auto zeth = Alien();
    zeth->Tick(); // finds the ground
    ASSERT_FALSE(zeth->_groundStateIsAirborne());
    zeth->Bump(Vector3(2, 0, 0), Vector3(-5, 0, 0));
    zeth->_manageStunned(0.6f);
    EXPECT_TRUE(zeth->GetFlagsB().mbStunned);
    zeth->_manageStunned(0.6f);
    EXPECT_FALSE(zeth->GetFlagsB().mbStunned);
    EXPECT_FALSE(zeth->GetFlagsB().mbBumped);
    EXPECT_TRUE(zeth->GetFlagsB().mbGettingUp);
    EXPECT_TRUE(zeth->GetFlagsB().mbJetpackDisabled);
    zeth->_manageStunned(0.5f);
    EXPECT_FALSE(zeth->GetFlagsB().mbKnockedDown);
    EXPECT_FALSE(zeth->GetFlagsB().mbGettingUp);
    EXPECT_FALSE(zeth->GetFlagsB().mbJetpackDisabled);
    EXPECT_FALSE(zeth->GetFlagsB().mbWeaponsDisabled);
    EXPECT_FALSE(zeth->GetFlagsB().mbPKDisabled);
}

// A car running into the alien faster than "Min Car Speed For Bump" along the
// push damages and bumps it; a slower, receding, carried or harmless car only
// pushes its sphere.
TEST_F(ZethMotionTest, CarsFasterThanTheBumpSpeedAlongThePushDamageAndBump)
{
    Floor();
    struct SCase
    {
        float speed; // toward the alien
        bool carried;
        bool canBump;
        bool bumped;
    } cases[] = {
        {3.0f, false, true, false}, {3.5f, false, true, true},   {-5.0f, false, true, false},
        {5.0f, true, true, false},  {5.0f, false, false, false},
    };
    for (const SCase& c : cases)
    {
        CGameOidAICar car;
        car.SetPosition(Vector3(0, 1, 0));
        car.SetVelocity(Vector3(0, 0, c.speed));
        car.SetBeingCarried(c.carried);
        car.SetCanBumpZeth(c.canBump);
        CGameRigidBody* body = Box(Vector3(0, 1.5f, 0), Vector3(1, 1, 1.8f), &car);
        auto zeth = Alien(Vector3(0, 0, 2.5f)); // its sphere 0.3 into the car
        zeth->MarkActive();
        zeth->mfMaxHealth = 1000.0f;
        zeth->mfHealth = 1000.0f;
        zeth->Tick();
        EXPECT_GT(zeth->mPosition.z, 2.5f) << c.speed; // pushed off the car
        EXPECT_EQ(c.bumped, zeth->GetFlagsB().mbBumped) << c.speed << c.carried << c.canBump;
        EXPECT_FLOAT_EQ(c.bumped ? 1000.0f - mParams.mfBumpDamageGiven : 1000.0f, zeth->GetHealth()) << c.speed;
        zeth.reset();
        PhysicsManager::RemoveEntity(body);
        body->Release();
        mBodies.pop_back();
    }
}

// Standing on a car the alien rides it: the car's move of this tick carries it
// and turns it, and its velocity is the car's. Once it is in the air it rides
// nothing.
TEST_F(ZethMotionTest, ACarCarriesTheAlienStandingOnItWithItsMoveAndTurn)
{
    CGameOidAICar car;
    car.SetVelocity(Vector3(3, 0, 0));
    Box(Vector3(0, -0.5f, 0), Vector3(3, 0.5f, 3), &car);
    auto zeth = Alien(Vector3(1, 0, 0));
    zeth->Tick(2);
    ASSERT_EQ(&car, zeth->GetRidingVehicle());
    Vector3 velocity;
    zeth->GetVelocity(velocity);
    EXPECT_EQ(Vector3(3, 0, 0), velocity);

    CGameTimer::Advance(kMotionTick);
    car.Drive(Vector3(0, 0, 0), Qorv::kPi / 2.0f); // a quarter turn on the spot
    zeth->_motionUpdate(kMotionTick);
    QorvTest::ExpectNearVector(Vector3(0, 0, -1), zeth->mPosition, 1e-3f);
    EXPECT_NEAR(Qorv::kPi / 2.0f, zeth->GetYaw(), 1e-3f);
    EXPECT_NEAR(Qorv::kPi / 2.0f, zeth->mfMotionYaw, 1e-3f);

    car.Drive(Vector3(0, 0, 0), Qorv::kPi / 2.0f); // the car's next tick: it stands where it is
    zeth->Tick();
    QorvTest::ExpectNearVector(Vector3(0, 0, -1), zeth->mPosition, 1e-3f);

    zeth->mPosition = Vector3(0, 20, 0);
    zeth->Tick();
    EXPECT_EQ(nullptr, zeth->GetRidingVehicle());
}

// A parked saucer is solid in the game's own layers: an alien coming down
// onto it, as at the end of a jetpack flight, lands on its top and stays there.
TEST_F(ZethMotionTest, AnAlienComingDownOntoAParkedSaucerStandsOnItsTop)
{
    QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
    QorvTest::UfoTestBlocks blocks;
    CPhysicsParams parked;
    parked.muShapeKind = CPhysicsParams::kShapeCylinder;
    parked.mDimensions = Vector3(3.0f, 1.0f, 0.0f);
    blocks.mBlock.mpParkedCollisionParams = &parked;
    ASSERT_TRUE(blocks.RegisterUfoParams(mModel.Get()));
    auto ufo = std::make_unique<CGameOidUfo>();
    ASSERT_EQ(0u, ufo->Init());
    ufo->Enable();
    ufo->SetPosition(Vector3(0.0f, 4.0f, 0.0f));
    ufo->PreCollideUpdate(kMotionTick); // parked: its body joins the world
    auto zeth = Alien(Vector3(1.0f, 9.0f, 0.5f));
    zeth->Tick(90);
    EXPECT_NEAR(4.5f, zeth->mPosition.y, 0.1f) << "on the saucer's top";
    EXPECT_FALSE(zeth->_groundStateIsAirborne());
    zeth->Tick(60);
    EXPECT_NEAR(4.5f, zeth->mPosition.y, 0.1f) << "and does not sink through it";
    zeth.reset();
    ufo.reset();
    blocks.UnregisterUfoParams();
}

// Projectiles of others hurt on contact with their damage and firer; the
// alien's own never do.
TEST_F(ZethMotionTest, ProjectilesHurtOnContactExceptTheAliensOwn)
{
    auto zeth = Alien();
    zeth->MarkActive();
    zeth->mfMaxHealth = 100.0f;
    zeth->mfHealth = 100.0f;
    MotionTestShot own(zeth.get(), 30.0f);
    zeth->BodyEnter(&own);
    EXPECT_FLOAT_EQ(100.0f, zeth->GetHealth());
    MotionTestShot other(nullptr, 30.0f);
    zeth->BodyEnter(&other);
    EXPECT_FLOAT_EQ(70.0f, zeth->GetHealth());
    zeth->BodyEnter(nullptr);
    EXPECT_FALSE(zeth->OnOutsideCollisionWorld(nullptr));

    // A soldier's bolt (designer type 6) is credited to soldiers: the
    // alien's statistics count its damage and the log names the type.
    const CInventoryManager::InventoryItemSpec fromSoldiers(static_cast<CInventoryManager::EDesignerType>(6),
                                                            CInventoryManager::kAIEventDamageToZeth);
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    MotionTestShot bolt(nullptr, 12.0f, static_cast<EInflictorType>(6 - 14));
    zeth->BodyEnter(&bolt);
    EXPECT_FLOAT_EQ(58.0f, zeth->GetHealth());
    EXPECT_EQ(12u, CInventoryManager::Instance()->GetItemCount(fromSoldiers));
    const std::vector<std::string> said = log.Texts(Qorv::Log::kDebug);
    EXPECT_NE(said.end(),
              std::find(said.begin(), said.end(), std::string("Zeth: ") + zeth->GetName() + " hit by Type_Soldier"));
}

// A scripted flight sets the speeds and directions; the alien then leaves its
// position to the controller and turns to the controlled yaw.
TEST_F(ZethMotionTest, WhileMotionControlledTheAlienTakesSpeedsAndTurnsButDoesNotMove)
{
    Floor();
    auto zeth = Alien();
    zeth->Tick();
    zeth->FlagsA().mbMotionControlled = true;
    zeth->SetControlDesiredYaw(1.0f);
    zeth->SetMotionVelocity(Vector3(3, -0.5f, 4));
    EXPECT_FLOAT_EQ(5.0f, zeth->mfGroundSpeed);
    EXPECT_FLOAT_EQ(std::atan2(3.0f, 4.0f), zeth->mfMotionYaw);
    EXPECT_FLOAT_EQ(-0.5f, zeth->mGroundState.mfFallSpeed);
    zeth->SetMotionVelocity(Vector3(0, 1, 0)); // straight up: the direction stays
    EXPECT_FLOAT_EQ(std::atan2(3.0f, 4.0f), zeth->mfMotionYaw);

    Stick(1.0f, 0.0f);
    const Vector3 at = zeth->mPosition;
    zeth->Tick(10);
    EXPECT_EQ(at, zeth->mPosition);
    EXPECT_GT(zeth->GetYaw(), 0.5f);
    EXPECT_LE(zeth->GetYaw(), 1.0f);
    zeth->SetControlPos(Vector3(4, 0, 4));
    EXPECT_EQ(Vector3(4, 0, 4), zeth->mPosition);
}

// Flying into or out of the saucer the ground is the saucer's hatch: airborne
// only above it by more than 0.05, sinking at "Ufo Entry/Exit Speed".
TEST_F(ZethMotionTest, DuringTheSaucerSequencesTheHatchIsTheGround)
{
    CGameOidUfo ufo;
    ufo.SetHatchHeight(5.0f);
    CSharedAvatarManager::Instance()->SetUfo(&ufo);
    for (const float above : {0.04f, 0.06f})
    {
        auto zeth = Alien(Vector3(0, 5.0f + above, 0));
        zeth->FlagsA().mbSaucerEntry = true;
        zeth->Tick(1, 1e-4f);
        EXPECT_EQ(above > 0.05f, zeth->_groundStateIsAirborne()) << above;
        EXPECT_EQ(nullptr, zeth->mGroundState.mpGroundBody);
        zeth->FlagsA().mbSaucerEntry = false;
    }
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
}

// The end of a scripted flight ends its sequence: the mech entry refills the
// health, the saucer entry starts the take-off, the exit hides the prompt.
TEST_F(ZethMotionTest, TheEndOfAFlightEndsItsSequence)
{
    CGameOidUfo ufo;
    CSharedAvatarManager::Instance()->SetUfo(&ufo);
    auto zeth = Alien();
    zeth->mpPlayer = nullptr;
    zeth->mfMaxHealth = 100.0f;

    zeth->mfHealth = 10.0f;
    zeth->FlagsA().mbMotionControlled = true;
    zeth->FlagsA().mbMechEntry = true;
    zeth->FlagsA().mbMechEntryLeap = true;
    zeth->MotionControllerDone(false);
    EXPECT_FALSE(zeth->GetFlagsA().mbMotionControlled);
    EXPECT_FALSE(zeth->GetFlagsA().mbMechEntry);
    EXPECT_FALSE(zeth->GetFlagsA().mbMechEntryLeap);
    EXPECT_FLOAT_EQ(100.0f, zeth->GetHealth());

    Qorv::CallTrace::Enable(true);
    zeth->mfHealth = 10.0f;
    zeth->FlagsA().mbSaucerEntry = true;
    zeth->MotionControllerDone(true);
    EXPECT_FALSE(zeth->GetFlagsA().mbSaucerEntry);
    EXPECT_FLOAT_EQ(100.0f, zeth->GetHealth());
    const std::vector<std::string> takeoff = QorvTest::TraceSteps();
    EXPECT_NE(takeoff.end(), std::find(takeoff.begin(), takeoff.end(), "CGameOidUfo::StartTakeoff(1)"));

    Qorv::CallTrace::Enable(true); // cleared
    zeth->FlagsA().mbSaucerExit = true;
    zeth->FlagsB().mbPKDisabled = true;
    zeth->MotionControllerDone(false);
    EXPECT_FALSE(zeth->GetFlagsA().mbSaucerExit);
    EXPECT_FALSE(zeth->GetFlagsB().mbPKDisabled);
    Qorv::CallTrace::Enable(false);
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
}

// The scripted stick up walks the alien away from the camera, and a standing
// alien told to face the camera's way turns to it and then walks that way.
class ZethMotionViewTest : public ZethMotionTest
{
protected:
    void SetUp() override
    {
        ZethMotionTest::SetUp();
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        mpLocal = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpLocal);
        ASSERT_NE(nullptr, mpLocal->GetView());
    }
    void TearDown() override
    {
        CPlayerManager::Shutdown();
        ZethMotionTest::TearDown();
    }
    // The view's camera 5 units behind and 5 to the side of the point, looking at it.
    void LookAt(const Vector3& at)
    {
        mpLocal->GetView()->GetLCamera()->SetPosLookAtUp(at + Vector3(-5, 2, -5), at + Vector3(0, 1, 0),
                                                         Vector3(0, 1, 0));
    }

    CLocalPlayer* mpLocal = nullptr;
};

TEST_F(ZethMotionViewTest, ScriptedStickUpWalksAwayFromTheCamera)
{
    Floor();
    const Vector3 start(-30, 0, -30);
    auto zeth = Alien(start);
    zeth->mpPlayer = mpLocal;
    LookAt(start);
    const Vector3 camera = mpLocal->GetView()->GetPositionRef();

    Qorv::Tools::InputScriptWriter script;
    script.Add(1, "remote0", "stick.y", 1.0f);
    ASSERT_TRUE(Input::LoadScriptText(script.Text().c_str(), "stick.script")) << Input::LastScriptError();
    for (int frame = 0; frame < 3; ++frame)
        Poll();
    zeth->Tick(30);

    // Running along the camera's horizontal forward (+x +z here), away from it.
    const Vector3 v = zeth->mVelocity;
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    ASSERT_NEAR(mParams.mfRunRate, speed, 1e-3f);
    EXPECT_NEAR(v.x / speed, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(v.z / speed, std::sqrt(0.5f), 1e-3f);
    const Vector3 before = start - camera;
    const Vector3 after = zeth->mPosition - camera;
    EXPECT_GT(after.x * after.x + after.z * after.z, before.x * before.x + before.z * before.z);
    Input::SelectBackend(Input::kBackendManual);
    Input::SetRemoteConnected(0, true);
}

TEST_F(ZethMotionViewTest, AStandingAlienFacingTheCameraWalksOffThatWay)
{
    Floor();
    const Vector3 start(-30, 0, 30);
    auto zeth = Alien(start);
    zeth->mpPlayer = mpLocal;
    LookAt(start);
    zeth->mFaceTargetTimer.SetDuration(5000);
    zeth->mFaceTargetTimer.Start();
    zeth->Tick(30);
    EXPECT_TRUE(zeth->GetFlagsB().mbFacingCamera);
    EXPECT_NEAR(Qorv::kPi / 4.0f, zeth->GetYaw(), 1e-3f);
    EXPECT_NEAR(Qorv::kPi / 4.0f, zeth->mfMotionYaw, 1e-3f);

    bool rule = true;
    zeth->mFaceTargetTimer.Expire();
    EXPECT_NEAR(zeth->mfMotionYaw, zeth->_getDesiredFacing(rule), 1e-6f);
    EXPECT_FALSE(rule);
    EXPECT_FALSE(zeth->GetFlagsB().mbFacingCamera);
}
