#include "tools/lib/sound/AudWriter.h"

#include "platform/audio/DspAdpcm.h"
#include "tools/lib/sound/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Qorv::Tools;
namespace fs = std::filesystem;

namespace {

uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

int16_t Big16(const std::vector<uint8_t>& bytes, size_t at)
{
    return int16_t(bytes[at] << 8 | bytes[at + 1]);
}

std::vector<int16_t> Values(uint32_t count, int16_t first)
{
    std::vector<int16_t> out(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = int16_t(first + int16_t(i % 1000));
    return out;
}

// Decodes DSP-ADPCM frames from the header's state.
std::vector<int16_t> Decode(const std::vector<uint8_t>& file, size_t from, size_t bytes)
{
    Qorv::Audio::AdpcmState state;
    for (uint32_t i = 0; i < Qorv::Audio::kAdpcmCoefficientCount; ++i)
        state.maCoefficients[i] = Big16(file, 0x1C + 2 * i);
    std::vector<int16_t> out;
    for (size_t at = from; at < from + bytes; at += 8)
    {
        int16_t samples[14];
        Qorv::Audio::DecodeAdpcmFrame(&file[at], state, samples);
        out.insert(out.end(), samples, samples + 14);
    }
    return out;
}

int SignChanges(const std::vector<int16_t>& pcm, size_t from, size_t to)
{
    int changes = 0;
    for (size_t i = from + 1; i < to; ++i)
        changes += (pcm[i - 1] < 0) != (pcm[i] < 0);
    return changes;
}

} // namespace

// Stereo alternates the channels in 0x10000-byte blocks, the last pair as
// long as each other; PCM is big-endian with no header, padded to 32 bytes.
TEST(AudWriter, StereoPcmBlocksAlternateAndPadToReads)
{
    const std::vector<int16_t> left = Values(40001, 100);
    const std::vector<int16_t> right = Values(40001, -3000);
    std::vector<uint8_t> file;
    ASSERT_TRUE(AudWriter::Write(EAudFormat::kPcm16, left, right, file));
    const size_t channel = 80032; // 80002 bytes padded to 32
    ASSERT_EQ(2 * channel, file.size());
    const size_t tail = channel - 0x10000;
    EXPECT_EQ(left[0], Big16(file, 0));
    EXPECT_EQ(right[0], Big16(file, 0x10000));
    EXPECT_EQ(left[0x8000], Big16(file, 0x20000));
    EXPECT_EQ(right[0x8000], Big16(file, 0x20000 + tail));
    EXPECT_EQ(right[40000], Big16(file, 0x20000 + tail + 2 * (40000 - 0x8000)));
    EXPECT_EQ(0, Big16(file, file.size() - 2));

    std::vector<uint8_t> untouched{1, 2, 3};
    EXPECT_FALSE(AudWriter::Write(EAudFormat::kPcm16, left, Values(5, 0), untouched));
    EXPECT_FALSE(AudWriter::Write(EAudFormat::kAdpcm, {}, {}, untouched));
    EXPECT_EQ(3u, untouched.size());
}

// DSP-ADPCM: the 96-byte header carries the rate at 8 and the decoder state
// at 0x1C; the frames after it decode to what the encoder made.
TEST(AudWriter, AdpcmHeaderAndFrames)
{
    const std::vector<int16_t> pcm = Values(1000, -500);
    std::vector<uint8_t> file;
    ASSERT_TRUE(AudWriter::Write(EAudFormat::kAdpcm, pcm, {}, file, 22050));
    const SAdpcmEncoding encoded = EncodeAdpcm(pcm);
    ASSERT_EQ(kAudHeaderSize + (encoded.data.size() + 31) / 32 * 32, file.size());
    EXPECT_EQ(1000u, Big32(file, 0));
    EXPECT_EQ(22050u, Big32(file, 8));
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(AdpcmCoefficients()[i], Big16(file, 0x1C + 2 * i));
    EXPECT_EQ(0, Big16(file, 0x40));
    EXPECT_EQ(0, Big16(file, 0x42));
    std::vector<int16_t> decoded = Decode(file, kAudHeaderSize, file.size() - kAudHeaderSize);
    EXPECT_TRUE(std::equal(encoded.decoded.begin(), encoded.decoded.end(), decoded.begin()));
    for (size_t i = encoded.data.size() / 8 * 14; i < decoded.size(); ++i)
        ASSERT_EQ(0, decoded[i]); // whole frames of padding are silence
}

TEST(AudWriter, SourcesAreCheckedWholly)
{
    const char* bad[] = {
        R"({ "channels": [] })",
        R"({ "format": "mp3", "channels": [ { "tone": 440, "seconds": 1 } ] })",
        R"({ "channels": [ { "tone": 440, "seconds": 1 }, { "tone": 440, "seconds": 2 } ] })",
        R"({ "channels": [ { "tone": 440 } ] })",
        R"({ "channels": [ { "wav": "missing.wav" } ] })",
        R"({ "channels": [ { "tone": 1 }, { "tone": 1 }, { "tone": 1 } ] })",
        "not json",
    };
    for (const char* source : bad)
    {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(AudWriter::Build(source, ".", out, error)) << source;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.empty());
    }
}

// The demo's loop: stereo DSP-ADPCM, 2.0 s, 440 Hz left and 660 Hz right,
// whole cycles so that the loop's seam is an ordinary step of each tone.
TEST(AudWriter, DemoLoopIsATwoSecondSeamlessStereoPair)
{
    const fs::path source = fs::path(__FILE__).parent_path() / "../../../data/disc/AUDIO/BGM/DemoLoop.aud.json";
    std::ifstream in(source);
    ASSERT_TRUE(in) << source;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(AudWriter::Build(std::string(std::istreambuf_iterator<char>(in), {}), ".", file, error)) << error;
    EXPECT_EQ(64000u, Big32(file, 0));
    EXPECT_EQ(32000u, Big32(file, 8));
    const size_t channel = (file.size() - kAudHeaderSize) / 2;
    ASSERT_LT(channel, size_t(kAudBlockSize)); // one block pair
    const std::vector<int16_t> left = Decode(file, kAudHeaderSize, channel);
    const std::vector<int16_t> right = Decode(file, kAudHeaderSize + channel, channel);
    EXPECT_NEAR(1760, SignChanges(left, 0, 64000), 2);
    EXPECT_NEAR(2640, SignChanges(right, 0, 64000), 2);
    for (const std::vector<int16_t>* tone : {&left, &right})
    {
        EXPECT_LT(std::abs(tone->front()), 200);
        // The last frame's few samples past 2.0 s stay near the crossing where the loop resumes.
        EXPECT_LT(std::abs(tone->back()), 2000);
    }
}
