// libFuzzer entry for datagrams between the machines of a session; the body is QorvFuzz::Net.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::Net(data, size);
    return 0;
}
