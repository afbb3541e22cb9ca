// The laser system: its probes' spacing, sweep and lock tolerance, the
// targeter's lock, countdowns and deaggro, the weapon's saucer-only shots,
// and its tuning block with the guards of its load.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "game/actors/CGameOid.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CLaserProbe.h"
#include "game/weapons/CLaserTargeter.h"
#include "game/weapons/CParamBlockLaserSystem.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "game/weapons/CWeaponLaserSystem.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Angles below are radians written as fractions of this: kLaserPi / 4 is 45 degrees, and the
// saucer's usual elevation of 3 * kLaserPi / 8 is 67.5, halfway between 45 and straight up.
constexpr float kLaserPi = 3.14159265358979f;

// A bolt that does not move and reports itself alive at each update, so it stays in the projectile
// manager. That is what lets Shots() use the manager's count as a running total, and what keeps a
// bolt's launch direction readable many passes later.
class LaserBolt : public CSimpleProjectile
{
public:
    bool Update(float) override { return true; }
};

class LaserBoltArchetype : public CSimpleProjectileArchetype
{
protected:
    CGameObject* _makeObject() override { return new LaserBolt(); }
};

class LaserCar : public CGameOid
{
public:
    // The lock test compares a whole log line that contains this name, so the two must change
    // together.
    LaserCar() { SetName("Laser1"); }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

// The point at distance along a probe beam of the yaw and elevation.
Vector3 AlongBeam(float yaw, float elevation, float distance)
{
    // Elevation is measured up from the horizontal plane and yaw 0 points along +z. Yaw 0,
    // elevation 67.5 degrees and distance 20 give about (0, 18.5, 7.7).
    return Vector3(distance * std::cos(elevation) * std::sin(yaw), distance * std::sin(elevation),
                   distance * std::cos(elevation) * std::cos(yaw));
}

class LaserSystemTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        // Weapons with probes draw their start phases from this shared generator. It is put back
        // in TearDown so that the draws made here do not shift the numbers other tests get.
        mSavedRandom = Qorv::gDefaultRandom;
        mBolt.SetName("LaserBolt");
        // As loaded: revolutions and sweep phase a second, the limit in radians.
        mBlock.mfYawRate = 0.0f;
        // With both rates at 0 a probe stays at the phases a test gives it, however many passes
        // run.
        mBlock.mfPitchRate = 0.0f;
        mBlock.mfPitchAngleLimit = kLaserPi / 4.0f;
        // The usual saucer distance of 20 lies inside both this length and the deaggro distance of
        // 50, while the 60 used later lies outside both.
        mBlock.mfBeamLength = 30.0f;
        mBlock.mfDeaggroDistance = 50.0f;
        // This delay, the fire delay of 0.25 and the test's dt of 0.125 are exact in binary, so
        // the countdowns reach 0 on a predictable pass with no rounding drift.
        mBlock.mfInitialFireDelay = 0.5f;
        mBlock.miNumProbes = 1;
        mBlock.maFireRows[0].mfFireDelay = 0.25f;
        mBlock.maFireRows[0].mpProjectileArchetype = &mBolt;
        mUfo.SetPosition(AlongBeam(0.0f, 3.0f * kLaserPi / 8.0f, 20.0f));
        mUfo.Enable();
        // The targeter finds its saucer through this shared manager, which keeps a plain pointer
        // to a fixture member. TearDown must clear it before the fixture is destroyed.
        CSharedAvatarManager::Instance()->SetUfo(&mUfo);
    }
    void TearDown() override
    {
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        mUfo.Disable();
        Qorv::gDefaultRandom = mSavedRandom;
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // Counts the bolts in the manager. It equals the shots fired so far because LaserBolt does not
    // expire.
    static int Shots() { return CProjectileManager::Instance()->GetCount(); }

    Qorv::Random mSavedRandom{0};
    LaserBoltArchetype mBolt;
    CParamBlockLaserSystem mBlock;
    CGameOidUfo mUfo;
    LaserCar mCar;
};

