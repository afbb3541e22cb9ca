// The weapon base: the fire-delay clock (first shot, wrap, level-data seconds),
// ammunition and its exemptions, the empty-ratio script callback, one shot's
// values and row fall-backs, an archetype that makes nothing, out-of-ammo
// feedback, selection and EMP, attachment; the tuning block read from a stream;
// the ray gun's fire while held and its block's link.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math/QuatMath.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/script/Lua.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/CWeaponDisintegrator.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// The selection lives in the CInventoryManager singleton and so outlasts a single test;
// WeaponTest::TearDown switches it off again whether or not a test did.
constexpr auto kWeaponTestUnlimitedAmmo = static_cast<CInventoryManager::EUnlockable>(6);

// An inert shot: its update does nothing, so position, speed and the manager's count stay as the
// weapon left them and can be checked after the fact.
class WeaponTestShot : public CSimpleProjectile
{
public:
    bool Update(float) override { return true; }
};

// Overriding _makeObject is what makes this archetype usable: the plain CSimpleProjectileArchetype
// makes no object, which AnArchetypeThatMakesNothingStillSpendsAmmoAndDelayWithoutEffects relies
// on.
class WeaponTestShotArchetype : public CSimpleProjectileArchetype
{
protected:
    CGameObject* _makeObject() override { return new WeaponTestShot(); }
};

// Stands at (1, 2, 3) turned a quarter turn about Y.
class WeaponTestOwner : public CGameOid
{
public:
    void GetProvidedPos(Vector3& out) const override { out = Vector3(1.0f, 2.0f, 3.0f); }
    void GetProvidedRot(Qorv::Quat& out) const override
    {
        // The angle is half of pi: local +z turns to world +x. A muzzle offset that was wrongly
        // left unturned would therefore show up on a different axis.
        Qorv::QuatFromAxisAngle(out, Vector3(0.0f, 1.0f, 0.0f), 1.5707964f);
    }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

// Fires on each press; counts its fire effects.
class WeaponTestGun : public CWeapon
{
public:
    // With false the gun still fires but does not count as using ammunition, which the empty-ratio
    // test needs for its silent second gun.
    explicit WeaponTestGun(bool ammoUsing = true) { mbAmmoUsing = ammoUsing; }

    // Press and release: whether the press fired.
    bool Shoot()
    {
        // The result comes from _triggerPress, which runs inside the press and stores what
        // _fireProjectile returned. A refused shot has to reach that hook as well, or the answer
        // of the previous press would be returned.
        TriggerPress();
        TriggerRelease();
        return mbLastShot;
    }
    // Reads the stored count itself, so that a test can tell it apart from what GetAmmoCount
    // reports, as with infinite ammunition.
    uint32_t RawCount() const { return muAmmoCount; }
    bool FeedbackGiven() const { return mbOutOfAmmoFeedbackGiven; }

    bool mbLastShot = false;
    int miFireEffects = 0;
    // The answer _canSwitchFrom gives. While false, SwitchFrom(false) is refused, but
    // SwitchFrom(true) still goes through.
    bool mbCanSwitch = true;

protected:
    void _triggerPress() override { mbLastShot = _fireProjectile(); }
    // Counts the call and then runs the base version, so the weapon's own fire effects take place
    // as they would without the override.
    void _doFireEffects(const Vector3& pos) override
    {
        ++miFireEffects;
        CWeapon::_doFireEffects(pos);
    }
    bool _canSwitchFrom() override { return mbCanSwitch; }
};

// Holds the shot archetype, tuning block and owner the tests share. A test first edits mBlock and
// then passes it to Initialize of a local gun; the fixture members outlive that gun. GoogleTest
// builds a new fixture for each test, so edits to the block do not carry over, while the statics
// and singletons have to be reset by hand.
class WeaponTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CGameTimer::Reset();
        // The manager has to exist before any gun fires, since the shots are counted through its
        // instance.
        CProjectileManager::Init();
        mShot.SetName("TestShot");
        // Five rounds in the base row and no fire delay set. With the default delay, shots may
        // follow one another in the same millisecond, which the tests that never move the clock
        // depend on.
        mBlock.miMaxAmmo = 5;
        mBlock.maFireRows[0].mpProjectileArchetype = &mShot;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed ASSERT, so clearing the bonus here rather
        // than at the end of a test keeps it out of the next one.
        CInventoryManager::Instance()->SetUnlockSelection(kWeaponTestUnlimitedAmmo, false);
        // The manager goes first, then the purges run, and the base fixture is torn down only
        // after them. mShot, which made the shots, is a member and is still alive throughout.
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        ObjectModelTest::TearDown();
        CGameTimer::Reset();
    }
    // Writes the low 32 bits of the game clock directly, so a test picks the exact millisecond and
    // can start just short of the wrap.
    static void SetClock(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds = ms; }
    static int Listed() { return CProjectileManager::Instance()->GetCount(); }

    WeaponTestShotArchetype mShot;
    CParamBlockWeapon mBlock;
    WeaponTestOwner mOwner;
};

