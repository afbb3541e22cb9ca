#include "support/TestMemory.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    InitTestMemory();
    return RUN_ALL_TESTS();
}
