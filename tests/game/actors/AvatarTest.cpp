// The avatar base: activation (at once, pending through the deferred enable,
// dropped again in the same frame), the keyframed or dynamic body, teleports
// and Kill; and the least on-foot alien's start placement and figure.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CPlayer.h"
#include "game/vehicles/CGameOidUfo.h"
#include "engine/gfx/anim/Animation.h"
#include "platform/physics/Body.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Phantom.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// A player that only has an id.
class IdPlayer : public CPlayer
{
public:
    explicit IdPlayer(int id) { miPlayerId = id; }
    // Only sets the pointer. The avatar is not activated and does not learn of the player.
    void Drive(CGameOidLocalAvatar* avatar) { mpCurrentAvatar = avatar; }
    void Init(int playerId) override { miPlayerId = playerId; }
    void Shutdown() override {}
    void SystemTickUpdate() override {}
    void GameSimTickUpdate(float) override {}
    void GameRunUpdate(float) override {}
    void BeginSuspendGameplay() override {}
    void EndSuspendGameplay() override {}
    void BeginCutscene() override {}
    void EndCutscene() override {}
};

// Unlike a count of hits, this keeps every argument, the position included, because the Kill test
// checks each of them.
struct SAvatarHit
{
    float amount;
    EDamageAction action;
    EDamageType type;
    Vector3 at;
    EInflictorType inflictor;
};

// An avatar that records its activations and the damage it takes.
class RecordingAvatar : public CGameOidAvatar
{
public:
    // With true, Deactivate also disables the object; with false, it stays enabled but inactive.
    explicit RecordingAvatar(bool disableWhenDeactivated) : CGameOidAvatar(disableWhenDeactivated) {}
    void PerFrameUpdate(float) override {}
    // Sets the current and the maximum health together, so the avatar is at full health whatever
    // the value, zero included.
    void SetHealth(float health) { mfHealth = mfMaxHealth = health; }
    // Writes the avatar's position only. A body that already exists stays where it is until
    // UpdatePhysicsBody or a teleport moves it.
    void SetPosition(const Vector3& pos) { mPosition = pos; }
    void SetYaw(float yaw) { mfYaw = yaw; }
    using CGameOidAvatar::mbKeepUpdating;

    int miActivations = 0;
    int miDeactivations = 0;
    // Read inside _onActivate, so it shows what the hook could see at that moment and not what was
    // set later.
    CPlayer* mpPlayerWhenActivated = nullptr;
    std::vector<SAvatarHit> mHits;

protected:
    void _onActivate() override
    {
        ++miActivations;
        mpPlayerWhenActivated = GetPlayer();
    }
    void _onDeactivate() override { ++miDeactivations; }
    // Records the hit and leaves mfHealth as it is, so an avatar survives its own Kill here.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3& at,
                     EInflictorType inflictor) override
    {
        mHits.push_back({amount, action, type, at, inflictor});
    }
};

// Gives each test its own current render world, two players with ids 0 and 1, and avatars that the
// fixture owns.
class AvatarTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // The render world in force is kept so TearDown can put it back after deleting the test's
        // own.
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // The body parameters that MakeAvatar hands over by address. A test that wants another
        // motion type changes them before it makes its avatar.
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
    }
    void TearDown() override
    {
        // A test may end with the lock still held. It is released first so that it does not carry
        // over into the clean-up or the next test.
        CGameObject::LockEnableDisable(false);
        // The avatars go before the render world, because an enabled one is still registered
        // there.
        mAvatars.clear();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        GameWorldTest::TearDown();
    }
    RecordingAvatar& MakeAvatar(bool disableWhenDeactivated = true)
    {
        // The vector holds pointers, so the returned reference stays good when more avatars are
        // added, until mAvatars is cleared.
        mAvatars.emplace_back(new RecordingAvatar(disableWhenDeactivated));
        RecordingAvatar& avatar = *mAvatars.back();
        // Placed before the physics is set up. The tests count on (2, 0, 3) as the starting point.
        avatar.SetPosition(Vector3(2.0f, 0.0f, 3.0f));
        avatar.InitWalkerPhysics(&mSphere, 8, 0.5f, 1.0f);
        return avatar;
    }
    // The end of a frame: the deferred disables and enables take effect.
    static void EndFrame()
    {
        // The lock has to be off before the lists are worked through, so that the waiting enables
        // and disables can be carried out.
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
    }

    CPhysicsParams mSphere;
    IdPlayer mPlayer0{0};
    IdPlayer mPlayer1{1};
    std::vector<std::unique_ptr<RecordingAvatar>> mAvatars;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
};

