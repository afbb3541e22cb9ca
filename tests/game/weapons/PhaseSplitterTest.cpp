// The saucer's phase splitter and sonic boom: the charge read from the time
// since the last shot, one shot per fire delay while held, the not-ready cue
// of an early press, the charge's level blocks and its burst into a knockback
// and an explosion zone, the target ray and its reticule, the mark that picks
// the upgradeable, and the block read from a stream and linked.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/system/CallTrace.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CVibration.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "game/vehicles/ufo/CWeaponPhaseSplitter.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingVibrationDevice.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kSplitterTick = 0.1f;
constexpr float kNoAmmoLevel = 0.25f;

// The firing saucer: driven by a player, so rumbles reach player 0; it stands
// at (0, 20, 0) facing +x.
class SplitterUfo : public CGameOidUfo
{
public:
    SplitterUfo()
    {
        mPosition = Vector3(0.0f, 20.0f, 0.0f);
        mfYaw = 0.5f * 3.14159265f;
    }
    ~SplitterUfo() override { mpPlayer = nullptr; }
    void Drive(CPlayer* player) { mpPlayer = player; }
};

// A fixed box of the collision world, 1 m thick, whose near face is at x = 9.
class SplitterWall : public CRigidBodyOwner
{
public:
    explicit SplitterWall(uint16_t group)
    {
        using namespace Qorv::PhysicsKit;
        BodyDesc desc;
        desc.shape = Shape::CreateBox(Vec3{1.0f, 30.0f, 30.0f});
        desc.position = Vec3{10.0f, 20.0f, 0.0f};
        desc.motion = MotionKind::Fixed;
        desc.filterInfo = CalcFilterInfo(1, group);
        mpBody = CGameRigidBody::Create(desc, this);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpBody);
    }
    ~SplitterWall()
    {
        PhysicsManager::RemoveEntity(mpBody);
        mpBody->Release();
    }
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }

    CGameRigidBody* mpBody;
};

class PhaseSplitterTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        mSavedInventory = *CInventoryManager::Instance();
        CInventoryManager::Instance()->Reset();
        PropManager::Init();
        CProjectileManager::Init();
        DrainZones();
        mCharge.SetName("SplitCharge");
        mFX.SetName("SplitFX");
        mFX.mfCollisionRadius = 0.2f;
        mFX.mbStunOnValidHit = true;
        mNoAmmo.mfLevel = kNoAmmoLevel;
        mBlock.mbInfiniteAmmo = true;
        mBlock.mpNoAmmoVib = &mNoAmmo;
        mBlock.maFireRows[CPlayer::kAvatarModeUfo].mpProjectileArchetype = &mCharge;
        mBlock.maFireRows[CPlayer::kAvatarModeUfo].mpProjectileEffectsParams = &mFX;
        mBlock.maFireRows[CPlayer::kAvatarModeUfo].mfFireDelay = 0.5f;
        mBlock.maFireRows[CPlayer::kAvatarModeUfo].mfRange = 30.0f;
        for (unsigned int level = 0; level < CParamBlockWeaponSplitter::kLevels; ++level)
        {
            // Told apart by their damage: explosions 1..4, knockbacks 11..14.
            Harmless(mExplosion[level], 1.0f + level);
            Harmless(mKnockback[level], 11.0f + level);
            mDetonate[level].maPhases[CVibrationSequence::kSustained].miLoopCount = 1;
            mDetonate[level].maPhases[CVibrationSequence::kSustained].mfLevel = 0.5f + 0.1f * level;
            mBlock.mapExplosion[level] = &mExplosion[level];
            mBlock.mapKnockback[level] = &mKnockback[level];
            mBlock.mapDetonateVibSeq[level] = &mDetonate[level];
        }
        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeUfo));
        mUfo.Drive(mPlayer.get());
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        mpWeapon.reset();
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CEffect::PurgeFireAndForgets();
        CWaterHeightManager::Shutdown();
        DrainZones();
        mPlayer.reset();
        *CInventoryManager::Instance() = mSavedInventory;
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // Radius 4 from the start, a second of life, the given damage per second.
    static void Harmless(CParamBlockStunAndDamage& block, float perSecond)
    {
        block.mfMaxRadius = 4.0f;
        block.mfExpansionTime = 0.0f;
        block.mfDamagePerSecond = perSecond;
        block.mfPlayerDamagePerSecond = 0.0f;
        block.DeriveGrowth();
    }
    // The zone table outlives the tests and only shrinks from its end: fill the
    // used slots with quiet zones that die last slot first.
    static void DrainZones()
    {
        StunZoneManager::ResetStunZones();
        const int used = StunZoneManager::GetUsedCount();
        for (int slot = 0; slot < used; ++slot)
        {
            CParamBlockStunAndDamage quiet;
            quiet.mfDamagePerSecond = 0.0f;
            quiet.mfPlayerDamagePerSecond = 0.0f;
            quiet.mfLifetime = static_cast<float>(used - slot) - 0.5f;
            quiet.DeriveGrowth();
            StunZoneManager::AddStunZone(Vector3(0.0f, -1000.0f, 0.0f), Vector3(0.0f, -1000.0f, 0.0f), 0, nullptr,
                                         false, &quiet, kInflictorNone, nullptr);
        }
        for (int tick = 0; tick < used; ++tick)
            StunZoneManager::Update(1.0f);
        ASSERT_EQ(0, StunZoneManager::GetUsedCount());
    }
    // The saucer's weapon of the block, switched on, aiming along +x.
    CWeaponPhaseSplitter& Weapon()
    {
        mpWeapon.reset(new CWeaponPhaseSplitter());
        EXPECT_TRUE(mpWeapon->Initialize(&mUfo, &mBlock, false));
        mpWeapon->SetAttackingAvatar(CPlayer::kAvatarModeUfo);
        mpWeapon->SwitchTo(false);
        mpWeapon->UpdatePosition();
        mpWeapon->SetAimDirection(Vector3(1.0f, 0.0f, 0.0f));
        return *mpWeapon;
    }
    // The clock moves, then one update.
    void Step(uint32_t ms = 100)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
        mpWeapon->Update(kSplitterTick, nullptr);
    }
    static int Charges() { return CProjectileManager::Instance()->GetCount(); }
    static CProjectilePhaseSplitter* Newest()
    {
        CProjectileManager* manager = CProjectileManager::Instance();
        CSimpleProjectile* newest = manager->GetCount() ? manager->GetProjectile(manager->GetCount() - 1) : nullptr;
        return newest ? static_cast<CProjectilePhaseSplitter*>(newest->GetAs(&CProjectilePhaseSplitter::s_ClassInfo))
                      : nullptr;
    }
    int NotReadyCues() const
    {
        return static_cast<int>(std::count_if(mRumble.mCalls.begin(), mRumble.mCalls.end(), [](const auto& call) {
            return call.mKind == "OneShot" && call.mfLevel == kNoAmmoLevel;
        }));
    }

    CInventoryManager mSavedInventory;
    CProjectileSplitterArch mCharge;
    CParamBlockProjectileFX mFX;
    CVibration mNoAmmo;
    CParamBlockStunAndDamage mExplosion[CParamBlockWeaponSplitter::kLevels];
    CParamBlockStunAndDamage mKnockback[CParamBlockWeaponSplitter::kLevels];
    CVibrationSequence mDetonate[CParamBlockWeaponSplitter::kLevels];
    CParamBlockWeaponSplitter mBlock;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    SplitterUfo mUfo;
    QorvTest::RecordingVibrationDevice mRumble{0};
    std::unique_ptr<CWeaponPhaseSplitter> mpWeapon;
};

