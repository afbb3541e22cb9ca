// The saucer's flight model: the velocity the stick and the tilt ask for
// between the floor and the ceiling, the easing toward it, the slowing before
// obstacles, the turn toward the camera's yaw, the floor that raises a low
// saucer, the take-off rise, the tilt with speed, the distance credited, a
// teleport's fresh start; and around it the parked saucer's full health and
// the camera's attention point below the electro cone.
#include <cmath>
#include <memory>

#include "engine/core/math/Scalar.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/UfoTestBlocks.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using FlightInput = CGameOidUfo::SFlightInput;

constexpr float kFlightDt = 1.0f / 30.0f;

// A saucer whose flight inputs the test sets.
class FlyingUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_preCollideUpdateInactive;
    using CGameOidUfo::_changeWeapon;
    ~FlyingUfo() override { mpPlayer = nullptr; }
    void Fly() { muAvatarFlags |= kAvatarFlagActive; }
    void SetVelocity(const Vector3& v) { mVelocity = v; }
    void StartTakeoff() { muSequenceFlags |= kSequenceTakeoff; }
    Vector3 Position() const { return mPosition; }
    void SetHealth(float health) { mfHealth = health; }
    FlightInput mInput;

protected:
    void _readFlightInput(FlightInput& input) const override { input = mInput; }
};

class UfoFlightTest : public QorvTest::GameWorldTest, protected QorvTest::UfoTestBlocks
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        mBlock.mfMinHeight = 6.0f;
        ASSERT_TRUE(RegisterUfoParams(mModel.Get()));
        mpUfo.reset(new FlyingUfo());
        ASSERT_EQ(0u, mpUfo->Init());
        mpUfo->Fly();
    }
    void TearDown() override
    {
        mpUfo.reset();
        UnregisterUfoParams();
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // Stands the saucer at rest at the position, facing the yaw, with the view along it.
    void Place(const Vector3& at, float yaw = 0.0f)
    {
        mpUfo->ControlTeleport(at, Vector3(0.0f, 0.0f, 0.0f));
        mpUfo->SetYaw(yaw);
        mpUfo->mInput = FlightInput();
        mpUfo->mInput.mfViewYaw = yaw;
    }
    void Fly(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(kFlightDt);
            mpUfo->MotionUpdate(kFlightDt);
        }
    }

    std::unique_ptr<FlyingUfo> mpUfo;
};

// The stick's length sets the speed: nothing inside 0.1, a share of "Normal
// Speed" up to 0.8, all of it beyond. The tilt's climb slows within 9.5 m of
// the ceiling and its descent within 1 m of the floor; past either limit the
// saucer is pushed back by the depth it went past.
TEST_F(UfoFlightTest, TheControlsAskForAVelocityBetweenTheFloorAndTheCeiling)
{
    struct SCase
    {
        float mfStickY;
        float mfTilt;
        float mfY;
        float mfHorizontal;
        float mfVertical;
    };
    const float ceiling = 30.0f;
    const float floor = 6.0f;
    const SCase cases[] = {
        {0.5f, 0.0f, 20.0f, 3.0f, 0.0f},
        {0.09f, 0.0f, 20.0f, 0.0f, 0.0f},
        {0.85f, 0.0f, 20.0f, 6.0f, 0.0f},
        {0.0f, 1.0f, ceiling - 4.75f, 0.0f, 5.0f},
        {0.0f, 1.0f, ceiling - 12.0f, 0.0f, 10.0f},
        {0.0f, 0.0f, ceiling + 2.0f, 0.0f, -10.0f * 2.0f / 9.5f},
        {0.0f, -1.0f, floor + 0.5f, 0.0f, -5.0f},
        {0.0f, 0.0f, floor - 0.5f, 0.0f, 5.0f},
        {0.0f, -1.0f, floor - 0.5f, 0.0f, 5.0f},
    };
    for (const SCase& c : cases)
    {
        FlightInput input;
        input.mfStickY = c.mfStickY;
        input.mfTilt = c.mfTilt;
        const Vector3 v = CGameOidUfo::DesiredVelocity(mBlock, 0.3f, input, c.mfY, ceiling, floor);
        EXPECT_NEAR(c.mfHorizontal, std::sqrt(v.x * v.x + v.z * v.z), 1e-4f) << c.mfStickY << " at " << c.mfY;
        EXPECT_NEAR(c.mfVertical, v.y, 1e-4f) << c.mfTilt << " at " << c.mfY;
    }
    // A sideways stick travels across the saucer's heading.
    FlightInput side;
    side.mfStickX = 1.0f;
    const Vector3 v = CGameOidUfo::DesiredVelocity(mBlock, 0.0f, side, 20.0f, ceiling, floor);
    EXPECT_NEAR(0.0f, v.z, 1e-4f);
    EXPECT_NEAR(6.0f, std::fabs(v.x), 1e-4f);
}

