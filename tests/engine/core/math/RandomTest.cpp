/*
 * Pins the generator to a known state sequence and checks how draws are derived from the state,
 * including the largest states, where rounding reaches 1. The free functions are held to the same
 * numbers through the shared default generator.
 */
#include "engine/core/math/Random.h"

#include <gtest/gtest.h>

using Qorv::Random;

TEST(Random, SeedZeroGivesTheKnownStateSequence)
{
    Random r(0);
    const uint32_t expected[] = {1013904223u, 1196435762u, 3519870697u, 2868466484u};
    for (uint32_t state : expected)
    {
        r.frand1();
        EXPECT_EQ(state, r.GetState());
    }
}

TEST(Random, FirstDrawFromSeedZeroIsTheStateOverTwoToThe32)
{
    Random r(0);
    EXPECT_EQ(static_cast<float>(1013904223u) / 4294967296.0f, r.frand1());
    Random d(0);
    // Each digit is the state over 2^32 times 10, cut to a whole number: 1013904223 gives 0.236
    // and so 2, and 3519870697 gives 0.8195 and so 8.
    const uint32_t digits[] = {2, 2, 8, 6};
    for (uint32_t digit : digits)
        EXPECT_EQ(digit, d.urand(10));
}

TEST(Random, LargestStatesGiveExactlyOneAndUrandMapsThatToZero)
{
    // 0x26F5B720 steps to 0xFFFFFFFF, which rounds to 2^32 in single precision.
    Random a(0x26F5B720u);
    EXPECT_EQ(1.0f, a.frand1());
    EXPECT_EQ(0xFFFFFFFFu, a.GetState());
    Random b(0x26F5B720u);
    // A draw of 1.0 times 10 would be 10, outside the range.
    EXPECT_EQ(0u, b.urand(10));
    Random c(0x26F5B720u);
    EXPECT_EQ(2.0f, c.frand(2.0f));
    Random d(0x26F5B720u);
    EXPECT_EQ(0u, d.urand(0xFFFFFFFFu));
}

TEST(Random, UrandOfOneIsAlwaysZeroAndDrawsStayInRange)
{
    Random r(12345);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(0u, r.urand(1));
        EXPECT_LT(r.urand(7), 7u);
        float f = r.frand(3.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 3.0f);
    }
}

TEST(Random, FreeFunctionsDrawFromTheDefaultGenerator)
{
    // The generator is shared by the whole process, so its state is put back at the end.
    uint32_t saved = Qorv::gDefaultRandom.GetState();
    Qorv::gDefaultRandom.SetSeed(0);
    EXPECT_EQ(2u, Qorv::urand(10));
    EXPECT_EQ(1013904223u, Qorv::gDefaultRandom.GetState());
    Qorv::frand1();
    EXPECT_EQ(1196435762u, Qorv::gDefaultRandom.GetState());
    Qorv::gDefaultRandom.SetSeed(saved);
}
