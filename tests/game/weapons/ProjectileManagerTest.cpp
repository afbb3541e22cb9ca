// Projectiles and their manager: the order of the end-of-tick death checks,
// unlimited lifetimes, the deferred entry into the 1,025-slot table, the full
// table, removal while the pass runs, the cutscene purge; the looks block's
// link check and the flight rotation; missile landing warnings.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math/QuatMath.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CPlayer.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "game/weapons/projectiles/MissileWarning.h"
#include "game/state/CParamBlockWorld.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Moves straight at its speed and then runs the shared death checks, unless a
// test scripts its answer; every call is counted.
class ProjTestProjectile : public CSimpleProjectile
{
public:
    // Reports the deletion through a bool the caller owns, so a test can check it without touching
    // the freed object. That bool has to live at least as long as the projectile.
    ~ProjTestProjectile() override
    {
        if (mpDestroyed)
            *mpDestroyed = true;
    }

    // Returning false is how a projectile asks the manager to retire it. The hook runs before the
    // scripted answer, so a test can count or interfere in either mode. A scripted projectile
    // neither moves nor runs the death checks, so its GetDeath says nothing about why it was
    // retired.
    bool Update(float dt) override
    {
        ++miUpdates;
        if (mOnUpdate)
            mOnUpdate();
        if (mbScripted)
            return mbAnswer;
        // The distance is added before the checks, so the range test already sees this tick's
        // movement: speed 1 and dt 0.1 exceed a range of 0.05 on the first call. Only the distance
        // grows here; the position stays where the test put it.
        mfDistanceTravelled += mfSpeed * dt;
        return _checkDeathCauses(dt, kDeathInvalidTarget);
    }
    void UpdateCollidedObject() override { ++miCollidedCalls; }
    // Raises the flag and nothing more; the tests read the resulting cause after the next Update,
    // where the checks run.
    void MarkDead() { _setProjectileFlags(kFlagProjectileDead); }

    int miUpdates = 0;
    int miCollidedCalls = 0;
    // While this is set, Update returns mbAnswer as it stands.
    bool mbScripted = false;
    bool mbAnswer = true;
    bool* mpDestroyed = nullptr;
    std::function<void()> mOnUpdate;
};

class ProjTestArchetype : public CSimpleProjectileArchetype
{
protected:
    // Each archetype derived from this one makes a ProjTestProjectile, which is what makes the
    // static_cast on MakeObject's result valid in the tests.
    CGameObject* _makeObject() override { return new ProjTestProjectile(); }
};

class ProjTestFallingArchetype : public ProjTestArchetype
{
public:
    bool IsProjectileUsingGravity() const override { return true; }
};

class ProjTestFX : public CParamBlockSimpleProjectileFX
{
public:
    // Opens the protected link check to the tests. They expect 0 for an accepted block and
    // 0xFFFFFFFF for a refused one.
    uint32_t Link() { return _onLink(); }
};

// The least object that can be instantiated: it stands still, has one point of health and ignores
// damage and Kill. It serves as a firer that is no avatar and as the shell a landing warning is
// tied to.
class ProjTestShell : public CGameOid
{
public:
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

class ProjTestPlayer : public CPlayer
{
public:
    // Ids count from zero: the test that passes 1 expects kInflictorPlayer2.
    explicit ProjTestPlayer(int id) { miPlayerId = id; }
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

class ProjTestAvatar : public CGameOidAvatar
{
public:
    ProjTestAvatar() : CGameOidAvatar(false) {}
    void PerFrameUpdate(float) override {}
    // Stores a plain pointer without owning the player, so it must be cleared before the player
    // goes away; null means nobody is in control.
    void ControlledBy(CPlayer* player) { mpPlayer = player; }

protected:
    void _onActivate() override {}
    void _onDeactivate() override {}
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// A soldier or any other human of a designer type.
class ProjTestHuman : public CGameOidAIHuman
{
public:
    explicit ProjTestHuman(int32_t type) { miDesignerType = type; }
};

class ProjectileManagerTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        mArchetype.SetName("ShotArch");
    }
    // Destruction flags that outlive the test body: projectiles still listed
    // at its end are destroyed by the teardown's shutdown.
    bool& Flag(int i) { return mabDestroyed[i]; }
    // A fixture member, so it is still there when TearDown's shutdown runs the projectiles'
    // destructors. Flag does no bounds check: indices run from 0 to 7.
    bool mabDestroyed[8] = {};

