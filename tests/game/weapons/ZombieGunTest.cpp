// The zombie gun: its automatic fire while held, the strike that turns a
// human who can be turned (counting it unless its kind does not count), the
// ordinary hit on anything else, and the class-wide block the humans read.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/weapons/CParamBlockWeaponZombieGun.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CProjectileZombieGun.h"
#include "game/weapons/CWeaponZombieGun.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Checks the zombie gun in three separate stages, so that a failure points at one of them. Strikes
// are made by hand: a prop and a shot are built, the contact event is passed straight to the shot,
// and health, statistic and death kind are read back with no physics step. Firing is driven by
// moving the game clock, and the parameter block is tested both as a shared instance and as data
// read from object records. The fixture's archetype, effects and blocks are referenced by address
// from what the tests build, so the objects have to go first.
constexpr float kZombieTick = 1.0f / 30.0f;

// A human of a designer type.
class ZombieHuman : public CGameOidAIHuman
{
public:
    // Writes the inherited type directly, so a test picks the kind of human without loading one.
    // Set it before the strike, which is when the statistic is decided.
    void SetDesignerType(int32_t type) { miDesignerType = type; }
};

class ZombieGunTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        // Starts the clock well away from zero; the firing test adds its steps to this value.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 3000;
        CInventoryManager::Instance()->Reset();
        CGameOid::AllowDamage(true);
        PropManager::Init();
        CProjectileManager::Init();
        mArch.SetName("ZombieShot");
        mArch.mfDamage = 7.0f;
        mFX.SetName("ZombieFX");
        mFX.mfCollisionRadius = 0.1f;
        // The props need a physics body because a strike is reported through its rigid body. A
        // fixed box gives them one that does not move.
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mBox.muMotionType = CPhysicsParams::kMotionFixed;
        mPropBlock.mfMaxHealth = 100.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mPropBlock.mpPhysicsParams = &mBox;
        mpBlock.reset(new CParamBlockWeaponZombieGun());
        mpBlock->miMaxAmmo = 10;
        // Only row 0 is filled in, which serves a gun at its starting upgrade level. The 0.1 here
        // is in seconds, while the game clock counts milliseconds.
        mpBlock->maFireRows[0].mpProjectileArchetype = &mArch;
        mpBlock->maFireRows[0].mpProjectileEffectsParams = &mFX;
        mpBlock->maFireRows[0].mfFireDelay = 0.1f;
        mpBlock->maiZombieHealth[0] = 60;
    }
    void TearDown() override
    {
        // The projectile manager goes first, then the objects are marked and purged while the prop
        // manager still exists. The parameter block goes after them.
        CProjectileManager::Shutdown();
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CEffect::PurgeFireAndForgets();
        mpBlock.reset();
        CInventoryManager::Instance()->Reset();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Makes a prop ready to be struck and hands it to the fixture for destruction. The block and
    // position are set before Init, and the prop is enabled last. Shots share the list that spaces
    // the props, so with one prop and one shot already made the next prop stands at z = 5 + 2 * 2
    // = 9.
    template <class T>
    T* Place(T* prop, const char* name)
    {
        prop->SetName(name);
        prop->SetPropParameterBlock(&mPropBlock);
        prop->InitializePosition(Vector3(0.0f, 0.0f, 5.0f + 2.0f * mObjects.size()), Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mObjects.push_back(prop);
        return prop;
    }
    // Builds a shot from the archetype as the gun would need it, but without a gun or an owner. It
    // is put under object management and also kept in the list, so teardown destroys it even after
    // its death has been decided.
    CProjectileZombieGun* Shot()
    {
        auto* shot = static_cast<CProjectileZombieGun*>(mArch.MakeObject());
        EXPECT_NE(nullptr, shot);
        shot->Initialize(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 50.0f, 30.0f, nullptr, &mFX);
        CGameObject::ManageObject(shot);
        mObjects.push_back(shot);
        return shot;
    }
    // Stands in for the physics step: the event names the prop's rigid body, and the second call
    // makes the shot act on the object it recorded. Both calls are needed in this order, since the
    // first supplies what the second works on.
    static void Touch(CProjectileZombieGun* shot, CGameOidProp* prop)
    {
        SBodyEnterData data{prop->GetPhysicsBody()->GetRigidBody(), nullptr, 0xFFFFFFFFu};
        shot->OnBodyEnter(&data);
        shot->UpdateCollidedObject();
    }
    // Reads the running total of humans turned. It is not reset between the cases of a test, so
    // callers compare it with a value taken before the strike.
    static unsigned int Zombies()
    {
        return CInventoryManager::Instance()->GetItemCount(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kItemZombiesMade));
    }

    // SetUp stores the addresses of these four in the gun's block and in the props, so they live
    // in the fixture and outlast everything teardown destroys.
    CProjectileZombieGunArchetype mArch;
    CParamBlockProjectileFX mFX;
    CPhysicsParams mBox;
    CParamBlockProp mPropBlock;
    std::unique_ptr<CParamBlockWeaponZombieGun> mpBlock;
    // Holds both props and shots, in the order they were made.
    std::vector<CGameObject*> mObjects;
};

