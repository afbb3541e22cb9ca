// The homing missile (its turn limit, its speed from 0 toward "Max Speed",
// a target that goes, the range that counts the launch speed) and the mind
// bullet (its hit within one step, a target that dies, its corkscrew and spin
// period).
#include <cmath>
#include <memory>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/system/CallTrace.h"
#include "framework/hooks/CGameTimer.h"
#include "game/actors/CGameOid.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/projectiles/CMindBullet.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kMissileTick = 1.0f / 30.0f;

// Something to steer at: it stays where it is put and records its hits.
class MissileTarget : public CGameOid
{
public:
    explicit MissileTarget(const Vector3& at) { mPosition = at; }
    void GetProvidedPos(Vector3& out) const override { out = mPosition; }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

    int miHits = 0;
    float mfDamage = 0.0f;
    EDamageAction meAction = kDamageActionPlain;
    EDamageType meType = kDamageStandard;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3&, EInflictorType) override
    {
        ++miHits;
        mfDamage = amount;
        meAction = action;
        meType = type;
    }
};

// A human or a prop, each standing where it is put and taking no harm, so
// that only what the bullet takes off its pending damage shows.
class MindHuman : public CGameOidAIHuman
{
public:
    explicit MindHuman(const Vector3& at) { mPosition = at; }

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

class MindProp : public CGameOidProp
{
public:
    explicit MindProp(const Vector3& at) { mPosition = at; }

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

float AngleBetween(const Vector3& a, const Vector3& b)
{
    const float dot = Qorv::Dot(a, b) / std::sqrt(Qorv::Dot(a, a) * Qorv::Dot(b, b));
    return std::acos(dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot));
}

class MissileTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        mArchetype.SetName("HomingArch");
        mArchetype.mfMaxSpeed = 20.0f;
        mArchetype.mfMaxAcceleration = 10.0f;
        mArchetype.mfTurnRate = 1.0f;
        mFX.SetName("HomingFX");
        mFX.mfCollisionRadius = 0.1f;
    }
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Fired outside a frame: it is in the world and the table at once.
    CMissile* Fire(CGameOid* target, float speed = 30.0f, float range = 1000.0f)
    {
        auto* missile = static_cast<CMissile*>(mArchetype.MakeObject());
        EXPECT_NE(nullptr, missile);
        if (!missile)
            return nullptr;
        missile->Initialize(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), range, speed, nullptr, &mFX);
        missile->SetTarget(target);
        CGameObject::ManageObject(missile);
        missile->Enable();
        return missile;
    }
    void Frame()
    {
        Tick(kMissileTick);
        CGameObject::LockEnableDisable(true);
        CProjectileManager::Update(kMissileTick);
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
    }

    CProjectileMissileArchetype mArchetype;
    CParamBlockProjectileFX mFX;
};

// A target square to the side: the missile turns "Turn Rate" x dt a tick
// toward it, never with a rate of 0, and keeps its last heading once the
// target is gone; without a target it flies straight on.
TEST_F(MissileTest, TurnsAtMostItsTurnRateAndFliesStraightWithoutATarget)
{
    struct SCase
    {
        const char* name;
        float turnRate;
        bool target;
        bool destroyAfterThree;
        float angleAfterThree; // from the launch direction
    };
    const SCase cases[] = {
        {"turn rate 1", 1.0f, true, false, 3.0f * kMissileTick},
        {"turn rate 0", 0.0f, true, false, 0.0f},
        {"target destroyed", 1.0f, true, true, 3.0f * kMissileTick},
        {"no target", 1.0f, false, false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mArchetype.mfTurnRate = c.turnRate;
        auto target = std::make_unique<MissileTarget>(Vector3(100.0f, 0.0f, 0.0f));
        CMissile* missile = Fire(c.target ? target.get() : nullptr);
        ASSERT_NE(nullptr, missile);
        for (int i = 0; i < 3; ++i)
            Frame();
        const Vector3 heading = missile->GetDirection();
        EXPECT_NEAR(c.angleAfterThree, AngleBetween(Vector3(0.0f, 0.0f, 1.0f), heading), 1e-4f);
        EXPECT_GE(heading.x, 0.0f) << "it turns toward the target";
        if (c.destroyAfterThree)
            target.reset();
        const Vector3 before = missile->GetPosition();
        for (int i = 0; i < 5; ++i)
            Frame();
        if (c.destroyAfterThree || !c.target || c.turnRate == 0.0f)
        {
            EXPECT_NEAR(0.0f, AngleBetween(heading, missile->GetDirection()), 1e-4f);
            const Vector3 flown = missile->GetPosition() - before;
            EXPECT_NEAR(0.0f, AngleBetween(heading, flown), 1e-3f) << "straight on along its heading";
        }
        CGameObject::DestroyObject(missile);
    }
}

// Its own speed starts at 0 and climbs by "Max Acceleration" a second to
// "Max Speed"; the body carries it at that speed, while the range counts the
// launch speed of 30.
TEST_F(MissileTest, SpeedClimbsFromZeroToTheCapWhileTheRangeCountsTheLaunchSpeed)
{
    CMissile* missile = Fire(nullptr, 30.0f);
    ASSERT_NE(nullptr, missile);
    EXPECT_EQ(0.0f, missile->GetCurrentSpeed());
    struct SStep
    {
        int frames; // more frames from the last step
        float speed;
    };
    const SStep steps[] = {{1, 10.0f / 30.0f}, {2, 1.0f}, {57, 20.0f}, {30, 20.0f}};
    int total = 0;
    for (const SStep& step : steps)
    {
        for (int i = 0; i < step.frames; ++i)
            Frame();
        total += step.frames;
        SCOPED_TRACE(total);
        EXPECT_NEAR(step.speed, missile->GetCurrentSpeed(), 1e-4f);
        EXPECT_NEAR(30.0f * kMissileTick * static_cast<float>(total), missile->GetDistanceTravelled(), 1e-2f);
    }
    // Ten frames at 20: the body has carried it about 20 x 10 / 30 further.
    const float z = missile->GetPosition().z;
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(20.0f * 10.0f * kMissileTick, missile->GetPosition().z - z, 0.05f);
}

class MindBulletTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mArchetype.SetName("MindArch");
        mArchetype.mfDamage = 7.0f;
        mArchetype.mfRotationFreq = 0.5f;
    }
    void TearDown() override
    {
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
    }
    // Speed 10: a step of 1 in a tick of 0.1.
    CMindBullet* Launch(CGameOid* target)
    {
        auto* bullet = static_cast<CMindBullet*>(mArchetype.MakeObject());
        EXPECT_NE(nullptr, bullet);
        if (!bullet)
            return nullptr;
        bullet->Initialize(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 100.0f, 10.0f, nullptr, nullptr);
        bullet->SetTarget(target);
        CGameObject::ManageObject(bullet);
        return bullet;
    }

    CMindBulletArchetype mArchetype;
};

