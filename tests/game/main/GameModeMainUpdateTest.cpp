/*
 * Checks which passes an object in the update manager gets, and when. A logging object is
 * activated, the game runs either a whole frame on a hand-driven clock or single mode phases
 * called directly, and the log must match exactly, order included. The object lives on the test's
 * stack, so it has to be deactivated before the test returns.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/update/CUpdateObject.h"
#include "game/state/CGameModeMain.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Logs "<name>:<pass>".
class LoggingUpdater : public CUpdateObject
{
public:
    LoggingUpdater(const char* name, Strings* log) : mpName(name), mpLog(log) {}
    void PreCollideUpdate(float) override { mpLog->push_back(std::string(mpName) + ":pre"); }
    void PostCollideUpdate(float) override { mpLog->push_back(std::string(mpName) + ":post"); }
    void PerFrameUpdate(float) override { mpLog->push_back(std::string(mpName) + ":frame"); }

private:
    const char* mpName;
    Strings* mpLog;
};

TEST(UpdateManagerInTheFrame, TicksRunThePreAndPostPassesAndTheFrameRunsThePerFramePass)
{
    QorvTest::ManualClock clock;
    QorvTest::StartGameOnce();
    QorvTest::ResetGameState();
    ASSERT_NE(nullptr, GameState::GetUpdateManager());
    auto* mode = new CGameModeMain();
    Strings log;
    LoggingUpdater updater("u", &log);
    GameState::GetUpdateManager()->ActivateObject(&updater);

    // The clock moves 0.0677334 seconds, enough for two ticks of 0.0333667 but not a third. That
    // gives two pre and post pairs, then a single per-frame pass.
    clock.Advance(2 * 0.0333667 + 0.001);
    ::Game::Run();
    GameState::GetUpdateManager()->DeactivateObject(&updater);
    GameState::SetGameMode(nullptr);
    delete mode;
    QorvTest::ResetGameState();

    EXPECT_EQ((Strings{"u:pre", "u:post", "u:pre", "u:post", "u:frame"}), log);
}

TEST(UpdateManagerInTheFrame, NoPostCollisionPassForAZeroTick)
{
    QorvTest::StartGameOnce();
    auto* mode = new CGameModeMain();
    Strings log;
    LoggingUpdater updater("u", &log);
    GameState::GetUpdateManager()->ActivateObject(&updater);
    // The pre pass runs even on a zero tick. Of the two post calls below only the 0.1 one reaches
    // the object, so the log holds one of each.
    mode->PreCollideUpdate(0.0f);
    mode->PostCollideUpdate(0.0f);
    mode->PostCollideUpdate(0.1f);
    GameState::GetUpdateManager()->DeactivateObject(&updater);
    GameState::SetGameMode(nullptr);
    delete mode;
    EXPECT_EQ((Strings{"u:pre", "u:post"}), log);
}

} // namespace
