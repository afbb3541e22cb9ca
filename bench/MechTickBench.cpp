// Player 0's mech on the demo disc's second level, walking among 64 crates it
// may grab: per tick its active update (targeting over the crates, the melee
// state, walking, the animation choice, footsteps with their footprints and
// kicks, cameras, zones and the near fade) and its model's per-frame pass
// (the animation tree, posed through the chest-twist callback, and the
// notifications it raised, the footsteps among them), with each of
// its four zone lists full. Beside it the same tick with the targeting and
// the animated model taken away. The mech is put back every half second so
// that the crates stay within its reach, and its battery is kept full. The
// budget is 1/30 of a console frame (33.4 ms): 1.11 ms. "engine_allocs" and
// "host_news" count the allocations of the timed part per tick. A footstep
// makes its dust effect and the controller holding it to the foot anew, two
// engine allocations a step; everything else is reused, so the bare tick
// shows 0 and the full one 2 x the steps per tick.
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/math/Quat.h"
#include "engine/core/memory/Memory.h"
#include "engine/input/Controls.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/visual/CRenderWorld.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CFootprintLimiter.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidGorboTargeting.h"
#include "platform/PlatformInput.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

namespace Input = Qorv::PlatformInput;

constexpr double kMechTick = 0.0333667;
constexpr int kMechCrates = 64;
constexpr int kMechTicksBetweenReturns = 15;

// The mech's animated model and targeting, which the bare tick takes away
// for its timing and gives back after.
struct MechBenchParts : CGameOidGorbo
{
    static CAnimObject*& AnimOb(CGameOidGorbo& mech) { return mech.*(&MechBenchParts::mpAnimOb); }
    static std::unique_ptr<CGameOidGorboTargeting>& Targeting(CGameOidGorbo& mech)
    {
        return mech.*(&MechBenchParts::mpTargeting);
    }
};

// 64 crates in eight rows of eight, 3 to 7.2 m before the mech, within its
// grab range; the first 16 fill each zone list.
std::vector<CGameOidProp*> MechBenchCrates(CGameOidGorbo& mech, const Qorv::Vector3& at, float yaw)
{
    std::vector<CGameOidProp*> crates;
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    auto* archetype = registry ? static_cast<CObjectArchetype*>(
                                     registry->GetObjectByName("MechCrateType")->GetAs(&CObjectArchetype::s_ClassInfo))
                               : nullptr;
    if (!archetype)
        return crates;
    const Qorv::Vector3 ahead(std::sin(yaw), 0.0f, std::cos(yaw));
    const Qorv::Vector3 side(ahead.z, 0.0f, -ahead.x);
    for (int i = 0; i < kMechCrates; ++i)
    {
        CGameObject* object = archetype->MakeObject();
        auto* crate = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
        if (!crate)
        {
            if (object)
                CGameObject::DestroyObject(object);
            continue;
        }
        const float row = 3.0f + 0.6f * static_cast<float>(i / 8);
        const float column = 0.7f * (static_cast<float>(i % 8) - 3.5f);
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, yaw);
        crate->InitializePosition(at + ahead * row + side * column + Qorv::Vector3(0.0f, 0.6f, 0.0f), rot);
        crate->Enable();
        crates.push_back(crate);
    }
    for (int zone = 0; zone < CGameOidGorbo::kZoneCount; ++zone)
        for (int i = 0; i < CGameOidGorbo::kZoneCapacity && i < static_cast<int>(crates.size()); ++i)
            mech.ZonePropEnter(static_cast<CGameOidGorbo::EZone>(zone), crates[static_cast<size_t>(i)]);
    return crates;
}