// Starting at 0 leaves no elapsed time behind the first press, so that shot must not wait for a
// delay. Starting at 0xFFFFFF00 puts the wrap 256 ms away: start + 299 becomes 43 and start + 300
// becomes 44, and the elapsed time comes out right only as an unsigned 32-bit difference.
TEST_F(WeaponTest, TheFirstPressFiresAtOnceAndTheDelayHoldsTheNextAcrossTheClockWrap)
{
    mBlock.maFireRows[0].mfFireDelay = 0.3f;
    for (uint32_t start : {0u, 0xFFFFFF00u})
    {
        SetClock(start);
        WeaponTestGun gun;
        ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
        EXPECT_TRUE(gun.Shoot()) << start;
        EXPECT_EQ(300u, gun.GetFireDelayMs());
        SetClock(start + 299);
        EXPECT_FALSE(gun.Shoot()) << start;
        SetClock(start + 300);
        EXPECT_TRUE(gun.Shoot()) << start;
        // Five rounds less the two shots that fired.
        EXPECT_EQ(3u, gun.RawCount()) << "a refused press spends nothing";
    }
    // Two shots for each of the two starts. They stay listed although the guns that fired them
    // have gone out of scope.
    EXPECT_EQ(4, Listed());
}

// 0.0004 s is 0.4 ms and drops to 0; negative values, NaN and minus infinity also give 0. 1e10 s
// would be 1e13 ms, more than 32 bits hold, and stops at 0xFFFFFFFF instead of wrapping to some
// short delay.
TEST_F(WeaponTest, FireDelaySecondsBecomeWholeMillisecondsAndBadValuesBecomeZero)
{
    const struct
    {
        float seconds;
        uint32_t ms;
    } cases[] = {{0.0004f, 0u},
                 {0.3f, 300u},
                 {-1.0f, 0u},
                 {std::numeric_limits<float>::quiet_NaN(), 0u},
                 {-std::numeric_limits<float>::infinity(), 0u},
                 {1e10f, 0xFFFFFFFFu}};
    for (const auto& c : cases)
    {
        mBlock.maFireRows[0].mfFireDelay = c.seconds;
        SetClock(1000);
        WeaponTestGun gun;
        ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
        // The shot comes before the check of the delay because firing is what sets it. This first
        // shot must succeed for every case, the longest delay included.
        EXPECT_TRUE(gun.Shoot());
        EXPECT_EQ(c.ms, gun.GetFireDelayMs()) << c.seconds;
        // A delay of 0 ms lets the weapon fire again in the same millisecond.
        EXPECT_EQ(c.ms == 0, gun.Shoot()) << c.seconds;
    }
}

// Six shots against a maximum of three: if shots were counted, the fourth would be refused.
TEST_F(WeaponTest, InfiniteAmmoNeverChangesTheCountAndReadsFull)
{
    mBlock.mbInfiniteAmmo = true;
    mBlock.miMaxAmmo = 3;
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(gun.Shoot()) << i;
    EXPECT_EQ(3u, gun.RawCount());
    EXPECT_EQ(3u, gun.GetAmmoCount());
    EXPECT_EQ(0.0f, gun.GetEmptyRatio());
}

TEST_F(WeaponTest, TheUnlimitedAmmoBonusRefillsAtEachUpdateAndSpendsNothing)
{
    mBlock.miMaxAmmo = 4;
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    gun.Shoot();
    gun.Shoot();
    EXPECT_EQ(2u, gun.GetAmmoCount());
    // Two of four rounds are spent at this point, so a refill would be visible.
    gun.Update(0.1f, nullptr);
    EXPECT_EQ(2u, gun.GetAmmoCount()) << "no refill without the bonus";

    CInventoryManager::Instance()->SetUnlockSelection(kWeaponTestUnlimitedAmmo, true);
    // Selecting the bonus does not touch the count by itself; the refill from 2 to 4 is checked
    // after this update.
    gun.Update(0.1f, nullptr);
    EXPECT_EQ(4u, gun.GetAmmoCount());
    gun.Shoot();
    EXPECT_EQ(4u, gun.GetAmmoCount());

    // A weapon emptied before the bonus still fires under it.
    CInventoryManager::Instance()->SetUnlockSelection(kWeaponTestUnlimitedAmmo, false);
    // The count stands at 4 from the refill, so these four shots empty the gun and the fifth is
    // refused.
    for (int i = 0; i < 4; ++i)
        gun.Shoot();
    EXPECT_FALSE(gun.Shoot());
    // No update runs between selecting the bonus and shooting, so there has been no refill: the
    // shot itself has to honour the bonus with the count at 0.
    CInventoryManager::Instance()->SetUnlockSelection(kWeaponTestUnlimitedAmmo, true);
    EXPECT_TRUE(gun.Shoot());
}