// The charge is the time since the last shot over the saucer row's fire
// delay while the delay runs, and full otherwise; a delay below 0.0001 s
// (or none) always reads full.
TEST_F(PhaseSplitterTest, TheChargeRisesOverTheFireDelayAndATinyDelayReadsFull)
{
    struct SCase
    {
        float delay;
        uint32_t sinceShot; // ms
        float charge;
    };
    const SCase cases[] = {
        {0.5f, 0u, 0.0f},    {0.5f, 250u, 0.5f},   {0.5f, 499u, 0.998f}, {0.5f, 500u, 1.0f},
        {0.5f, 9000u, 1.0f}, {0.00009f, 0u, 1.0f}, {0.0f, 0u, 1.0f},     {0.0001f, 0u, 0.0f},
    };
    CWeaponPhaseSplitter& weapon = Weapon();
    EXPECT_EQ(1.0f, weapon.GetChargePercentage()) << "before the first shot";
    for (const SCase& c : cases)
    {
        mBlock.maFireRows[CPlayer::kAvatarModeUfo].mfFireDelay = c.delay;
        mBlock.maFireRows[0].mfFireDelay = 7.0f; // the on-foot row is not the saucer's
        CGameTimer::suGameTimerLowerOrderMilliseconds += 60000;
        weapon.TriggerPress();
        Step(0);
        weapon.TriggerRelease();
        ASSERT_EQ(CGameTimer::GetMilliseconds(), weapon.GetLastFireTime());
        CGameTimer::suGameTimerLowerOrderMilliseconds += c.sinceShot;
        EXPECT_NEAR(c.charge, weapon.GetChargePercentage(), 1e-4f) << c.delay << " after " << c.sinceShot << " ms";
    }
}

// Held, it fires at once and then once each fire delay. Pressed again before
// the delay has run out: the not-ready cue ("No Ammo Vib.") and no shot; the
// held trigger then fires when the delay ends. Nothing fires while the saucer
// holds the weapon back.
TEST_F(PhaseSplitterTest, HoldingFiresOncePerDelayAndAnEarlyPressGivesTheNotReadyCueAndNoShot)
{
    CWeaponPhaseSplitter& weapon = Weapon();
    weapon.TriggerPress();
    EXPECT_EQ(0, NotReadyCues()) << "charged: no cue";
    Step(0);
    EXPECT_EQ(1, Charges());
    for (int tick = 0; tick < 10; ++tick)
        Step();
    EXPECT_EQ(3, Charges()) << "at 0, 500 and 1000 ms";
    EXPECT_TRUE(weapon.IsWeaponFiring());

    weapon.TriggerRelease();
    EXPECT_FALSE(weapon.IsWeaponFiring());
    Step(100);
    weapon.TriggerPress();
    EXPECT_EQ(1, NotReadyCues());
    Step(0);
    EXPECT_EQ(3, Charges()) << "no shot before the delay";
    Step(200);
    EXPECT_EQ(3, Charges());
    Step(200);
    EXPECT_EQ(4, Charges()) << "the held trigger fires when the delay ends";
    EXPECT_EQ(1, NotReadyCues()) << "the wait itself gives no cue";

    weapon.TriggerRelease();
    weapon.SetEnabled(false);
    Step(1000);
    weapon.TriggerPress();
    Step(1000);
    EXPECT_EQ(4, Charges()) << "held back by the saucer";
    EXPECT_EQ(1, NotReadyCues());
}

