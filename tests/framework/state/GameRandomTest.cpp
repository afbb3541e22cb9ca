/*
 * Checks the seed the shared generators start with, and that a restart with the same seed repeats
 * the same draws.
 */
#include "framework/state/GameRandom.h"

#include <gtest/gtest.h>

TEST(GameRandom, AllGeneratorsHoldTheStartSeedBeforeMainReseedsThem)
{
    EXPECT_EQ(0xDEADBEEFu, gLclRandom.GetState());
    EXPECT_EQ(0xDEADBEEFu, gNetRandom.GetState());
}

// Scenes restart the generators as they begin, so what a level drew while
// loading never moves a story's figures.
TEST(GameRandom, ARestartForgetsEveryEarlierDraw)
{
    const Qorv::Random savedLocal = gLclRandom;
    const Qorv::Random savedNet = gNetRandom;
    const Qorv::Random savedDefault = Qorv::gDefaultRandom;

    RestartSharedRandom(7u);
    const float local = gLclRandom.frand1();
    const uint32_t net = gNetRandom.urand(1000);
    const float engine = Qorv::frand1();
    // Moves both generators well past their start, so equal values below can only come from the
    // restart.
    for (int i = 0; i < 17; ++i)
    {
        gLclRandom.frand1();
        Qorv::frand1();
    }
    RestartSharedRandom(7u);
    EXPECT_EQ(local, gLclRandom.frand1());
    EXPECT_EQ(net, gNetRandom.urand(1000));
    EXPECT_EQ(engine, Qorv::frand1());

    // The start-seed test reads these same globals and may run later.
    gLclRandom = savedLocal;
    gNetRandom = savedNet;
    Qorv::gDefaultRandom = savedDefault;
}
