// libFuzzer entry for scripted input files; the body is QorvFuzz::ScriptedInput.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::ScriptedInput(data, size);
    return 0;
}