// A charge takes the level's explosion (zone only), knockback and rumble. Its
// burst opens the knockback zone, then the explosion zone, and rumbles player
// 0, once; a death whose cause does not stun only rumbles. The mark picks
// the upgradeable: the sonic boom reads SONICBOOM's level, not PHASESPLIT's.
// Levels are read at each shot.
TEST_F(PhaseSplitterTest, TheChargeTakesTheLevelsBlocksAndBurstsIntoItsKnockbackAndExplosionZones)
{
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeablePhaseSplit, 0, 2, false);
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableSonicBoom, 0, 1, false);
    struct SCase
    {
        bool sonicBoom;
        unsigned int level;
    };
    for (const SCase c : {SCase{false, 2u}, SCase{true, 1u}})
    {
        SCOPED_TRACE(c.sonicBoom ? "sonic boom" : "phase splitter");
        mBlock.SetSonicBoom(c.sonicBoom);
        CWeaponPhaseSplitter& weapon = Weapon();
        EXPECT_EQ(c.level, weapon.GetLevel());
        weapon.TriggerPress();
        Step(0);
        weapon.TriggerRelease();
        CProjectilePhaseSplitter* charge = Newest();
        ASSERT_NE(nullptr, charge);
        EXPECT_EQ(&mExplosion[c.level], charge->GetStunAndDamage());
        EXPECT_TRUE(charge->IsZoneOnly());
        EXPECT_EQ(&mKnockback[c.level], charge->GetKnockback());
        EXPECT_EQ(&mDetonate[c.level], charge->GetDetonateVibration());
        EXPECT_TRUE(charge->DestroyOnCutscene());

        DrainZones();
        mRumble.mCalls.clear();
        charge->DoDeathEffects(CSimpleProjectile::kDeathValidTarget);
        charge->DoDeathEffects(CSimpleProjectile::kDeathValidTarget);
        ASSERT_EQ(2, StunZoneManager::GetUsedCount());
        EXPECT_FLOAT_EQ(11.0f + c.level, StunZoneManager::GetZone(0).damagePerSecond) << "the knockback first";
        EXPECT_FLOAT_EQ(1.0f + c.level, StunZoneManager::GetZone(1).damagePerSecond);
        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_EQ(static_cast<uint32_t>(CProjectile::kStunZoneFlags | DamageZone::kActive),
                      StunZoneManager::GetZone(slot).flags);
            EXPECT_EQ(charge->GetPosition().x, StunZoneManager::GetZone(slot).centre.x);
        }
        ASSERT_EQ(1u, mRumble.mCalls.size()) << "once";
        EXPECT_EQ("Sequence", mRumble.mCalls[0].mKind);
        ASSERT_FALSE(mRumble.mCalls[0].mEntries.empty());
        EXPECT_FLOAT_EQ(0.5f + 0.1f * c.level, mRumble.mCalls[0].mEntries[0].mfStrength);
    }

    // A cause without the stun flag: no zones, the rumble all the same.
    CWeaponPhaseSplitter& weapon = Weapon();
    weapon.TriggerPress();
    Step(0);
    CProjectilePhaseSplitter* charge = Newest();
    ASSERT_NE(nullptr, charge);
    DrainZones();
    mRumble.mCalls.clear();
    charge->DoDeathEffects(CSimpleProjectile::kDeathLifetime);
    EXPECT_EQ(0, StunZoneManager::GetUsedCount());
    EXPECT_EQ(1u, mRumble.mCalls.size());

    // An upgrade leaves the weapon as it is; the next charge takes the new level.
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableSonicBoom, 0, 3, false);
    Step(1000);
    charge = Newest();
    ASSERT_NE(nullptr, charge);
    EXPECT_EQ(&mExplosion[3], charge->GetStunAndDamage());
    EXPECT_EQ(&mKnockback[3], charge->GetKnockback());
}

