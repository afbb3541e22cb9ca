/*
 * Holds one test that succeeds whenever the test program links and runs.
 */
#include <gtest/gtest.h>

TEST(Framework, Links)
{
    SUCCEED();
}