// Without "UFOHeightCollision" the ceiling is 30 m; with no ground found the
// floor is "Min Height" itself, and a saucer below it is raised to it at once.
TEST_F(UfoFlightTest, ALowSaucerIsRaisedToMinHeightUnderTheDefaultCeiling)
{
    Place(Vector3(0.0f, 2.0f, 0.0f));
    Fly();
    EXPECT_EQ(30.0f, mpUfo->GetFlightCeiling());
    EXPECT_EQ(6.0f, mpUfo->GetFlightFloor());
    EXPECT_FLOAT_EQ(6.0f, mpUfo->Position().y);
    EXPECT_EQ(-1.0f, mpUfo->GetHeightAboveGround()) << "nothing below";
}

// k = 0.3 closes a 1 m/s gap by 0.01 m/s in a tick of 1/30 s; the velocity
// is then what the move made of it, and the acceleration its change.
TEST_F(UfoFlightTest, TheVelocityEasesTowardTheDesiredOne)
{
    Place(Vector3(0.0f, 20.0f, 0.0f));
    mpUfo->SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
    Fly();
    Vector3 v;
    mpUfo->GetVelocity(v);
    EXPECT_NEAR(0.99f, v.x, 1e-4f);
    EXPECT_NEAR(0.0f, v.y, 1e-4f);
    EXPECT_NEAR(-0.3f, mpUfo->GetAcceleration().x, 2e-3f);
    EXPECT_NEAR(0.99f * kFlightDt, mpUfo->Position().x, 1e-5f);

    // Vertically the change is capped by "Vertical Max Accel".
    Place(Vector3(0.0f, 20.0f, 0.0f));
    mpUfo->mInput.mfTilt = 1.0f;
    Fly();
    mpUfo->GetVelocity(v);
    EXPECT_NEAR(10.0f * kFlightDt, v.y, 1e-3f);
}

// The allowed approach falls from "Normal Speed" at the outer sphere to 0 at
// the collision sphere: with the defaults (band 9, gain 6/9) an obstacle
// 0.5 m outside the collision sphere allows 1/3 m/s. Points outside the
// outer sphere, and ones the saucer does not approach, change nothing.
TEST_F(UfoFlightTest, ObstaclesInsideTheOuterSphereCutTheApproach)
{
    Qorv::PhysicsKit::ClosestPoint points[3];
    points[0].normal = {-1.0f, 0.0f, 0.0f};
    points[0].distance = -8.5f; // 1.5 m from the centre of a 10 m sphere
    points[1].normal = {0.0f, 0.0f, -1.0f};
    points[1].distance = 0.5f; // beyond the outer sphere
    points[2].normal = {0.0f, 0.0f, 1.0f};
    points[2].distance = -9.5f; // behind, and moved away from
    Vector3 v(6.0f, 0.0f, 2.0f);
    CGameOidUfo::SlowTowardPoints(mBlock, points, 3, v);
    EXPECT_NEAR(1.0f / 3.0f, v.x, 1e-5f);
    EXPECT_FLOAT_EQ(2.0f, v.z);
    Vector3 slow(0.2f, 0.0f, 0.0f);
    CGameOidUfo::SlowTowardPoints(mBlock, points, 1, slow);
    EXPECT_FLOAT_EQ(0.2f, slow.x) << "within the allowed approach";
    Vector3 touching(3.0f, 0.0f, 0.0f);
    points[0].distance = -9.5f;
    CGameOidUfo::SlowTowardPoints(mBlock, points, 1, touching);
    EXPECT_NEAR(0.0f, touching.x, 1e-5f) << "no approach at the collision sphere";
}

