// The car's driving model on a real physics world: which forces a tick puts
// on the body (tyres, side grip, drive, yaw torque), the reverse, stuck and
// stop rules, a rider carried by a turning car, and a boat that drives only
// while it floats.
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/collision/maths/MathUtil.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/bosses/cars/CarGround.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Qorv::Quat;
using Qorv::Vector3;

constexpr float kModelTick = 1.0f / 30.0f;

// One Moving tick of the model, as the car's update runs it.
template <class Base>
class ModelVehicle : public Base
{
public:
    void Model(float dt)
    {
        this->_useDynamicBody();
        this->OnMoving(dt);
    }
    // The ride state of the car's next update, which riders then follow.
    void Ride() { this->_updateRideState(); }
    // The water under the car, as the prop's own update reads it each tick.
    void ReadWater() { this->mGroundState.UpdateWaterState(this->mPosition, this->GetTorsoHeight()); }
    CPhysicsBody& Body() { return *this->GetPhysicsBody(); }
};
using ModelCar = ModelVehicle<CGameOidAICar>;
using ModelTank = ModelVehicle<CGameOidAITank>;

Quat AxisTurn(const Vector3& axis, float angle)
{
    Quat q;
    Qorv::QuatFromAxisAngle(q, axis, angle);
    return q;
}

class CarPhysics : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        PhysicsManager::SetGravity(-9.8f);
        mpGround = std::make_unique<QorvTest::CarGround>();
        QorvTest::MakeCarBody(mBox, mProp);
    }
    void TearDown() override
    {
        for (CGameOidAICar* car : mCars)
            CGameObject::DestroyObject(car);
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        mpWake.reset();
        if (CWaterHeightManager::Instance())
            CWaterHeightManager::Shutdown();
        mpGround.reset();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // A car of the blocks standing at the point facing the yaw, enabled, its body dynamic.
    template <class T = ModelCar>
    T* Make(const Vector3& at, float yaw = 0.0f, const CParamBlockProp* prop = nullptr)
    {
        T* car = new T();
        mCars.push_back(car);
        car->SetPropParameterBlock(prop ? prop : &mProp);
        car->SetAIParameterBlock(&mCarBlock);
        car->Drive(at, yaw);
        EXPECT_EQ(0u, car->Init());
        car->Enable();
        car->Model(0.0f);
        return car;
    }
    // A tick of the game: the car's own update, the model, the physics step, the update after it.
    void Step(ModelCar* car, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(kModelTick);
            car->ReadWater();
            car->Model(kModelTick);
            PhysicsObjectTest::Tick(kModelTick);
            car->PostCollideUpdate(kModelTick);
            car->Ride();
        }
    }
    static void Place(CPhysicsBody& body, const Vector3& at, const Quat& rot, const Vector3& v, const Vector3& w)
    {
        body.SetPosRot(at, rot);
        body.SetVelocity(v);
        body.SetAngularVelocity(w);
    }

    CPhysicsParams mBox;
    CParamBlockProp mProp;
    CParamBlockAICar mCarBlock;
    std::unique_ptr<QorvTest::CarGround> mpGround;
    std::unique_ptr<QorvTest::TestEffectArchetype> mpWake;
    std::vector<CGameOidAICar*> mCars;
};

