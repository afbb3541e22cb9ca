// Inflates arbitrary bytes through the zip stream over a memory parent. The
// first byte picks the read sizes and whether the compressed size is given;
// the parent must never be read past its end or past the compressed size.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/ZipSerialData.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/io/ZlibWriter.h"

#include <cstdlib>

namespace QorvFuzz {

bool Zip(const uint8_t* data, size_t size)
{
    if (size < 1)
        return false;
    const uint8_t control = data[0];
    std::vector<uint8_t> block(data + 1, data + size);
    const unsigned int blockSize = static_cast<unsigned int>(block.size());
    const unsigned int declared = (control & 1) ? blockSize - (control >> 5) % (blockSize + 1) : 0;
    Qorv::MemSerialData parent;
    parent.Open(block.data(), blockSize, nullptr);
    std::vector<uint8_t> out(70000);
    unsigned int delivered = 0;
    bool failed = false;
    {
        Qorv::ZipSerialData zip(&parent, declared);
        const unsigned int step = 1 + ((control >> 1) & 15) * 997;
        for (int i = 0; i < 64; ++i)
        {
            const unsigned int elementSize = 1u << (i & 3);
            const unsigned int got = zip._read(out.data(), elementSize, step / elementSize + 1, nullptr);
            delivered += got * elementSize;
            if (got == 0)
                break;
        }
        failed = zip.HasFailed();
        if (declared && parent.GetPosition() > declared)
            std::abort();
    }
    if (parent.GetPosition() > blockSize || (declared && parent.GetPosition() > declared))
        std::abort();
    return !failed && delivered > 0;
}

std::vector<SSeed> ZipSeeds()
{
    std::vector<uint8_t> text;
    for (int i = 0; i < 600; ++i)
        text.push_back(static_cast<uint8_t>("level stream chunk "[i % 19]));
    const std::vector<uint8_t> packed = Qorv::Tools::CompressZlib(text.data(), text.size());
    // Control 1: the compressed size is the whole block; 6: unsized, larger reads.
    return {{"whole", WithControl(1, packed)}, {"unsized", WithControl(6, packed)}};
}

} // namespace QorvFuzz
