// Aiming: the lead on a moving target, the wrap of its yaw, the damped turn,
// the spread of a shot leaving the weapon and a turret's solution.
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CParamBlockProp.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

TEST(AimingTest, LeadPointsAtTheTargetUnlessItMovesAndLeads)
{
    struct SCase
    {
        Vector3 mVel;
        float mfLead;
        float mfYaw;
        float mfSpeed = 10.0f;
    };
    // Target 10 ahead along +z; projectile speed 10: a flight of 1 s at lead 1.
    const SCase cases[] = {
        {Vector3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f},               // stationary: no lead
        {Vector3(5.0f, 0.0f, 0.0f), 0.0f, 0.0f},               // lead factor 0: no lead
        {Vector3(10.0f, 0.0f, 0.0f), 1.0f, Qorv::kPi * 0.25f}, // 10 sideways in the flight
        {Vector3(10.0f, 0.0f, 0.0f), 0.5f, std::atan2(5.0f, 10.0f)},
        {Vector3(10.0f, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f}, // a weapon tuned without speed: straight at it
    };
    for (const SCase& c : cases)
    {
        float yaw = 9.0f, pitch = 9.0f, distance = 0.0f;
        GetLeadYawAndPitch(Vector3(0.0f, 0.0f, 10.0f), c.mVel, Vector3(0.0f, 0.0f, 0.0f), 100.0f, c.mfLead, c.mfSpeed,
                           yaw, pitch, distance);
        EXPECT_NEAR(c.mfYaw, yaw, 1e-5f) << c.mfLead;
        EXPECT_NEAR(0.0f, pitch, 1e-5f);
    }
    // Straight behind: the yaw of exactly pi stays pi.
    float yaw = 0.0f, pitch = 0.0f, distance = 0.0f;
    GetLeadYawAndPitch(Vector3(0.0f, 4.0f, -3.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 25.0f, 1.0f,
                       10.0f, yaw, pitch, distance);
    EXPECT_NEAR(5.0f, distance, 1e-5f);
    EXPECT_NEAR(std::asin(0.8f), pitch, 1e-5f);
    EXPECT_NEAR(Qorv::kPi, std::fabs(yaw), 1e-5f);
    EXPECT_FLOAT_EQ(Qorv::kPi, AIWrapAngle(Qorv::kPi));
    EXPECT_FLOAT_EQ(-Qorv::kPi, AIWrapAngle(-Qorv::kPi));
    EXPECT_NEAR(-Qorv::kPi + 0.5f, AIWrapAngle(Qorv::kPi + 0.5f), 1e-5f);
}

TEST(AimingTest, TheDampedAngleTakesAFifthBelowFiveStepsElseOneStep)
{
    struct SCase
    {
        float mfTarget;
        float mfCurrent;
        float mfStep;
        float mfExpected;
    };
    const SCase cases[] = {
        {0.5f, 0.0f, 0.1f, 0.1f},     // exactly 5 steps: one step
        {0.49f, 0.0f, 0.1f, 0.098f},  // just below: a fifth
        {-1.0f, 0.0f, 0.1f, -0.1f},   // a negative difference steps down
        {3.0f, -3.0f, 0.01f, -3.01f}, // the short way round, across pi
        {-3.1f, 3.14f, 0.5f, 3.14f + 0.2f * (Qorv::kTwoPi - 6.24f) - Qorv::kTwoPi},
        {Qorv::kPi + 0.5f, -Qorv::kPi + 0.5f, 0.1f, -Qorv::kPi + 0.5f}, // the target wrapped first
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(c.mfExpected, CGameOidAI::_getDampedAngle(c.mfTarget, c.mfCurrent, c.mfStep), 1e-4f)
            << c.mfTarget << " " << c.mfCurrent;
}

class AimingActorTest : public ::testing::Test
{
protected:
    void SetUp() override { muSavedRandom = Qorv::gDefaultRandom.GetState(); }
    void TearDown() override { Qorv::gDefaultRandom.SetSeed(muSavedRandom); }
    uint32_t muSavedRandom = 0;
};

// The spread stays within [-s, s) on both angles, the pitch is clamped and the
// yaw is not wrapped.
TEST_F(AimingActorTest, SpreadIsUniformWithinItsBoundsAndThePitchIsClamped)
{
    CGameOidAI actor;
    const float spread = 0.2f;
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 400; ++i)
    {
        Vector3 out;
        actor._getAimDirectionFromAngles(out, 0.0f, 0.0f, spread, 0.0f);
        const float yaw = std::atan2(out.x, out.z);
        lowest = std::fmin(lowest, yaw);
        highest = std::fmax(highest, yaw);
        EXPECT_NEAR(1.0f, Qorv::Dot(out, out), 1e-5f);
    }
    EXPECT_GE(lowest, -spread - 1e-6f);
    EXPECT_LT(highest, spread);
    EXPECT_LT(lowest, -spread * 0.9f);
    EXPECT_GT(highest, spread * 0.9f);

    Vector3 up;
    actor._getAimDirectionFromAngles(up, 0.0f, 3.0f, 0.0f, 0.0f);
    EXPECT_NEAR(1.0f, up.y, 1e-6f);
    // Spread 0 draws twice all the same and leaves the angles as they are.
    Vector3 turned;
    const uint32_t before = Qorv::gDefaultRandom.GetState();
    actor._getAimDirectionFromAngles(turned, 4.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NE(before, Qorv::gDefaultRandom.GetState());
    EXPECT_NEAR(std::sin(4.0f), turned.x, 1e-5f);
    EXPECT_NEAR(std::cos(4.0f), turned.z, 1e-5f);
}

// The generator's largest states give exactly 1; the draw used for spreads
// and chances stays below it.
TEST_F(AimingActorTest, TheDrawBelowOneNeverReachesOne)
{
    // The state whose next value rounds to 1.0.
    Qorv::gDefaultRandom.SetSeed((0xFFFFFFFFu - 1013904223u) * 4276115653u);
    EXPECT_LT(AIRandomBelowOne(), 1.0f);
}

TEST_F(AimingActorTest, AnUnarmedActorReportsSpeedOneNoGravityAndTheBlocksLead)
{
    CGameOidAI actor;
    EXPECT_FLOAT_EQ(1.0f, actor.GetBaseProjectileSpeed());
    EXPECT_FLOAT_EQ(1.0f, actor.GetMaxProjectileSpeed());
    EXPECT_FALSE(actor.IsProjectileUsingGravity());
    EXPECT_FLOAT_EQ(0.0f, actor.GetLeadFactor());
    CParamBlockAI_Base block;
    block.mafLeadFactor[0] = 0.75f;
    actor.SetAIParameterBlock(&block);
    EXPECT_FLOAT_EQ(0.75f, actor.GetLeadFactor());
    actor.SetAIParameterBlock(nullptr);
}

TEST(AimingTest, WithoutLocalPlayersNobodyIsShotAt)
{
    const int saved = CPlayerManager::smiNumLocalPlayers;
    CPlayerManager::smiNumLocalPlayers = 0;
    EXPECT_EQ(2, CalcBeingShotAt(Vector3(0.0f, 0.0f, 0.0f), 0.9f));
    CPlayerManager::smiNumLocalPlayers = saved;
}

TEST(AimingTest, ATurretLeadsAtItsBaseSpeedAndSolvesTheArcWithGravity)
{
    float speed = 0.0f, pitch = 0.0f, yaw = 0.0f;
    // 20 ahead, moving 10 sideways, lead 1 at speed 20: one second of flight.
    CalculateTurretParameters(speed, pitch, yaw, Vector3(0.0f, 0.0f, 20.0f), Vector3(10.0f, 0.0f, 0.0f), 20.0f, 20.0f,
                              40.0f, 1.0f, 0.0f, 1.0f, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(20.0f, speed);
    EXPECT_NEAR(std::atan2(10.0f, 20.0f), yaw, 1e-5f);
    EXPECT_NEAR(0.0f, pitch, 1e-5f);
    CalculateTurretParameters(speed, pitch, yaw, Vector3(0.0f, 0.0f, 20.0f), Vector3(0.0f, 0.0f, 0.0f), 20.0f, 20.0f,
                              40.0f, 1.0f, 0.0f, 1.0f, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), true);
    // The arc must rise to reach a level target.
    EXPECT_GT(pitch, 0.0f);
    EXPECT_GE(speed, 20.0f);
    EXPECT_LE(speed, 40.0f);
}

} // namespace