// Traces the count through 0, 3 (0 + 3), 5 (3 + 10 clamped), 4 (one shot) and 5 again.
TEST_F(WeaponTest, GiveAmmoClampsToTheMaximumWithoutWrapping)
{
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    for (int i = 0; i < 5; ++i)
        gun.Shoot();
    EXPECT_EQ(0u, gun.GetAmmoCount());
    EXPECT_EQ(1.0f, gun.GetEmptyRatio());
    gun.GiveAmmo(3);
    EXPECT_EQ(3u, gun.GetAmmoCount());
    gun.GiveAmmo(10);
    EXPECT_EQ(5u, gun.GetAmmoCount());
    gun.Shoot();
    // Adding this to the 4 rounds left would wrap to 3 in 32 bits, so a clamp applied to the plain
    // sum would lose a round instead of filling up.
    gun.GiveAmmo(0xFFFFFFFFu);
    EXPECT_EQ(5u, gun.GetAmmoCount());
}

TEST_F(WeaponTest, TheEmptyRatioCallbackFiresOnceAndReArmsOnlyBelowItsThreshold)
{
    // The script state has to be up, with the counter and the callback defined, before an update
    // can call the function by name. It is shut down at the end of the test.
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(0, QorvTest::RunScript("calls = 0 function OnHalfEmpty(x) calls = calls + 1 end"));
    mBlock.miMaxAmmo = 4;
    WeaponTestGun gun;
    // This gun gets the same callback and the same shots. Should it ever call, the counter would
    // run ahead of the expected column.
    WeaponTestGun notUsingAmmo(false);
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    ASSERT_TRUE(notUsingAmmo.Initialize(&mOwner, &mBlock, false));
    gun.SetEmptyRatioCallback("OnHalfEmpty", 0.5f);
    notUsingAmmo.SetEmptyRatioCallback("OnHalfEmpty", 0.5f);

    // Each step: shots (negative: ammunition given), then an update; the calls so far.
    const struct
    {
        // With four rounds the ratio is 1 - count / 4. The steps give 0.25, 0.5 (first call, at
        // the threshold itself), 0.75, 0.75, 0.5 (still spent, as it is not below the threshold),
        // 0.25 (re-armed), 0.5 (second call) and 1.0. Going from 0.5 to 0.75 and back must not
        // call again.
        int shots;
        int calls;
    } steps[] = {{1, 0}, {1, 1}, {1, 1}, {0, 1}, {-1, 1}, {-1, 1}, {1, 2}, {2, 2}};
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.shots; ++i)
        {
            gun.Shoot();
            notUsingAmmo.Shoot();
        }
        if (step.shots < 0)
            gun.GiveAmmo(static_cast<uint32_t>(-step.shots));
        // The ratio is examined in the update, not at the shot, so several shots between two
        // updates can lead to one call at most.
        gun.Update(0.1f, nullptr);
        notUsingAmmo.Update(0.1f, nullptr);
        EXPECT_EQ(step.calls, QorvTest::GlobalNumber("calls"))
            << "after " << step.shots << ", ratio " << gun.GetEmptyRatio();
    }

    // A name of 40 characters keeps its first 31.
    gun.SetEmptyRatioCallback("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 0.5f);
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", gun.GetEmptyRatioCallbackName());
    // The last step left the callback fired; setting a new one arms it again.
    EXPECT_FALSE(gun.HasEmptyRatioCallbackFired());
    Lua::Shutdown();
}