// Each instance registers for its own upgradeable and asks its saucer for
// the upgrade notice; the destructor gives the registration back.
TEST_F(PhaseSplitterTest, TheMarkPicksTheUpgradeableTheWeaponListensTo)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    for (bool sonicBoom : {false, true})
    {
        mBlock.SetSonicBoom(sonicBoom);
        const auto mine =
            sonicBoom ? CInventoryManager::kUpgradeableSonicBoom : CInventoryManager::kUpgradeablePhaseSplit;
        const auto other =
            sonicBoom ? CInventoryManager::kUpgradeablePhaseSplit : CInventoryManager::kUpgradeableSonicBoom;
        inventory->UnregisterUpgradeCallback(other);
        CWeaponPhaseSplitter& weapon = Weapon();
        EXPECT_EQ(&weapon, inventory->GetUpgradeCallbackUser(mine));
        EXPECT_FALSE(inventory->HasUpgradeCallback(other));
        Qorv::CallTrace::Enable(true);
        CWeaponPhaseSplitter::HandleUpgradeCallback(mine, 0, &weapon);
        EXPECT_EQ(1u, Qorv::CallTrace::Count());
        EXPECT_STREQ("CGameOidUfo::_doUpgradeNotification", Qorv::CallTrace::Step(0));
        Qorv::CallTrace::Enable(false);
        mpWeapon.reset();
        EXPECT_FALSE(inventory->HasUpgradeCallback(mine));
    }
    // A block of another class is refused.
    CParamBlockWeapon plain;
    CWeaponPhaseSplitter weapon;
    EXPECT_FALSE(weapon.Initialize(&mUfo, &plain, false));
    EXPECT_EQ(nullptr, weapon.GetTuning());
    // The saucer may still extend it: held, it fires nothing and casts no ray.
    weapon.SwitchTo(false);
    weapon.TriggerPress();
    weapon.Update(kSplitterTick, nullptr);
    EXPECT_EQ(0, Charges());
    EXPECT_EQ(0.0f, weapon.GetTargetPoint().y);
}

// The target ray runs the saucer row's range along the aim on layer 6 and
// passes through the weapon's own group; it ends at a hit, at full range, or
// where it crosses the water. The reticule stands there, raised by the
// offset and turned with the saucer's heading.
TEST_F(PhaseSplitterTest, TheTargetRayEndsAtAHitAtFullRangeOrAtTheWater)
{
    mBlock.mfTargetingYOffset = 0.5f;
    mBlock.mpTargetingReticule = mModel.Get();
    CWeaponPhaseSplitter& weapon = Weapon();
    ASSERT_NE(nullptr, weapon.GetReticule());
    EXPECT_NE(0u, weapon.GetSystemGroup());
    Step();
    EXPECT_NEAR(30.0f, weapon.GetTargetPoint().x, 1e-4f) << "nothing hit: full range";
    {
        SplitterWall own(weapon.GetSystemGroup());
        Tick();
        Step();
        EXPECT_NEAR(30.0f, weapon.GetTargetPoint().x, 1e-4f) << "its own group is passed through";
    }
    {
        SplitterWall wall(0);
        Tick();
        Step();
        EXPECT_NEAR(9.0f, weapon.GetTargetPoint().x, 0.1f);
        EXPECT_NEAR(20.0f, weapon.GetTargetPoint().y, 1e-3f);
        const Qorv::Matrix4& m = weapon.GetReticuleMatrix();
        EXPECT_NEAR(weapon.GetTargetPoint().x, m.m[12], 1e-4f);
        EXPECT_NEAR(20.5f, m.m[13], 1e-4f);
        // Heading (1, 0, 0): the first row is (-heading.z, 0, heading.x), the third the heading.
        EXPECT_NEAR(0.0f, m.m[0], 1e-5f);
        EXPECT_NEAR(1.0f, m.m[2], 1e-5f);
        EXPECT_NEAR(1.0f, m.m[8], 1e-5f);
        EXPECT_NEAR(1.0f, m.m[5], 1e-5f);
    }
    CWaterHeightManager::Init();
    const float sea = 10.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
    weapon.SetAimDirection(Vector3(0.6f, -0.8f, 0.0f));
    Step();
    EXPECT_NEAR(10.0f, weapon.GetTargetPoint().y, 1e-3f);
    EXPECT_NEAR(7.5f, weapon.GetTargetPoint().x, 1e-3f);
    CWaterHeightManager::Instance()->SetSeaLevelSource(nullptr);
}

class PhaseSplitterBlockTest : public QorvTest::ObjectRecordTest
{};

class SplitterBlockUnderTest : public CParamBlockWeaponSplitter
{
public:
    using CParamBlockWeaponSplitter::_onLink;
};