TEST_F(AvatarTest, AnEnabledAvatarActivatesAtOnceAndKeepsItsFirstPlayer)
{
    RecordingAvatar& avatar = MakeAvatar();
    avatar.Enable();
    EXPECT_EQ(-1, avatar.GetPlayerId()) << "inactive: no player";
    EXPECT_TRUE(mpRenderWorld->IsRegistered(&avatar)) << "the enable draws it";

    // Player 1 comes first on purpose of the check: keeping id 1 cannot be confused with a zero
    // default or with the later call for player 0.
    avatar.Activate(&mPlayer1);
    avatar.Activate(&mPlayer0);
    EXPECT_TRUE(avatar.IsActive());
    EXPECT_EQ(1, avatar.miActivations) << "the second call is ignored";
    EXPECT_EQ(&mPlayer1, avatar.mpPlayerWhenActivated) << "the player is set before _onActivate";
    EXPECT_EQ(&mPlayer1, avatar.GetPlayer());
    EXPECT_EQ(1, avatar.GetPlayerId());
    EXPECT_EQ(nullptr, avatar.GetLocalPlayer()) << "not a local player";

    // What an active avatar holds: its sphere (lifted by the radius), the
    // ground phantom in the world, and an update registration.
    EXPECT_TRUE(avatar.GetISectOwner().IsEnabled());
    EXPECT_TRUE(avatar.GetISectOwner().IsRegistered());
    QorvTest::ExpectNearVector(Vector3(2.0f, 1.0f, 3.0f), avatar.GetISectOwner().mCentre, 1e-4f);
    EXPECT_FLOAT_EQ(0.5f, avatar.GetISectOwner().mfRadius);
    ASSERT_NE(nullptr, avatar.GetRaycastPhantom());
    EXPECT_TRUE(avatar.IsRaycastPhantomAdded());
    EXPECT_TRUE(avatar.IsRegisteredForUpdates());
    // The qualified call asks the update object's own flag. Plain IsActive would answer whether
    // the avatar is activated.
    EXPECT_TRUE(avatar.CUpdateObject::IsActive());

    avatar.Deactivate();
    EXPECT_FALSE(avatar.IsActive());
    EXPECT_EQ(1, avatar.miDeactivations);
    EXPECT_EQ(-1, avatar.GetPlayerId());
    EXPECT_FALSE(avatar.GetISectOwner().IsEnabled());
    EXPECT_FALSE(avatar.GetISectOwner().IsRegistered());
    EXPECT_FALSE(avatar.IsRaycastPhantomAdded());
    EXPECT_FALSE(avatar.IsRegisteredForUpdates());
    // MakeAvatar's default asks for this. The disable in turn takes the avatar out of the render
    // world.
    EXPECT_FALSE(avatar.IsEnabled()) << "disabled with its deactivation";
    EXPECT_FALSE(mpRenderWorld->IsRegistered(&avatar));

    // Calling again is harmless: _onDeactivate does not run a second time, and the count stays at
    // 1.
    avatar.Deactivate();
    EXPECT_EQ(1, avatar.miDeactivations) << "an inactive avatar is not deactivated again";
}