// Row 0 supplies the archetype and the effects, row 1 only range and speed. With the saucer avatar
// selected the shot takes 50 and 30 from row 1 and both references from row 0, because row 1 has
// none.
TEST_F(WeaponTest, AShotCarriesTheRowsValuesFromTheMuzzleAndFallsBackToTheBaseRow)
{
    CParamBlockSimpleProjectileFX fx;
    mBlock.maFireRows[0].mpProjectileEffectsParams = &fx;
    mBlock.mMuzzleOffset = Vector3(0.0f, 0.0f, 2.0f);
    mBlock.maFireRows[1].mfRange = 50.0f;
    mBlock.maFireRows[1].mfProjectileSpeed = 30.0f;
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    gun.SetAttackingAvatar(CPlayer::kAvatarModeUfo);
    gun.SetAttackingAvatar(CPlayer::kAvatarModeNone); // no such row: the saucer row stays
    // Deliberately not of unit length, to show that the weapon hands the vector on without
    // normalising it.
    gun.SetAimDirection(Vector3(0.0f, 0.0f, 3.0f));
    // Works out the weapon's place from the owner; it has to run before the shot, which starts at
    // the muzzle.
    gun.UpdatePosition();
    ASSERT_TRUE(gun.Shoot());

    ASSERT_EQ(1, Listed());
    CSimpleProjectile* shot = CProjectileManager::Instance()->GetProjectile(0);
    EXPECT_EQ(50.0f, shot->GetRange());
    EXPECT_EQ(30.0f, shot->GetSpeed());
    EXPECT_EQ(&fx, shot->GetEffectsBlock());
    EXPECT_EQ(&mShot, shot->GetProjectileArchetype());
    EXPECT_TRUE(shot->IsFirer(&mOwner));
    EXPECT_EQ(3.0f, shot->GetDirection().z) << "the aim is passed as given";
    // The owner at (1, 2, 3) faces +x: the muzzle 2 ahead along its turned z.
    EXPECT_NEAR(3.0f, shot->GetPosition().x, 1e-5f);
    EXPECT_NEAR(2.0f, shot->GetPosition().y, 1e-5f);
    EXPECT_NEAR(3.0f, shot->GetPosition().z, 1e-5f);
    EXPECT_EQ(1, gun.miFireEffects);
    // Shoot has already released the trigger, yet this gun still counts as firing. The
    // disintegrator differs: its release ends the firing state at once.
    EXPECT_TRUE(gun.IsWeaponFiring());
}

// The round and the delay are charged for the attempt, not for its result: the shot reports
// failure, but the count goes from 5 to 4 and the clock time is recorded. Only the fire effects
// depend on a projectile having been made.
TEST_F(WeaponTest, AnArchetypeThatMakesNothingStillSpendsAmmoAndDelayWithoutEffects)
{
    CSimpleProjectileArchetype nothing; // makes no object
    mBlock.maFireRows[0].mpProjectileArchetype = &nothing;
    mBlock.maFireRows[0].mfFireDelay = 0.5f;
    SetClock(2000);
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    EXPECT_FALSE(gun.Shoot());
    EXPECT_EQ(4u, gun.GetAmmoCount());
    EXPECT_EQ(2000u, gun.GetLastFireTime());
    EXPECT_EQ(500u, gun.GetFireDelayMs());
    EXPECT_TRUE(gun.IsWeaponFiring());
    EXPECT_EQ(0, gun.miFireEffects);
    EXPECT_EQ(0, Listed());
    // 499 ms after the attempt, one short of the 500 ms delay. Shoot would return false here in
    // either case, so the unchanged count is what proves that the press was held back.
    SetClock(2499);
    gun.Shoot();
    EXPECT_EQ(4u, gun.GetAmmoCount()) << "held back by the delay the empty shot set";
}

// One round, fired at 0 ms. The press at 100 ms finds the gun empty but the 300 ms delay still
// running, so it stays silent; the press at 300 ms gives the feedback.
TEST_F(WeaponTest, OutOfAmmoFeedbackWaitsForTheDelayAndClicksOncePerPress)
{
    mBlock.miMaxAmmo = 1;
    mBlock.maFireRows[0].mfFireDelay = 0.3f;
    SetClock(0);
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    EXPECT_TRUE(gun.Shoot());
    SetClock(100);
    // Press and release are called separately instead of through Shoot, because the release clears
    // the flag that is checked in between.
    gun.TriggerPress();
    EXPECT_FALSE(gun.FeedbackGiven()) << "the delay has not run out";
    gun.TriggerRelease();
    SetClock(300);
    gun.TriggerPress();
    EXPECT_TRUE(gun.FeedbackGiven());
    gun.TriggerRelease();
    EXPECT_FALSE(gun.FeedbackGiven()) << "a release lets the next press click again";
}

