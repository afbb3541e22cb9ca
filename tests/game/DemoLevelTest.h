#pragma once
// Suites that play the demo disc's second level in-process: the level loaded
// for a game of a given number of local players, its load log kept, and the
// level and the ini put back after each test.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace QorvTest {

class DemoLevelTest : public testing::Test
{
protected:
    // Loads Level2.stream with `players` local players; the load's log in mLog.
    void LoadLevel2(unsigned int players)
    {
        StartGameOnce();
        ResetGameState();
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(DemoDisc()));
        mSavedIni = g_IniData;
        mbIniSaved = true;
        g_IniData.muNumLocalPlayers = players;
        testing::internal::CaptureStderr();
        ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
        ::Game::_doLevelChange();
        mLog = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(GameState::IsLevelPresent()) << mLog;
    }
    void TearDown() override
    {
        UnloadLevel();
        if (mbIniSaved)
            g_IniData = mSavedIni;
    }

    SIniData mSavedIni = {};
    bool mbIniSaved = false;
    std::string mLog;
};

} // namespace QorvTest
