// libFuzzer entry for host settings and the language list; the body is QorvFuzz::HostConfig.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::HostConfig(data, size);
    return 0;
}
