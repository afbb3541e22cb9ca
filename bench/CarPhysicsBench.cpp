// The AI cars' driving model: 64 cars Moving on their tyres' springs (each
// asked for 6 m/s along a heading of its own) over a flat ground and over a
// bumpy 50,000-triangle mesh. "us_per_tick" is one tick of the model for all
// 64 (their ground queries, four tyres each, the grip, drive and yaw forces),
// the physics step between ticks left out of the time; "engine_allocs" and
// "host_news" count its allocations, which must be 0. The baseline is the 64
// ground queries alone on the same ground, with the cars driving between
// them; the model should stay within twice it.
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/props/CParamBlockProp.h"
#include "platform/physics/Shape.h"
#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

extern std::atomic<uint64_t> guHostNews;

namespace {

constexpr int kCarBenchCars = 64;
constexpr float kCarBenchTick = 0.0333667f;
constexpr float kCarBenchPatch = 100.0f; // m across, the cars 10 m apart over its middle
constexpr int kCarBenchResetTicks = 90;  // the cars go back to their places this often

class BenchCar : public CGameOidAICar
{
public:
    void Model(float dt)
    {
        _useDynamicBody();
        OnMoving(dt);
    }
    void Ground(float& distance, Qorv::Vector3& normal) { _findGround(distance, normal); }
};

struct CarBenchGroundOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

float CarBenchHeight(float x, float z)
{
    return 0.1f * std::sin(x * 0.9f) + 0.1f * std::cos(z * 0.7f);
}

// The ground (flat, or a bumpy mesh of about 50,000 triangles) and 64 cars
// Moving on it, settled on their springs.
class CarBenchScene
{
public:
    explicit CarBenchScene(bool mesh)
    {
        QorvBench::StartGamePhysics(true);
        CGameTimer::Reset();
        RigidBodyDesc desc;
        desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
        desc.filterInfo = CollisionShapes::FilterInfo(1, 0);
        if (mesh)
        {
            const int quads = 158; // 2 x 158 x 158 = 49,928 triangles
            desc.shape = QorvBench::CreateGridMesh(quads, kCarBenchPatch, CarBenchHeight);
            miTriangles = 2 * quads * quads;
        }
        else
        {
            desc.shape = Qorv::PhysicsKit::Shape::CreateBox(Qorv::PhysicsKit::Vec3{60, 0.5f, 60});
            desc.position = Qorv::PhysicsKit::Vec3{0, -0.5f, 0};
            miTriangles = 12;
        }
        mpGround = CGameRigidBody::Create(desc, &mOwner);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpGround);

        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Qorv::Vector3(1.8f, 1.2f, 4.2f);
        mBox.mOffset = Qorv::Vector3(0.0f, 0.73f, 0.0f);
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBox.mfMass = 1200.0f;
        mProp.mpPhysicsParams = &mBox;
        mProp.mfTorsoHeight = 1.0f;
        mProp.muFlagsB = CParamBlockProp::kShadowOffAlways;
        for (int i = 0; i < kCarBenchCars; ++i)
        {
            BenchCar* car = new BenchCar();
            car->SetPropParameterBlock(&mProp);
            car->SetAIParameterBlock(&mCarBlock);
            mCars.push_back(car);
        }
        Reset();
    }
    ~CarBenchScene()
    {
        for (BenchCar* car : mCars)
            delete car;
        PhysicsManager::RemoveEntity(mpGround);
        mpGround->Release();
        PhysicsManager::Shutdown();
        CGameTimer::Reset();
    }
    Qorv::Vector3 Place(int i) const
    {
        const float x = 10.0f * static_cast<float>(i % 8) - 35.0f;
        const float z = 10.0f * static_cast<float>(i / 8) - 35.0f;
        return Qorv::Vector3(x, CarBenchHeight(x, z) + 0.3f, z);
    }
    // Every car back in its place, asked to drive, and a second to settle.
    void Reset()
    {
        for (int i = 0; i < kCarBenchCars; ++i)
        {
            BenchCar* car = mCars[static_cast<size_t>(i)];
            const float yaw = 0.1f * static_cast<float>(i);
            Qorv::Quat rot(0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw));
            car->Drive(Place(i), yaw);
            car->Model(0.0f);
            car->GetPhysicsBody()->SetPosRot(Place(i), rot);
            car->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
            car->GetPhysicsBody()->SetAngularVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
            car->AIDesireDrive(1.0f, yaw + 0.5f);
        }
        for (int i = 0; i < 30; ++i)
            Tick();
        miTicks = 0;
    }
    void Model()
    {
        for (BenchCar* car : mCars)
            car->Model(kCarBenchTick);
    }
    // The rest of a game tick: the clock and the physics step.
    void Tick()
    {
        CGameTimer::Advance(kCarBenchTick);
        Model();
        PhysicsManager::Poll(kCarBenchTick);
        for (BenchCar* car : mCars)
            car->PostCollideUpdate(kCarBenchTick);
    }

    CarBenchGroundOwner mOwner;
    CGameRigidBody* mpGround = nullptr;
    int miTriangles = 0;
    CPhysicsParams mBox;
    CParamBlockProp mProp;
    CParamBlockAICar mCarBlock;
    std::vector<BenchCar*> mCars;
    int miTicks = 0;
};

void CarBenchCount(benchmark::State& state, const CarBenchScene& scene, uint64_t engine, uint64_t host)
{
    state.counters["engine_allocs"] = benchmark::Counter(static_cast<double>(engine), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(host), benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = static_cast<double>(scene.miTriangles);
}

// One tick of the model for the 64 cars; the physics step runs between ticks, untimed.
void BM_CarModel64(benchmark::State& state)
{
    CarBenchScene scene(state.range(0) != 0);
    uint64_t engine = 0;
    uint64_t host = 0;
    for (auto _ : state)
    {
        if (++scene.miTicks >= kCarBenchResetTicks)
            scene.Reset();
        CGameTimer::Advance(kCarBenchTick);
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        scene.Model();
        const auto end = std::chrono::steady_clock::now();
        engine += Qorv::Memory::GetAllocationCount() - engineBefore;
        host += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        PhysicsManager::Poll(kCarBenchTick);
        for (BenchCar* car : scene.mCars)
            car->PostCollideUpdate(kCarBenchTick);
    }
    CarBenchCount(state, scene, engine, host);
}
BENCHMARK(BM_CarModel64)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the 64 cars' ground queries alone, the same ray each car's
// model casts, timed between ticks of the whole model and the physics step.
void BM_CarGroundQueries64(benchmark::State& state)
{
    CarBenchScene scene(state.range(0) != 0);
    uint64_t engine = 0;
    uint64_t host = 0;
    float distance = 0.0f;
    Qorv::Vector3 normal;
    for (auto _ : state)
    {
        // The cars drive on between the timed queries, as in the model's run.
        if (++scene.miTicks >= kCarBenchResetTicks)
            scene.Reset();
        scene.Tick();
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        for (BenchCar* car : scene.mCars)
        {
            car->Ground(distance, normal);
            benchmark::DoNotOptimize(distance);
        }
        const auto end = std::chrono::steady_clock::now();
        engine += Qorv::Memory::GetAllocationCount() - engineBefore;
        host += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    CarBenchCount(state, scene, engine, host);
}
BENCHMARK(BM_CarGroundQueries64)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