    // The order matters: the manager goes first because its shutdown destroys projectiles that are
    // still listed, then the dead objects are purged, and only then does the base fixture take
    // down the object model they live in.
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        MissileWarning::Shutdown();
        CWaterHeightManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        CGameTimer::Reset();
    }

    // Made by the archetype and fired at the origin along +z; managed so that the
    // end of the test frees what the manager did not.
    ProjTestProjectile* Fire(CSimpleProjectileArchetype& archetype, float range = 100.0f, float speed = 1.0f,
                             bool* destroyed = nullptr)
    {
        auto* projectile = static_cast<ProjTestProjectile*>(archetype.MakeObject());
        EXPECT_NE(nullptr, projectile);
        if (!projectile)
            return nullptr;
        // Set before Initialize, so that the deletion is reported whatever happens to the
        // projectile from here on.
        projectile->mpDestroyed = destroyed;
        projectile->Initialize(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 1.0f), range, speed, nullptr,
                               nullptr);
        CGameObject::ManageObject(projectile);
        return projectile;
    }
    // Fired during a frame: it joins the table when the frame ends.
    ProjTestProjectile* FireAndEnable(bool* destroyed = nullptr, CSimpleProjectileArchetype* archetype = nullptr)
    {
        // A null archetype selects the fixture's own one; range 100 and speed 1 keep the range
        // check out of short tests.
        ProjTestProjectile* projectile = Fire(archetype ? *archetype : mArchetype, 100.0f, 1.0f, destroyed);
        // Enable under the lock is only queued. The lock has to be released before
        // MaintainDefferedLists carries the request out and the projectile gets its slot, so the
        // calls must stay in this order.
        CGameObject::LockEnableDisable(true);
        projectile->Enable();
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        return projectile;
    }
    // One frame: the manager's pass under the lock, then the deferred work.
    static void Frame(float dt = 0.1f)
    {
        // Checks on destruction flags and on the table belong after this whole sequence, since
        // objects that leave during the pass may be finished off only by the deferred work at the
        // end.
        CGameObject::LockEnableDisable(true);
        CProjectileManager::Update(dt);
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
    }
    static CProjectileManager& Manager() { return *CProjectileManager::Instance(); }

    ProjTestArchetype mArchetype;
};

TEST_F(ProjectileManagerTest, DeathChecksRunLifetimeDeadRangeWaterInThatOrder)
{
    CWaterHeightManager::Init(); // sea level -80
    struct Case
    {
        float lifetime;
        bool dead;
        bool outOfRange;
        bool underWater;
        CSimpleProjectile::EDeath expected;
    };
    const Case cases[] = {
        {0.05f, true, true, true, CSimpleProjectile::kDeathLifetime},
        {0.0f, true, true, true, CSimpleProjectile::kDeathInvalidTarget},
        {0.0f, false, true, true, CSimpleProjectile::kDeathOutOfRange},
        {-1.0f, false, false, true, CSimpleProjectile::kDeathWater},
        {5.0f, false, false, false, CSimpleProjectile::kDeathNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "expected cause " << c.expected);
        mArchetype.mfLifetime = c.lifetime;
        // One tick covers 0.1 units at the default speed of 1, which is beyond 0.05 but far inside
        // 100.
        ProjTestProjectile* p = Fire(mArchetype, c.outOfRange ? 0.05f : 100.0f);
        if (c.dead)
            p->MarkDead();
        // Twenty units below the sea level of -80. The test projectile's Update leaves the
        // position alone, so it is still under water when the checks run.
        if (c.underWater)
            p->SetPos(Qorv::Vector3(0.0f, -100.0f, 0.0f), 0.0f);
        // Update may return true only when no cause was found, so the answer and the recorded
        // cause are checked against each other.
        EXPECT_EQ(c.expected == CSimpleProjectile::kDeathNone, p->Update(0.1f));
        EXPECT_EQ(c.expected, p->GetDeath());
    }
}