void MechBenchTick(benchmark::State& state, bool bare)
{
    if (!QorvBench::StartTwoPlayerLevel2())
    {
        state.SkipWithError("the second level did not load for two players");
        return;
    }
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    CGameOidGorbo* mech = CSharedAvatarManager::Instance()->GetGorbo();
    if (!player || !mech)
    {
        state.SkipWithError("no player or no mech");
        return;
    }
    // Only a one-player game has the mech: the shared level counts one player
    // while the mech is timed, and two again after.
    const int players = CPlayerManager::smiNumPlayers;
    CPlayerManager::smiNumPlayers = 1;
    player->SetAvatarMode(CPlayer::kAvatarModeGorbo);
    if (!mech->IsActive())
    {
        state.SkipWithError("player 0 did not get into the mech");
        player->SetAvatarMode(CPlayer::kAvatarModeZeth);
        CPlayerManager::smiNumPlayers = players;
        return;
    }
    Qorv::Vector3 start;
    mech->GetProvidedPos(start);
    const float yaw = mech->GetHeadingYaw();
    Qorv::Quat startRot;
    Qorv::muBuildQuatFromYaw(startRot, yaw);
    std::vector<CGameOidProp*> crates = MechBenchCrates(*mech, start, yaw);

    // Remote 0 with its stick unit, pushed forward: the mech walks.
    Input::SelectBackend(Input::kBackendManual);
    Input::SetRemoteConnected(0, true);
    Input::Remote(0).mLive = Input::SRemoteSample();
    Input::Remote(0).mLive.miDeviceType = Input::kDeviceStickUnit;
    Input::Remote(0).mLive.mfStick[1] = 0.6f;
    const float dt = static_cast<float>(kMechTick);
    int tick = 0;
    // The battery is topped up each tick: emptied, it would put the pilot out.
    const auto untimed = [&] {
        if (++tick % kMechTicksBetweenReturns == 0)
            mech->ControlTeleport(start, startRot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        mech->AddCharge(mech->GetMaxCharge(), true);
        Qorv::Controls::Update();
        ProtoControls::Update();
        CGameTimer::Advance(dt);
        QorvBench::AdvanceLevel2Clock(kMechTick);
    };
    // The model's per-frame pass (the shared level holds the simulation paused
    // between its frames, which would skip it).
    CAnimObject* model = mech->GetAnimOb();
    CAnimStateMachine* machine = model ? model->GetStateMachine() : nullptr;
    const auto animate = [machine, dt] {
        if (!machine)
            return;
        machine->Update(dt);
        machine->Pose();
        if (CAnimEventHandler::HasInstance())
            CAnimEventHandler::Instance()->ProcessEvents(); // the footsteps among them
    };
    // Untimed, as the frame does after the simulation: the physics, the
    // motion pass, and the effects aged, the ended footstep dust retired with
    // its bone controller and freed.
    const auto physics = [dt] {
        PhysicsManager::Poll(dt);
        TriggerPhantomShape::ProcessDeferredLeaves();
        MotionManager::UpdatePass(0, dt);
        if (CRenderWorld::spCurrent)
            CRenderWorld::spCurrent->PreRenderUpdate(dt);
        CGameObject::PurgeDeadObjects();
    };
    for (int i = 0; i < 30; ++i) // off and walking
    {
        untimed();
        mech->PreCollideUpdate(dt);
        animate();
        physics();
    }

    CAnimObject* savedModel = MechBenchParts::AnimOb(*mech);
    std::unique_ptr<CGameOidGorboTargeting> savedTargeting;
    if (bare)
    {
        MechBenchParts::AnimOb(*mech) = nullptr;
        savedTargeting = std::move(MechBenchParts::Targeting(*mech));
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    int zoned = 0;
    for (auto _ : state)
    {
        untimed();
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        const auto begin = std::chrono::steady_clock::now();
        mech->PreCollideUpdate(dt);
        if (!bare)
            animate();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        physics();
    }
    for (int zone = 0; zone < CGameOidGorbo::kZoneCount; ++zone)
        zoned += mech->GetZonePropCount(static_cast<CGameOidGorbo::EZone>(zone));
    // What the tick did: the speed it walks at, the crate its targeting
    // holds, the footprints alive.
    const CGameOidGorboTargeting* targeting = MechBenchParts::Targeting(*mech).get();
    int footprints = 0;
    const CFootprintLimiter& limiter = mech->GetFootprintLimiter();
    for (unsigned i = 0; i < limiter.GetCount(); ++i)
        footprints += limiter.GetTimeLeft(i) > 0.0f ? 1 : 0;
    state.counters["speed"] = mech->GetSpeed();
    state.counters["targeted"] = targeting && targeting->GetTarget(0) ? 1 : 0;
    state.counters["footprints"] = footprints;
    if (bare)
    {
        MechBenchParts::AnimOb(*mech) = savedModel;
        MechBenchParts::Targeting(*mech) = std::move(savedTargeting);
    }
    state.counters["crates"] = static_cast<double>(crates.size());
    state.counters["zoned_at_end"] = zoned;
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);

    // The level as the other benchmarks find it: the alien on foot, no crates.
    Input::Remote(0).mLive = Input::SRemoteSample();
    Qorv::Controls::Update();
    ProtoControls::Update();
    player->SetAvatarMode(CPlayer::kAvatarModeZeth);
    CPlayerManager::smiNumPlayers = players;
    for (CGameOidProp* crate : crates)
        CGameObject::DestroyObject(crate);
    CGameObject::PurgeDeadObjects();
}

void BM_MechActiveTickAmong64Crates(benchmark::State& state)
{
    MechBenchTick(state, false);
}
BENCHMARK(BM_MechActiveTickAmong64Crates)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MechActiveTickWithoutTargetingOrAnimation(benchmark::State& state)
{
    MechBenchTick(state, true);
}
BENCHMARK(BM_MechActiveTickWithoutTargetingOrAnimation)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