// A human who can be turned is asked to turn (its next update starts the
// transition); the statistic counts it unless its designer type is 0, 4 or 9.
// The shot dies with the valid-target death and deals its damage all the same.
TEST_F(ZombieGunTest, ATurnedHumanCountsUnlessItsKindDoesNot)
{
    struct SCase
    {
        int32_t type;
        bool counts;
    };
    // The total goes to 1 with type 2, stays there through 0, 4 and 9, and reaches 2 with type 12.
    // Type 2 lies between excluded values, which shows that they are single kinds and not a range.
    for (const SCase c : {SCase{2, true}, SCase{0, false}, SCase{4, false}, SCase{9, false}, SCase{12, true}})
    {
        // Each case needs a new human, because a struck one has already been asked to turn and has
        // lost 7 health.
        auto* human = Place(new ZombieHuman(), "Dummy4");
        human->SetDesignerType(c.type);
        const unsigned int before = Zombies();
        CProjectileZombieGun* shot = Shot();
        Touch(shot, human);
        EXPECT_TRUE(human->IsZombieRequested()) << c.type;
        EXPECT_EQ(before + (c.counts ? 1u : 0u), Zombies()) << c.type;
        EXPECT_FLOAT_EQ(100.0f - 7.0f, human->GetHealth()) << "the shot's damage";
        // The strike only decides the death; the shot's next update reports it by returning false.
        EXPECT_FALSE(shot->Update(kZombieTick));
        EXPECT_EQ(CSimpleProjectile::kDeathValidTarget, shot->GetDeath());
    }
}

// On anything that is not a human who can be turned, the shot still dies and
// deals its ordinary damage, with the invalid-target death.
TEST_F(ZombieGunTest, AStrikeOnAnythingElseDiesAndDealsItsDamage)
{
    auto* crate = Place(new CGameOidProp(), "Crate");
    auto* zombie = Place(new ZombieHuman(), "Zombie");
    // Already a zombie, so this human cannot be turned and takes the same path as the crate.
    zombie->SetZombie(true);
    for (CGameOidProp* prop : {crate, static_cast<CGameOidProp*>(zombie)})
    {
        const float health = prop->GetHealth();
        const unsigned int before = Zombies();
        CProjectileZombieGun* shot = Shot();
        Touch(shot, prop);
        EXPECT_FLOAT_EQ(health - 7.0f, prop->GetHealth());
        EXPECT_EQ(before, Zombies());
        EXPECT_FALSE(shot->Update(kZombieTick));
        EXPECT_EQ(CSimpleProjectile::kDeathInvalidTarget, shot->GetDeath());
    }
}

