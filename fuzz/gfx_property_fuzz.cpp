// libFuzzer entry for graphics property values; the body is QorvFuzz::GfxProperty.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::GfxProperty(data, size);
    return 0;
}