// The ray gun fires on each update while held, as the delay and ammunition allow.
TEST_F(WeaponTest, TheDisintegratorFiresEachTickWhileHeldWithinDelayAndAmmoAndReleaseEndsTheBurst)
{
    // The disintegrator needs a block of its own class; the fixture's mBlock would be refused.
    CParamBlockWeaponDisintegrator block;
    block.miMaxAmmo = 3;
    block.maFireRows[0].mfFireDelay = 0.1f;
    block.maFireRows[0].mpProjectileArchetype = &mShot;
    SetClock(1000);
    CWeaponDisintegrator gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &block, false));
    EXPECT_EQ(&block, gun.GetTuning());
    EXPECT_TRUE(gun.IsAmmoUsingWeapon());

    gun.TriggerPress();
    EXPECT_EQ(0, Listed()) << "the press itself fires nothing";
    // Ticks of 33 ms: shots at 0, 100 and 200 ms; the fourth finds no ammunition.
    struct STick
    {
        uint32_t ms;
        int listed;
    };
    // The pair 1099 and 1100 pins the 100 ms delay to the millisecond: at 99 ms elapsed nothing
    // new is listed, at 100 ms the second shot is.
    const STick ticks[] = {{1000, 1}, {1033, 1}, {1066, 1}, {1099, 1}, {1100, 2}, {1133, 2}, {1200, 3}, {1300, 3}};
    for (const STick& tick : ticks)
    {
        SetClock(tick.ms);
        gun.Update(0.033f, nullptr);
        EXPECT_EQ(tick.listed, Listed()) << tick.ms;
        // The firing state spans the whole hold: it stays on in ticks that the delay blocks and
        // also at 1300, when the ammunition is gone.
        EXPECT_TRUE(gun.IsTriggerHeld() && gun.IsWeaponFiring()) << tick.ms;
    }
    EXPECT_EQ(0u, gun.GetAmmoCount());

    gun.TriggerRelease();
    EXPECT_FALSE(gun.IsTriggerHeld());
    EXPECT_FALSE(gun.IsWeaponFiring()) << "the release ends the burst at once";
    // Ammunition is given and the clock moved 800 ms past the last shot, so neither an empty gun
    // nor the delay can explain why the next update fires nothing.
    gun.GiveAmmo(3);
    SetClock(2000);
    gun.Update(0.033f, nullptr);
    EXPECT_EQ(3, Listed()) << "nothing fires once released";
    EXPECT_EQ(3u, gun.GetAmmoCount());
    EXPECT_LT(gun.GetFiringLevel(), 1.0f);

    // A new burst: its first shot at the next tick, the delay holding the second.
    gun.TriggerPress();
    // The clock still reads 2000, so the burst's first shot is stamped there. The next update, at
    // 2050, is only halfway through the 100 ms delay.
    gun.Update(0.033f, nullptr);
    EXPECT_EQ(4, Listed());
    SetClock(2050);
    gun.Update(0.033f, nullptr);
    EXPECT_EQ(4, Listed());
}

// The block's class is checked at run time, since Initialize accepts a plain weapon block as its
// argument. A refusal, for the wrong class or for null, leaves no tuning behind, and the same gun
// can still be initialised with a proper block afterwards.
TEST_F(WeaponTest, TheDisintegratorRefusesATuningBlockOfAnotherClass)
{
    CWeaponDisintegrator gun;
    EXPECT_FALSE(gun.Initialize(&mOwner, &mBlock, false));
    EXPECT_EQ(nullptr, gun.GetTuning());
    EXPECT_FALSE(gun.Initialize(&mOwner, nullptr, false));
    CParamBlockWeaponDisintegrator block;
    EXPECT_TRUE(gun.Initialize(&mOwner, &block, false));
    EXPECT_EQ(&block, gun.GetTuning());
}

TEST_F(WeaponTest, SelectionRefusalsAndTheEMPLook)
{
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&mOwner, &mBlock, false));
    gun.SetEMPEffect(true);
    EXPECT_FALSE(gun.IsEMPEffectOn()) << "a deselected weapon ignores EMP";

    // No second SetEMPEffect call follows; the EMP look is on as a result of this switch.
    gun.SwitchTo(true);
    EXPECT_TRUE(gun.IsSelected());
    EXPECT_TRUE(gun.IsEMPEffectOn());
    gun.TriggerPress();
    // A refused switch must change nothing: the weapon stays selected and the trigger stays held.
    gun.mbCanSwitch = false;
    EXPECT_FALSE(gun.SwitchFrom(false));
    EXPECT_TRUE(gun.IsSelected());
    EXPECT_TRUE(gun.IsTriggerHeld());
    // Passing true overrides the refusal. The switch then also cleans up, taking away the EMP
    // look, the held trigger and the firing state.
    EXPECT_TRUE(gun.SwitchFrom(true));
    EXPECT_FALSE(gun.IsSelected());
    EXPECT_FALSE(gun.IsEMPEffectOn());
    EXPECT_FALSE(gun.IsTriggerHeld()) << "a held trigger is cancelled";
    EXPECT_FALSE(gun.IsWeaponFiring());
    // mbCanSwitch is still false, so this success shows that a weapon which is not selected does
    // not let _canSwitchFrom decide.
    EXPECT_TRUE(gun.SwitchFrom(false)) << "not selected: nothing to refuse";
}

