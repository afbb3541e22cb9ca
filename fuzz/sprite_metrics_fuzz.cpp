// libFuzzer entry for sprite-bank metrics texts; the body is QorvFuzz::SpriteMetrics.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::SpriteMetrics(data, size);
    return 0;
}