// One tick on a car asked to drive at 6 m/s half a radian off its heading,
// sliding sideways and turning: rolled just past its side, or with every tyre
// at the rest length or more above the ground, the body is left as it was;
// just short of that, the tyres, grip, drive and torque move it. The tyre
// points sit 0.35 above the car's position (0.05 over the box's cut bottom).
TEST_F(CarPhysics, ForcesActOnlyWhileTheCarIsUpAndItsTyresTouch)
{
    const struct
    {
        const char* name;
        float roll; // about the car's forward axis
        float y;    // the car's position above the ground
        bool forces;
    } cases[] = {
        {"up.y just below 0", Qorv::kPi * 0.5f + 0.01f, 0.5f, false},
        {"up.y just above 0", Qorv::kPi * 0.5f - 0.01f, 0.5f, true},
        {"all four tyres 0.61 m up", 0.0f, 0.26f, false},
        {"all four tyres 0.59 m up", 0.0f, 0.24f, true},
    };
    for (const auto& c : cases)
    {
        ModelCar* car = Make(Vector3(0.0f, 0.5f, 0.0f));
        car->AIDesireDrive(1.0f, 0.5f);
        const Vector3 v0(1.0f, 0.0f, 0.5f);
        const Vector3 w0(0.0f, 0.3f, 0.0f);
        Place(car->Body(), Vector3(0.0f, c.y, 0.0f), AxisTurn(Vector3(0.0f, 0.0f, 1.0f), c.roll), v0, w0);
        car->Model(kModelTick);
        Vector3 v, w;
        car->Body().GetVelocity(v);
        car->Body().GetAngularVelocity(w);
        const bool moved = !(v == v0) || !(w == w0);
        EXPECT_EQ(c.forces, moved) << c.name;
        if (!c.forces)
        {
            EXPECT_EQ(0.0f, car->GetDriveCommand()) << c.name;
            EXPECT_EQ(0.0f, car->GetSidewaysForceFactor()) << c.name << ": the raw tyre sum is 0";
            EXPECT_EQ(0.0f, car->GetWheelSpin()) << c.name;
        }
        CGameObject::DestroyObject(car);
        mCars.pop_back();
        CGameObject::PurgeDeadObjects();
    }
}

// One tick on a car resting on its tyres, asked for a speed along a yaw:
// which way it drives, whether it turns and whether it is brought to a
// standstill.
TEST_F(CarPhysics, DriveTurnAndStopRules)
{
    enum EDrive
    {
        kBack = -1,
        kNone = 0,
        kAhead = 1,
    };
    const struct
    {
        const char* name;
        bool tank;
        float desiredYaw; // the car faces yaw 0
        float speed;      // asked for
        Vector3 v;        // the body's velocity before the tick
        EDrive drive;
        bool turns;
        bool stopped; // horizontal velocity zeroed
    } cases[] = {
        {"heading 110 degrees off, nearly stopped", false, 1.92f, 6.0f, Vector3(0.0f, 0.0f, 0.5f), kBack, true, false},
        {"heading 100 degrees off, nearly stopped", false, 1.75f, 6.0f, Vector3(0.0f, 0.0f, 0.5f), kAhead, true, false},
        {"heading 110 degrees off at 3 m/s", false, 1.92f, 6.0f, Vector3(0.0f, 0.0f, 3.0f), kAhead, true, false},
        {"standing car, heading 1 rad off", false, 1.0f, 6.0f, Vector3(0.0f, 0.0f, 0.0f), kAhead, false, false},
        {"standing tank, heading 1 rad off", true, 1.0f, 6.0f, Vector3(0.0f, 0.0f, 0.0f), kAhead, true, false},
        {"stopped below 1 m/s, desired 0", false, 0.0f, 0.0f, Vector3(0.5f, -0.2f, 0.6f), kNone, false, true},
        {"at 1.1 m/s, desired 0", false, 0.0f, 0.0f, Vector3(0.0f, 0.0f, 1.1f), kBack, false, false},
    };
    for (const auto& c : cases)
    {
        CGameOidAICar* car = nullptr;
        std::function<void(float)> model;
        if (c.tank)
        {
            ModelTank* tank = Make<ModelTank>(Vector3(0.0f, 0.13f, 0.0f));
            car = tank;
            model = [tank](float dt) { tank->Model(dt); };
        }
        else
        {
            ModelCar* plain = Make(Vector3(0.0f, 0.13f, 0.0f));
            car = plain;
            model = [plain](float dt) { plain->Model(dt); };
        }
        if (c.speed > 0.0f)
            car->AIDesireDrive(c.speed / mCarBlock.mfDriveSlowSpeed, c.desiredYaw);
        else
            car->AIDesireIdle();
        CPhysicsBody& body = *car->GetPhysicsBody();
        Place(body, Vector3(0.0f, 0.13f, 0.0f), Quat(), c.v, Vector3(0.0f, 0.0f, 0.0f));
        model(kModelTick);
        Vector3 v, w;
        body.GetVelocity(v);
        body.GetAngularVelocity(w);
        const float drive = car->GetDriveCommand();
        EXPECT_EQ(c.drive, drive > 0.0f ? kAhead : (drive < 0.0f ? kBack : kNone)) << c.name << ": " << drive;
        EXPECT_EQ(c.turns, std::fabs(w.y) > 1e-4f) << c.name << ": " << w.y;
        if (c.turns)
        {
            EXPECT_GT(w.y, 0.0f) << c.name << ": towards the desired yaw";
        }
        EXPECT_EQ(c.stopped, v.x == 0.0f && v.z == 0.0f) << c.name << ": " << v.x << ", " << v.z;
        EXPECT_NEAR(c.desiredYaw, car->GetYawError(), 1e-4f) << c.name;
        CGameObject::DestroyObject(car);
        mCars.pop_back();
        CGameObject::PurgeDeadObjects();
    }
}

