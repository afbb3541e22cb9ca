/*
 * Checks setting, self-assignment and clearing of the current stream name.
 */
#include "framework/state/GameState.h"

#include <gtest/gtest.h>

#include <string>

TEST(GameState, TheStreamNameSurvivesBeingSetFromItselfAndANullNameClearsIt)
{
    const std::string saved = GameState::GetCurrentStreamFilename();
    GameState::SetCurrentStreamFilename("Level2.stream");
    // The argument may be the very buffer being overwritten, so a setter that clears before
    // copying would lose the name.
    GameState::SetCurrentStreamFilename(GameState::GetCurrentStreamFilename()); // reloading the current level
    EXPECT_STREQ("Level2.stream", GameState::GetCurrentStreamFilename());
    GameState::SetCurrentStreamFilename(nullptr);
    EXPECT_STREQ("", GameState::GetCurrentStreamFilename());
    GameState::SetCurrentStreamFilename(saved.c_str());
}
