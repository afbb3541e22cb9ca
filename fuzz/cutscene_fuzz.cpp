// libFuzzer entry for cutscene data and keyframe images; the body is QorvFuzz::Cutscene.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::Cutscene(data, size);
    return 0;
}
