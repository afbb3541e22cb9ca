// Plays arbitrary bytes as a movie: open, decode up to 64 frames, jump back to
// the first and decode again. The source checks that the kit never asks for
// bytes outside the data.
#include "platform/video/Movie.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class BytesSource : public Qorv::VideoKit::Source
{
public:
    BytesSource(const uint8_t* data, size_t size) : mpData(data), muSize(size) {}
    long Read(void* destination, uint32_t count, uint64_t offset) override
    {
        if (offset > muSize)
            std::abort();
        const size_t got = count < muSize - offset ? count : static_cast<size_t>(muSize - offset);
        std::memcpy(destination, mpData + offset, got);
        return static_cast<long>(got);
    }
    uint64_t GetSize() const override { return muSize; }

private:
    const uint8_t* mpData;
    size_t muSize;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BytesSource source(data, size);
    Qorv::VideoKit::Movie* movie = Qorv::VideoKit::Movie::Open(&source);
    if (!movie)
        return 0;
    const Qorv::VideoKit::MovieInfo& info = movie->GetInfo();
    std::vector<uint8_t> pixels(static_cast<size_t>(info.muWidth) * info.muHeight * 4);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 64 && movie->DecodeNext(pixels.data()) == Qorv::VideoKit::kFrameDecoded; ++i)
        {}
        if (!movie->Seek(0))
            break;
    }
    movie->Close();
    return 0;
}