TEST_F(ProjectileManagerTest, ALifetimeOfZeroOrLessNeverExpires)
{
    for (float lifetime : {0.0f, -3.0f})
    {
        mArchetype.mfLifetime = lifetime;
        // The huge range keeps the range check out of the way: 100 ticks of one second at speed 1
        // cover just 100 units.
        ProjTestProjectile* p = Fire(mArchetype, 1.0e9f);
        for (int tick = 0; tick < 100; ++tick)
            ASSERT_TRUE(p->Update(1.0f)) << lifetime;
        EXPECT_EQ(CSimpleProjectile::kDeathNone, p->GetDeath());
        // The value must come through untouched, which shows that such a lifetime is not counted
        // down at all.
        EXPECT_FLOAT_EQ(lifetime, p->GetLifetimeLeft());
    }
    mArchetype.mfLifetime = 0.25f;
    ProjTestProjectile* timed = Fire(mArchetype, 1.0e9f);
    // 0.25 minus 0.2 leaves 0.05, so the projectile survives; the next 0.1 takes it below zero and
    // ends it.
    EXPECT_TRUE(timed->Update(0.2f));
    EXPECT_FALSE(timed->Update(0.1f));
    EXPECT_EQ(CSimpleProjectile::kDeathLifetime, timed->GetDeath());
}

TEST_F(ProjectileManagerTest, InitSetsDamageLifetimeAndNetIdFromTheArchetype)
{
    mArchetype.mfDamage = 12.0f;
    mArchetype.mfLifetime = 2.0f;
    ProjTestProjectile* p = Fire(mArchetype, 30.0f, 25.0f);
    EXPECT_FLOAT_EQ(12.0f, p->GetDamage());
    EXPECT_FLOAT_EQ(2.0f, p->GetLifetimeLeft());
    EXPECT_EQ(&mArchetype, p->GetProjectileArchetype());
    // The projectile has not been enabled yet, so the net id does not depend on having a slot in
    // the table.
    EXPECT_NE(CNetId::kUnassigned, p->GetNetId().Get());
    EXPECT_FALSE(p->UsesGravity());
    // Range before speed.
    EXPECT_FLOAT_EQ(30.0f, p->GetRange());
    EXPECT_FLOAT_EQ(25.0f, p->GetSpeed());
    Qorv::Vector3 vel;
    p->GetVel(vel);
    // The direction is the unit vector +z, so the z component equals the speed.
    EXPECT_FLOAT_EQ(25.0f, vel.z);
    // No firer, or one that is no avatar: nobody's hit.
    EXPECT_EQ(kInflictorNone, p->GetFirerInflictorId());
    ProjTestShell firer;
    // The same projectile is initialized again with another firer; the credit must follow the
    // latest call.
    p->Initialize(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, &firer, nullptr);
    EXPECT_EQ(kInflictorNone, p->GetFirerInflictorId());
    EXPECT_TRUE(p->IsFirer(&firer));
    EXPECT_FALSE(p->IsFirer(nullptr));

    // An avatar counts only while a player controls it.
    ProjTestAvatar avatar;
    ProjTestPlayer second(1);
    p->Initialize(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, &avatar, nullptr);
    EXPECT_EQ(kInflictorNone, p->GetFirerInflictorId());
    avatar.ControlledBy(&second);
    p->Initialize(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, &avatar, nullptr);
    EXPECT_EQ(kInflictorPlayer2, p->GetFirerInflictorId());
    // The player was declared after the avatar and is therefore destroyed first; clearing the
    // pointer keeps the avatar from holding a dead player.
    avatar.ControlledBy(nullptr);

    // An AI human's shot is credited to its designer type, as its melee is.
    for (int32_t type : {0, 2, 12})
    {
        ProjTestHuman human(type);
        p->Initialize(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, &human, nullptr);
        // The inflictor id is the designer type minus 14, so types 0, 2 and 12 give -14, -12 and
        // -2. The cast to a signed integer lets the negative values compare directly.
        EXPECT_EQ(type - 14, static_cast<int32_t>(p->GetFirerInflictorId())) << "designer type " << type;
    }

    ProjTestFallingArchetype falling;
    EXPECT_TRUE(Fire(falling)->UsesGravity());
}

