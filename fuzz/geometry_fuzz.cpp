// libFuzzer entry for vertex-buffer and index-buffer records; the body is QorvFuzz::Geometry.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::Geometry(data, size);
    return 0;
}