// Asked for 6 m/s and held where it stands, the car pushes forward for a
// second, backs up for a second (free to roll back), then pushes forward again.
TEST_F(CarPhysics, ABlockedCarBacksUpForASecondThenTriesForwardAgain)
{
    ModelCar* car = Make(Vector3(0.0f, 0.13f, 0.0f));
    car->AIDesireDrive(1.0f, 0.0f);
    ASSERT_EQ(6.0f, car->GetDesiredSpeed());
    const uint32_t start = CGameTimer::GetMilliseconds();
    uint32_t backFrom = 0;
    uint32_t backTo = 0;
    float last = 0.0f;
    for (int tick = 0; tick < 100 && backTo == 0; ++tick)
    {
        CGameTimer::Advance(kModelTick);
        // Blocked ahead; backing up it rolls free.
        const Vector3 v(0.0f, 0.0f, last < 0.0f ? -2.0f : 0.0f);
        Place(car->Body(), Vector3(0.0f, 0.13f, 0.0f), Quat(), v, Vector3(0.0f, 0.0f, 0.0f));
        car->Model(kModelTick);
        const float drive = car->GetDriveCommand();
        const uint32_t now = CGameTimer::GetMilliseconds() - start;
        if (drive < 0.0f && backFrom == 0)
        {
            EXPECT_TRUE(car->IsBackingUp());
            backFrom = now;
        }
        if (drive > 0.0f && backFrom != 0)
            backTo = now;
        last = drive;
    }
    ASSERT_NE(0u, backFrom) << "never backed up";
    ASSERT_NE(0u, backTo) << "never drove forward again";
    EXPECT_GE(backFrom, 1000u);
    EXPECT_LT(backFrom, 1000u + 2u * 34u);
    EXPECT_GE(backTo - backFrom, 1000u);
    EXPECT_LT(backTo - backFrom, 1000u + 34u);
    EXPECT_FALSE(car->IsBackingUp());
}

// A rider standing on the roof keeps its place on the car and turns with it
// while the car swings round a quarter turn on the move.
TEST_F(CarPhysics, ARiderIsCarriedAndTurnedWithATurningCar)
{
    ModelCar* car = Make(Vector3(0.0f, 0.13f, 0.0f));
    car->AIDesireDrive(1.0f, 0.0f);
    Step(car, 30);
    car->AIDesireDrive(1.0f, Qorv::kPi * 0.5f);
    const float yaw0 = car->GetYaw();
    Vector3 rider = car->GetPosition() + Vector3(0.5f, 1.5f, -1.0f);
    Quat desired;
    Quat current;
    const auto offsetOnCar = [&] {
        Vector3 local;
        Qorv::VectorRotateY(local, rider - car->GetPosition(), -(car->GetYaw() - yaw0));
        return local;
    };
    const Vector3 before = offsetOnCar();
    for (int tick = 0; tick < 60; ++tick)
    {
        Step(car);
        car->UpdateRider(rider, desired, current);
    }
    const float turned = car->GetYaw() - yaw0;
    EXPECT_GT(turned, 1.0f);
    const Vector3 after = offsetOnCar();
    // The rider follows the body's whole turn, its lean on the springs too:
    // measured by the yaw alone it stays within millimetres.
    EXPECT_NEAR(before.x, after.x, 1e-2f);
    EXPECT_NEAR(before.z, after.z, 1e-2f);
    EXPECT_NEAR(turned, Qorv::muGetYawFromQuat(desired), 1e-3f);
    EXPECT_NEAR(turned, Qorv::muGetYawFromQuat(current), 1e-3f);
}

