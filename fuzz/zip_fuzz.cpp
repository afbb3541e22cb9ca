// Inflates arbitrary bytes through the zip stream over a memory parent. The
// first byte picks the read sizes and whether the compressed size is given;
// the parent must never be read past its end or past the compressed size.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/ZipSerialData.h"

#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The readers allocate through tokens: run them on the game's regions.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameSpecific::SetupMemoryLayout();
    InitMemoryManager();
    SetCurrentMemoryRegion(kMemRegionLevel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t control = data[0];
    std::vector<uint8_t> block(data + 1, data + size);
    unsigned int blockSize = static_cast<unsigned int>(block.size());
    unsigned int declared = (control & 1) ? blockSize - (control >> 5) % (blockSize + 1) : 0;
    Qorv::MemSerialData parent;
    parent.Open(block.data(), blockSize, nullptr);
    std::vector<uint8_t> out(70000);
    {
        Qorv::ZipSerialData zip(&parent, declared);
        unsigned int step = 1 + ((control >> 1) & 15) * 997;
        for (int i = 0; i < 64; ++i)
        {
            unsigned int elementSize = 1u << (i & 3);
            unsigned int got = zip._read(out.data(), elementSize, step / elementSize + 1, nullptr);
            if (got == 0)
                break;
        }
        if (declared && parent.GetPosition() > declared)
            std::abort();
    }
    if (parent.GetPosition() > blockSize || (declared && parent.GetPosition() > declared))
        std::abort();
    return 0;
}