// An avatar out of the world (a deactivated alien sitting in a vehicle) still
// owns its ground phantom, its query sphere's body and its own body: the
// destructor frees them in every state.
TEST_F(AvatarTest, DestroyingAnAvatarFreesItsPhantomAndBodiesInEveryState)
{
    struct SCase
    {
        const char* name;
        bool disableWhenDeactivated;
        bool deactivate;
    };
    const SCase cases[] = {
        {"active, in the world", true, false},
        {"deactivated and disabled", true, true},
        {"deactivated but kept enabled", false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both counts cover every live object, so they are taken before the avatar is made and
        // compared again once it is gone.
        const int phantoms = Qorv::PhysicsKit::Phantom::GetLiveCount();
        const int bodies = Qorv::PhysicsKit::Body::GetLiveCount();
        RecordingAvatar& avatar = MakeAvatar(c.disableWhenDeactivated);
        avatar.Enable();
        avatar.Activate(&mPlayer0);
        ASSERT_TRUE(avatar.IsRaycastPhantomAdded());
        EXPECT_EQ(phantoms + 1, Qorv::PhysicsKit::Phantom::GetLiveCount());
        // Only a rise is required, since the number of bodies is not fixed here, whereas the
        // phantom count must go up by exactly one.
        EXPECT_LT(bodies, Qorv::PhysicsKit::Body::GetLiveCount());
        if (c.deactivate)
        {
            // Taking the phantom and the sphere out of the world does not free them. The asserts
            // make sure the destructor really meets that state.
            avatar.Deactivate();
            ASSERT_FALSE(avatar.IsRaycastPhantomAdded());
            ASSERT_FALSE(avatar.GetISectOwner().IsRegistered());
        }
        // Runs the destructor and ends the life of the reference above. In the first case the
        // avatar is destroyed while still active, with no Deactivate before it.
        mAvatars.clear();
        EXPECT_EQ(phantoms, Qorv::PhysicsKit::Phantom::GetLiveCount());
        EXPECT_EQ(bodies, Qorv::PhysicsKit::Body::GetLiveCount());
    }
}

TEST_F(AvatarTest, ADisabledAvatarActivatesWhenTheFrameEnablesIt)
{
    RecordingAvatar& avatar = MakeAvatar();
    // With the lock on, the enable that Activate asks for has to wait. The activation then waits
    // with it, and _onActivate has not run yet.
    CGameObject::LockEnableDisable(true);
    avatar.Activate(&mPlayer0);
    EXPECT_TRUE(avatar.IsActivationPending());
    EXPECT_FALSE(avatar.IsActive());
    EXPECT_EQ(0, avatar.miActivations);
    EXPECT_EQ(nullptr, avatar.GetPlayer()) << "only an active avatar has a player";

    // The deferred enable finishes the activation with the player given earlier, so no second
    // Activate is needed.
    EndFrame();
    EXPECT_TRUE(avatar.IsEnabled());
    EXPECT_TRUE(avatar.IsActive());
    EXPECT_FALSE(avatar.IsActivationPending());
    EXPECT_EQ(1, avatar.miActivations);
    EXPECT_EQ(0, avatar.GetPlayerId());

    // Disabling an active avatar deactivates it.
    avatar.Disable();
    EXPECT_FALSE(avatar.IsActive());
    EXPECT_EQ(1, avatar.miDeactivations);
    EXPECT_EQ(nullptr, avatar.GetPlayer());
}

TEST_F(AvatarTest, ActivatingAndDeactivatingADisabledAvatarInOneFrameNeverActivatesIt)
{
    // Both settings are tried because they differ in the end state, though neither may ever reach
    // _onActivate.
    for (const bool disableWhenDeactivated : {true, false})
    {
        SCOPED_TRACE(disableWhenDeactivated ? "disabled when deactivated" : "left enabled");
        RecordingAvatar& avatar = MakeAvatar(disableWhenDeactivated);
        CGameObject::LockEnableDisable(true);
        avatar.Activate(&mPlayer0);
        // The avatar was only pending, so this drops the request. There was no activation to undo,
        // and miDeactivations stays 0 too.
        avatar.Deactivate();
        EXPECT_FALSE(avatar.IsActivationPending());
        EndFrame();
        EXPECT_EQ(0, avatar.miActivations);
        EXPECT_EQ(0, avatar.miDeactivations);
        EXPECT_FALSE(avatar.IsActive());
        EXPECT_EQ(-1, avatar.GetPlayerId());
        EXPECT_FALSE(avatar.GetISectOwner().IsEnabled());
        // With true the avatar ends up disabled. With false the deferred enable still goes
        // through, leaving it enabled but inactive.
        EXPECT_EQ(!disableWhenDeactivated, avatar.IsEnabled());
    }
}

TEST_F(AvatarTest, TheBodyIsCreatedOnceAndPutIntoTheWorldOnce)
{
    RecordingAvatar& avatar = MakeAvatar();
    // Set before the body exists, so the new body has to take over the yaw as well as the
    // position.
    avatar.SetYaw(0.5f);
    avatar.EnablePhysicsBody();
    ASSERT_TRUE(avatar.IsPhysicsBodyInWorld());
    // Kept to prove further down that the same body comes back after a disable.
    CGameRigidBody* body = avatar.GetPhysicsBody().GetRigidBody();
    ASSERT_NE(nullptr, body);
    EXPECT_TRUE(body->IsInWorld());
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, body->GetMotionKind());
    EXPECT_FALSE(avatar.IsPhysicsBodyDynamic());
    Vector3 at;
    avatar.GetPhysicsBody().GetPos(at);
    QorvTest::ExpectNearVector(Vector3(2.0f, 0.0f, 3.0f), at, 1e-4f);
    Qorv::Quat rot;
    avatar.GetPhysicsBody().GetRot(rot);
    EXPECT_NEAR(0.5f, Qorv::muGetYawFromQuat(rot), 1e-5f);

    // The avatar drives the keyframed body (there at the step's end); a second
    // enable neither resets nor re-adds it.
    avatar.SetPosition(Vector3(2.0f, 0.0f, 4.0f));
    // For a keyframed body this only sets the target; the step in Tick brings the body to z = 4.
    avatar.UpdatePhysicsBody(QorvTest::kTick30Hz);
    Tick();
    // The avatar is now at z = 9 with no update sent to the body. Had the second enable placed the
    // body anew, it would be read at 9; it is still at 4.
    avatar.SetPosition(Vector3(2.0f, 0.0f, 9.0f));
    avatar.EnablePhysicsBody();
    avatar.GetPhysicsBody().GetPos(at);
    QorvTest::ExpectNearVector(Vector3(2.0f, 0.0f, 4.0f), at, 1e-4f);
    EXPECT_TRUE(body->IsInWorld());

    // Removes the body from the world without freeing it, which is why the next enable can put the
    // same pointer back.
    avatar.DisablePhysicsBody();
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_FALSE(avatar.IsPhysicsBodyInWorld());
    avatar.EnablePhysicsBody();
    EXPECT_EQ(body, avatar.GetPhysicsBody().GetRigidBody()) << "created only once in the avatar's life";
    EXPECT_TRUE(body->IsInWorld());
}

