// libFuzzer entry for marked-up text laid out; the body is QorvFuzz::TextLayout.
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QorvFuzz::InitLikeTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QorvFuzz::TextLayout(data, size);
    return 0;
}
