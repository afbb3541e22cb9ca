#include "tools/lib/sound/AudWriter.h"

#include "platform/audio/DspAdpcm.h"
#include "tests/support/SourcePath.h"
#include "tools/lib/sound/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// Decodes DSP-ADPCM frames from the header's state, laps times over, the
// history carried from each lap into the next as a looping voice does.
std::vector<int16_t> Decode(const std::vector<uint8_t>& file, size_t from, size_t bytes, int laps = 1)
{
    Qorv::Audio::AdpcmState state;
    for (uint32_t i = 0; i < Qorv::Audio::kAdpcmCoefficientCount; ++i)
        state.maCoefficients[i] = Big16(file, 0x1C + 2 * i);
    state.miHistory1 = Big16(file, 0x40);
    state.miHistory2 = Big16(file, 0x42);
    std::vector<int16_t> out;
    for (int lap = 0; lap < laps; ++lap)
    {
        for (size_t at = from; at < from + bytes; at += 8)
        {
            int16_t samples[14];
            Qorv::Audio::DecodeAdpcmFrame(&file[at], state, samples);
            out.insert(out.end(), samples, samples + 14);
        }
    }
    return out;
}

std::string ReadSource(const char* name)
{
    const fs::path source =
        fs::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/disc/AUDIO/BGM" / name;
    std::ifstream in(source);
    EXPECT_TRUE(in) << source;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Largest step between neighbouring samples.
int MaxStep(const std::vector<int16_t>& pcm, size_t from, size_t to)
{
    int step = 0;
    for (size_t i = from + 1; i < to; ++i)
        step = std::max(step, std::abs(pcm[i] - pcm[i - 1]));
    return step;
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
        R"({ "loop": "yes", "channels": [ { "tone": 440, "seconds": 0.35 } ] })",
        R"({ "loop": true, "channels": [ { "tone": 440, "seconds": 2 } ] })",
        R"({ "channels": [ { "tone": 440, "seconds": 1, "phase": "north" } ] })",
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

// A looping file: whole reads, and every channel's first frame encoded from
// the two samples it ends with, which the header also starts the first lap
// from, so that each lap decodes exactly like the one before. A mono file
// settles on its own end; the channels of a stereo one must meet.
TEST(AudWriter, LoopingFilesDecodeAlikeEveryLap)
{
    const std::vector<int16_t> tone = Values(1120, 0); // a ramp: its seam is a jump the data must keep
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(AudWriter::Write(EAudFormat::kAdpcm, tone, {}, file, kAudRate, true, &error)) << error;
    ASSERT_EQ(kAudHeaderSize + 640u, file.size()); // 80 frames, 20 reads: no padding
    const std::vector<int16_t> laps = Decode(file, kAudHeaderSize, 640, 3);
    for (size_t i = 0; i < 1120; ++i)
        ASSERT_EQ(laps[i], laps[i + 1120]) << i;
    EXPECT_EQ(laps[1119], Big16(file, 0x40));
    EXPECT_EQ(laps[1118], Big16(file, 0x42));
    EXPECT_TRUE(std::equal(laps.begin(), laps.begin() + 1120, laps.begin() + 2240));

    std::vector<uint8_t> untouched{1};
    EXPECT_FALSE(AudWriter::Write(EAudFormat::kAdpcm, Values(1121, 0), {}, untouched, kAudRate, true, &error));
    EXPECT_NE(std::string::npos, error.find("multiple of 56")) << error;
    EXPECT_FALSE(AudWriter::Write(EAudFormat::kPcm16, Values(1000, 0), {}, untouched, kAudRate, true, &error));
    EXPECT_NE(std::string::npos, error.find("multiple of 16")) << error;
    EXPECT_EQ(1u, untouched.size());
    ASSERT_TRUE(AudWriter::Write(EAudFormat::kPcm16, Values(1008, 0), {}, file, kAudRate, true));
    EXPECT_EQ(2016u, file.size());

    // Stereo tones that cross far from each other's last two samples share no state.
    const char* apart = R"({ "loop": true, "channels": [ { "tone": 1000, "seconds": 0.007 },
                                                       { "tone": 2000, "seconds": 0.007 } ] })";
    EXPECT_FALSE(AudWriter::Build(apart, ".", file, error));
    EXPECT_NE(std::string::npos, error.find("same two samples")) << error;
}

// The demo's loop: stereo DSP-ADPCM, 2.1 s (whole cycles of both tones and
// whole frames), 440 Hz left and 660 Hz right, phased to meet near their
// crests so that one header starts both; its seam is an ordinary step of
// each tone, lap after lap.
TEST(AudWriter, DemoLoopIsASeamlessStereoPair)
{
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(AudWriter::Build(ReadSource("DemoLoop.aud.json"), ".", file, error)) << error;
    const uint32_t samples = 67200;
    EXPECT_EQ(samples, Big32(file, 0));
    EXPECT_EQ(32000u, Big32(file, 8));
    const size_t channel = (file.size() - kAudHeaderSize) / 2;
    ASSERT_EQ(samples / 14 * 8, channel);      // whole frames and whole reads: nothing but the tone
    ASSERT_LT(channel, size_t(kAudBlockSize)); // one block pair
    const std::vector<int16_t> left = Decode(file, kAudHeaderSize, channel, 3);
    const std::vector<int16_t> right = Decode(file, kAudHeaderSize + channel, channel, 3);
    const struct
    {
        const std::vector<int16_t>* decoded;
        double hz, phase;
    } tones[] = {{&left, 440.0, 93.7125}, {&right, 660.0, 98.6625}};
    for (const auto& tone : tones)
    {
        SCOPED_TRACE(tone.hz);
        const std::vector<int16_t>& pcm = *tone.decoded;
        EXPECT_NEAR(2 * tone.hz * 2.1, SignChanges(pcm, 0, samples), 2);
        // Three laps against the one sine they continue: DSP-ADPCM's own error only.
        double worst = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i)
        {
            const double sine =
                0.4 * 32767.0 * std::sin(2.0 * M_PI * tone.hz * double(i) / 32000.0 + tone.phase * M_PI / 180.0);
            worst = std::max(worst, std::fabs(pcm[i] - sine));
        }
        EXPECT_LT(worst, 100.0);
        const int steepest = int(std::ceil(2.0 * M_PI * tone.hz / 32000.0 * 0.4 * 32767.0)) + 50;
        EXPECT_LE(MaxStep(pcm, samples - 50, samples + 50), steepest);
        EXPECT_LE(MaxStep(pcm, 2 * samples - 50, 2 * samples + 50), steepest);
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + samples, pcm.begin() + 2 * samples));
    }
}