TEST_F(AvatarTest, ADynamicBodyIsKeyframedAndStillAfterDeactivation)
{
    // Changed before MakeAvatar, which passes these parameters on to the avatar.
    mSphere.muMotionType = CPhysicsParams::kMotionDynamic;
    // Passing false keeps the avatar enabled, so the change of the body comes from the
    // deactivation and not from a disable.
    RecordingAvatar& avatar = MakeAvatar(false);
    avatar.Enable();
    avatar.Activate(&mPlayer0);
    avatar.EnablePhysicsBody();
    ASSERT_TRUE(avatar.IsPhysicsBodyInWorld());
    EXPECT_TRUE(avatar.IsPhysicsBodyDynamic());
    CGameRigidBody* body = avatar.GetPhysicsBody().GetRigidBody();
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Dynamic, body->GetMotionKind());

    // The body drives the avatar while it is dynamic.
    const Vector3 push(3.0f, 0.0f, 0.0f);
    // The push points along +x from x = 2, so any x above 2 after the step shows that the body
    // moved and that UpdateFromPhysicsBody copied its place back to the avatar.
    avatar.EnableDynamics(&push);
    Tick();
    avatar.UpdateFromPhysicsBody();
    Vector3 moved;
    avatar.GetProvidedPos(moved);
    EXPECT_GT(moved.x, 2.0f);

    // Two things must happen to the body: it becomes keyframed, and its speed is cleared. A
    // keyframed body that kept the velocity from the push would go on drifting with nobody driving
    // it.
    avatar.Deactivate();
    EXPECT_FALSE(avatar.IsPhysicsBodyDynamic());
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, body->GetMotionKind());
    Vector3 velocity;
    body->GetLinearVelocity(velocity);
    QorvTest::ExpectNearVector(Vector3(0.0f, 0.0f, 0.0f), velocity, 1e-4f);
}

