// Plays arbitrary bytes as a movie: open, decode up to 64 frames with their
// sound, jump back to the first and decode again. The source checks that the kit never asks for
// bytes outside the data.
#include "platform/video/Movie.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/video/VideoClipWriter.h"

#include <cstdlib>
#include <cstring>

namespace QorvFuzz {

namespace {

// BytesSource hands the input to the movie kit by offset and length, and Movie drives the kit over
// it. Each of up to two passes decodes frames, empties the queued sound after each one and ends
// with a seek to frame 0, which sets up the second pass. MovieSeeds encodes a small clip, silent
// and with sound, as starting inputs.
class BytesSource : public Qorv::VideoKit::Source
{
public:
    BytesSource(const uint8_t* data, size_t size) : mpData(data), muSize(size) {}
    long Read(void* destination, uint32_t count, uint64_t offset) override
    {
        if (offset > muSize)
            std::abort();
        // The check above keeps the subtraction from wrapping. With 100 bytes, a read of 16 at
        // offset 90 gets 10, and one at offset 100 gets 0 and skips the copy.
        const size_t got = count < muSize - offset ? count : static_cast<size_t>(muSize - offset);
        if (got)
            std::memcpy(destination, mpData + offset, got);
        return static_cast<long>(got);
    }
    uint64_t GetSize() const override { return muSize; }

private:
    const uint8_t* mpData;
    size_t muSize;
};

} // namespace

bool Movie(const uint8_t* data, size_t size)
{
    BytesSource source(data, size);
    Qorv::VideoKit::Movie* movie = Qorv::VideoKit::Movie::Open(&source);
    if (!movie)
        return false;
    const Qorv::VideoKit::MovieInfo& info = movie->GetInfo();
    std::vector<uint8_t> pixels(static_cast<size_t>(info.muWidth) * info.muHeight * 4);
    int16_t sound[1024];
    int decoded = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 64 && movie->DecodeNext(pixels.data()) == Qorv::VideoKit::kFrameDecoded; ++i)
        {
            ++decoded;
            while (movie->TakeSound(sound, 512) > 0)
            {}
        }
        // A failed seek only ends the loop; frames already counted still make the input accepted.
        if (!movie->Seek(0))
            break;
    }
    movie->Close();
    return decoded > 0;
}

std::vector<SSeed> MovieSeeds()
{
    Qorv::Tools::SVideoClipDesc desc;
    desc.miWidth = 16;
    desc.miHeight = 16;
    desc.miFrameCount = 4;
    desc.miKeyInterval = 2;
    std::vector<uint8_t> clip;
    std::string error;
    if (!Qorv::Tools::VideoClipWriter::Write(desc, clip, error))
        return {};
    desc.miSoundRate = 8000;
    desc.miSoundChannels = 2;
    std::vector<uint8_t> withSound;
    // The silent clip is still returned if the one with sound can't be written.
    if (!Qorv::Tools::VideoClipWriter::Write(desc, withSound, error))
        return {{"clip.mkv", clip}};
    return {{"clip.mkv", clip}, {"sound.mkv", withSound}};
}

} // namespace QorvFuzz
