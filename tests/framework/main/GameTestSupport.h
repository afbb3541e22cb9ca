#pragma once
// Shared set-up for the tests of the Game class: start-up runs once per
// process (its services live for the whole run), and each test starts from a
// clean pausing and timing state with a game mode that records its calls.
#include "framework/state/CGameMode.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QorvTest {

struct SGameStartup
{
    bool mbServicesNullBefore = false; // update manager, system pad and game mode before Init
    bool mbInitSucceeded = false;
    std::vector<std::string> mSteps; // "Name" or "Name(a)" or "Name(a,b)"
};

const SGameStartup& StartGameOnce();

// The recorded steps of the call trace, formatted like SGameStartup::mSteps.
std::vector<std::string> TraceSteps();

class RecordingGameMode : public CGameMode
{
public:
    void SystemTickUpdate() override { mCalls.push_back("SystemTick"); }
    void PreCollideUpdate(float dt) override
    {
        mCalls.push_back("PreCollide");
        mTickLengths.push_back(dt);
    }
    void PostCollideUpdate(float) override { mCalls.push_back("PostCollide"); }
    void GameRunUpdate(float runTime) override
    {
        mCalls.push_back("GameRun");
        mfLastRunTime = runTime;
    }
    void EnteringPauseMode() override { mCalls.push_back("EnteringPause"); }
    void ExitingPauseMode() override { mCalls.push_back("ExitingPause"); }
    void EnteringSimPauseMode() override { mCalls.push_back("EnteringSimPause"); }
    void ExitingSimPauseMode() override { mCalls.push_back("ExitingSimPause"); }

    int Count(const char* call) const;

    std::vector<std::string> mCalls;
    std::vector<float> mTickLengths;
    float mfLastRunTime = -1.0f;
};

// Clears the pausing, timing and level state of Game (the streams that failed
// to load included) and of the session stand-in,
// and starts the game clock with the game's tick length.
void ResetGameState();

// Carries out the pending level request; returns what it wrote to the debug output.
std::string DoLevelChange();

// Flushes whatever level the test loaded (by asking for one that does not
// exist, quietly) and leaves Game with no level and a clean state.
void UnloadLevel();

// The started game run frame by frame on a manual clock, with a recording game mode.
struct GameFrameFixture : testing::Test
{
    ManualClock clock;
    RecordingGameMode mode;

    void SetUp() override;
    void TearDown() override { ResetGameState(); }
};

} // namespace QorvTest
