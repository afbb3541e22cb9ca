// Cannon shells (the landing they predict and announce, the refinement ray,
// the guard against gravity that does not pull down, the proximity burst) and
// grenades (the continuous spin, the bounce off owned bodies and the death on
// the world).
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/visual/CMesh.h"
#include "game/actors/CGameOid.h"
#include "game/state/QexPhysics.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileCannonAmmo.h"
#include "game/weapons/projectiles/CProjectileGrenade.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/MissileWarning.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Shape.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kShellTick = 1.0f / 30.0f;
constexpr float kShellPi = 3.14159265358979f;

CGameRigidBody* ShellBody(CRigidBodyOwner* owner, const Vector3& pos, float size, uint32_t layer, bool box = false)
{
    using namespace Qorv::PhysicsKit;
    BodyDesc desc;
    desc.shape = box ? Shape::CreateBox(Vec3{size, size, size}) : Shape::CreateSphere(size);
    desc.position = Vec3{pos.x, pos.y, pos.z};
    desc.motion = MotionKind::Fixed;
    desc.filterInfo = CalcFilterInfo(layer, 0);
    CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
    desc.shape->RemoveReference();
    PhysicsManager::AddEntity(body);
    return body;
}

// A body owner of a given kind: an actor's part, or the level's collision.
class ShellOwner final : public CRigidBodyOwner
{
public:
    ShellOwner(int type, const Vector3& pos, float size, uint32_t layer = 1, bool box = false)
        : miType(type), mpBody(ShellBody(this, pos, size, layer, box))
    {}
    ~ShellOwner() { mpBody->Release(); }
    int GetRigidBodyOwnerType() const override { return miType; }

    int miType;
    CGameRigidBody* mpBody;
};

// The gun that fires: its body sits at the muzzle.
class ShellFirer : public CGameOid, public CRigidBodyOwner
{
public:
    ShellFirer() { mpBody = ShellBody(this, Vector3(0.0f, 0.0f, 0.0f), 1.0f, 1); }
    ~ShellFirer() override { mpBody->Release(); }
    void* GetAs(const void* classInfo) override { return CGameOid::GetAs(classInfo); }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAI; }

    CGameRigidBody* mpBody = nullptr;

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

class CannonShellTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        MissileWarning::Init();
        mShells.SetName("Shells");
        mShells.mfProximityExplosionRange = 2.0f;
        mShells.mbUseMissileWarning = true;
        mFX.SetName("ShellFX");
        mFX.mfCollisionRadius = 0.1f;
    }
    void TearDown() override
    {
        MissileWarning::Shutdown();
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    CProjectileCannonAmmo* Fire(const Vector3& from, const Vector3& dir, float speed, const CGameOid* firer = nullptr)
    {
        auto* shell = static_cast<CProjectileCannonAmmo*>(mShells.MakeObject());
        EXPECT_NE(nullptr, shell);
        if (!shell)
            return nullptr;
        shell->Initialize(from, dir, 1000.0f, speed, firer, &mFX);
        CGameObject::ManageObject(shell);
        shell->Enable();
        return shell;
    }
    // One tick; the death the shell had in it, read before the frame's end destroys it.
    CSimpleProjectile::EDeath Frame(CProjectileCannonAmmo* watched)
    {
        Tick(kShellTick);
        CGameObject::LockEnableDisable(true);
        CProjectileManager::Update(kShellTick);
        const CSimpleProjectile::EDeath death = watched ? watched->GetDeath() : CSimpleProjectile::kDeathNone;
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        return death;
    }

    CProjectileCannonAmmoArchetype mShells;
    CParamBlockProjectileFX mFX;
};