// The reference points to an effect archetype, whose product is not a mesh. Initialize has to
// notice this before it fills the ammunition.
TEST_F(WeaponTest, InitializeFailsWhenTheMeshArchetypeMakesNoMesh)
{
    QorvTest::TestEffectArchetype* effect = QorvTest::TestEffectArchetype::Make("NotAMesh", 1.0f);
    mBlock.mpWeaponMeshArchetype = effect;
    WeaponTestGun gun;
    EXPECT_FALSE(gun.Initialize(&mOwner, &mBlock, false));
    // 1 is the count the gun had before Initialize; a filled gun would show the block's 5.
    EXPECT_EQ(1u, gun.RawCount()) << "the count is not filled";
    EXPECT_EQ(nullptr, gun.GetMesh());
    delete effect;
}

// Builds on the physics fixture because real missiles are made here, not the inert WeaponTestShot.
// Manager and clock are set up and torn down in the same order as in WeaponTest.
class WeaponMissileTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
    }
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
};

TEST_F(WeaponMissileTest, AMissileIsHandedWhatTheWeaponAimedAtAsItFired)
{
    CProjectileMissileArchetype missiles;
    missiles.SetName("TestMissile");
    CParamBlockProjectileFX fx;
    fx.mfCollisionRadius = 0.2f;
    CParamBlockWeapon block;
    block.miMaxAmmo = 2;
    block.maFireRows[0].mpProjectileArchetype = &missiles;
    block.maFireRows[0].mpProjectileEffectsParams = &fx;
    WeaponTestOwner owner;
    WeaponTestOwner target;
    WeaponTestGun gun;
    ASSERT_TRUE(gun.Initialize(&owner, &block, false));
    // The target reaches the weapon only through Update, which keeps it for shots fired later. The
    // update with null before the second shot must drop it again.
    gun.Update(0.1f, &target);
    ASSERT_TRUE(gun.Shoot());
    gun.Update(0.1f, nullptr);
    ASSERT_TRUE(gun.Shoot());

    ASSERT_EQ(2, CProjectileManager::Instance()->GetCount());
    uint32_t handles[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        CSimpleProjectile* shot = CProjectileManager::Instance()->GetProjectile(i);
        // GetAs checks the class at run time and gives null for anything but a CMissile, which the
        // assertion below catches before the pointer is used.
        auto* missile = static_cast<CMissile*>(shot->GetAs(&CMissile::s_ClassInfo));
        ASSERT_NE(nullptr, missile);
        handles[i] = missile->GetTargetHandle();
    }
    // The manager lists shots in firing order, so index 0 is the one fired while the target was
    // set.
    EXPECT_EQ(target.GetHandle(), handles[0]);
    EXPECT_EQ(0u, handles[1]) << "no target when the last update had none";
}

class WeaponAttachTest : public QorvTest::VisualTest
{};