// Within one step it hits on its first update, as mind-bullet damage; a
// target that dies ends it at the next update with no hit; none ends it at once.
TEST_F(MindBulletTest, HitsWithinOneStepAndEndsWhenItsTargetIsGone)
{
    MissileTarget near(Vector3(0.0f, 0.0f, 0.9f));
    CMindBullet* first = Launch(&near);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->Update(0.1f));
    EXPECT_EQ(1, near.miHits);
    EXPECT_FLOAT_EQ(7.0f, near.mfDamage);
    EXPECT_EQ(kDamageActionTransmogrify, near.meAction);
    EXPECT_EQ(kDamageMindBullets, near.meType);

    auto far = std::make_unique<MissileTarget>(Vector3(0.0f, 0.0f, 50.0f));
    MissileTarget* watched = far.get();
    CMindBullet* second = Launch(far.get());
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(second->Update(0.1f));
    EXPECT_EQ(0, watched->miHits);
    far.reset();
    EXPECT_FALSE(second->Update(0.1f));

    CMindBullet* third = Launch(nullptr);
    ASSERT_NE(nullptr, third);
    EXPECT_FALSE(third->Update(0.1f));
}

// Its hit takes its damage off a human's pending brain damage and off any
// other prop's pending transmogrification, never below 0; a human's
// transmogrification and a prop's brain stay as they were.
TEST_F(MindBulletTest, AHitTakesItsDamageOffWhatIsPending)
{
    const Vector3 at(0.0f, 0.0f, 0.5f);
    struct Case
    {
        float pending;
        float left;
    };
    for (const Case& c : {Case{10.0f, 3.0f}, Case{7.0f, 0.0f}, Case{2.0f, 0.0f}})
    {
        SCOPED_TRACE(testing::Message() << "pending " << c.pending);
        MindHuman human(at);
        human.AddPendingBrainDamage(c.pending);
        human.AddPendingTransmogrifyDamage(c.pending);
        CMindBullet* toHuman = Launch(&human);
        ASSERT_NE(nullptr, toHuman);
        EXPECT_FALSE(toHuman->Update(0.1f));
        EXPECT_FLOAT_EQ(c.left, human.GetPendingBrainDamage());
        EXPECT_FLOAT_EQ(c.pending, human.GetPendingTransmogrifyDamage());

        MindProp prop(at);
        prop.AddPendingTransmogrifyDamage(c.pending);
        CMindBullet* toProp = Launch(&prop);
        ASSERT_NE(nullptr, toProp);
        EXPECT_FALSE(toProp->Update(0.1f));
        EXPECT_FLOAT_EQ(c.left, prop.GetPendingTransmogrifyDamage());
        CGameObject::PurgeDeadObjects();
    }
}

// It flies leaning "offset" off the line to its target while it spins; the
// spin time wraps at a positive period and grows on with a period of 0.
TEST_F(MindBulletTest, CorkscrewsAtItsOffsetAndWrapsTheSpinOnlyAtAPositivePeriod)
{
    MissileTarget target(Vector3(0.0f, 0.0f, 80.0f));
    struct SCase
    {
        float period;
        float spinAfterThree;
    };
    for (const SCase c : {SCase{0.0f, 0.3f}, SCase{0.25f, 0.05f}, SCase{-1.0f, 0.3f}})
    {
        SCOPED_TRACE(c.period);
        CMindBullet* bullet = Launch(&target);
        ASSERT_NE(nullptr, bullet);
        bullet->SetSpin(c.period, 0.3f, 1.0f);
        for (int i = 0; i < 3; ++i)
        {
            const Vector3 from = bullet->GetPosition();
            ASSERT_TRUE(bullet->Update(0.1f));
            EXPECT_NEAR(0.3f, AngleBetween(Vector3(0.0f, 0.0f, 80.0f) - from, bullet->GetDirection()), 1e-3f);
            EXPECT_NEAR(1.0f, std::sqrt(Qorv::Dot(bullet->GetPosition() - from, bullet->GetPosition() - from)), 1e-4f);
        }
        EXPECT_NEAR(c.spinAfterThree, bullet->GetSpinTime(), 1e-5f);
    }
}

} // namespace
