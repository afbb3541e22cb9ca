// The generic gun (fire on release, none on cancel, its magazine, the lobbed
// shot and its guard against an arc of no length) and the turret launcher (a
// missile at every press with the weapon's target, from the launch position),
// and both tuning blocks as a level reads and links them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/CParamBlockTurretLauncher.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "game/weapons/CWeaponTurretLauncher.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Drives each weapon through Initialize, trigger calls and Update, then judges it by what the
// projectile manager holds rather than by the weapon's own account alone. Firing tests share one
// fixture, whose hand-filled block names a shot and its effects; time stands still unless a test
// moves the game clock. Since the manager keeps its shots through a test, expected counts run on
// from one gun to the next. The last test fires nothing: it reads blocks from records, links them
// all at once, and looks in the registry and the log for which ones survived.
constexpr float kGunPi = 3.14159265358979f;

// The least owner a weapon can be given: it stays where it was built, has no velocity and ignores
// damage. Expected speeds and launch points therefore need no term for a moving owner.
class GunOwner : public CGameOid
{
public:
    explicit GunOwner(const Vector3& at = Vector3(0.0f, 0.0f, 0.0f)) { mPosition = at; }
    void GetProvidedPos(Vector3& out) const override { out = mPosition; }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

// Timer, projectile manager and default random generator are global, so SetUp puts each in a known
// state or saves it, and TearDown undoes that. Shot, effects and block are members because the
// block stores the addresses of the other two, which must stay valid until the manager has shut
// down.
class GenericGunTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        // The lob test draws angles from this generator; TearDown puts the saved state back so
        // that later tests see the sequence they would have seen without it.
        mSavedRandom = Qorv::gDefaultRandom;
        mShot.SetName("GunShot");
        mFX.mfCollisionRadius = 0.1f;
        // Twenty rounds outlast the seven shots of the first gun and the ten of the second, so in
        // the magazine test only an empty magazine can refuse a shot.
        mBlock.miMaxAmmo = 20;
        mBlock.maFireRows[0].mpProjectileArchetype = &mShot;
        mBlock.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mBlock.maFireRows[0].mfFireDelay = 0.1f;
    }
    void TearDown() override
    {
        Qorv::gDefaultRandom = mSavedRandom;
        CProjectileManager::Shutdown();
        // Comes after the manager's shutdown and before the base class comes down, because the
        // base was set up first and the objects were made on top of it.
        CGameObject::PurgeDeadObjects();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    static int Shots() { return CProjectileManager::Instance()->GetCount(); }
    // Relies on the manager keeping its shots in firing order, so that the highest index is the
    // newest; null when nothing has been fired.
    static CSimpleProjectile* LastShot()
    {
        const int count = Shots();
        return count > 0 ? CProjectileManager::Instance()->GetProjectile(count - 1) : nullptr;
    }
    // Long after the last shot, so that the fire delay never holds it back.
    static void Later() { CGameTimer::suGameTimerLowerOrderMilliseconds += 1000; }

    Qorv::Random mSavedRandom{0};
    CProjectileArchetype mShot;
    CParamBlockProjectileFX mFX;
    CParamBlockWeaponGenericGun mBlock;
    GunOwner mOwner;
};

// Magazine 6: a cancelled trigger fires nothing, a released one fires once
// (shown as firing until the next tick); six shots empty the magazine until
// Reload. A magazine of 0 never needs reloading.
TEST_F(GenericGunTest, FiresOnReleaseOnlyAndReloadsItsMagazine)
{
    CWeaponGenericGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    // The fixture never sets the magazine size, so 6 is the block's own default.
    EXPECT_EQ(6u, gun.GetShotsLoaded());
    gun.TriggerPress();
    EXPECT_EQ(0, Shots()) << "nothing on the press";
    gun.TriggerCancel();
    EXPECT_EQ(0, Shots());
    for (int shot = 1; shot <= 6; ++shot)
    {
        Later();
        gun.TriggerPress();
        gun.TriggerRelease();
        // The count must match after every round: a release that fired twice, or not at all, stops
        // the test at that shot.
        ASSERT_EQ(shot, Shots());
        EXPECT_TRUE(gun.IsWeaponFiring());
        // The firing state set by the release lasts until this update, so the checks before and
        // after it cannot change places.
        gun.Update(0.033f, nullptr);
        EXPECT_FALSE(gun.IsWeaponFiring());
        EXPECT_EQ(shot == 6, gun.NeedsToReload());
    }
    Later();
    gun.TriggerPress();
    gun.TriggerRelease();
    EXPECT_EQ(6, Shots()) << "an empty magazine";
    // No Later() is needed before the next press: the clock was moved on before the refused shot,
    // and a refusal starts no new fire delay.
    gun.Reload();
    EXPECT_FALSE(gun.NeedsToReload());
    gun.TriggerPress();
    gun.TriggerRelease();
    EXPECT_EQ(7, Shots());
    // 20 rounds less 7 shots. Reloading takes nothing from this total; only firing does.
    EXPECT_EQ(13u, gun.GetAmmoCount());

    // Set before the second gun is initialised; the first gun is not used again after this.
    mBlock.miMaxAmmoLoaded = 0;
    CWeaponGenericGun endless;
    ASSERT_TRUE(endless.Initialize(&mOwner, &mBlock, false));
    for (int shot = 0; shot < 10; ++shot)
    {
        Later();
        endless.TriggerPress();
        endless.TriggerRelease();
        EXPECT_FALSE(endless.NeedsToReload());
    }
    // The manager still holds the 7 shots of the first gun, so 10 more make 17.
    EXPECT_EQ(17, Shots());

    // A block of the base type compiles as an argument, so it is up to Initialize to refuse it at
    // run time.
    CParamBlockWeapon plain;
    CWeaponGenericGun wrong;
    EXPECT_FALSE(wrong.Initialize(&mOwner, &plain, false)) << "a block of another kind";
}