// Bone 11 is found, 99 is not. The failed attach still leaves the weapon following the mesh at (5,
// 0, 0) and sharing its rotation, but the offset is added along the world axes: x becomes 5 + 1 =
// 6. Turned with the mesh, the offset (1, 0, 0) would become (0, 0, -1) and give x = 5, z = -1.
TEST_F(WeaponAttachTest, AMissingBoneLeavesTheWeaponOnTheMeshWithAnUnturnedOffset)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    auto* mesh = static_cast<CMesh*>(archetype->MakeVisual());
    ASSERT_NE(nullptr, mesh);
    Qorv::Quat turned;
    Qorv::QuatFromAxisAngle(turned, Vector3(0.0f, 1.0f, 0.0f), 1.5707964f);
    mesh->SetPosRot(Vector3(5.0f, 0.0f, 0.0f), turned);

    CWeapon weapon;
    EXPECT_TRUE(weapon.AttachToBone(mesh, 11, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(weapon.AttachToBone(mesh, 99, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)));
    weapon.SetOffset(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NE(0u, weapon.GetWeaponFlags() & CWeapon::kFlagOffsetInUse);
    weapon.UpdatePosition();
    EXPECT_EQ(6.0f, weapon.GetPos().x);
    EXPECT_EQ(0.0f, weapon.GetPos().z);
    EXPECT_NEAR(turned.y, weapon.GetRot().y, 1e-6f);
    // A zero offset clears the flag, so the flag always follows the last offset given.
    weapon.SetOffset(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0u, weapon.GetWeaponFlags() & CWeapon::kFlagOffsetInUse);
    // The mesh was made by the archetype, so it is destroyed before the archetype is deleted.
    CVisual::DestroyObject(mesh);
    delete archetype;
}

class ParamBlockWeaponTest : public QorvTest::ObjectRecordTest
{};

TEST_F(ParamBlockWeaponTest, ListsItsLabelsInOrder)
{
    using namespace QorvTest::PropertyType;
    // The comparison covers order, spelling and type of each label. Records supply their values by
    // these labels, so the text has to match character for character, unusual spellings included.
    // The unprefixed, "Gorbo" and "Saucer" groups each fill one fire row.
    const std::vector<QorvTest::Label> expected = {{"Weapon Mesh Archetype Ref", kInstance},
                                                   {"Autolock's Target", kBool},
                                                   {"Max Ammo", kInt},
                                                   {"Infinite Ammo", kBool},
                                                   {"Muzzle Offset", kVector},
                                                   {"Projectile Speed", kFloat},
                                                   {"Max Projectile Speed", kFloat},
                                                   {"Fire Delay", kFloat},
                                                   {"Range", kFloat},
                                                   {"Aiming Sphere Radius (Wii only)", kFloat},
                                                   {"Gorbo Projectile Speed", kFloat},
                                                   {"Gorbo Max Projectile Speed", kFloat},
                                                   {"Gorbo Fire Delay", kFloat},
                                                   {"Gorbo Range", kFloat},
                                                   {"Saucer Projectile Speed", kFloat},
                                                   {"Saucer Max Projectile Speed", kFloat},
                                                   {"Saucer Fire Delay", kFloat},
                                                   {"Saucer Range", kFloat},
                                                   {"Fire Sound Ref", kInstance},
                                                   {"Out of Ammo Sound", kInstance},
                                                   {"Muzzle Flash Effect", kInstance},
                                                   {"Base Projectile Effects Params", kInstance},
                                                   {"Persistant Effect Arch", kInstance},
                                                   {"Persistant Effect Offset", kVector},
                                                   {"Persistant EMP Effect Arch", kInstance},
                                                   {"Fire Projectile Vib.", kInstance},
                                                   {"No Ammo Vib.", kInstance},
                                                   {"Target Cone Angle (deg)", kFloat},
                                                   {"Target Range Limit", kFloat},
                                                   {"Target Cone Forgiveness", kFloat},
                                                   {"Target Angle - Distance Priority", kFloat}};
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockWeapon::sPropertyList));
}