TEST_F(ZombieGunTest, HeldItFiresAtTheFireDelayAndReleasedItStopsAtOnce)
{
    // A local gun is destroyed before teardown runs, while the block and managers it uses still
    // exist.
    CWeaponZombieGun gun;
    ASSERT_TRUE(gun.Initialize(nullptr, mpBlock.get(), false));
    EXPECT_TRUE(CInventoryManager::Instance()->HasUpgradeCallback(CWeaponZombieGun::kUpgradeable));
    gun.TriggerPress();
    // Milliseconds added before each update. The clock stands at 0, 33, 66, 100 and 200 after the
    // press, so shots leave at 0, 100 and 200. At 66 the 0.1 s delay has not passed, and at 100 it
    // has passed exactly.
    const int steps[] = {0, 33, 33, 34, 100};
    const int counts[] = {1, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += steps[i];
        gun.Update(kZombieTick, nullptr);
        EXPECT_EQ(counts[i], CProjectileManager::Instance()->GetCount()) << i;
    }
    gun.TriggerRelease();
    EXPECT_FALSE(gun.IsWeaponFiring());
    // Five fire delays pass, enough to show up any shot still pending after the release.
    CGameTimer::suGameTimerLowerOrderMilliseconds += 500;
    gun.Update(kZombieTick, nullptr);
    EXPECT_EQ(3, CProjectileManager::Instance()->GetCount());
}

// The humans read the first block constructed; it stays the instance while
// later blocks come and go, and only its own end clears it.
TEST_F(ZombieGunTest, TheFirstBlockStaysTheInstanceUntilItGoes)
{
    EXPECT_EQ(mpBlock.get(), CParamBlockWeaponZombieGun::Instance());
    EXPECT_FLOAT_EQ(0.05f, mpBlock->GetZombieChanceToInfect());
    // Raises the gun to level 3, so the chance has to come from entry 3 and no longer from the
    // starting entry.
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableZombieGun, 0, 3, false);
    mpBlock->mafChanceToInfect[3] = 0.5f;
    EXPECT_FLOAT_EQ(0.5f, mpBlock->GetZombieChanceToInfect()) << "read at the current level";
    {
        CParamBlockWeaponZombieGun later;
        EXPECT_EQ(mpBlock.get(), CParamBlockWeaponZombieGun::Instance());
    }
    EXPECT_EQ(mpBlock.get(), CParamBlockWeaponZombieGun::Instance()) << "a later block's end leaves it";
    mpBlock.reset();
    EXPECT_EQ(nullptr, CParamBlockWeaponZombieGun::Instance());
}

class ZombieGunBlockTest : public QorvTest::ObjectRecordTest
{};

TEST_F(ZombieGunBlockTest, ABlockWithoutItsShotFailsTheLink)
{
    // The first block refers to the shot archetype by this id, so the archetype's record is read
    // before the blocks.
    constexpr uint64_t kShotId = 0x860000040ull;
    Qorv::Tools::SObjectRecord arch{kShotId, "CProjectileZombieGunArchetype", "ZombieArch", {}};
    ASSERT_TRUE(QorvTest::ReadObjectRecord(arch));
    const uint64_t ids[] = {0x860000041ull, 0x860000042ull};
    for (uint64_t id : ids)
    {
        Qorv::Tools::PropertyListBuilder own;
        // Only the first block gets the reference; the two are otherwise alike, so the missing
        // shot alone explains the different outcome.
        if (id == ids[0])
            own.Instance("Projectile Archetype Ref", kShotId);
        own.Float("Level 2 Zombies Chance To Infect", 0.25f).Int("Level 3 Zombie Health", 300);
        Qorv::Tools::SObjectRecord record{id, "CParamBlockWeaponZombieGun", "ZombieGunParams", {}};
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 30));
        record.List("CParamBlockWeaponZombieGun", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponZombieGun>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_FLOAT_EQ(0.25f, block->mafChanceToInfect[2]);
        // Level 1 is not in the record and keeps its default, which shows that the level in a
        // property's name picks just that entry.
        EXPECT_FLOAT_EQ(0.05f, block->mafChanceToInfect[1]);
        EXPECT_EQ(300, block->maiZombieHealth[3]);
    }
    // Capture starts after the records are read, so the errors counted below come from linking.
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(ids[0]));
    // The block that fails is no longer found by its id, while its neighbour links normally.
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(ids[1]));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "Weapons: a zombie gun block has no zombie shot archetype"));
}

} // namespace