// The launch pitch and the lobbed speed, which the next shot takes; an
// angle past 90 degrees, or one whose arc has no length, takes v^2 = 9.
TEST_F(GenericGunTest, LobsAtItsLaunchAngleWithTheSpeedThatLandsTheShot)
{
    struct SCase
    {
        const char* name;
        float low; // degrees
        float high;
        float pitch; // radians
        float speed; // of the next shot; the base 24 when no lob is in force
        bool inForce;
    };
    // For a distance of 10, 45 degrees gives v^2 = 9.8 * 10 / sin 90 = 98. At 100 degrees sin 200
    // is about -0.34, and at 90 degrees sin 180 is nearly 0, so neither yields a usable v^2 and
    // both take 9, a speed of 2.88. With both angles 0 there is no lob, and the base speed of 24
    // stays.
    const SCase cases[] = {
        {"45 and 45", 45.0f, 45.0f, kGunPi / 4.0f, 0.96f * std::sqrt(98.0f), true},
        {"above 90", 100.0f, 100.0f, 100.0f * kGunPi / 180.0f, 0.96f * 3.0f, true},
        {"straight up", 90.0f, 90.0f, kGunPi / 2.0f, 0.96f * 3.0f, true},
        {"flat", 0.0f, 0.0f, 0.0f, 24.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mBlock.mfLaunchAngleMin = c.low * kGunPi / 180.0f;
        mBlock.mfLaunchAngleMax = c.high * kGunPi / 180.0f;
        // A new gun for each case, so that no lobbed speed is carried over from the one before.
        CWeaponGenericGun gun;
        ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
        // Has to come before the speed checks: besides returning the pitch, this call works out
        // the lobbed speed that the gun then reports and gives its next shot.
        EXPECT_NEAR(c.pitch, gun.CalculateAimPitch(10.0f), 1e-5f);
        EXPECT_EQ(c.inForce, gun.IsLobbedSpeedInForce());
        EXPECT_NEAR(c.speed, gun.GetProjectileSpeed(), 1e-4f);
        Later();
        gun.TriggerPress();
        gun.TriggerRelease();
        ASSERT_NE(nullptr, LastShot());
        EXPECT_NEAR(c.speed, LastShot()->GetSpeed(), 1e-4f);
    }
    // Between 30 and 60 degrees the angle is drawn from the default generator.
    mBlock.mfLaunchAngleMin = 30.0f * kGunPi / 180.0f;
    mBlock.mfLaunchAngleMax = 60.0f * kGunPi / 180.0f;
    CWeaponGenericGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    for (int i = 0; i < 20; ++i)
    {
        const float pitch = gun.CalculateAimPitch(25.0f);
        EXPECT_GE(pitch, mBlock.mfLaunchAngleMin);
        EXPECT_LE(pitch, mBlock.mfLaunchAngleMax);
        // The angle is random, so the speed is worked out again from the pitch just returned, by
        // the range formula d = v^2 * sin(2 * pitch) / g. For d = 25 it runs from about 15.0 at 45
        // degrees to about 16.2 at either end.
        EXPECT_NEAR(0.96f * std::sqrt(9.8f * 25.0f / std::sin(2.0f * pitch)), gun.GetProjectileSpeed(), 1e-3f);
    }
}

// Pressed every tick, it fires a missile at every press, without delay or
// ammunition, each handed the weapon's target; they leave from the weapon
// until the car sets a launch position.
TEST_F(GenericGunTest, TheTurretLauncherFiresAMissileAtEveryPressAtItsTarget)
{
    CProjectileMissileArchetype missiles;
    missiles.SetName("Missiles");
    CParamBlockTurretLauncher block;
    block.maFireRows[0].mpProjectileArchetype = &missiles;
    block.maFireRows[0].mpProjectileEffectsParams = &mFX;
    // The clock is never moved in this test, so a launcher that heeded this delay would fire at
    // the first press only.
    block.maFireRows[0].mfFireDelay = 5.0f;
    GunOwner car(Vector3(3.0f, 0.0f, 4.0f));
    GunOwner target(Vector3(50.0f, 0.0f, 0.0f));
    CWeaponTurretLauncher launcher;
    ASSERT_TRUE(launcher.Initialize(&car, &block, false));
    EXPECT_EQ(100.0f, launcher.GetAmmoAsPercentOfMax());
    // Brings the launcher to its owner at (3, 0, 4), where the first three missiles are expected
    // to start.
    launcher.UpdatePosition();
    for (int press = 1; press <= 5; ++press)
    {
        SCOPED_TRACE(press);
        if (press == 4)
            launcher.SetLaunchPosition(Vector3(3.0f, 2.0f, 4.0f));
        // The target given here is the one the next press hands to its missile. Press 3 passes
        // null to show that the target of press 2 does not linger.
        launcher.Update(0.033f, press == 3 ? nullptr : &target);
        launcher.TriggerPress();
        launcher.TriggerRelease();
        ASSERT_EQ(press, Shots());
        // GetAs checks the type through the class info; the static_cast only gives the result its
        // type, and the assertion below catches a shot that is no missile.
        auto* missile = static_cast<CMissile*>(LastShot()->GetAs(&CMissile::s_ClassInfo));
        ASSERT_NE(nullptr, missile);
        EXPECT_EQ(press == 3 ? nullptr : &target, missile->GetTarget());
        // The launch position differs from the car's only in height, so y alone tells the two
        // starting points apart. Press 5 shows that it stays in force without being set again.
        EXPECT_EQ(press >= 4 ? 2.0f : 0.0f, missile->GetPosition().y);
        EXPECT_EQ(3.0f, missile->GetPosition().x);
    }

    CParamBlockWeaponGenericGun gunBlock;
    CWeaponTurretLauncher wrong;
    EXPECT_FALSE(wrong.Initialize(&car, &gunBlock, false)) << "a block of another kind";
}

// Separate from the gun fixture because these checks need records, the registry and linking, but
// no projectiles or clock.
class GunBlockTest : public QorvTest::ObjectRecordTest
{};

// The gun block's own labels with the launch angles in radians once loaded;
// without its base row's archetype the gun block fails its link, and so does
// a launcher block without a missile archetype or "Fire Sound Ref".
TEST_F(GunBlockTest, ReadTheirLabelsAndLinkOnlyWithWhatTheyFire)
{
    using namespace QorvTest::PropertyType;
    // Compares names, types and order exactly. The records below use the same strings, so renaming
    // a label means changing both places.
    EXPECT_EQ(std::vector<QorvTest::Label>({{"Max Ammo Loaded (0 for infinite)", kInt},
                                            {"Launch AngleMin", kFloat},
                                            {"Launch AngleMax", kFloat},
                                            {"Projectile Archetype Ref", kInstance},
                                            {"Projectile FX for Zeth", kInstance},
                                            {"Gorbo Projectile Archetype Ref", kInstance},
                                            {"Projectile FX for Gorbo", kInstance},
                                            {"Saucer Projectile Archetype Ref", kInstance},
                                            {"Projectile FX for UFO", kInstance}}),
              QorvTest::ListedLabels(CParamBlockWeaponGenericGun::sPropertyList));
    // "Fire Sound Ref" is missing here because it belongs to the base weapon's list, which is also
    // where the launcher records below put it.
    EXPECT_EQ(std::vector<QorvTest::Label>({{"Projectile Missile Archetype Ref", kInstance}}),
              QorvTest::ListedLabels(CParamBlockTurretLauncher::sPropertyList));
    EXPECT_EQ(6u, CParamBlockWeaponGenericGun().GetMagazineSize());

    constexpr uint64_t kShotId = 0x7A0000010ull;
    constexpr uint64_t kMissileId = 0x7A0000011ull;
    constexpr uint64_t kSoundId = 0x7A0000012ull;
    constexpr uint64_t kSaucerShotId = 0x7A0000013ull;
    ASSERT_TRUE(QorvTest::ReadObjectRecord({kShotId, "CProjectileArchetype", "Shell", {}}));
    ASSERT_TRUE(QorvTest::ReadObjectRecord({kMissileId, "CProjectileMissileArchetype", "Missile", {}}));
    // A sound archetype made here: one read from a record needs its sound asset.
    std::unique_ptr<CSoundSingleArchetype> launch(
        QorvTest::MakeSingleArchetype("Launch", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
    // Registered by hand so that launcher records can refer to it by id like any other object; the
    // unique_ptr keeps it alive through the linking.
    Qorv::UidRegistry::Register(kSoundId, launch.get());
    ASSERT_TRUE(QorvTest::ReadObjectRecord({kSaucerShotId, "CProjectileArchetype", "SaucerShell", {}}));

    // Leaves out the Gorbo archetype and all the effects, and must still link: only the base row's
    // archetype is required.
    Qorv::Tools::SObjectRecord gun{0x7A0000020ull, "CParamBlockWeaponGenericGun", "Cannon", {}};
    gun.List("CParamBlockWeaponGenericGun", Qorv::Tools::PropertyListBuilder()
                                                .Int("Max Ammo Loaded (0 for infinite)", 3)
                                                .Float("Launch AngleMin", 30)
                                                .Float("Launch AngleMax", 60)
                                                .Instance("Projectile Archetype Ref", kShotId)
                                                .Instance("Saucer Projectile Archetype Ref", kSaucerShotId));
    auto* cannon = QorvTest::ReadObjectRecordAs<CParamBlockWeaponGenericGun>(gun);
    ASSERT_NE(nullptr, cannon);
    EXPECT_EQ(3u, cannon->GetMagazineSize());
    // Already converted when the record has been read, before any linking: 30 degrees is about
    // 0.5236 and 60 about 1.0472.
    EXPECT_NEAR(30.0f * 0.01745329f, cannon->mfLaunchAngleMin, 1e-6f);
    EXPECT_NEAR(60.0f * 0.01745329f, cannon->mfLaunchAngleMax, 1e-6f);
    // A block with no properties at all still reads without error; it is turned down only when it
    // is linked.
    ASSERT_TRUE(QorvTest::ReadObjectRecord({0x7A0000021ull, "CParamBlockWeaponGenericGun", "Unloaded", {}}));

    struct SLauncher
    {
        uint64_t id;
        uint64_t missile; // 0: none
        uint64_t sound;
        bool links;
    };
    // One complete launcher, one without a missile, one without a sound, and one whose missile id
    // names a plain projectile archetype, which is an object that exists but is of the wrong kind.
    const SLauncher launchers[] = {{0x7A0000030ull, kMissileId, kSoundId, true},
                                   {0x7A0000031ull, 0, kSoundId, false},
                                   {0x7A0000032ull, kMissileId, 0, false},
                                   {0x7A0000033ull, kShotId, kSoundId, false}};
    for (const SLauncher& l : launchers)
    {
        Qorv::Tools::SObjectRecord record{l.id, "CParamBlockTurretLauncher", "Launcher", {}};
        Qorv::Tools::PropertyListBuilder base;
        // A 0 leaves the property out of the record altogether instead of writing an id of 0.
        if (l.sound)
            base.Instance("Fire Sound Ref", l.sound);
        record.List("CParamBlockWeapon", base);
        Qorv::Tools::PropertyListBuilder own;
        if (l.missile)
            own.Instance("Projectile Missile Archetype Ref", l.missile);
        record.List("CParamBlockTurretLauncher", own);
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record)) << l.id;
    }

    // Must exist before the linking below, whose error messages it collects.
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(0x7A0000020ull));
    // A block that fails its link is gone from the registry, so a lookup by id is enough to tell
    // success from failure.
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x7A0000021ull));
    for (const SLauncher& l : launchers)
        EXPECT_EQ(l.links, Qorv::UidRegistry::Lookup(l.id) != nullptr) << l.id;
    auto* linked = static_cast<CParamBlockTurretLauncher*>(Qorv::UidRegistry::Lookup(launchers[0].id));
    ASSERT_NE(nullptr, linked);
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kMissileId), linked->maFireRows[0].mpProjectileArchetype);
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(),
                            "Weapons: a generic gun block has no projectile archetype for its base row"));
    // Two launchers end here: the one with no missile id and the one whose id leads to a plain
    // projectile archetype.
    EXPECT_EQ(2, std::count(errors.begin(), errors.end(), "Weapons: a turret launcher block has no missile archetype"));
    EXPECT_EQ(1,
              std::count(errors.begin(), errors.end(), "Weapons: a turret launcher block has no \"Fire Sound Ref\""));
}

} // namespace
