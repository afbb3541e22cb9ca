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

} // namespace

bool StartTwoPlayerLevel2()
{
    static bool sbTried = false;
    static bool sbReady = false;
    if (sbTried)
        return sbReady;
    sbTried = true;
    Qorv::Platform::SetTickSource(level2Ticks);
    if (!GameState::GetUpdateManager())
    {
        Qorv::Log::SetLevel(Qorv::Log::kWarning);
        Qorv::Platform::ConfigureVideo(true, true);
        Game::InitSysCore(false);
        if (!Game::Init())
            return false;
    }
    if (!Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC))
        return false;
    g_IniData.muNumLocalPlayers = 2;
    Game::RequestLoadLevel("Level2.stream", nullptr, false);
    for (int frame = 0; frame < kLevel2WarmUpFrames; ++frame)
    {
        AdvanceLevel2Clock(kLevel2Tick);
        Game::Run();
    }
    sbReady = GameState::IsLevelPresent() && CPlayerManager::smiNumLocalPlayers == 2;
    return sbReady;
}

void AdvanceLevel2Clock(double seconds)
{
    guLevel2Ticks += static_cast<uint64_t>(seconds * Qorv::Platform::kTicksPerSecond + 0.5);
}

} // namespace QorvBench