// The yaw turns toward the view's at "Turn Rate" per unit of the error
// (normalised by pi and wrapped); errors under 0.001 pi are left alone.
TEST_F(UfoFlightTest, TheYawFollowsTheViewOutsideItsDeadBand)
{
    const float rate = mBlock.mfTurnRate;
    struct SCase
    {
        float mfYaw;
        float mfView;
        float mfAfter;
    };
    const SCase cases[] = {
        {0.0f, 0.0009f * Qorv::kPi, 0.0f},
        {0.0f, 0.5f * Qorv::kPi, 0.5f * rate * kFlightDt},
        {0.0f, -Qorv::kPi, -rate * kFlightDt},
        {3.0f, -3.0f, 3.0f + (2.0f * Qorv::kPi - 6.0f) / Qorv::kPi * rate * kFlightDt},
    };
    for (const SCase& c : cases)
    {
        Place(Vector3(0.0f, 20.0f, 0.0f), c.mfYaw);
        mpUfo->mInput.mfViewYaw = c.mfView;
        Fly();
        float expected = c.mfAfter;
        if (expected > Qorv::kPi)
            expected -= 2.0f * Qorv::kPi;
        EXPECT_NEAR(expected, mpUfo->GetYaw(), 1e-5f) << c.mfYaw << " toward " << c.mfView;
    }
}

// Flying sideways banks the saucer and flying forward pitches it, each by at
// most 0.5 rad/s toward its share of "Max Roll" or "Max Pitch".
TEST_F(UfoFlightTest, SpeedTiltsTheSaucerAtABoundedRate)
{
    Place(Vector3(0.0f, 20.0f, 0.0f));
    mpUfo->mInput.mfStickX = 1.0f;
    Fly(3);
    EXPECT_NE(0.0f, mpUfo->GetRoll());
    EXPECT_LE(std::fabs(mpUfo->GetRoll()), 3 * 0.5f * kFlightDt + 1e-6f) << "at most the rate limit";
    EXPECT_NEAR(0.0f, mpUfo->GetPitch(), 1e-3f);
    Fly(120);
    Vector3 v;
    mpUfo->GetVelocity(v);
    const float target = mBlock.mfMaxRoll * std::sqrt(v.x * v.x + v.z * v.z) / mBlock.mfNormalSpeed;
    EXPECT_NEAR(std::min(target, mBlock.mfMaxRoll), std::fabs(mpUfo->GetRoll()), 2e-2f);
}

// The take-off rise lifts the saucer at 10 m/s, level, until it is above
// "Min Height"; then it flies.
TEST_F(UfoFlightTest, TheTakeoffRisesAboveMinHeightThenFlies)
{
    Place(Vector3(0.0f, 3.712f, 0.0f));
    mpUfo->StartTakeoff();
    mpUfo->mInput.mfStickY = 1.0f;
    Fly();
    EXPECT_NEAR(3.712f + 10.0f * kFlightDt, mpUfo->Position().y, 1e-4f);
    EXPECT_EQ(0.0f, mpUfo->Position().x);
    EXPECT_EQ(1, mpUfo->GetLandedState());
    Fly(7);
    EXPECT_EQ(0u, mpUfo->GetSequenceFlags() & CGameOidUfo::kSequenceTakeoff);
    EXPECT_EQ(0, mpUfo->GetLandedState());
    const float top = mpUfo->Position().y;
    EXPECT_GT(top, 6.0f);
    Fly();
    Vector3 v;
    mpUfo->GetVelocity(v);
    EXPECT_GT(std::fabs(v.x) + std::fabs(v.z), 0.0f) << "the stick now moves it";
}