// The projectile is the base row's; without one (or with a reference of
// another class) the block fails its link and the level drops it.
TEST_F(ParamBlockWeaponTest, TheDisintegratorBlockLinksOnlyWithItsProjectileArchetype)
{
    using namespace QorvTest::PropertyType;
    // Only the labels the derived block adds are listed here; those of the weapon block stay in
    // its own list, and a record gives one list per class.
    EXPECT_EQ(std::vector<QorvTest::Label>({{"Projectile Archetype Ref", kInstance},
                                            {"Level 1 Max Ammo", kInt},
                                            {"Level 2 Max Ammo", kInt},
                                            {"Level Base Damage", kFloat},
                                            {"Level 1 Damage", kFloat},
                                            {"Level 2 Damage", kFloat},
                                            {"Level 1 FX", kInstance},
                                            {"Level 2 FX", kInstance},
                                            {"Level 1 Fire Sound", kInstance},
                                            {"Level 2 Fire Sound", kInstance}}),
              QorvTest::ListedLabels(CParamBlockWeaponDisintegrator::sPropertyList));

    constexpr uint64_t kShotId = 0x780000010ull;
    constexpr uint64_t kOtherId = 0x780000011ull;
    Qorv::Tools::SObjectRecord shot{kShotId, "CProjectileArchetype", "RayShot", {}};
    // Both possible targets are read before anything is linked. The third case therefore fails
    // because of the class of its target, not because the target is absent.
    ASSERT_TRUE(QorvTest::ReadObjectRecord(shot));
    Qorv::Tools::SObjectRecord other{kOtherId, "CParamBlockWeapon", "NotAShot", {}};
    ASSERT_TRUE(QorvTest::ReadObjectRecord(other));
    struct SCase
    {
        uint64_t id;
        uint64_t reference; // 0: none given
        bool links;
    };
    // One case with a proper reference, one without any and one that points to a plain weapon
    // block.
    const SCase cases[] = {
        {0x780000012ull, kShotId, true}, {0x780000013ull, 0, false}, {0x780000014ull, kOtherId, false}};
    for (const SCase& c : cases)
    {
        Qorv::Tools::PropertyListBuilder own;
        if (c.reference)
            own.Instance("Projectile Archetype Ref", c.reference);
        own.Int("Level 2 Max Ammo", 9).Float("Level Base Damage", 12.0f).Float("Level 1 Damage", 18.0f);
        Qorv::Tools::SObjectRecord record{c.id, "CParamBlockWeaponDisintegrator", "RayParams", {}};
        record.List("CParamBlockWeapon",
                    Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 6).Float("Fire Delay", 0.3f));
        // Without a reference the derived class gets no list at all, which is why the checks of
        // its values further down are skipped for that case.
        if (c.reference)
            record.List("CParamBlockWeaponDisintegrator", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponDisintegrator>(record);
        ASSERT_NE(nullptr, block) << c.id;
        EXPECT_EQ(6, block->miMaxAmmo) << "the weapon block's labels are read as well";
        if (!c.reference)
            continue;
        // Level 0 is the weapon block's "Max Ammo"; "Level 1 Max Ammo" is left at 0.
        const uint32_t ammo[] = {6, 0, 9, 9};
        // Level 3 lies past the last level and reads the same 9 as level 2.
        for (unsigned int level = 0; level < 4; ++level)
            EXPECT_EQ(ammo[level], block->GetMaxAmmo(level)) << level;
        EXPECT_FLOAT_EQ(12.0f, block->GetDamage(0));
        EXPECT_FLOAT_EQ(18.0f, block->GetDamage(1));
        EXPECT_FLOAT_EQ(0.0f, block->GetDamage(2));
    }

    // The capture has to start before the link step, as that is where the errors are logged.
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    // A block that fails its link is dropped and its id can no longer be looked up.
    for (const SCase& c : cases)
        EXPECT_EQ(c.links, Qorv::UidRegistry::Lookup(c.id) != nullptr) << c.id;
    auto* linked = static_cast<CParamBlockWeaponDisintegrator*>(Qorv::UidRegistry::Lookup(cases[0].id));
    ASSERT_NE(nullptr, linked);
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kShotId), static_cast<void*>(linked->GetProjectileArchetype()));
    // Linking also copies the reference into the base fire row, the place from which the weapon
    // base takes its archetype.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kShotId), linked->maFireRows[0].mpProjectileArchetype);
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    // One error for the missing reference and one for the wrong class; both give the same message.
    EXPECT_EQ(2,
              std::count(errors.begin(), errors.end(), "Weapons: a disintegrator block has no projectile archetype"));
}

TEST_F(ParamBlockWeaponTest, ReadsEachRowIntoItsAvatarAndStoresTheConeAsACosine)
{
    Qorv::Tools::PropertyListBuilder list;
    // Sets some labels from each group and leaves the others out, so that the test sees both where
    // a value lands and which defaults remain. The cone is given in degrees: 60 becomes a stored
    // cosine of 0.5.
    list.Int("Max Ammo", 12)
        .Bool("Infinite Ammo", 1)
        .Float("Fire Delay", 0.3f)
        .Float("Saucer Range", 80.0f)
        .Float("Gorbo Fire Delay", 1.5f)
        .Float("Target Cone Angle (deg)", 60.0f)
        .Float("Target Cone Forgiveness", 0.75f);
    Qorv::Tools::SObjectRecord record{0x780000001ull, "CParamBlockWeapon", "GunParams", {}};
    record.List("CParamBlockWeapon", list);
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeapon>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(12, block->miMaxAmmo);
    EXPECT_TRUE(block->mbInfiniteAmmo);
    EXPECT_EQ(0.3f, block->maFireRows[CPlayer::kAvatarModeZeth].mfFireDelay);
    EXPECT_EQ(80.0f, block->maFireRows[CPlayer::kAvatarModeUfo].mfRange);
    EXPECT_EQ(1.5f, block->maFireRows[CPlayer::kAvatarModeGorbo].mfFireDelay);
    EXPECT_EQ(36.0f, block->maFireRows[CPlayer::kAvatarModeGorbo].mfRange) << "an omitted value keeps its default";
    EXPECT_EQ(24.0f, block->maFireRows[CPlayer::kAvatarModeUfo].mfProjectileSpeed);
    // Compared with a tolerance because the cosine is computed; the values above are stored as
    // read and compared exactly.
    EXPECT_NEAR(0.5f, block->mTargetingParams.mfConeCosine, 1e-6f);
    EXPECT_EQ(0.75f, block->mTargetingParams.mfConeForgiveness);
}

} // namespace