// The rotation's z axis is the reversed, normalized direction, and its x axis is world up crossed
// with that z axis. For a shot along +z the z axis is (0, 0, -1), and the cross product gives (-1,
// 0, 0). For a vertical shot, up or down, the product vanishes, so x has to be fixed separately,
// here to (0, 0, 1).
TEST_F(ProjectileManagerTest, TheFlightRotationLooksDownMinusZAndAStraightUpShotGetsXAlongZ)
{
    struct Case
    {
        Qorv::Vector3 dir;
        Qorv::Vector3 xAxis;
    };
    // The lengths 3 and 2 make sure that a direction need not be normalized by the caller.
    const Case cases[] = {
        {Qorv::Vector3(0.0f, 1.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 1.0f)},
        {Qorv::Vector3(0.0f, -3.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 1.0f)},
        {Qorv::Vector3(0.0f, 0.0f, 2.0f), Qorv::Vector3(-1.0f, 0.0f, 0.0f)},
        {Qorv::Vector3(1.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        Qorv::Quat q;
        CSimpleProjectile::CalcRotFromDirection(q, c.dir);
        Qorv::Matrix4 m;
        Qorv::QuatToMatrix(m, q);
        // Rows of the matrix hold the rotated axes: row 0 is x, row 2 is z. Reading columns
        // instead would check the inverse rotation.
        EXPECT_NEAR(c.xAxis.x, m(0, 0), 1e-5f);
        EXPECT_NEAR(c.xAxis.y, m(0, 1), 1e-5f);
        EXPECT_NEAR(c.xAxis.z, m(0, 2), 1e-5f);
        const float length = std::sqrt(c.dir.x * c.dir.x + c.dir.y * c.dir.y + c.dir.z * c.dir.z);
        EXPECT_NEAR(-c.dir.x / length, m(2, 0), 1e-5f);
        EXPECT_NEAR(-c.dir.y / length, m(2, 1), 1e-5f);
        EXPECT_NEAR(-c.dir.z / length, m(2, 2), 1e-5f);
    }
}

TEST_F(ProjectileManagerTest, ALooksBlockNeedsAMeshOrAnEffect)
{
    // These ints only supply addresses that are not null. That works as long as the link check
    // compares the pointers and never looks at what they point to.
    int mesh = 0;
    int effect = 0;
    int sound = 0;
    struct Case
    {
        void* mesh;
        void* effect;
        void* sound;
        uint32_t expected;
    };
    // A sound alone does not make a block valid, while a mesh or an effect alone does.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0xFFFFFFFFu},
        {nullptr, nullptr, &sound, 0xFFFFFFFFu},
        {&mesh, nullptr, nullptr, 0u},
        {nullptr, &effect, &sound, 0u},
    };
    for (const Case& c : cases)
    {
        ProjTestFX block;
        block.mpMeshArchetype = c.mesh;
        block.mpEffectArchetype = c.effect;
        block.mpSoundArchetype = c.sound;
        EXPECT_EQ(c.expected, block.Link());
    }
}

TEST_F(ProjectileManagerTest, AFiredProjectileJoinsTheTableAtFrameEndAndIsUpdatedThere)
{
    ProjTestProjectile* p = Fire(mArchetype);
    CGameObject::LockEnableDisable(true);
    p->Enable();
    // This pass runs while the enable request is still queued, so it must find an empty table.
    CProjectileManager::Update(0.1f);
    EXPECT_EQ(0, Manager().GetCount());
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    ASSERT_EQ(1, Manager().GetCount());
    Frame();
    // One update, not two: the pass before the frame end did not reach the projectile.
    EXPECT_EQ(1, p->miUpdates);
    EXPECT_EQ(1, p->miCollidedCalls);
    EXPECT_FLOAT_EQ(0.1f, p->GetDistanceTravelled());
}

TEST_F(ProjectileManagerTest, TheProjectileBeyondTheTableIsNotListedAndDiesAtFrameEnd)
{
    std::vector<ProjTestProjectile*> fired;
    for (int i = 0; i < CProjectileManager::kMaxProjectiles; ++i)
        fired.push_back(Fire(mArchetype));
    bool& extraDestroyed = Flag(0);
    ProjTestProjectile* extra = Fire(mArchetype, 100.0f, 1.0f, &extraDestroyed);
    CGameObject::LockEnableDisable(true);
    // The queue order decides who is turned away, so the extra projectile has to be enabled after
    // all those that fill the table.
    for (ProjTestProjectile* p : fired)
        p->Enable();
    extra->Enable();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();

    EXPECT_EQ(CProjectileManager::kMaxProjectiles, Manager().GetCount());
    EXPECT_TRUE(extraDestroyed); // marked for death instead of left to leak
    Frame();
    // Every listed projectile is updated exactly once even with the table full. ASSERT stops at
    // the first mismatch instead of printing over a thousand failures.
    for (ProjTestProjectile* p : fired)
        ASSERT_EQ(1, p->miUpdates);
}

TEST_F(ProjectileManagerTest, AFirstTickDeathIsRetiredAndTheMovedEntryUpdatedInTheSamePass)
{
    bool& firstDestroyed = Flag(0);
    ProjTestProjectile* first = FireAndEnable(&firstDestroyed);
    ProjTestProjectile* second = FireAndEnable();
    ProjTestProjectile* last = FireAndEnable();
    // A scripted false on the very first tick makes the projectile in slot 0 leave while two
    // others are still waiting for their update.
    first->mbScripted = true;
    first->mbAnswer = false;
    ASSERT_EQ(first, Manager().GetProjectile(0));

    Frame();
    EXPECT_TRUE(firstDestroyed);
    // Removal fills the gap with the last entry: first, second, last becomes last, second. The
    // pass has to look at slot 0 again, or the moved projectile would miss this tick.
    EXPECT_EQ(1, second->miUpdates);
    EXPECT_EQ(1, last->miUpdates); // moved into slot 0 and still visited
    ASSERT_EQ(2, Manager().GetCount());
    EXPECT_EQ(last, Manager().GetProjectile(0));
}

TEST_F(ProjectileManagerTest, EveryProjectileIsVisitedOnceWhatEverLeavesTheTableDuringThePass)
{
    // Slot order a, b, c, d, e. When c runs it takes a (already visited) out of the
    // table, as a projectile leaving the collision world does; e (not yet visited)
    // is moved and must still be visited once.
    std::vector<ProjTestProjectile*> p;
    // The counts are kept outside the projectiles because two of them no longer exist when the
    // counts are read.
    int updates[5] = {};
    // Points at the start of the fixture's flags; entries 0 to 4 belong to a to e.
    bool* destroyed = &Flag(0);
    for (int i = 0; i < 5; ++i)
    {
        p.push_back(FireAndEnable(&destroyed[i]));
        p[i]->mOnUpdate = [&updates, i] { ++updates[i]; };
    }
    // Replaces the plain counter of c, so it must count for itself before it interferes.
    p[2]->mOnUpdate = [&updates, &p] {
        ++updates[2];
        // Slot 0 lies behind the point the pass has reached. If e were simply moved there, it
        // would be skipped for this tick; if the pass started over, b would be updated twice.
        p[0]->OnOutsideCollisionWorld(nullptr);
    };
    // d retires itself right after c's interference, so a single pass has to cope with a removal
    // behind it and one at its current slot.
    p[3]->mbScripted = true;
    p[3]->mbAnswer = false;

    Frame();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1, updates[i]) << i;
    EXPECT_TRUE(destroyed[0]);
    EXPECT_TRUE(destroyed[3]);
    // Five minus a and d leaves b, c and e. Their order in the table is deliberately not checked.
    ASSERT_EQ(3, Manager().GetCount());
    for (int i : {1, 2, 4})
        EXPECT_FALSE(destroyed[i]) << i;
}

