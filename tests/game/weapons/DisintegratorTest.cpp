// The disintegrator's upgrade sets: the ammunition set's capacity with its
// refill, the damage set's damage, effects and fire sound on each shot, levels
// past the table, and the upgrade callback it holds while it lives.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/state/CInventoryManager.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "game/weapons/CWeaponDisintegrator.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Checks how a disintegrator answers upgrade levels set in the shared inventory, by firing real
// shots through the projectile manager and reading them back. The fixture wires one fire row to a
// stub shot and gives the block small capacities. Each test initializes a gun with that block,
// changes a level through Upgrade, then lets HeldTick advance the clock, hold the trigger and
// fetch the new shot. The inventory, the game clock and the managers are global state, so SetUp
// must prepare them before a gun exists and TearDown must put them back.
constexpr auto kDisintegratorUpgradeable = CWeaponDisintegrator::kUpgradeable;

class DisintegratorShot : public CSimpleProjectile
{
public:
    // Reports itself alive without running the base class's update, so a shot neither moves nor
    // hits anything between HeldTick and the checks on it.
    bool Update(float) override { return true; }
};

class DisintegratorShotArchetype : public CSimpleProjectileArchetype
{
protected:
    CGameObject* _makeObject() override { return new DisintegratorShot(); }
};

// An owner that stands still at a fixed health of 1 and ignores damage and kills, so what a test
// sees comes from the gun alone.
class DisintegratorOwner : public CGameOid
{
public:
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

class DisintegratorTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mShot.SetName("RayShot");
        mBlock.miMaxAmmo = 6;
        // Index 0 holds level 1, since level 0 reads miMaxAmmo: levels 0, 1 and 2 give 6, 0 and 9.
        mBlock.maiLevelMaxAmmo[0] = 0;
        mBlock.maiLevelMaxAmmo[1] = 9;
        mBlock.maFireRows[0].mpProjectileArchetype = &mShot;
        mBlock.maFireRows[0].mfFireDelay = 0.1f;
    }
    void TearDown() override
    {
        // The inventory is a singleton that outlives the fixture; a level left raised would carry
        // over into the next test, whose gun expects 6 rounds at level 0.
        for (unsigned short set : {CWeaponDisintegrator::kUpgradeSetAmmo, CWeaponDisintegrator::kUpgradeSetDamage})
            CInventoryManager::Instance()->SetUpgradeLevel(kDisintegratorUpgradeable, set, 0, false);
        CInventoryManager::Instance()->UnregisterUpgradeCallback(kDisintegratorUpgradeable);
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        SoundManager::Init(0);
        // The archetypes in mSounds are still alive here, because the fixture's members are
        // destroyed only after TearDown; the sound manager lets go of its sounds first.
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        ObjectModelTest::TearDown();
        CGameTimer::Reset();
    }
    static void Upgrade(unsigned short set, unsigned int level)
    {
        CInventoryManager::Instance()->SetUpgradeLevel(kDisintegratorUpgradeable, set, level);
    }
    // One tick with the trigger held, the delay long run out: the shot it fired, or null.
    static CSimpleProjectile* HeldTick(CWeaponDisintegrator& gun)
    {
        // One second is ten times the row's fire delay of 0.1 s, so the delay cannot be why a tick
        // fires nothing.
        CGameTimer::suGameTimerLowerOrderMilliseconds += 1000;
        const int before = CProjectileManager::Instance()->GetCount();
        gun.TriggerPress();
        gun.Update(0.033f, nullptr);
        const int after = CProjectileManager::Instance()->GetCount();
        // Relies on the manager appending: if the count goes from 2 to 3, the new shot is at index
        // 2. The trigger stays pressed, so callers release it themselves.
        return after > before ? CProjectileManager::Instance()->GetProjectile(after - 1) : nullptr;
    }
    CSoundArchetype* Sound(const char* name)
    {
        // The fixture owns the archetype and the caller only borrows it; the pointer stays valid
        // when the vector grows, since only the unique_ptr moves.
        mSounds.emplace_back(
            QorvTest::MakeSingleArchetype(name, SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
        return mSounds.back().get();
    }

    DiscScratch mDisc;
    std::vector<std::unique_ptr<CSoundArchetype>> mSounds;
    DisintegratorShotArchetype mShot;
    CParamBlockWeaponDisintegrator mBlock;
    DisintegratorOwner mOwner;
};

// "Max Ammo" 6, "Level 1 Max Ammo" left at 0, "Level 2 Max Ammo" 9.
TEST_F(DisintegratorTest, TheAmmunitionSetRefillsToItsLevelsCapacityAndTheDamageSetDoesNot)
{
    CWeaponDisintegrator gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    EXPECT_EQ(6u, gun.GetAmmoCount());
    ASSERT_NE(nullptr, HeldTick(gun));
    ASSERT_NE(nullptr, HeldTick(gun));
    ASSERT_EQ(4u, gun.GetAmmoCount());

    struct SStep
    {
        const char* name;
        unsigned short set;
        unsigned int level;
        int shotsFirst;
        uint32_t max;
        uint32_t count;
    };
    // The rows build on each other, so their order matters. From 4 rounds, damage level 1 leaves
    // 4; capacity 0 takes them away; capacity 9 fills to 9; a shot leaves 8, which damage level 2
    // keeps; another leaves 7, and ammunition level 3 reads level 2's 9 and refills.
    const SStep steps[] = {
        {"damage level 1", CWeaponDisintegrator::kUpgradeSetDamage, 1, 0, 6, 4},
        {"ammunition level 1 of capacity 0", CWeaponDisintegrator::kUpgradeSetAmmo, 1, 0, 0, 0},
        {"ammunition level 2", CWeaponDisintegrator::kUpgradeSetAmmo, 2, 0, 9, 9},
        {"damage level 2 after a shot", CWeaponDisintegrator::kUpgradeSetDamage, 2, 1, 9, 8},
        {"a level past the table reads the last", CWeaponDisintegrator::kUpgradeSetAmmo, 3, 1, 9, 9},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        for (int shot = 0; shot < step.shotsFirst; ++shot)
            ASSERT_NE(nullptr, HeldTick(gun));
        gun.TriggerRelease();
        Upgrade(step.set, step.level);
        EXPECT_EQ(step.max, gun.GetMaxAmmo());
        EXPECT_EQ(step.count, gun.GetAmmoCount());
    }

    // Capacity 0 holds nothing: a gift is clamped away and the trigger fires nothing.
    CInventoryManager::Instance()->SetUpgradeLevel(kDisintegratorUpgradeable, CWeaponDisintegrator::kUpgradeSetAmmo, 0,
                                                   false);
    Upgrade(CWeaponDisintegrator::kUpgradeSetAmmo, 1);
    EXPECT_EQ(0u, gun.GetAmmoCount());
    gun.GiveAmmo(5);
    EXPECT_EQ(0u, gun.GetAmmoCount());
    EXPECT_EQ(nullptr, HeldTick(gun));
}

// Damage 5, 10 and 20; "Level 1 FX" and "Level 1 Fire Sound" set, level 2's
// left empty: its shots wear the row's effects and make no sound.
TEST_F(DisintegratorTest, EachShotCarriesItsDamageLevelsDamageEffectsAndFireSound)
{
    CParamBlockSimpleProjectileFX rowFX;
    CParamBlockSimpleProjectileFX levelFX;
    mBlock.maFireRows[0].mpProjectileEffectsParams = &rowFX;
    mBlock.mapLevelFX[0] = &levelFX;
    CSoundArchetype* baseSound = Sound("Base");
    CSoundArchetype* levelSound = Sound("Level1");
    mBlock.mpFireSound = baseSound;
    mBlock.mapLevelFireSound[0] = levelSound;
    // Unlike the effects and sound arrays, where index 0 is level 1, this one starts at level 0.
    mBlock.mafDamage[0] = 5.0f;
    mBlock.mafDamage[1] = 10.0f;
    mBlock.mafDamage[2] = 20.0f;
    // A decoy: a shot that kept its archetype's damage would report 99 instead of the level's.
    mShot.mfDamage = 99.0f;
    CWeaponDisintegrator gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));

    struct SCase
    {
        unsigned int level;
        float damage;
        CParamBlockSimpleProjectileFX* fx;
        CSoundArchetype* sound; // null: silent
    };
    const SCase cases[] = {
        {0, 5.0f, &rowFX, baseSound},
        {1, 10.0f, &levelFX, levelSound},
        {2, 20.0f, &rowFX, nullptr},
        {5, 20.0f, &rowFX, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "damage level " << c.level);
        Upgrade(CWeaponDisintegrator::kUpgradeSetDamage, c.level);
        // Taken just before the shot, this count is also the index its sound will have; the
        // assertion on the new count must pass before that index is read.
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        CSimpleProjectile* shot = HeldTick(gun);
        ASSERT_NE(nullptr, shot);
        EXPECT_FLOAT_EQ(c.damage, shot->GetDamage());
        EXPECT_EQ(c.fx, shot->GetEffectsBlock());
        ASSERT_EQ(sounds + (c.sound ? 1u : 0u), SoundManager::GetFireAndForgetCount());
        if (c.sound)
        {
            EXPECT_EQ(c.sound, SoundManager::GetFireAndForget(sounds)->GetArchetype());
        }
        gun.TriggerRelease();
    }
    // Six rounds less one shot for each of the four cases leaves 2; a refill along the way would
    // leave more.
    EXPECT_EQ(2u, gun.GetAmmoCount()) << "no damage level refilled the gun";
}

