// The simulated millisecond clock runs with the main game mode's ticks and
// stands still while the simulation is paused.
#include "framework/hooks/CGameTimer.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "game/state/CGameModeMain.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

TEST(GameTimerInTheFrame, AdvancesWithSimulationTicksOnlyWhileTheSimulationRuns)
{
    QorvTest::ManualClock clock;
    QorvTest::StartGameOnce();
    QorvTest::ResetGameState();
    auto* mode = new CGameModeMain();
    CGameTimer::Reset();

    // Two ticks of 0.0333667 s plus one millisecond of slack, so that rounding cannot hold back
    // the second. Each tick adds 33 whole milliseconds, which makes 66.
    clock.Advance(2 * 0.0333667 + 0.001);
    ::Game::Run();
    const uint32_t afterTwoTicks = CGameTimer::suGameTimerLowerOrderMilliseconds;
    EXPECT_EQ(66u, afterTwoTicks);

    ::Game::SetSimPause(true);
    for (int frame = 0; frame < 10; ++frame)
    {
        // A full tick's time passes in each paused frame, so the unchanged clock below is due to
        // the pause and not to missing time.
        clock.Advance(0.0333667);
        ::Game::Run();
    }
    EXPECT_EQ(afterTwoTicks, CGameTimer::suGameTimerLowerOrderMilliseconds);
    ::Game::SetSimPause(false);

    // The mode is detached before it is deleted, or the game state would keep a pointer to freed
    // memory.
    GameState::SetGameMode(nullptr);
    delete mode;
    QorvTest::ResetGameState();
}

TEST(GameTimer, AddsTheWholeMillisecondsOfEachTickAndWraps)
{
    CGameTimer::Reset();
    for (int i = 0; i < 3; ++i)
        CGameTimer::Advance(0.0333667f);
    EXPECT_EQ(99u, CGameTimer::suGameTimerLowerOrderMilliseconds) << "33 a tick, the fractions dropped";
    CGameTimer::Advance(-1.0f);
    CGameTimer::Advance(0.0f);
    EXPECT_EQ(99u, CGameTimer::suGameTimerLowerOrderMilliseconds);
    // This is 16 below the 32-bit limit, so 33 more passes zero and leaves 33 - 16 = 17.
    CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFFF0u;
    CGameTimer::Advance(0.0333667f);
    EXPECT_EQ(17u, CGameTimer::suGameTimerLowerOrderMilliseconds);
    CGameTimer::Reset();
}