TEST_F(ProjectileManagerTest, ACutsceneStartPurgesOnlyTheProjectilesThatAskForIt)
{
    ProjTestArchetype purged;
    purged.SetName("PurgedArch");
    purged.mbDestroyWhenCutsceneStart = true;
    bool& purgedDestroyed = Flag(0);
    ProjTestProjectile* a = FireAndEnable(&purgedDestroyed, &purged);
    // Counted in a local, since the purged projectile is gone by the time of the check.
    int purgedUpdates = 0;
    a->mOnUpdate = [&purgedUpdates] { ++purgedUpdates; };
    ProjTestProjectile* b = FireAndEnable();
    ProjTestProjectile* c = FireAndEnable();

    CProjectileManager::BeginCutscene();
    EXPECT_EQ(3, Manager().GetCount()); // only the next pass purges
    Frame();
    EXPECT_TRUE(purgedDestroyed);
    // The purge comes before the update: a purged projectile does not get one last tick.
    EXPECT_EQ(0, purgedUpdates);
    EXPECT_EQ(1, b->miUpdates);
    EXPECT_EQ(1, c->miUpdates);
    EXPECT_EQ(2, Manager().GetCount());
    // The pass uses up the request, so projectiles fired later are not purged by the same cutscene
    // start.
    EXPECT_FALSE(Manager().IsCutscenePending());
}