// R = v^2 sin 2a / -g on flat ground, straight up at the launch point; a point
// beyond the cube of half-size 200, a gravity that does not pull down or a
// shell that asks for no warning gives no site.
TEST_F(CannonShellTest, PredictsItsFlatGroundLandingAndAnnouncesItOnlyInsideTheCube)
{
    const float s = std::sqrt(0.5f);
    struct SCase
    {
        const char* name;
        float gravity;
        bool warn;
        Vector3 from;
        Vector3 dir;
        float speed;
        bool site;
        Vector3 impact;
        float time;
    };
    const SCase cases[] = {
        {"45 degrees", -9.8f, true, Vector3(0, 0, 0), Vector3(s, s, 0), 10.0f, true, Vector3(100.0f / 9.8f, 0, 0),
         2.0f * s * 10.0f / 9.8f},
        {"straight up", -9.8f, true, Vector3(5, 1, 5), Vector3(0, 1, 0), 30.0f, true, Vector3(5, 1, 5), 60.0f / 9.8f},
        {"landing beyond 200", -9.8f, true, Vector3(0, 0, 0), Vector3(0, s, s), 50.0f, false, Vector3(), 0.0f},
        {"no gravity", 0.0f, true, Vector3(0, 0, 0), Vector3(s, s, 0), 10.0f, false, Vector3(), 0.0f},
        {"gravity up", 9.8f, true, Vector3(0, 0, 0), Vector3(s, s, 0), 10.0f, false, Vector3(), 0.0f},
        {"no warning asked", -9.8f, false, Vector3(0, 0, 0), Vector3(s, s, 0), 10.0f, false, Vector3(), 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsManager::SetGravity(c.gravity);
        mShells.mbUseMissileWarning = c.warn;
        CProjectileCannonAmmo* shell = Fire(c.from, c.dir, c.speed);
        ASSERT_NE(nullptr, shell);
        ASSERT_EQ(c.site ? 1 : 0, MissileWarning::GetSiteCount());
        if (c.site)
        {
            const Vector3& at = MissileWarning::GetSite(0)->GetPos();
            EXPECT_NEAR(c.impact.x, at.x, 1e-3f);
            EXPECT_NEAR(c.impact.y, at.y, 1e-3f);
            EXPECT_NEAR(c.impact.z, at.z, 1e-3f);
            Vector3 position;
            float time = 0.0f;
            ASSERT_TRUE(shell->CalculatePredictedImpactPositionAndFlightTime(position, time));
            EXPECT_NEAR(c.time, time, 1e-4f);
        }
        CGameObject::DestroyObject(shell);
        EXPECT_EQ(0, MissileWarning::GetSiteCount()) << "the site goes with its shell";
    }
}

// Under the game's layer table the ray along the falling direction moves the
// prediction onto what it meets: the first static layer's ground before any
// other, the ground of a one-object collision world (the third layer) when the
// first has none there, and nothing that neither meets.
TEST_F(CannonShellTest, TheRefinementRayPutsTheLandingOnTheLevelsGround)
{
    ASSERT_NE(nullptr, PhysicsManager::gpFilter);
    QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
    PhysicsManager::SetGravity(-9.8f);
    const float reach = 100.0f / 9.8f;
    const float s = std::sqrt(0.5f);
    const uint32_t rayLayer = ISect::GetCurrentRaycastLayer();
    struct SBlock
    {
        uint32_t layer;
        float top;
    };
    struct SCase
    {
        const char* name;
        std::vector<SBlock> blocks;
        float landing; // height where the falling line meets it, 0 the flat-ground point
    };
    const SCase cases[] = {
        {"first static layer", {{1, 3.0f}}, 3.0f},
        {"one-object world, on the third layer", {{3, 3.0f}}, 3.0f},
        {"the first layer before a nearer third", {{1, 3.0f}, {3, 5.0f}}, 3.0f},
        {"a layer neither meets", {{2, 3.0f}}, 0.0f},
        {"nothing under it", {}, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ShellOwner>> ground;
        for (const SBlock& block : c.blocks)
            ground.push_back(std::make_unique<ShellOwner>(
                kRigidBodyOwnerCollisionWorld, Vector3(reach, block.top - 3.0f, 0.0f), 3.0f, block.layer, true));
        CProjectileCannonAmmo* shell = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(s, s, 0.0f), 10.0f);
        ASSERT_NE(nullptr, shell);
        ASSERT_EQ(1, MissileWarning::GetSiteCount());
        const Vector3& at = MissileWarning::GetSite(0)->GetPos();
        EXPECT_NEAR(c.landing, at.y, 1e-3f);
        EXPECT_NEAR(reach - c.landing, at.x, 1e-3f) << "where the falling line meets it";
        EXPECT_EQ(rayLayer, ISect::GetCurrentRaycastLayer()) << "the ray layer is put back";
        CGameObject::DestroyObject(shell);
    }
}

// A new shell is matched to the warnings by its flat-ground point, not by its
// refined landing. Two shells fired alike over flat ground share one marker;
// over a ledge 8 m up, where the falling line meets it 11.3 m from the
// flat-ground point, the second shell's point lies beyond the first marker's
// 10 m and it gets a marker of its own.
TEST_F(CannonShellTest, ANewShellIsMatchedToTheWarningsByItsFlatGroundPoint)
{
    ASSERT_NE(nullptr, PhysicsManager::gpFilter);
    QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
    PhysicsManager::SetGravity(-9.8f);
    const float reach = 100.0f / 9.8f;
    const float s = std::sqrt(0.5f);
    const struct
    {
        const char* name;
        float ledge; // top of the ground under the falling line, 0 flat
        int sites;
    } cases[] = {{"flat ground", 0.0f, 1}, {"a ledge 8 m up", 8.0f, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ShellOwner> ledge;
        if (c.ledge > 0.0f)
            ledge = std::make_unique<ShellOwner>(kRigidBodyOwnerCollisionWorld,
                                                 Vector3(reach - c.ledge, c.ledge - 3.0f, 0.0f), 3.0f, 1, true);
        CProjectileCannonAmmo* first = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(s, s, 0.0f), 10.0f);
        CProjectileCannonAmmo* second = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(s, s, 0.0f), 10.0f);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        ASSERT_EQ(c.sites, MissileWarning::GetSiteCount());
        for (int i = 0; i < c.sites; ++i)
            EXPECT_NEAR(c.ledge, MissileWarning::GetSite(i)->GetPos().y, 1e-3f) << "each marker on the ground";
        CGameObject::DestroyObject(first);
        CGameObject::DestroyObject(second);
    }
}

