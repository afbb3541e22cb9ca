// libFuzzer entry for whole render-world files; the body is QorvFuzz::RenderWorld.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::RenderWorld(data, size);
    return 0;
}