TEST_F(ProjectileManagerTest, ShuttingDownDestroysTheListedProjectiles)
{
    bool& destroyed = Flag(0);
    FireAndEnable(&destroyed);
    // TearDown calls Shutdown again after this, so a call without an instance has to be harmless.
    CProjectileManager::Shutdown();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(nullptr, CProjectileManager::Instance());
}

class ProjectileLooksTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // The manager is set up on top of the physics fixture and, in TearDown, shut down before
        // it, so that projectiles and their meshes go while the physics side still exists.
        CProjectileManager::Init();
    }
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        PhysicsObjectTest::TearDown();
    }
};

TEST_F(ProjectileLooksTest, TheMeshFliesHiddenUntilEnabledAndGoesWithTheProjectile)
{
    // The projectile keeps a pointer to this block, so the block and the archetype below must
    // outlive it; the last pass of the test destroys the projectile before they leave scope.
    ProjTestFX fx;
    fx.mpMeshArchetype = MakeMeshArchetype();
    ProjTestArchetype archetype;
    auto* p = static_cast<ProjTestProjectile*>(archetype.MakeObject());
    ASSERT_NE(nullptr, p);
    bool destroyed = false;
    p->mpDestroyed = &destroyed;
    p->Initialize(Qorv::Vector3(1.0f, 2.0f, 3.0f), Qorv::Vector3(0.0f, 1.0f, 0.0f), 10.0f, 1.0f, nullptr, &fx);
    // Borrowed from the projectile and gone with it, so it must not be used after the final pass.
    CMesh* mesh = p->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(&fx, p->GetEffectsBlock());
    // The mesh exists and is already placed at the firing position, but it stays hidden until the
    // deferred enable is carried out.
    EXPECT_FALSE(mesh->IsEnabled());
    Qorv::Vector3 at;
    mesh->GetProvidedPos(at);
    EXPECT_FLOAT_EQ(2.0f, at.y);
    Qorv::Quat expected;
    // Straight up is the direction in which the rotation needs its special x axis, so this also
    // covers that case on the way through Initialize.
    CSimpleProjectile::CalcRotFromDirection(expected, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    Qorv::Quat rot;
    p->GetRot(rot);
    EXPECT_FLOAT_EQ(expected.x, rot.x);
    EXPECT_FLOAT_EQ(expected.w, rot.w);

    CGameObject::LockEnableDisable(true);
    p->Enable();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(mesh->IsEnabled());
    ASSERT_EQ(1, CProjectileManager::Instance()->GetCount());

    // The scripted false makes the next pass retire the projectile, without depending on range or
    // lifetime.
    p->mbScripted = true;
    p->mbAnswer = false;
    CGameObject::LockEnableDisable(true);
    CProjectileManager::Update(0.1f);
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount());
}

class MissileWarningTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CGameTimer::Reset();
        mWorld = std::make_unique<CParamBlockWorld>();
        // With this duration of 1.5 seconds, a flight of 3 seconds has to wait 1,500 milliseconds
        // before its warning sounds.
        mWorld->mfWarningSoundDuration = 1.5f;
    }
    void TearDown() override
    {
        // The landing sites go before the shells they are tied to, and the parameter block goes
        // last, after everything that may read it.
        MissileWarning::Shutdown();
        for (ProjTestShell* shell : mShells)
            CGameObject::DestroyObject(shell);
        mWorld.reset();
        ObjectModelTest::TearDown();
        CGameTimer::Reset();
    }
    ProjTestShell* Shell()
    {
        // The fixture owns each shell it hands out: TearDown destroys those still in the list, and
        // a test that wants one gone earlier must use Destroy.
        auto* shell = new ProjTestShell();
        mShells.push_back(shell);
        return shell;
    }
    void Destroy(ProjTestShell* shell)
    {
        // Taken off the list first, or TearDown would destroy the shell a second time. The shell
        // must still be in the list, since erase needs a valid position.
        mShells.erase(std::find(mShells.begin(), mShells.end(), shell));
        CGameObject::DestroyObject(shell);
    }

    std::unique_ptr<CParamBlockWorld> mWorld;
    std::vector<ProjTestShell*> mShells;
};