// Each whole metre flown is credited to the saucer's distance; a teleport
// puts the saucer down at rest.
TEST_F(UfoFlightTest, MetresFlownAreCreditedAndATeleportStopsTheSaucer)
{
    const CInventoryManager::InventoryItemSpec distance(CInventoryManager::kItemSaucerDistance);
    Place(Vector3(0.0f, 20.0f, 0.0f));
    mpUfo->SetVelocity(Vector3(6.0f, 0.0f, 0.0f));
    Fly(8); // about 1.5 m
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(distance));
    mpUfo->ControlTeleport(Vector3(5.0f, 9.0f, 5.0f), Vector3(3.0f, 0.0f, 0.0f));
    Vector3 v;
    mpUfo->GetVelocity(v);
    EXPECT_EQ(0.0f, v.x);
    EXPECT_EQ(0.0f, mpUfo->GetAcceleration().x);
    EXPECT_EQ(5.0f, mpUfo->Position().x);
}

// A parked saucer on its pad is mended every tick.
TEST_F(UfoFlightTest, AParkedLandedSaucerHasFullHealthEveryTick)
{
    mpUfo.reset(new FlyingUfo());
    ASSERT_EQ(0u, mpUfo->Init());
    mpUfo->SetHealth(10.0f);
    mpUfo->PreCollideUpdate(kFlightDt);
    EXPECT_EQ(mpUfo->GetMaxHealth(), mpUfo->GetHealth());
}

// Below the electro cone the camera looks half the height down, at most 10 m;
// other weapons give no attention point.
TEST_F(UfoFlightTest, TheElectroConeDrawsTheCameraBelowTheSaucer)
{
    Vector3 at;
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, true);
    EXPECT_FALSE(mpUfo->GetCameraAttentionPoint(at));
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponElectroCone, true);
    mpUfo->SetGroundHeights(30.0f, 30.0f);
    ASSERT_TRUE(mpUfo->GetCameraAttentionPoint(at));
    EXPECT_EQ(Vector3(0.0f, -10.0f, 0.0f), at);
    mpUfo->SetGroundHeights(8.0f, 8.0f);
    ASSERT_TRUE(mpUfo->GetCameraAttentionPoint(at));
    EXPECT_EQ(Vector3(0.0f, -4.0f, 0.0f), at);
}

// With the defaults (near 4.5 m, far 7 m) the fade is cut toward zero;
// equal distances fade as a step.
TEST_F(UfoFlightTest, TheNearCameraFadeFollowsTheBlocksDistances)
{
    struct SCase
    {
        float mfDistance;
        float mfNear;
        float mfFar;
        unsigned char muAlpha;
    };
    const float nearDistance = mBlock.mfNearFadeDistance;
    const float farDistance = mBlock.mfFarFadeDistance;
    const SCase cases[] = {{5.5f, nearDistance, farDistance, 102}, {4.0f, nearDistance, farDistance, 0},
                           {8.0f, nearDistance, farDistance, 255}, {4.9f, 5.0f, 5.0f, 0},
                           {5.0f, 5.0f, 5.0f, 255}};
    for (const SCase& c : cases)
        EXPECT_EQ(c.muAlpha, CGameOidUfo::NearFadeAlpha(c.mfDistance, c.mfNear, c.mfFar)) << c.mfDistance;
}

// A shield upgrade sets health and its maximum to the new level's row; a
// cloak-duration upgrade refills the cloak time to the new full duration.
TEST_F(UfoFlightTest, ShieldAndCloakUpgradesTakeTheirLevelsRows)
{
    mBlock.mafMaxHealth[1] = 150.0f;
    mpUfo->SetHealth(20.0f);
    EXPECT_FLOAT_EQ(30.0f, mpUfo->GetCloakTimeLeft());
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableUfoShield, 0, 1);
    EXPECT_FLOAT_EQ(150.0f, mpUfo->GetMaxHealth());
    EXPECT_FLOAT_EQ(150.0f, mpUfo->GetHealth());
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableUfoCloak, 0, 2);
    EXPECT_FLOAT_EQ(60.0f, mpUfo->GetCloakTimeLeft());
    mpUfo.reset();
    EXPECT_EQ(nullptr, inventory->GetUpgradeCallbackUser(CInventoryManager::kUpgradeableUfoShield));
    EXPECT_EQ(nullptr, inventory->GetUpgradeCallbackUser(CInventoryManager::kUpgradeableUfoCloak));
}

} // namespace