TEST_F(AvatarTest, ABodyWithoutParametersIsNeverMade)
{
    RecordingAvatar& avatar = MakeAvatar();
    // Replaces the walker set-up from MakeAvatar with a flyer that has no body parameters.
    avatar.InitFlyerPhysics(nullptr, 8, 0.5f, 1.0f);
    EXPECT_FALSE(avatar.IsWalker());
    avatar.EnablePhysicsBody();
    EXPECT_FALSE(avatar.IsPhysicsBodyCreated());
    EXPECT_FALSE(avatar.IsPhysicsBodyInWorld());
    // Both directions of the body update must cope with there being no body, and must leave the
    // avatar at (2, 0, 3).
    avatar.UpdatePhysicsBody(QorvTest::kTick30Hz);
    avatar.UpdateFromPhysicsBody();
    Vector3 at;
    avatar.GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(2.0f, 0.0f, 3.0f), at, 1e-4f);
}

TEST_F(AvatarTest, TeleportsMoveTheBodyAndSphereAndKeepTheVelocity)
{
    RecordingAvatar& avatar = MakeAvatar();
    avatar.Enable();
    avatar.Activate(&mPlayer0);
    // The body has to exist and be in the world, otherwise the teleport would have only the avatar
    // and its sphere to move.
    avatar.EnablePhysicsBody();

    Qorv::Quat turned;
    Qorv::muBuildQuatFromYaw(turned, 1.25f);
    // The (9, 0, 0) passed here does not become the avatar's velocity, which is still zero when
    // read below.
    avatar.ControlTeleport(Vector3(-5.0f, 2.0f, 7.0f), turned, Vector3(9.0f, 0.0f, 0.0f));
    Vector3 at;
    avatar.GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(-5.0f, 2.0f, 7.0f), at, 1e-4f);
    EXPECT_NEAR(1.25f, avatar.GetYaw(), 1e-5f);
    // Read without a Tick in between: a teleport sets the body's place at once, unlike
    // UpdatePhysicsBody, which needs the step.
    avatar.GetPhysicsBody().GetPos(at);
    QorvTest::ExpectNearVector(Vector3(-5.0f, 2.0f, 7.0f), at, 1e-4f);
    Qorv::Quat rot;
    avatar.GetPhysicsBody().GetRot(rot);
    EXPECT_NEAR(1.25f, Qorv::muGetYawFromQuat(rot), 1e-5f);
    // The sphere keeps its height of 1 above the avatar: y = 2 becomes 3, just as 0 became 1 at
    // the start position.
    QorvTest::ExpectNearVector(Vector3(-5.0f, 3.0f, 7.0f), avatar.GetISectOwner().mCentre, 1e-4f);
    Vector3 velocity;
    avatar.GetVelocity(velocity);
    // The avatar's own velocity stays.
    QorvTest::ExpectNearVector(Vector3(0.0f, 0.0f, 0.0f), velocity, 1e-4f);

    // The overload without a rotation moves the body too, and the 1.25 from the first teleport
    // must survive it.
    avatar.ControlTeleport(Vector3(1.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(1.25f, avatar.GetYaw(), 1e-5f) << "a teleport without a rotation keeps the yaw";
    avatar.GetPhysicsBody().GetPos(at);
    QorvTest::ExpectNearVector(Vector3(1.0f, 0.0f, 1.0f), at, 1e-4f);
}

TEST_F(AvatarTest, KillDealsTheWholeHealthFromNobodyAtTheAvatar)
{
    // Zero health is the edge case: Kill still deals one hit, of amount 0, and does not skip an
    // avatar that has nothing left.
    for (const float health : {30.0f, 0.0f})
    {
        RecordingAvatar& avatar = MakeAvatar();
        avatar.SetHealth(health);
        avatar.Kill();
        ASSERT_EQ(1u, avatar.mHits.size());
        EXPECT_EQ(health, avatar.mHits[0].amount);
        EXPECT_EQ(kDamageActionPlain, avatar.mHits[0].action);
        EXPECT_EQ(kDamageStandard, avatar.mHits[0].type);
        EXPECT_EQ(kInflictorNone, avatar.mHits[0].inflictor);
        QorvTest::ExpectNearVector(Vector3(2.0f, 0.0f, 3.0f), avatar.mHits[0].at, 1e-4f);
    }
}

TEST_F(AvatarTest, AKeepUpdatingAvatarStaysRegisteredWhileInactive)
{
    RecordingAvatar& avatar = MakeAvatar(false);
    // Set before Enable, since it is the enable that registers such an avatar for updates without
    // any activation.
    avatar.mbKeepUpdating = true;
    avatar.Enable();
    EXPECT_TRUE(avatar.IsRegisteredForUpdates()) << "registered by the enable";
    avatar.Activate(&mPlayer0);
    // Made with false, the avatar stays enabled here, and with it the registration. Only the
    // Disable below ends that.
    avatar.Deactivate();
    EXPECT_TRUE(avatar.IsRegisteredForUpdates());
    avatar.Disable();
    EXPECT_FALSE(avatar.IsRegisteredForUpdates());
}

TEST_F(AvatarTest, ALocalAvatarStaysMarkedDeadUntilItIsReset)
{
    CGameOidUfo saucer;
    saucer.SetPosition(Vector3(1.0f, 5.0f, 2.0f));
    // A player without an avatar reports the origin. The zero tolerance asks for exact values here
    // and after Drive.
    QorvTest::ExpectNearVector(Vector3(0.0f, 0.0f, 0.0f), mPlayer0.GetCharacterPos(), 0.0f);
    mPlayer0.Drive(&saucer);
    QorvTest::ExpectNearVector(Vector3(1.0f, 5.0f, 2.0f), mPlayer0.GetCharacterPos(), 0.0f);

    EXPECT_FALSE(saucer.IsAvatarDead());
    // The saucer was never activated; Die marks it dead and empties its health even so.
    saucer.Die(kInflictorPlayer1);
    EXPECT_TRUE(saucer.IsAvatarDead());
    EXPECT_EQ(0.0f, saucer.GetHealth());
    // Undoes both effects of Die: the mark is cleared and the health goes back to the maximum.
    saucer.ResetAvatar();
    EXPECT_FALSE(saucer.IsAvatarDead());
    EXPECT_EQ(saucer.GetMaxHealth(), saucer.GetHealth());
}

// ---- the on-foot alien ----

class ZethTest : public AvatarTest
{
protected:
    void SetUp() override
    {
        AvatarTest::SetUp();
        // Noted before the new mode is built, so that TearDown can restore it.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        // The slots are static and could hold entries from elsewhere. Cleared first, they give the
        // archetype the idle animation alone.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mpIdle = QorvTest::MakeTestAnimation(1.0f);
        std::snprintf(CAnimObjectArchetype::saSlots[0].macName, CAnimObjectArchetype::kNameSize, "idle");
        CAnimObjectArchetype::saSlots[0].mpAnim = mpIdle.get();
        // The archetype takes its model and animation from the static scratch and slots, so those
        // are filled before this and PostStuff run.
        mpFigure.reset(new CAnimObjectArchetype());
        mpFigure->PostStuff();
        // Emptied again so that an archetype built later does not pick up this idle animation.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
    }
    void TearDown() override
    {
        // The aliens go first, since their figures come from the archetype. The archetype goes
        // before the animation it was given by raw pointer, and the mode is switched back before
        // it is deleted.
        mZeths.clear();
        // The registry holds a plain pointer, so the locator has to be taken out before it is
        // freed.
        if (mpLocator)
            CObjectRegistry::spCurrentManager->RemoveObject(mpLocator.get());
        mpLocator.reset();
        mpFigure.reset();
        mpIdle.reset();
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        AvatarTest::TearDown();
    }
    void PlaceStartLocator(const Vector3& pos, float yaw)
    {
        mpLocator.reset(new CLocator());
        mpLocator->SetName("LOC_PlayerStartPos");
        mpLocator->SetControlPos(pos);
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, yaw);
        mpLocator->SetControlRot(rot);
        // Registered last, once name, position and rotation are in place. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(mpLocator.get()));
    }
    CGameOidZeth& MakeZeth()
    {
        mZeths.emplace_back(new CGameOidZeth());
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. Init
        // answers 0 on success.
        EXPECT_EQ(0u, mZeths.back()->Init());
        return *mZeths.back();
    }

    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    std::unique_ptr<Qorv::Animation> mpIdle;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::unique_ptr<CLocator> mpLocator;
    std::vector<std::unique_ptr<CGameOidZeth>> mZeths;
};

