// Two aliens walking on the demo disc's second level, each with its camera:
// per tick both aliens' updates (ground motion, collision against the level,
// the rest of their tick) and both players' current cameras. The sticks go
// round once every three seconds, so each alien runs in a circle on the
// level, turning all the time. The physics step (which moves the aliens'
// spheres and finds what is near them) and the input poll run between the
// timed parts, as in a tick of the game. The budget is 1/30 of a console
// frame (33.4 ms): 1.11 ms. "engine_allocs" and "host_news" count the
// allocations of the timed parts per tick; both should be 0.
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/memory/Memory.h"
#include "engine/input/Controls.h"
#include "framework/camera/CCamera.h"
#include "framework/hooks/CGameTimer.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

namespace Input = Qorv::PlatformInput;

constexpr double kZethWalkTick = 0.0333667;

void BM_TwoAliensWalkingWithTheirCameras(benchmark::State& state)
{
    if (!QorvBench::StartTwoPlayerLevel2())
    {
        state.SkipWithError("the second level did not load for two players");
        return;
    }
    CGameOidZeth* aliens[2] = {};
    CCamera* cameras[2] = {};
    for (int local = 0; local < 2; ++local)
    {
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(local);
        aliens[local] = player ? player->GetZeth() : nullptr;
        cameras[local] = player ? player->GetCamera(player->GetCurrentCameraType()) : nullptr;
        if (!aliens[local] || !aliens[local]->IsActive() || !cameras[local])
        {
            state.SkipWithError("a player has no active alien or camera");
            return;
        }
    }
    // Both remotes with their stick units, pushed full and turned a little
    // each tick: the aliens run in circles 18 m round and stay on the level.
    Input::SelectBackend(Input::kBackendManual);
    for (int remote = 0; remote < 2; ++remote)
    {
        Input::SetRemoteConnected(remote, true);
        Input::Remote(remote).mLive = Input::SRemoteSample();
        Input::Remote(remote).mLive.miDeviceType = Input::kDeviceStickUnit;
    }
    const float dt = static_cast<float>(kZethWalkTick);
    float stickAngle = 0.0f;
    const auto untimed = [dt, &stickAngle] {
        stickAngle += 2.0f * 3.14159265f / 90.0f;
        for (int remote = 0; remote < 2; ++remote)
        {
            Input::Remote(remote).mLive.mfStick[0] = std::sin(stickAngle);
            Input::Remote(remote).mLive.mfStick[1] = std::cos(stickAngle);
        }
        Qorv::Controls::Update();
        ProtoControls::Update();
        CGameTimer::Advance(dt);
    };
    for (int tick = 0; tick < 30; ++tick) // off and running
    {
        untimed();
        for (int local = 0; local < 2; ++local)
            aliens[local]->PreCollideUpdate(dt);
        PhysicsManager::Poll(dt);
        TriggerPhantomShape::ProcessDeferredLeaves();
    }

    Qorv::Vector3 from[2];
    for (int local = 0; local < 2; ++local)
        aliens[local]->GetProvidedPos(from[local]);
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        untimed();
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        for (int local = 0; local < 2; ++local)
            aliens[local]->PreCollideUpdate(dt);
        for (int local = 0; local < 2; ++local)
            cameras[local]->Manage(dt);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        PhysicsManager::Poll(dt);
        TriggerPhantomShape::ProcessDeferredLeaves();
    }
    // How far each alien is from where timing began: a few metres, on a circle.
    for (int local = 0; local < 2; ++local)
    {
        Qorv::Vector3 to;
        aliens[local]->GetProvidedPos(to);
        const Qorv::Vector3 d = to - from[local];
        state.counters[local == 0 ? "zeth_moved_m" : "zeth2_moved_m"] = std::sqrt(d.x * d.x + d.z * d.z);
    }
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TwoAliensWalkingWithTheirCameras)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