// One common random start: yaw phase in [0, 0.5) and pitch phase in [0, 2);
// the probes are spaced 1 / count apart in yaw, the single probe starts at it.
TEST_F(LaserSystemTest, TheProbesStartEvenlySpacedFromOneRandomPhase)
{
    for (const int count : {1, 4})
    {
        SCOPED_TRACE(count);
        mBlock.miNumProbes = count;
        // Drawing from a copy predicts the weapon's phases without advancing the real generator.
        // The order matters: yaw is drawn first, then pitch, as the weapon is expected to do.
        Qorv::Random draw = Qorv::gDefaultRandom;
        const float yaw = draw.frand(0.5f);
        const float pitch = draw.frand(2.0f);
        // Set up between the prediction and the real weapon on purpose: if this refused call drew
        // a number, the phases expected below would no longer match.
        CLaserTargeter alone;
        EXPECT_FALSE(alone.Initialize(&mBlock, nullptr)) << "no weapon: no probes, no draw";
        CWeaponLaserSystem weapon;
        ASSERT_TRUE(weapon.Initialize(&mCar, &mBlock, false));
        CLaserTargeter& probes = weapon.GetTargeter();
        // Fatal on a mismatch, because the loop below indexes the probes up to count.
        ASSERT_EQ(static_cast<uint32_t>(count), probes.GetProbeCount());
        for (int i = 0; i < count; ++i)
        {
            // With four probes and a yaw of 0.4, probe 3 comes to 0.4 + 0.75 = 1.15 and wraps to
            // 0.15. One subtraction is enough, since the sum stays below 0.5 + 0.75.
            float expected = yaw + static_cast<float>(i) / static_cast<float>(count);
            if (expected > 1.0f)
                expected -= 1.0f;
            EXPECT_FLOAT_EQ(expected, probes.GetProbe(i)->GetYawPhase()) << i;
            EXPECT_FLOAT_EQ(pitch, probes.GetProbe(i)->GetPitchPhase()) << i;
        }
    }
}

