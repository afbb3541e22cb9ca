// libFuzzer entry for mesh records with their buffers, skin part and display list; the body is QorvFuzz::Mesh.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::Mesh(data, size);
    return 0;
}