// Something within the proximity range of its path bursts it untouched, as a
// valid hit; its own body, the gun that fired it and trigger or sound zones
// never do.
TEST_F(CannonShellTest, BurstsWhenSomethingComesWithinItsProximityRange)
{
    mShells.mbUseMissileWarning = false;
    ShellFirer gun;
    CProjectileCannonAmmo* alone = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), 15.0f, &gun);
    ASSERT_NE(nullptr, alone);
    ASSERT_NE(nullptr, alone->GetProximityZone());
    for (int tick = 0; tick < 30; ++tick)
        ASSERT_EQ(CSimpleProjectile::kDeathNone, Frame(alone)) << tick;
    CGameObject::DestroyObject(alone);
    // Trigger and sound zones are volumes it flies through, as a level's reverb hall.
    for (int volume : {kRigidBodyOwnerTriggerZone, kRigidBodyOwnerDSPTriggerZone})
    {
        ShellOwner zone(volume, Vector3(0.0f, 0.0f, -3.0f), 4.0f);
        CProjectileCannonAmmo* through = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), 15.0f, &gun);
        ASSERT_NE(nullptr, through);
        for (int tick = 0; tick < 30; ++tick)
            ASSERT_EQ(CSimpleProjectile::kDeathNone, Frame(through)) << "owner type " << volume << ", tick " << tick;
        CGameObject::DestroyObject(through);
    }

    ShellOwner bystander(kRigidBodyOwnerAI, Vector3(1.5f, 0.0f, 12.0f), 0.2f);
    CProjectileCannonAmmo* shell = Fire(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 15.0f, &gun);
    ASSERT_NE(nullptr, shell);
    CSimpleProjectile::EDeath death = CSimpleProjectile::kDeathNone;
    float z = 0.0f;
    for (int tick = 0; tick < 60 && death == CSimpleProjectile::kDeathNone; ++tick)
    {
        z = shell->GetPosition().z;
        death = Frame(shell);
    }
    EXPECT_EQ(CSimpleProjectile::kDeathValidTarget, death);
    EXPECT_LT(z, 12.0f) << "before it came level with the bystander";
    EXPECT_GT(z, 9.0f);
}

class GrenadeTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        mGrenades.SetName("Grenades");
        mFX.SetName("GrenadeFX");
        mFX.mfCollisionRadius = 0.1f;
    }
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    CProjectileGrenade* Throw()
    {
        auto* grenade = static_cast<CProjectileGrenade*>(mGrenades.MakeObject());
        EXPECT_NE(nullptr, grenade);
        if (!grenade)
            return nullptr;
        grenade->Initialize(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 1000.0f, 5.0f, nullptr, &mFX);
        CGameObject::ManageObject(grenade);
        return grenade;
    }

    CProjectileGrenadeArchetype mGrenades;
    CParamBlockProjectileFX mFX;
};

// Two turns a second: each tick adds 4 pi dt, wrapped into [0, 2 pi] with no jump.
TEST_F(GrenadeTest, SpinsTwoTurnsASecondContinuouslyAcrossEachTurn)
{
    mFX.mpMeshArchetype = MakeMeshArchetype();
    CProjectileGrenade* grenade = Throw();
    ASSERT_NE(nullptr, grenade);
    ASSERT_NE(nullptr, grenade->GetMesh());
    const float step = 4.0f * kShellPi * kShellTick;
    int wraps = 0;
    float before = grenade->GetSpinAngle();
    for (int tick = 0; tick < 40; ++tick)
    {
        ASSERT_TRUE(grenade->Update(kShellTick));
        const float after = grenade->GetSpinAngle();
        EXPECT_GE(after, 0.0f);
        EXPECT_LE(after, 2.0f * kShellPi);
        float turned = after - before;
        if (turned < 0.0f)
        {
            turned += 2.0f * kShellPi;
            ++wraps;
        }
        EXPECT_NEAR(step, turned, 1e-4f) << tick;
        before = after;
    }
    EXPECT_EQ(2, wraps) << "40 ticks of 1/30 s are 2.67 turns";
}

// A body of an actor or object bounces it; the world (a body of no owner or
// the level's collision) ends it with the invalid-target death.
TEST_F(GrenadeTest, BouncesOffOwnedBodiesAndDiesOnTheWorld)
{
    ShellOwner actor(kRigidBodyOwnerAI, Vector3(0.0f, 0.0f, 5.0f), 0.5f);
    ShellOwner level(kRigidBodyOwnerCollisionWorld, Vector3(0.0f, 0.0f, 8.0f), 0.5f);
    CGameRigidBody* bare = ShellBody(nullptr, Vector3(0.0f, 0.0f, -8.0f), 0.5f, 1);
    struct SCase
    {
        const char* name;
        CGameRigidBody* body;
        bool dies;
    };
    const SCase cases[] = {
        {"an actor", actor.mpBody, false}, {"the level", level.mpBody, true}, {"no owner", bare, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CProjectileGrenade* grenade = Throw();
        ASSERT_NE(nullptr, grenade);
        SBodyEnterData contact{c.body, nullptr, 0xFFFFFFFFu};
        grenade->OnBodyEnter(&contact);
        grenade->UpdateCollidedObject();
        EXPECT_EQ(!c.dies, grenade->Update(kShellTick));
        EXPECT_EQ(c.dies ? CSimpleProjectile::kDeathInvalidTarget : CSimpleProjectile::kDeathNone, grenade->GetDeath());
        CGameObject::DestroyObject(grenade);
    }
    bare->Release();
}

} // namespace
