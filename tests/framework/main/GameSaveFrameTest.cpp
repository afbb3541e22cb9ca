/*
 * Runs a save through the real frame loop and checks when its finish hook is called. Storage
 * completion is manual, so the test decides between which two frames the transfer ends.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/SaveDataManager.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "platform/HostStorage.h"
#include "tests/support/ManualClock.h"
#include "tests/support/StorageScratch.h"

#include <gtest/gtest.h>

namespace {

int giFinishes = 0;

void countFinish(void*)
{
    ++giFinishes;
}

} // namespace

// The storage is finished by the frame loop: a save whose transfer ended
// between two frames finishes within the next frame that draws.
TEST(GameSaveFrame, TheFrameLoopFinishesACompletedSave)
{
    QorvTest::StartGameOnce();
    QorvTest::ResetGameState();
    QorvTest::ManualClock clock;
    QorvTest::RecordingGameMode mode;
    GameState::SetGameMode(&mode);
    QorvTest::StorageScratch scratch;
    Qorv::Platform::StorageSetManualCompletion(true);
    Qorv::SaveDataManager::InitStruct init = {5, 4, 8};
    Qorv::SaveDataManager::Init(&init);
    Qorv::SaveDataManager::SetFinishHook(countFinish, nullptr);
    // Four bytes with no terminator; the length is passed to Save.
    char record[4] = {'s', 'a', 'v', 'e'};
    giFinishes = 0;

    ASSERT_TRUE(Qorv::SaveDataManager::Save(0, "", "", record, 4));
    clock.Advance(0.04);
    ::Game::Run();
    // The transfer is still pending, so a frame by itself must not finish the save.
    EXPECT_EQ(0, giFinishes);
    Qorv::Platform::StorageRunPending();
    // Three frames leave room for one that draws, and the count of exactly 1 shows that later
    // frames do not finish the save again.
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Advance(0.04);
        ::Game::Run();
    }
    EXPECT_EQ(1, giFinishes);
    EXPECT_EQ(1, Qorv::SaveDataManager::GetState());
    EXPECT_EQ("save", scratch.Read("Slot0"));

    Qorv::SaveDataManager::Shutdown();
    // Clears the game mode pointer before the local mode is destroyed.
    QorvTest::ResetGameState();
}
