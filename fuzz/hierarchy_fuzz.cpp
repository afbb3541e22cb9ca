// libFuzzer entry for transform and bounding-volume hierarchy records; the body is QorvFuzz::Hierarchy.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::Hierarchy(data, size);
    return 0;
}