// Swept over every phase, a probe with a limit of 45 degrees never sees a
// saucer 5.7 degrees below its sweep, nor one on its beam at "Beam Length";
// 2.9 degrees below (inside the lock tolerance) or at 29.9 it does.
TEST_F(LaserSystemTest, AProbeSeesOnlyWhatLiesWithinItsSweepAndBeam)
{
    // At 45 degrees the angle up from the horizon equals the angle down from straight up, so the
    // limit can stand directly for the lowest elevation. Another limit would need this value
    // worked out again.
    const float lowest = kLaserPi / 4.0f;
    struct SCase
    {
        const char* name;
        Vector3 at;
        bool seen;
    };
    const SCase cases[] = {
        {"5.7 degrees below the sweep", AlongBeam(0.0f, lowest - 0.1f, 20.0f), false},
        {"2.9 degrees below the sweep", AlongBeam(0.0f, lowest - 0.05f, 20.0f), true},
        {"straight up at the beam's length", Vector3(0.0f, 30.0f, 0.0f), false},
        {"straight up just inside it", Vector3(0.0f, 29.9f, 0.0f), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mUfo.SetPosition(c.at);
        // A new probe for each case, so a lock found in one cannot carry over to the next.
        CLaserProbe probe(&mBlock);
        // At the origin and unrotated, the probe shares the axes AlongBeam uses.
        probe.SetPose(Vector3(0.0f, 0.0f, 0.0f), Qorv::Quat());
        bool seen = false;
        // One-degree yaw steps and pitch phases 0 to 2 in steps of 0.01. The search stops at the
        // first lock, so a case that must not be seen goes through all 360 x 201 poses.
        for (int yaw = 0; yaw < 360 && !seen; ++yaw)
            for (int pitch = 0; pitch <= 200 && !seen; ++pitch)
            {
                probe.SetPhases(static_cast<float>(yaw) / 360.0f, static_cast<float>(pitch) / 100.0f);
                // A dt of 0 tests the phases just set without moving the sweep on.
                probe.Update(0.0f);
                seen = probe.IsLocked();
            }
        EXPECT_EQ(c.seen, seen);
    }
    // The position and phases here are the ones that lock in the next test, so being disabled is
    // what keeps this saucer unseen.
    mUfo.Disable();
    CLaserProbe probe(&mBlock);
    probe.SetPhases(0.0f, 0.25f);
    mUfo.SetPosition(AlongBeam(0.0f, 3.0f * kLaserPi / 8.0f, 20.0f));
    probe.Update(0.0f);
    EXPECT_FALSE(probe.IsLocked()) << "a saucer out of the world is never seen";
}

// Locked on, the first shot comes after "Initial Fire Delay", then one every
// base-row "Fire Delay", each aimed at the saucer; a disabled saucer keeps the
// lock but every shot is refused; beyond "Deaggro Distance" it searches again.
TEST_F(LaserSystemTest, LocksOnFiresOnItsCountdownsAndDropsTheLockOnlyByDistance)
{
    CWeaponLaserSystem weapon;
    ASSERT_TRUE(weapon.Initialize(&mCar, &mBlock, false));
    EXPECT_EQ(1.0f, weapon.GetAmmoAsPercentOfMax());
    CLaserTargeter& targeter = weapon.GetTargeter();
    ASSERT_TRUE(targeter.IsEnabled());
    // Replaces the random start with phases that point the beam at the saucer, so the first pass
    // locks.
    targeter.GetProbe(0)->SetPhases(0.0f, 0.25f);
    // The lock message is logged at debug level, so that level has to be on for the capture to
    // receive it.
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;

    // dt 0.125: locked in pass 1 (countdown 0.375), shots in passes 4, 6, 8.
    const int shotsAfterPass[] = {0, 0, 0, 1, 1, 2, 2, 3};
    // Pass 1 locks and already takes off one dt: 0.5 - 0.125 = 0.375. The countdown then goes
    // 0.25, 0.125 and 0, which fires in pass 4, and each further delay of 0.25 lasts two passes.
    for (int pass = 0; pass < 8; ++pass)
    {
        Run(1, 0.125f);
        SCOPED_TRACE(pass + 1);
        EXPECT_TRUE(targeter.IsLocked());
        EXPECT_FALSE(targeter.GetProbe(0)->IsEnabled()) << "the probes rest while locked";
        ASSERT_EQ(shotsAfterPass[pass], Shots());
    }
    // Comparing the whole list also proves that the lock is logged once, not on each locked pass.
    EXPECT_EQ(std::vector<std::string>({"LaserTargeter: Laser1 locked on UFO"}), log.Texts(Qorv::Log::kDebug));
    const Vector3 dir = CProjectileManager::Instance()->GetProjectile(0)->GetDirection();
    const Vector3 expected = AlongBeam(0.0f, 3.0f * kLaserPi / 8.0f, 1.0f);
    EXPECT_NEAR(expected.y, dir.y, 1e-5f);
    EXPECT_NEAR(expected.z, dir.z, 1e-5f);

    mUfo.Disable();
    // Eight passes make one second, four fire delays long, so the unchanged count means refusals
    // and not a countdown still running.
    Run(8, 0.125f);
    EXPECT_TRUE(targeter.IsLocked());
    EXPECT_EQ(3, Shots()) << "shots at a saucer out of the world are refused";
    weapon.TriggerPress();
    weapon.TriggerRelease();
    EXPECT_EQ(3, Shots());

    // Back in the world but 60 away, past the 50 allowed, so distance alone breaks the lock. It is
    // also past the beam's 30, so the probes cannot lock on again at once.
    mUfo.SetPosition(Vector3(0.0f, 60.0f, 0.0f));
    mUfo.Enable();
    Run(1, 0.125f);
    EXPECT_FALSE(targeter.IsLocked());
    EXPECT_TRUE(targeter.GetProbe(0)->IsEnabled());
    EXPECT_EQ(3, Shots());

    mUfo.SetPosition(AlongBeam(0.0f, 3.0f * kLaserPi / 8.0f, 20.0f));
    targeter.GetProbe(0)->SetPhases(0.0f, 0.25f);
    Run(1, 0.125f);
    EXPECT_TRUE(targeter.IsLocked());
    // Unlike the disabled saucer above, which kept the lock, a manager with no saucer loses it on
    // the next pass.
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    Run(1, 0.125f);
    EXPECT_FALSE(targeter.IsLocked()) << "no saucer at all drops the lock";

    weapon.SwitchTo(false);
    EXPECT_TRUE(targeter.IsEnabled());
    EXPECT_TRUE(weapon.SwitchFrom(false));
    EXPECT_FALSE(targeter.IsEnabled());
    weapon.SwitchTo(false);
    EXPECT_TRUE(targeter.IsEnabled());
}

class LaserBlockTest : public QorvTest::ObjectRecordTest
{};

// The labels in order; the rates and the limit converted once; no probes or a
// limit of 0 fail the load, and a block without its projectile archetype
// gives the weapon nothing to fire.
TEST_F(LaserBlockTest, ReadsItsLabelsConvertsItsSweepAndRefusesWhatCannotSweep)
{
    using namespace QorvTest::PropertyType;
    // Order and types are compared as well as names, so adding, moving or retyping a property
    // means updating this list.
    EXPECT_EQ(std::vector<QorvTest::Label>({{"Deaggro Distance", kFloat},
                                            {"Initial Fire Delay", kFloat},
                                            {"Projectile Archetype", kInstance},
                                            {"Number of Probes", kInt},
                                            {"Yaw Rate", kFloat},
                                            {"Pitch Rate", kFloat},
                                            {"Pitch Angle Limit", kFloat},
                                            {"Beam Length", kFloat}}),
              QorvTest::ListedLabels(CParamBlockLaserSystem::sPropertyList));

    // Opened before the loads, because the refusals they log are counted at the end.
    QorvTest::LogCapture log;
    struct SCase
    {
        uint64_t id;
        int probes;
        float limit;
        bool loads;
    };
    const SCase cases[] = {{0x7B0000010ull, 2, 30.0f, true},
                           {0x7B0000011ull, 0, 30.0f, false},
                           {0x7B0000012ull, -3, 30.0f, false},
                           {0x7B0000013ull, 2, 0.0f, false}};
    for (const SCase& c : cases)
    {
        Qorv::Tools::SObjectRecord record{c.id, "CParamBlockLaserSystem", "Lasers", {}};
        record.List("CParamBlockLaserSystem", Qorv::Tools::PropertyListBuilder()
                                                  .Int("Number of Probes", c.probes)
                                                  .Float("Yaw Rate", 90)
                                                  .Float("Pitch Rate", 15)
                                                  .Float("Pitch Angle Limit", c.limit));
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockLaserSystem>(record);
        EXPECT_EQ(c.loads, block != nullptr) << c.id;
        if (!block)
            continue;
        // 90 degrees a second over a turn of 360 is 0.25 revolutions. The pitch rate is taken
        // relative to the limit, 15 / 30 = 0.5, and the limit itself becomes radians, 30 degrees
        // being pi / 6.
        EXPECT_FLOAT_EQ(0.25f, block->mfYawRate);
        EXPECT_FLOAT_EQ(0.5f, block->mfPitchRate);
        EXPECT_FLOAT_EQ(kLaserPi / 6.0f, block->mfPitchAngleLimit);
        // The record leaves "Beam Length" out, so this value comes from the block itself.
        EXPECT_FLOAT_EQ(30.0f, block->mfBeamLength) << "its default";
        CWeaponLaserSystem weapon;
        LaserCar car;
        EXPECT_FALSE(weapon.Initialize(&car, block, false)) << "no projectile archetype";
    }
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(),
                            "Weapons: a laser system block's \"Pitch Angle Limit\" is 0: it has no sweep"));
    // Matched by a fragment because the message goes on to differ between cases; the two hits are
    // the counts 0 and -3.
    EXPECT_EQ(2, std::count_if(errors.begin(), errors.end(), [](const std::string& line) {
                  return line.find("\"Number of Probes\" is ") != std::string::npos;
              }));
}

} // namespace