// The labels read into the saucer row's archetype and the level tables; the
// link copies "Fire Sound Ref" into level 0 and refuses a block without a
// splitter charge archetype, logged.
TEST_F(PhaseSplitterBlockTest, ReadsItsLevelsAndLinksOnlyWithASplitterChargeArchetype)
{
    constexpr uint64_t kChargeId = 0x870000010ull;
    constexpr uint64_t kOtherShotId = 0x870000011ull;
    constexpr uint64_t kZoneId = 0x870000012ull;
    ASSERT_TRUE(QorvTest::ReadObjectRecord({kChargeId, "CProjectileSplitterArch", "SplitCharge", {}}));
    ASSERT_TRUE(QorvTest::ReadObjectRecord({kOtherShotId, "CProjectileArchetype", "PlainShot", {}}));
    ASSERT_TRUE(QorvTest::ReadObjectRecord({kZoneId, "CParamBlockStunAndDamage", "SplitZone", {}}));
    const uint64_t ids[] = {0x870000020ull, 0x870000021ull, 0x870000022ull};
    const uint64_t archetypes[] = {kChargeId, 0, kOtherShotId};
    for (int i = 0; i < 3; ++i)
    {
        Qorv::Tools::PropertyListBuilder own;
        if (archetypes[i])
            own.Instance("Projectile Archetype Ref", archetypes[i]);
        own.Float("Targeting Y Offset", 0.75f)
            .Instance("Level 2 Explosion", kZoneId)
            .Instance("Level 3 Knockback", kZoneId)
            .Instance("Base Detonate Vib. Seq.", kZoneId);
        Qorv::Tools::SObjectRecord record{ids[i], "CParamBlockWeaponSplitter", "SplitParams", {}};
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Float("Saucer Fire Delay", 0.8f));
        record.List("CParamBlockWeaponSplitter", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponSplitter>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_FLOAT_EQ(0.75f, block->mfTargetingYOffset);
        EXPECT_FLOAT_EQ(0.8f, block->maFireRows[CPlayer::kAvatarModeUfo].mfFireDelay);
        EXPECT_EQ(nullptr, block->maFireRows[0].mpProjectileArchetype) << "the saucer row's, not the base row's";
        EXPECT_FALSE(block->IsSonicBoom());
        EXPECT_EQ(CInventoryManager::kUpgradeablePhaseSplit, block->GetUpgradeable());
    }
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    auto* linked = static_cast<CParamBlockWeaponSplitter*>(Qorv::UidRegistry::Lookup(ids[0]));
    ASSERT_NE(nullptr, linked);
    EXPECT_NE(nullptr, linked->GetProjectileArchetype());
    EXPECT_NE(nullptr, linked->GetExplosion(2));
    EXPECT_EQ(nullptr, linked->GetExplosion(1));
    EXPECT_NE(nullptr, linked->GetKnockback(9)) << "past the table: the last level";
    EXPECT_EQ(nullptr, linked->GetDetonateVibration(0)) << "a reference of another class";
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(ids[1]));
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(ids[2]));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(2, std::count_if(errors.begin(), errors.end(), [](const std::string& text) {
                  return text.find("a splitter block has no splitter charge archetype") != std::string::npos;
              }));

    // Level 0's fire sound is the base block's "Fire Sound Ref", copied at the link.
    SplitterBlockUnderTest local;
    CSoundSingleArchetype sound;
    local.mpFireSound = &sound;
    local.mapFireSound[2] = &sound;
    local.maFireRows[CPlayer::kAvatarModeUfo].mpProjectileArchetype = linked->GetProjectileArchetype();
    EXPECT_EQ(nullptr, local.GetFireSound(0));
    ASSERT_EQ(0u, local._onLink());
    EXPECT_EQ(&sound, local.GetFireSound(0));
    EXPECT_EQ(nullptr, local.GetFireSound(1));
    EXPECT_EQ(&sound, local.GetFireSound(2));
}

} // namespace
