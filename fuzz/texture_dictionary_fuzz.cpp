// libFuzzer entry for texture dictionary files; the body is QorvFuzz::TextureDictionary.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::TextureDictionary(data, size);
    return 0;
}