TEST_F(ZethTest, EachAlienStartsTenUnitsFurtherAlongXFromTheStartLocator)
{
    struct SCase
    {
        const char* name;
        bool locator;
        Vector3 start;
        float yaw;
    };
    const SCase cases[] = {
        {"at the locator", true, Vector3(-10.0f, 0.0f, -8.0f), 0.75f},
        {"without one", false, Vector3(0.0f, 0.0f, 0.0f), 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.locator)
            PlaceStartLocator(Vector3(-10.0f, 0.0f, -8.0f), 0.75f);
        // The offset along x grows with the number of live aliens, the new one counted, so the
        // expected places hold only if this starts at 0.
        const uint32_t before = CGameOidZeth::suZethDebugCount;
        ASSERT_EQ(0u, before) << "no alien is left from another test";
        CGameOidZeth& first = MakeZeth();
        CGameOidZeth& second = MakeZeth();
        EXPECT_EQ(2u, CGameOidZeth::suZethDebugCount);
        Vector3 at;
        first.GetProvidedPos(at);
        // With the locator at x = -10 the first alien stands at -10 + 10 = 0 and the second at -10
        // + 20 = 10. Without a locator they stand at 10 and 20.
        QorvTest::ExpectNearVector(c.start + Vector3(10.0f, 0.0f, 0.0f), at, 1e-4f);
        second.GetProvidedPos(at);
        QorvTest::ExpectNearVector(c.start + Vector3(20.0f, 0.0f, 0.0f), at, 1e-4f);
        EXPECT_NEAR(c.yaw, first.GetYaw(), 1e-5f);
        Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, c.yaw);
        // The aim follows the start yaw from the outset, before any tick has run.
        QorvTest::ExpectNearVector(heading, first.GetAimVector(), 1e-4f);
        EXPECT_EQ(CGameOid::kTagZeth, first.GetGameOidType());
        // Destroying the aliens lowers the count again. The next case needs it back at 0 for its
        // own offsets.
        mZeths.clear();
        EXPECT_EQ(before, CGameOidZeth::suZethDebugCount);
        // The second case must find no locator, so this one is removed before the loop goes round.
        if (mpLocator)
            CObjectRegistry::spCurrentManager->RemoveObject(mpLocator.get());
        mpLocator.reset();
    }
}

