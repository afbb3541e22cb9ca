// libFuzzer entry for shell data payloads; the body is QorvFuzz::ShellData.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::ShellData(data, size);
    return 0;
}