// One callback per upgradeable: the later gun's replaces the earlier's, and a
// gun going leaves another gun's in place.
TEST_F(DisintegratorTest, TheGunHoldsTheUpgradeCallbackWhileItLives)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    // Held by pointer so that it can be destroyed while the later gun still lives, which plain
    // scoping would not allow.
    auto first = std::make_unique<CWeaponDisintegrator>();
    ASSERT_TRUE(first->Initialize(&mOwner, &mBlock, false));
    EXPECT_EQ(first.get(), inventory->GetUpgradeCallbackUser(kDisintegratorUpgradeable));
    {
        CWeaponDisintegrator second;
        ASSERT_TRUE(second.Initialize(&mOwner, &mBlock, false));
        EXPECT_EQ(&second, inventory->GetUpgradeCallbackUser(kDisintegratorUpgradeable));
        // The departing gun must check that the registration is its own; removing it blindly would
        // cut the second gun off from upgrades.
        first.reset();
        EXPECT_EQ(&second, inventory->GetUpgradeCallbackUser(kDisintegratorUpgradeable));
    }
    EXPECT_FALSE(inventory->HasUpgradeCallback(kDisintegratorUpgradeable));
    // Has no expectation of its own: it passes if the level change does not reach into a destroyed
    // gun.
    Upgrade(CWeaponDisintegrator::kUpgradeSetAmmo, 2); // nothing left to call
}

} // namespace