TEST_F(ZethTest, TheFigurePlaysIdleAndIsShownAtTheAlienOnlyWhileADriverHasIt)
{
    // Has to be set before MakeZeth, which is when the alien gets its figure from this archetype.
    mpMode->mpZethArchetype = mpFigure.get();
    CGameOidZeth& zeth = MakeZeth();
    ASSERT_NE(nullptr, zeth.GetVisual());
    CAnimObject* figure = zeth.GetAnimOb();
    ASSERT_EQ(static_cast<CVisual*>(figure), zeth.GetVisual());
    EXPECT_EQ(figure, zeth.GetAs(&CAnimObject::s_ClassInfo)) << "an animated-object cast yields the figure";
    EXPECT_FALSE(figure->IsEnabled()) << "hidden until a player takes it";
    EXPECT_STREQ("idle", figure->GetCurAnimRefName());

    // Switched on only now, so the steps of making the alien are left out of the search below.
    Qorv::CallTrace::Enable(true);
    // The lock is off, so the disabled alien is enabled and activated within this one call, and
    // the figure is shown with it.
    zeth.Activate(&mPlayer0);
    EXPECT_TRUE(zeth.IsEnabled());
    EXPECT_TRUE(zeth.IsActive());
    EXPECT_TRUE(figure->IsEnabled());
    int activations = 0;
    // The trace may hold steps of other calls too, so the activation is found by name and must
    // occur exactly once.
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        if (std::string(Qorv::CallTrace::Step(i)) == "CGameOidZeth::_onActivate")
        {
            ++activations;
            EXPECT_EQ(0, Qorv::CallTrace::Arg(i, 0)) << "the player id";
        }
    EXPECT_EQ(1, activations);
    Qorv::CallTrace::Enable(false);

    // The tick places the figure where the alien stands.
    Qorv::Quat turned;
    Qorv::muBuildQuatFromYaw(turned, 1.0f);
    // Moves the alien alone. The figure catches up in the next tick, hence the single Run before
    // its place is read.
    zeth.ControlTeleport(Vector3(4.0f, 0.0f, 4.0f), turned, Vector3(0.0f, 0.0f, 0.0f));
    Run(1, QorvTest::kTick30Hz);
    Vector3 at;
    figure->GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(4.0f, 0.0f, 4.0f), at, 1e-4f);
    Qorv::Quat rot;
    figure->GetProvidedRot(rot);
    EXPECT_NEAR(1.0f, Qorv::muGetYawFromQuat(rot), 1e-5f);

    zeth.Deactivate();
    EXPECT_FALSE(zeth.IsEnabled()) << "the alien is disabled with its deactivation";
    EXPECT_FALSE(figure->IsEnabled());
}

TEST_F(ZethTest, WithoutAnAnimatedArchetypeTheAlienHasNoFigure)
{
    // A plain mesh archetype makes a visual that is no animated object.
    mpMode->mpZethArchetype = MakeMeshArchetype();
    CGameOidZeth& zeth = MakeZeth();
    // The archetype did exist, but a visual that is no animated object is not kept, so even
    // GetVisual answers null.
    EXPECT_EQ(nullptr, zeth.GetVisual());
    EXPECT_EQ(nullptr, zeth.GetAnimOb());
    // Activation and a tick would show and place the figure; with none, both must still work.
    zeth.Activate(&mPlayer0);
    Run(1, QorvTest::kTick30Hz);
    EXPECT_TRUE(zeth.IsActive());
}

} // namespace
