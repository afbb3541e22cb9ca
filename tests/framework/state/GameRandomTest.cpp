#include "framework/state/GameRandom.h"

#include <gtest/gtest.h>

TEST(GameRandom, AllGeneratorsHoldTheStartSeedBeforeMainReseedsThem)
{
    EXPECT_EQ(0xDEADBEEFu, gLclRandom.GetState());
    EXPECT_EQ(0xDEADBEEFu, gNetRandom.GetState());
}