TEST_F(MissileWarningTest, OneSiteCoversImpactsWithinTenUnitsAndGoesWithItsShell)
{
    ProjTestShell* first = Shell();
    ProjTestShell* second = Shell();
    const Qorv::Vector3 aim(0.0f, 0.0f, 0.0f);
    MissileWarning::RegisterMissile(first, aim, Qorv::Vector3(1.0f, 0.0f, 0.0f), 3.0f);
    ASSERT_EQ(1, MissileWarning::GetSiteCount());
    EXPECT_FLOAT_EQ(1.0f, MissileWarning::GetSite(0)->GetPos().x); // the shell's prediction, not the aim
    // 9.9 units from the site at x = 1, so the existing warning covers it and no second site is
    // made.
    MissileWarning::RegisterMissile(second, Qorv::Vector3(1.0f, 0.0f, 9.9f), Qorv::Vector3(1.0f, 0.0f, 9.9f), 3.0f);
    EXPECT_EQ(1, MissileWarning::GetSiteCount());
    // Exactly 10 units away is no longer covered.
    ProjTestShell* third = Shell();
    // The distance is measured from the site at x = 1, so 11 gives exactly 10, and the comparison
    // must be strict.
    MissileWarning::RegisterMissile(third, Qorv::Vector3(11.0f, 0.0f, 0.0f), Qorv::Vector3(11.0f, 0.0f, 0.0f), 3.0f);
    EXPECT_EQ(2, MissileWarning::GetSiteCount());

    // The site belongs to the shell that created it. Its removal moves the third shell's site to
    // index 0, so indices are not stable across a shell's destruction.
    Destroy(first);
    ASSERT_EQ(1, MissileWarning::GetSiteCount()); // the second shell still flies, unwarned
    EXPECT_FLOAT_EQ(11.0f, MissileWarning::GetSite(0)->GetPos().x);
}

TEST_F(MissileWarningTest, TheEleventhSiteIsNotMade)
{
    for (int i = 0; i < MissileWarning::kMaxSites + 1; ++i)
    {
        // Spaced 20 units apart, beyond the 10 units a site covers, so each impact asks for a site
        // of its own and only the limit can refuse one.
        const Qorv::Vector3 impact(20.0f * static_cast<float>(i), 0.0f, 0.0f);
        MissileWarning::RegisterMissile(Shell(), impact, impact, 3.0f);
    }
    EXPECT_EQ(MissileWarning::kMaxSites, MissileWarning::GetSiteCount());
}

TEST_F(MissileWarningTest, TheWarningSoundsOnceSoThatItEndsAtTheImpact)
{
    struct Case
    {
        float flightTime;
        uint32_t delay;
    };
    // The delay is the flight time minus 1.5 seconds, in milliseconds and clamped to what 32
    // unsigned bits hold: 3.0 gives 1500, 1.0 would be negative and gives 0, infinity gives the
    // largest value. NaN must end up at 0 as well.
    const Case cases[] = {
        {3.0f, 1500u},
        {1.0f, 0u}, // shorter than the warning: sounds on the first update
        {std::numeric_limits<float>::quiet_NaN(), 0u},
        {std::numeric_limits<float>::infinity(), 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flightTime);
        // Drops the site of the previous case, so that index 0 is the one made here and is not
        // covered by an older site at the same place.
        MissileWarning::Shutdown();
        CGameTimer::Reset();
        MissileWarning::RegisterMissile(Shell(), Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f),
                                        c.flightTime);
        ASSERT_EQ(1, MissileWarning::GetSiteCount());
        const CMissileLandingSite* site = MissileWarning::GetSite(0);
        EXPECT_EQ(c.delay, site->GetSoundDelay());
        // The largest delay is checked as a value only; the clock is not advanced for it.
        if (c.delay == 0xFFFFFFFFu)
            continue;
        if (c.delay > 0)
        {
            // Moves the clock to one millisecond before the sound is due, 1,499 for the first
            // case. The following single millisecond must then tip it, which pins the exact
            // moment.
            CGameTimer::suGameTimerLowerOrderMilliseconds += c.delay - 1;
            // Passing a dt of 0 shows that the game timer decides when to play, not time summed up
            // from the updates.
            MissileWarning::Update(0.0f);
            EXPECT_FALSE(site->IsSoundPlayed());
            CGameTimer::suGameTimerLowerOrderMilliseconds += 1;
        }
        MissileWarning::Update(0.0f);
        EXPECT_TRUE(site->IsSoundPlayed());
    }
}

} // namespace
