/*
 * Starts the game once per program and loads Level2.stream for two local players, on a clock that
 * moves only through AdvanceLevel2Clock. StartTwoPlayerLevel2 reuses the level while its own key
 * is still the recorded owner; otherwise it installs the clock, starts the game, records itself
 * and runs the warm-up. EndLevel2 clears the owner, so the next start loads again.
 */
#include "bench/BenchLevel2.h"

#include "engine/core/io/FileIO.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "game/state/CPlayerManager.h"
#include "platform/GpuBackend.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

#include <cstdint>

namespace QorvBench {

namespace {

constexpr double kLevel2Tick = 0.0333667;
constexpr int kLevel2WarmUpFrames = 60;

// Far ahead of any clock an earlier benchmark ran: the first frame counts as a stall.
uint64_t guLevel2Ticks = uint64_t(1) << 50;

uint64_t level2Ticks()
{
    return guLevel2Ticks;
}

const void* gpLevelOwner = nullptr;

} // namespace

bool StartGameOnce()
{
    static bool sbTried = false;
    static bool sbStarted = false;
    if (sbTried)
        return sbStarted;
    sbTried = true;
    Qorv::Log::SetLevel(Qorv::Log::kWarning);
    Qorv::Platform::ConfigureVideo(true, true); // the GL backend comes up with the render context, when it can
    Game::InitSysCore(false);
    sbStarted = Game::Init();
    return sbStarted;
}

bool HoldsLevel(const void* owner)
{
    return gpLevelOwner == owner && GameState::IsLevelPresent();
}

void TakeLevel(const void* owner)
{
    gpLevelOwner = owner;
}

bool StartTwoPlayerLevel2()
{
    // Only the address matters, as a key that no other owner shares.
    static const char sOwner = 0;
    if (HoldsLevel(&sOwner))
        return CPlayerManager::smiNumLocalPlayers == 2;
    Qorv::Platform::SetTickSource(level2Ticks);
    if (!StartGameOnce() || !Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC))
        return false;
    TakeLevel(&sOwner);
    g_IniData.muNumLocalPlayers = 2;
    Game::RequestLoadLevel("Level2.stream", nullptr, false);
    // 60 frames of 0.0333667 s come to about two seconds; the clock moves before each Run, so the
    // first frame has time to advance too.
    for (int frame = 0; frame < kLevel2WarmUpFrames; ++frame)
    {
        AdvanceLevel2Clock(kLevel2Tick);
        Game::Run();
    }
    return GameState::IsLevelPresent() && CPlayerManager::smiNumLocalPlayers == 2;
}

void EndLevel2()
{
    if (GameState::IsLevelPresent())
        Game::FlushLevel();
    gpLevelOwner = nullptr;
}

void AdvanceLevel2Clock(double seconds)
{
    // Adding 0.5 rounds to the nearest tick instead of truncating.
    guLevel2Ticks += static_cast<uint64_t>(seconds * Qorv::Platform::kTicksPerSecond + 0.5);
}

} // namespace QorvBench