// A boat on 0.25 m of water drives with a wake behind it; lifted 1 m above
// the water (its buoyancy centre above the surface) it neither drives nor
// turns, and its wake stops.
TEST_F(CarPhysics, ABoatDrivesAfloatAndNeitherDrivesNorTurnsAboveTheWater)
{
    CWaterHeightManager::Init();
    const float water = 0.25f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&water);
    mpWake.reset(QorvTest::TestEffectArchetype::Make("Wake", 1.0f));
    mCarBlock.mpTrailEffectArchetype = mpWake.get();
    mCarBlock.mTrailEffectOffset = Vector3(0.0f, 0.3f, -2.0f);
    CPhysicsParams hull;
    hull.muShapeKind = CPhysicsParams::kShapeBox;
    hull.mDimensions = Vector3(1.6f, 0.6f, 3.6f);
    hull.mOffset = Vector3(0.0f, 0.3f, 0.0f);
    hull.muMotionType = CPhysicsParams::kMotionDynamic;
    hull.mfMass = 600.0f;
    CParamBlockProp boatProp;
    boatProp.mpPhysicsParams = &hull;
    boatProp.mfTorsoHeight = 1.0f;
    boatProp.muFlagsB = CParamBlockProp::kShadowOffAlways | CParamBlockProp::kWaterPowered;
    boatProp.mfBuoyancy = 20.0f;
    boatProp.mfBuoyancyCenter = -0.5f;
    boatProp.mfWaterDrag = 0.8f;
    ModelCar* boat = Make(Vector3(0.0f, 0.3f, 0.0f), 0.0f, &boatProp);
    boat->AIDesireDrive(1.0f, 0.5f);
    Step(boat, 90);
    Vector3 v;
    boat->Body().GetVelocity(v);
    EXPECT_GT(std::sqrt(v.x * v.x + v.z * v.z), 2.0f) << "drives afloat";
    EXPECT_NEAR(0.5f, boat->GetYaw(), 0.1f) << "and turns";
    EXPECT_GT(boat->GetPosition().y, 0.05f) << "floating clear of the pond's floor";
    CEffect* wake = boat->GetWakeEffect();
    ASSERT_NE(nullptr, wake);
    EXPECT_TRUE(wake->IsEnabled());
    EXPECT_TRUE(wake->IsEmitting());

    const Vector3 v0(1.0f, 0.0f, 2.0f);
    const Vector3 w0(0.0f, 0.2f, 0.0f);
    Place(boat->Body(), Vector3(0.0f, water + 1.0f, 0.0f), Quat(), v0, w0);
    boat->PostCollideUpdate(0.0f); // where the step would have left it
    boat->ReadWater();
    boat->Model(kModelTick);
    Vector3 w;
    boat->Body().GetVelocity(v);
    boat->Body().GetAngularVelocity(w);
    EXPECT_EQ(v0, v) << "no drive";
    EXPECT_EQ(w0, w) << "no turn";
    EXPECT_FALSE(wake->IsEmitting());
    // Leaving Moving reads the hull's dampings back: the boat goes before its blocks.
    mCars.erase(std::remove(mCars.begin(), mCars.end(), boat), mCars.end());
    CGameObject::DestroyObject(boat);
    CGameObject::PurgeDeadObjects();
}

} // namespace
