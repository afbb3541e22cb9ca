// Both aliens of the demo disc's second level firing the disintegrator
// steadily (B held on both remotes), beside the same aliens with the trigger
// let go: one tick of the game per iteration (the input poll, the main game
// mode's phases, the physics step and the deferred lists, as the frame loop
// runs them, without the cameras and the drawing). The shots fly across the
// level and die where they hit. Each alien is given back the shots it fired,
// so it never runs dry. "engine_allocs" and "host_news" count the allocations
// per tick, "shots" the shots fired per tick, "weapon_manager_us" the time of
// CWeaponManager::Update per tick (timed in a call of its own after the
// tick). The target: no allocation on a tick without firing, at most one
// per shot.
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/memory/Memory.h"
#include "engine/input/Controls.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObject.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "game/state/QexIni.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/CWeapon.h"
#include "game/player/CWeaponManager.h"
#include "platform/PlatformInput.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

namespace FireInput = Qorv::PlatformInput;

constexpr float kZethFireTick = 0.0333667f;

// One tick of the game as the frame loop runs it, cameras and drawing left out.
void zethFireTick(CGameMode* mode)
{
    QorvBench::AdvanceLevel2Clock(kZethFireTick);
    Qorv::Controls::Update();
    GameSpecific::ControlsUpdate();
    mode->SystemTickUpdate();
    CGameObject::LockEnableDisable(true);
    SoundManager::PerTickUpdate(kZethFireTick);
    mode->PreCollideUpdate(kZethFireTick);
    PhysicsManager::Poll(kZethFireTick);
    TriggerPhantomShape::ProcessDeferredLeaves();
    mode->PostCollideUpdate(kZethFireTick);
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    SoundManager::Update(kZethFireTick);
    mode->GameRunUpdate(kZethFireTick);
}

void zethFireButtons(uint32_t buttons)
{
    for (int remote = 0; remote < 2; ++remote)
        FireInput::Remote(remote).mLive.muButtons = buttons;
}

// Both aliens with the disintegrator in hand, their remotes' pointers at the
// middle of their views; null aliens when the level or the weapon is missing.
bool zethFireSetUp(CGameMode*& mode, CGameOidZeth* aliens[2])
{
    mode = QorvBench::StartTwoPlayerLevel2() ? GameState::GetGameMode() : nullptr;
    if (!mode)
        return false;
    g_QexIniData.muCheatUnlockAll = 1; // every weapon may be held, as the demo's ini has it
    FireInput::SelectBackend(FireInput::kBackendManual);
    for (int remote = 0; remote < 2; ++remote)
    {
        FireInput::SetRemoteConnected(remote, true);
        FireInput::Remote(remote).mLive = FireInput::SRemoteSample();
        FireInput::Remote(remote).mLive.miDeviceType = FireInput::kDeviceStickUnit;
        FireInput::Remote(remote).mLive.miPointerValid = 2;
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(remote);
        aliens[remote] = player ? player->GetZeth() : nullptr;
        if (!aliens[remote] || !aliens[remote]->IsActive())
            return false;
    }
    // Presses of 1 (the next weapon, on its release) until both hold the disintegrator.
    for (int step = 0; step < 2 * int(CGameOidZeth::kNumWeapons); ++step)
    {
        for (int local = 0; local < 2; ++local)
            FireInput::Remote(local).mLive.muButtons =
                step % 2 == 0 && aliens[local]->GetCurrentWeaponIndex() != CGameOidZeth::kWeaponDisintegrator
                    ? FireInput::kRemote1
                    : 0u;
        zethFireTick(mode);
    }
    zethFireButtons(0u);
    zethFireTick(mode);
    for (int local = 0; local < 2; ++local)
        if (aliens[local]->GetCurrentWeaponIndex() != CGameOidZeth::kWeaponDisintegrator)
            return false;
    return true;
}

// Back to the zappers in hand with the trigger let go, so that the
// benchmarks after these find the aliens as the level left them.
void zethFireRestore(CGameMode* mode, CGameOidZeth* const aliens[2])
{
    for (int step = 0; step < 2 * int(CGameOidZeth::kNumWeapons); ++step)
    {
        for (int local = 0; local < 2; ++local)
            FireInput::Remote(local).mLive.muButtons =
                step % 2 == 0 && aliens[local]->GetCurrentWeaponIndex() != CGameOidZeth::kWeaponZapper
                    ? FireInput::kRemote2
                    : 0u;
        zethFireTick(mode);
    }
    zethFireButtons(0u);
    for (int tick = 0; tick < 30; ++tick)
        zethFireTick(mode);
    g_QexIniData.muCheatUnlockAll = 0;
}

void runZethFire(benchmark::State& state, bool firing)
{
    CGameMode* mode = nullptr;
    CGameOidZeth* aliens[2] = {};
    if (!zethFireSetUp(mode, aliens))
    {
        state.SkipWithError("the two aliens of the second level cannot hold the disintegrator");
        return;
    }
    CWeapon* guns[2] = {aliens[0]->GetCurrentWeapon(), aliens[1]->GetCurrentWeapon()};
    // Armed by the press, then held; or let go.
    zethFireButtons(firing ? FireInput::kRemoteB : 0u);
    for (int tick = 0; tick < 30; ++tick)
        zethFireTick(mode);

    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    uint64_t shots = 0;
    double managerSeconds = 0.0;
    for (auto _ : state)
    {
        uint32_t ammo[2];
        for (int local = 0; local < 2; ++local)
            ammo[local] = guns[local]->GetAmmoCount();
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        zethFireTick(mode);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        const auto managerStart = std::chrono::steady_clock::now();
        CWeaponManager::Update(kZethFireTick);
        managerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - managerStart).count();
        for (int local = 0; local < 2; ++local)
        {
            shots += ammo[local] - guns[local]->GetAmmoCount();
            guns[local]->GiveAmmo(guns[local]->GetMaxAmmo());
        }
    }
    zethFireRestore(mode, aliens);
    const auto perTick = benchmark::Counter::kAvgIterations;
    state.counters["engine_allocs"] = benchmark::Counter(static_cast<double>(engineAllocs), perTick);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), perTick);
    state.counters["shots"] = benchmark::Counter(static_cast<double>(shots), perTick);
    state.counters["weapon_manager_us"] = benchmark::Counter(managerSeconds * 1.0e6, perTick);
}

void BM_TwoAliensFiringTheDisintegrator(benchmark::State& state)
{
    runZethFire(state, true);
}
BENCHMARK(BM_TwoAliensFiringTheDisintegrator)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the same ticks with the trigger let go.
void BM_TwoAliensHoldingTheDisintegrator(benchmark::State& state)
{
    runZethFire(state, false);
}
BENCHMARK(BM_TwoAliensHoldingTheDisintegrator)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
