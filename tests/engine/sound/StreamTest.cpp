// Disc streams end to end: ".AUD" files written by the tools, read from a
// scratch disc by the disc worker, played through the platform mixer by the
// offline pump and compared with the files' own samples.
#include "engine/sound/Stream.h"
#include "engine/core/math/Scalar.h"
#include "engine/sound/Device.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventID.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"
#include "platform/HostDisc.h"
#include "platform/HostTime.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/DspAdpcm.h"
#include "platform/audio/Mixer.h"
#include "tests/engine/sound/SoundEngineTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SourcePath.h"
#include "tests/support/WavAnalysis.h"
#include "tools/lib/sound/AdpcmEncoder.h"
#include "tools/lib/sound/AudWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Qorv;
using namespace Qorv::Sound;
using Qorv::Tools::AudWriter;
using Qorv::Tools::EAudFormat;

namespace {

constexpr uint32_t kFrame = Audio::kFrameSamples;
constexpr uint32_t kTickFrames = 11; // audio frames per game frame
// Sets the file path of a stream file description.
void SetPath(StreamFileInfo& file, const char* path)
{
    std::strncpy(file.macPath, path, sizeof(file.macPath) - 1);
}

// A channel of distinct, never silent values.
std::vector<int16_t> Ramp(uint32_t count, int seed)
{
    std::vector<int16_t> pcm(count);
    for (uint32_t i = 0; i < count; ++i)
        pcm[i] = int16_t(200 + int((i * 37u + uint32_t(seed) * 1009u) % 20000u));
    return pcm;
}

std::vector<int16_t> Tone(uint32_t count, double hz)
{
    std::vector<int16_t> pcm(count);
    for (uint32_t i = 0; i < count; ++i)
        pcm[i] = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * i / 32000.0)));
    return pcm;
}

// One channel's bytes of a file, the stereo blocks put back together.
std::vector<uint8_t> ChannelData(const std::vector<uint8_t>& file, bool adpcm, bool stereo, int channel)
{
    const uint32_t header = adpcm ? Tools::kAudHeaderSize : 0;
    if (!stereo)
        return std::vector<uint8_t>(file.begin() + header, file.end());
    const uint32_t perChannel = uint32_t(file.size() - header) / 2;
    std::vector<uint8_t> out;
    for (uint32_t at = 0; at < perChannel; at += Tools::kAudBlockSize)
    {
        const uint32_t size = std::min(Tools::kAudBlockSize, perChannel - at);
        const size_t block = header + size_t(at) * 2 + size_t(channel) * size;
        out.insert(out.end(), file.begin() + block, file.begin() + block + size);
    }
    return out;
}

// What a voice plays from a channel's data looping from byte start: ADPCM
// carries its decoder history across the loop.
std::vector<int16_t> Played(const std::vector<uint8_t>& data, bool adpcm, uint32_t start, uint32_t count)
{
    std::vector<int16_t> out;
    Audio::AdpcmState state;
    std::memcpy(state.maCoefficients, Tools::AdpcmCoefficients(), sizeof(state.maCoefficients));
    uint32_t at = start;
    while (out.size() < count)
    {
        if (at >= data.size())
            at = 0;
        if (adpcm)
        {
            int16_t samples[Audio::kAdpcmFrameSamples];
            Audio::DecodeAdpcmFrame(&data[at], state, samples);
            out.insert(out.end(), samples, samples + Audio::kAdpcmFrameSamples);
            at += Audio::kAdpcmFrameBytes;
        }
        else
        {
            out.push_back(int16_t(data[at] << 8 | data[at + 1]));
            at += 2;
        }
    }
    out.resize(count);
    return out;
}

// The mixer's output of a stereo stream's two voices (left panned hard left,
// right hard right) at a steady input level.
void ExpectedStereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right, int32_t level,
                    std::vector<int16_t>& out)
{
    const float gain = Audio::MIXLevelToGain(level) * Audio::MIXLevelToGain(0);
    const float hard = 127.0f / 127.0f * (Qorv::kPi / 2.0f);
    out.resize(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float l = 0.0f + float(left[i]) * (gain * std::cos(0.0f)) + float(right[i]) * (gain * std::cos(hard));
        const float r = 0.0f + float(left[i]) * (gain * std::sin(0.0f)) + float(right[i]) * (gain * std::sin(hard));
        out[2 * i] = int16_t(std::lrint(l));
        out[2 * i + 1] = int16_t(std::lrint(r));
    }
}

// The mixer's output of a mono stream's voice at 0 dB, panned to the centre.
std::vector<int16_t> ExpectedMono(const std::vector<int16_t>& pcm)
{
    const float angle = 64.0f / 127.0f * (Qorv::kPi / 2.0f);
    const float gain = Audio::MIXLevelToGain(0) * Audio::MIXLevelToGain(0) * std::cos(angle);
    std::vector<int16_t> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        out[i] = int16_t(std::lrint(0.0f + float(pcm[i]) * gain));
    return out;
}

// Forwards to the platform mixer and remembers the input levels set.
class LevelMixer : public MixerBackend
{
public:
    void SetInput(Audio::AXVPB* voice, int32_t level) override
    {
        mLevels.push_back(level);
        MixerBackend::SetInput(voice, level);
    }
    std::vector<int32_t> mLevels;
};

class StreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MixerBackend::Install(&mMixer);
        SoundMgr::Init(QorvTest::GameSoundRecord());
        DeviceMgr::mpDevice->Flush(0.0f); // the first flush stops after the banks
    }

    void TearDown() override
    {
        Platform::DiscSetReadFailure(false);
        Platform::SetVirtualTime(false);
        SoundMgr::Shutdown();
        MixerBackend::Install(nullptr);
    }

    void WriteFile(const char* path, const std::vector<uint8_t>& bytes)
    {
        mDisc.Write(path, bytes);
        mDisc.Mount();
    }

    // A stream held by a new stream event of these flags and format.
    Stream* NewStream(uint16_t flags, bool pcm)
    {
        const EventID id = Event::EventStreamAllocate();
        Event* event = Event::GetEvent(id);
        if (!event)
            return nullptr;
        event->muFlags = flags;
        event->muStreamFormat = pcm ? 1 : 0;
        mOwner = id;
        return Stream::GetStream(Stream::AcquireStream(id, 0));
    }

    // One game frame: the device flush, then the audio frames of it.
    void Tick(uint32_t frames = kTickFrames)
    {
        DeviceMgr::mpDevice->Flush(1.0f / 30.0f);
        std::vector<int16_t> out(size_t(frames) * kFrame * 2);
        Audio::PumpAudioFrames(frames, out.data());
        mCapture.insert(mCapture.end(), out.begin(), out.end());
    }

    // Preloads until the stream is Ready (false when it never is).
    bool Preload(Stream* stream, StreamFileInfo& file)
    {
        if (!stream || !stream->PreLoad(&file))
            return false;
        for (int i = 0; i < 20 && stream->GetStatus() != kStreamReady; ++i)
            Tick(1);
        return stream->GetStatus() == kStreamReady;
    }

    // Plays a preloaded stream; the capture restarts at its first frame.
    void Play(Stream* stream, float volume = 1.0f)
    {
        stream->SetVolume(volume);
        stream->Play(0, true);
        mCapture.clear();
    }

    LevelMixer mMixer;
    DiscScratch mDisc;
    EventID mOwner = EVENT_ID_NONE;
    std::vector<int16_t> mCapture; // interleaved stereo
};

struct LoopCase
{
    const char* name;
    bool adpcm;
    uint32_t samples; // per channel
    bool stereo = true;
};

class StreamLoopTest : public StreamTest, public testing::WithParamInterface<LoopCase>
{};

// A looping file plays on across its seams exactly as its data decodes (a
// stereo file's channels at half the volume, each on its own side); the
// position the game sees wraps to the start with the file.
TEST_P(StreamLoopTest, LoopingFileCaptureEqualsItsDataAcrossThreeSeams)
{
    const LoopCase& c = GetParam();
    std::vector<uint8_t> file;
    ASSERT_TRUE(AudWriter::Write(c.adpcm ? EAudFormat::kAdpcm : EAudFormat::kPcm16, Tone(c.samples, 440.0),
                                 c.stereo ? Tone(c.samples, 660.0) : std::vector<int16_t>(), file));
    WriteFile("AUDIO/BGM/Loop.AUD", file);
    Stream* stream = NewStream(uint16_t((c.stereo ? Event::kFlagStereo : 0) | Event::kFlagLoop), !c.adpcm);
    StreamFileInfo info;
    SetPath(info, "AUDIO/BGM/Loop.AUD");
    ASSERT_TRUE(Preload(stream, info));
    Play(stream);

    const std::vector<uint8_t> left = ChannelData(file, c.adpcm, c.stereo, 0);
    const std::vector<uint8_t> right = c.stereo ? ChannelData(file, c.adpcm, true, 1) : std::vector<uint8_t>();
    const uint32_t lap = c.adpcm ? uint32_t(left.size()) / 8 * 14 : uint32_t(left.size()) / 2;
    const uint32_t total = 3 * lap + lap / 2;
    uint32_t wraps = 0;
    uint32_t lastPosition = 0;
    while (mCapture.size() / 2 < total)
    {
        Tick();
        const uint32_t position = stream->GetPlayPosition();
        ASSERT_LT(position, lap);
        wraps += position < lastPosition ? 1 : 0;
        lastPosition = position;
    }
    EXPECT_EQ(3u, wraps);
    EXPECT_EQ(kStreamPlaying, stream->GetStatus());

    std::vector<int16_t> expected;
    if (c.stereo)
    {
        ExpectedStereo(Played(left, c.adpcm, 0, total), Played(right, c.adpcm, 0, total), -59, expected);
    }
    else
    {
        // Centred: the right side at the sine of the pan angle.
        const float angle = 64.0f / 127.0f * (Qorv::kPi / 2.0f);
        const std::vector<int16_t> played = Played(left, c.adpcm, 0, total);
        const std::vector<int16_t> mono = ExpectedMono(played);
        for (size_t i = 0; i < mono.size(); ++i)
            expected.insert(expected.end(), {mono[i], int16_t(std::lrint(0.0f + float(played[i]) * std::sin(angle)))});
    }
    // The first frame ramps the level up from silence.
    size_t mismatches = 0;
    size_t first = 0;
    for (size_t i = 2 * kFrame; i < 2 * size_t(total); ++i)
        if (mCapture[i] != expected[i] && mismatches++ == 0)
            first = i;
    EXPECT_EQ(0u, mismatches) << "first at sample " << first / 2 << " of a lap of " << lap;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StreamLoopTest,
    testing::Values(LoopCase{"AdpcmShorterThanAHalf", true, 64000}, LoopCase{"AdpcmHalfAndAQuarter", true, 143360},
                    LoopCase{"AdpcmTwoAndAHalfHalves", true, 286720}, LoopCase{"PcmShorterThanAHalf", false, 20000},
                    LoopCase{"PcmOneAndAHalfHalves", false, 49152}, LoopCase{"PcmTwoAndAHalfHalves", false, 81920},
                    LoopCase{"MonoPcmShorterThanAHalf", false, 20000, false},
                    LoopCase{"MonoPcmOneAndAHalfHalves", false, 49152, false},
                    LoopCase{"MonoAdpcmThreeHalves", true, 344064, false}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Samples of a mono capture's left channel at full level, from the second frame on.
std::vector<int16_t> LeftOf(const std::vector<int16_t>& capture)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i < capture.size(); i += 2)
        out.push_back(capture[i]);
    return out;
}

class StreamPlayTest : public StreamTest
{
protected:
    std::vector<int16_t> WritePcm(const char* path, uint32_t samples, int seed, bool stereo = false)
    {
        std::vector<int16_t> pcm = Ramp(samples, seed);
        std::vector<uint8_t> file;
        EXPECT_TRUE(
            AudWriter::Write(EAudFormat::kPcm16, pcm, stereo ? Ramp(samples, seed + 1) : std::vector<int16_t>(), file));
        WriteFile(path, file);
        return pcm;
    }

    // A mono PCM stream preloaded from path and played at volume 1.
    Stream* PlayMono(const char* path, StreamFileInfo& info, uint16_t flags = 0)
    {
        Stream* stream = NewStream(flags, true);
        SetPath(info, path);
        if (!Preload(stream, info))
            return nullptr;
        Play(stream);
        return stream;
    }

    // Runs game frames until the stream is free again (at most limit frames).
    bool RunUntilFree(Stream* stream, uint32_t limit)
    {
        for (uint32_t i = 0; i < limit && stream->GetStatus() != kStreamFree; ++i)
            Tick();
        return stream->GetStatus() == kStreamFree;
    }
};

// Non-looping ends: a file that fits the ring has its end armed by the
// preload; one whose last chunk lands in the first half while the second is
// played stops a lap later; one that ends on a half stops where that half
// ends; a stereo file started late in a block finds its end through the
// refills. Every sample plays once, then the stream is torn down.
TEST_F(StreamPlayTest, NonLoopingFilesPlayEverySampleOnceAndStop)
{
    struct Case
    {
        uint32_t samples;
        bool stereo;
        uint32_t start;
    } cases[] = {{30000, false, 0}, {85920, false, 0}, {98304, false, 0}, {79872, true, 30720}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.samples);
        const std::vector<int16_t> data = WritePcm("AUDIO/BGM/Once.AUD", c.samples, 3, c.stereo);
        // Stereo at volume 2 plays each channel at gain 1.
        const std::vector<int16_t> pcm =
            c.stereo ? std::vector<int16_t>(data.begin() + c.start, data.end()) : ExpectedMono(data);
        Stream* stream = NewStream(c.stereo ? Event::kFlagStereo : 0, true);
        StreamFileInfo info;
        SetPath(info, "AUDIO/BGM/Once.AUD");
        info.muPosition = c.start;
        ASSERT_TRUE(Preload(stream, info));
        Play(stream, c.stereo ? 2.0f : 1.0f);
        ASSERT_TRUE(RunUntilFree(stream, 400));
        EXPECT_EQ(3u, Stream::GetNumFreeStreams());
        EXPECT_EQ(kNumStreamBuffers, Stream::GetNumFreeBuffers());
        const std::vector<int16_t> played = LeftOf(mCapture);
        ASSERT_GE(played.size(), pcm.size());
        EXPECT_TRUE(std::equal(pcm.begin() + kFrame, pcm.end(), played.begin() + kFrame));
        // After the end: at most the rest of the frame it ended in, then nothing.
        for (size_t i = pcm.size() + kFrame; i < played.size(); ++i)
            ASSERT_EQ(0, played[i]) << i;
    }
}

// A switch at a position hands over right after the position's last
// sample, inside the frame it falls in; a switch at 0 after the current
// file's last sample. The next file follows sample for sample at its full
// level, and the old file's position becomes the switch position.
TEST_F(StreamPlayTest, SwitchesAtAPositionAndAtTheEndFollowSampleForSample)
{
    const std::vector<int16_t> first = ExpectedMono(WritePcm("AUDIO/BGM/A.AUD", 40000, 5));
    const std::vector<int16_t> second = ExpectedMono(WritePcm("AUDIO/BGM/B.AUD", 40000, 9));
    for (uint32_t at : {12345u, 0u})
    {
        SCOPED_TRACE(at);
        StreamFileInfo a;
        StreamFileInfo b;
        SetPath(b, "AUDIO/BGM/B.AUD");
        Stream* stream = PlayMono("AUDIO/BGM/A.AUD", a, Event::kFlagLoop);
        ASSERT_NE(nullptr, stream);
        Tick();
        ASSERT_TRUE(stream->Switch(&b, at));
        EXPECT_EQ(kStreamSwitching, stream->GetStatus());
        EXPECT_EQ(kEventSwitchPending, Event::GetEvent(mOwner)->GetStatus());
        const uint32_t target = at ? at : 40000;
        for (int i = 0; i < 200 && stream->GetCurrentFile() != &b; ++i)
            Tick();
        ASSERT_EQ(&b, stream->GetCurrentFile());
        EXPECT_EQ(kStreamPlaying, stream->GetStatus());
        EXPECT_EQ(kEventPlaying, Event::GetEvent(mOwner)->GetStatus());
        EXPECT_EQ(at, a.muPosition);
        for (int i = 0; i < 3; ++i)
            Tick();

        const std::vector<int16_t> played = LeftOf(mCapture);
        ASSERT_LT(target + 2000, played.size());
        EXPECT_TRUE(std::equal(first.begin() + kFrame, first.begin() + target, played.begin() + kFrame));
        EXPECT_TRUE(std::equal(second.begin(), second.begin() + 2000, played.begin() + target));
        EXPECT_LT(stream->GetPlayPosition(), 40000u);
        // The old file's voices and rings go back once the hand-over has played.
        EXPECT_EQ(kNumStreamBuffers - 1, Stream::GetNumFreeBuffers());
        stream->Stop(0);
        ASSERT_TRUE(RunUntilFree(stream, 10));
        EXPECT_EQ(kNumStreamBuffers, Stream::GetNumFreeBuffers());
    }
}

// The demo's looping music, built from its source and played through the
// engine: 440 Hz on the left and 660 Hz on the right run on unbroken across
// its loop seams and across two switches to the file again, one at a
// position inside a DSP-ADPCM frame (a whole number of cycles of both
// tones in) and one at its end.
TEST_F(StreamTest, TheDemoLoopRunsUnbrokenAcrossItsSeamsAndSwitches)
{
    static std::vector<uint8_t> sFile; // encoding is slow under the sanitizers
    if (sFile.empty())
    {
        const std::string file = QorvTest::SourcePath(__FILE__);
        const std::string source = file.substr(0, file.rfind('/')) + "/../../../data/disc/AUDIO/BGM/";
        std::ifstream in(source + "DemoLoop.aud.json");
        ASSERT_TRUE(in) << source;
        std::string error;
        ASSERT_TRUE(AudWriter::Build(std::string(std::istreambuf_iterator<char>(in), {}), source, sFile, error))
            << error;
    }
    WriteFile("AUDIO/BGM/DemoLoop.AUD", sFile);
    const uint32_t lap = 67200;
    Stream* stream = NewStream(Event::kFlagStereo | Event::kFlagLoop, false);
    StreamFileInfo files[3];
    for (StreamFileInfo& file : files)
        SetPath(file, "AUDIO/BGM/DemoLoop.AUD");
    ASSERT_TRUE(Preload(stream, files[0]));
    Play(stream);
    auto runUntil = [&](size_t samples) {
        while (mCapture.size() / 2 < samples)
            Tick();
    };
    runUntil(2 * lap + 10000); // two seams
    ASSERT_TRUE(stream->Switch(&files[1], 32000));
    const uint32_t second = 2 * lap + 32000;
    runUntil(second + 20000);
    ASSERT_EQ(&files[1], stream->GetCurrentFile());
    ASSERT_TRUE(stream->Switch(&files[2], 0));
    runUntil(second + 2 * lap + 10000); // the last file's first seam
    ASSERT_EQ(&files[2], stream->GetCurrentFile());

    // Windows of 30 ms every 15 ms after the first frame, whose level ramps up.
    const size_t window = 960;
    for (uint32_t side = 0; side < 2; ++side)
    {
        const double hz = side ? 660.0 : 440.0;
        const std::vector<float> tone = WavChannel(mCapture, 2, side);
        double worst = 0.0;
        size_t worstAt = 0;
        for (size_t from = kFrame; from + window <= tone.size(); from += window / 2)
        {
            const double error =
                ToneFitError(std::vector<float>(tone.begin() + from, tone.begin() + from + window), hz, 32000.0);
            if (error > worst)
            {
                worst = error;
                worstAt = from;
            }
        }
        EXPECT_LT(worst, 0.03) << hz << " Hz breaks in the window at sample " << worstAt;
    }
}

// Where playback starts: the sample is rounded to a 32-byte read, written
// back, and found in the stereo block layout; a start within 32 bytes of the
// end starts the file over.
TEST_F(StreamPlayTest, StartPositionIsAlignedWrittenBackAndFoundInTheBlocks)
{
    const uint32_t samples = 90000; // two blocks per channel
    WritePcm("AUDIO/BGM/S.AUD", samples, 11, true);
    const std::vector<int16_t> left = Ramp(samples, 11);
    struct Case
    {
        uint32_t from, start;
    } cases[] = {{40007, 40000}, {70001, 70000}, {90000, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        Stream* stream = NewStream(Event::kFlagStereo, true);
        StreamFileInfo info;
        SetPath(info, "AUDIO/BGM/S.AUD");
        info.muPosition = c.from;
        ASSERT_TRUE(Preload(stream, info));
        EXPECT_EQ(c.start, info.muPosition);
        Play(stream, 2.0f); // each channel at gain 1
        Tick();
        const std::vector<int16_t> played = LeftOf(mCapture);
        EXPECT_TRUE(std::equal(played.begin() + kFrame, played.begin() + 500, left.begin() + c.start + kFrame));
        EXPECT_EQ(c.start + (kTickFrames - 1) * kFrame, stream->GetPlayPosition());
        stream->Stop(0);
        ASSERT_TRUE(RunUntilFree(stream, 10));
    }
    // DSP-ADPCM: samples to bytes as 8/14, rounded up to 32 bytes and back.
    EXPECT_EQ(571u, StreamSamplesToBytes(kStreamFormatAdpcm, 1000));
    EXPECT_EQ(1008u, StreamBytesToSamples(kStreamFormatAdpcm, 576));
}

// The status machine of the control calls, as the hook sees it.
TEST_F(StreamPlayTest, StatusMachine)
{
    WritePcm("AUDIO/BGM/M.AUD", 70000, 1);
    std::vector<EStreamStatus> seen;
    auto hook = [](Stream*, EStreamStatus status, void* user) {
        static_cast<std::vector<EStreamStatus>*>(user)->push_back(status);
    };
    StreamFileInfo info;
    StreamFileInfo other;
    SetPath(other, "AUDIO/BGM/M.AUD");
    Stream* stream = NewStream(0, true);
    stream->SetStatusHook(hook, &seen);
    SetPath(info, "AUDIO/BGM/M.AUD");
    EXPECT_FALSE(stream->Switch(&other, 0)); // not playing
    EXPECT_EQ(kStreamAllocated, stream->GetStatus());
    ASSERT_TRUE(Preload(stream, info));
    EXPECT_EQ(kEventReady, Event::GetEvent(mOwner)->GetStatus());

    // Resume on a Ready stream starts nothing; only Play does.
    stream->Resume();
    Tick();
    EXPECT_EQ(kStreamReady, stream->GetStatus());
    EXPECT_EQ(0, *std::max_element(mCapture.begin(), mCapture.end()));
    Play(stream);
    Tick();
    EXPECT_GT(stream->GetPlayPosition(), 0u);

    stream->Pause();
    EXPECT_EQ(0u, stream->GetPlayPosition());
    mCapture.clear();
    Tick();
    EXPECT_EQ(0, *std::max_element(mCapture.begin(), mCapture.end()));
    // Stop on a paused stream passes through Playing.
    seen.clear();
    stream->Stop(1);
    EXPECT_EQ((std::vector<EStreamStatus>{kStreamPlaying, kStreamStopping}), seen);
    stream->Stop(1);
    stream->Stop(-1);
    EXPECT_EQ(kStreamStopping, stream->GetStatus());
    stream->Stop(0);
    EXPECT_EQ(kStreamStoppingNow, stream->GetStatus());

    // Released while its voices still run: off the free list until a flush has seen them stop.
    Stream::ReleaseStream(stream->GetIndex());
    EXPECT_EQ(2u, Stream::GetNumFreeStreams());
    Audio::PumpAudioFrames(1, nullptr);
    EXPECT_EQ(2u, Stream::GetNumFreeStreams());
    DeviceMgr::mpDevice->Flush(1.0f / 30.0f);
    EXPECT_EQ(3u, Stream::GetNumFreeStreams());
    EXPECT_EQ(kStreamFree, stream->GetStatus());
}

// An owner releases its stream while it plays and then frees its file record
// (a sound object destroyed mid-run): no frame of the winding-down voices
// touches the record again.
TEST_F(StreamPlayTest, ARecordReleasedWhilePlayingIsNeverServedAgain)
{
    WritePcm("AUDIO/BGM/M.AUD", 70000, 1);
    auto info = std::make_unique<StreamFileInfo>();
    Stream* stream = PlayMono("AUDIO/BGM/M.AUD", *info);
    ASSERT_NE(nullptr, stream);
    Tick();
    Tick();
    ASSERT_EQ(kStreamPlaying, stream->GetStatus());
    ASSERT_GT(info->muPosition, 0u);

    Stream::ReleaseStream(stream->GetIndex());
    EXPECT_EQ(nullptr, stream->GetCurrentFile());
    constexpr uint32_t kUntouched = 0xC0FFEEu;
    info->muPosition = kUntouched;
    Audio::PumpAudioFrames(4, nullptr);
    EXPECT_EQ(kUntouched, info->muPosition);
    info.reset();
    EXPECT_TRUE(RunUntilFree(stream, 8));
}

// Refused and failed streams: each leaves the pool whole.
TEST_F(StreamPlayTest, BadFilesAndFailedReadsEndTheStream)
{
    // Too short to hold a read per channel: DSP-ADPCM with a header and 31 bytes.
    WriteFile("AUDIO/BGM/Short.AUD", std::vector<uint8_t>(96 + 31, 0));
    StreamFileInfo info;
    SetPath(info, "AUDIO/BGM/Short.AUD");
    Stream* stream = NewStream(0, false);
    EXPECT_FALSE(stream->PreLoad(&info));
    EXPECT_EQ(kStreamPreloading, stream->GetStatus());
    Stream::ReleaseStream(stream->GetIndex());
    EXPECT_EQ(kStreamFree, stream->GetStatus());
    StreamFileInfo missing;
    SetPath(missing, "AUDIO/BGM/None.AUD");
    {
        // One warning per file, however often a queued stream retries it.
        QorvTest::LogCapture log;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            stream = NewStream(0, false);
            EXPECT_FALSE(stream->PreLoad(&missing));
            Stream::ReleaseStream(stream->GetIndex());
        }
        EXPECT_EQ(std::vector<std::string>{"sound: stream file \"AUDIO/BGM/None.AUD\" is not on the disc; the stream "
                                           "stays silent"},
                  log.Texts(Qorv::Log::kWarning));
    }
    // Released without a preload: the slot is free at once.
    stream = NewStream(0, false);
    Stream::ReleaseStream(stream->GetIndex());
    EXPECT_EQ(kStreamFree, stream->GetStatus());
    EXPECT_EQ(3u, Stream::GetNumFreeStreams());
    EXPECT_EQ(kNumStreamBuffers, Stream::GetNumFreeBuffers());

    // A failed preload read stops the stream.
    WritePcm("AUDIO/BGM/F.AUD", 100000, 2);
    stream = NewStream(0, true);
    SetPath(info, "AUDIO/BGM/F.AUD");
    Platform::DiscSetReadFailure(true);
    ASSERT_TRUE(stream->PreLoad(&info));
    EXPECT_TRUE(RunUntilFree(stream, 5));
    Platform::DiscSetReadFailure(false);

    // A failed refill stops it too.
    stream = PlayMono("AUDIO/BGM/F.AUD", info);
    ASSERT_NE(nullptr, stream);
    Platform::DiscSetReadFailure(true);
    EXPECT_TRUE(RunUntilFree(stream, 100));
    EXPECT_EQ(3u, Stream::GetNumFreeStreams());
    EXPECT_EQ(kNumStreamBuffers, Stream::GetNumFreeBuffers());
}

// A looping file whose chunks are shorter than what a frame plays: the voices
// overrun each short end before it is set and must still stay in their rings.
TEST_F(StreamPlayTest, ALoopShorterThanAFrameStaysInItsRing)
{
    WritePcm("AUDIO/BGM/Tiny.AUD", 48, 6, true); // half a frame per lap
    Stream* stream = NewStream(Event::kFlagStereo | Event::kFlagLoop, true);
    StreamFileInfo info;
    SetPath(info, "AUDIO/BGM/Tiny.AUD");
    ASSERT_TRUE(Preload(stream, info));
    Play(stream);
    for (int i = 0; i < 1000; ++i) // past a lap of the ring
    {
        DeviceMgr::mpDevice->Flush(1.0f / 30.0f);
        Audio::PumpAudioFrames(1, nullptr);
        const STRMInfo& ring = *stream->CurrentInfo();
        for (int side = 0; side < 2; ++side)
        {
            const VoiceInfo* channel = side ? ring.mpRight : ring.mpLeft;
            ASSERT_NE(nullptr, channel);
            const uint32_t byte = channel->mpVoice->mAddr.muCurrentAddress * 2;
            const uint32_t start = Audio::GetPhysicalAddress(side ? ring.mpRightBuffer : ring.mpLeftBuffer);
            ASSERT_GE(byte, start);
            ASSERT_LE(byte, start + kStreamBufferSize) << i;
        }
    }
    EXPECT_EQ(kStreamPlaying, stream->GetStatus());
}

// Eight buffers for three streams: a stereo preload needs two free ones.
TEST_F(StreamPlayTest, AStereoPreloadOrSwitchNeedsTwoFreeBuffers)
{
    WritePcm("AUDIO/BGM/St.AUD", 70000, 4, true);
    WritePcm("AUDIO/BGM/Mo.AUD", 70000, 4);
    StreamFileInfo files[3];
    const char* paths[] = {"AUDIO/BGM/St.AUD", "AUDIO/BGM/St.AUD", "AUDIO/BGM/Mo.AUD"};
    const uint16_t flags[] = {Event::kFlagStereo, Event::kFlagStereo, 0};
    for (int i = 0; i < 3; ++i)
    {
        Stream* s = NewStream(flags[i], true);
        SetPath(files[i], paths[i]);
        ASSERT_TRUE(Preload(s, files[i]));
        Play(s);
    }
    // Two stereo streams and a mono one hold five buffers; two switches take the rest but one.
    Stream* stereo = Stream::GetStream(0);
    StreamFileInfo next;
    SetPath(next, "AUDIO/BGM/St.AUD");
    ASSERT_TRUE(stereo->Switch(&next, 0));
    EXPECT_EQ(1u, Stream::GetNumFreeBuffers());
    Stream* other = Stream::GetStream(1);
    StreamFileInfo again;
    SetPath(again, "AUDIO/BGM/St.AUD");
    EXPECT_FALSE(other->Switch(&again, 0));
    EXPECT_EQ(kStreamPlaying, other->GetStatus());
    EXPECT_EQ(1u, Stream::GetNumFreeBuffers());
}

// A centred stereo stream at volume 1 sends each channel at half gain.
TEST_F(StreamPlayTest, CentredStereoSendsHalfGainPerChannel)
{
    WritePcm("AUDIO/BGM/G.AUD", 70000, 4, true);
    Stream* stream = NewStream(Event::kFlagStereo, true);
    StreamFileInfo info;
    SetPath(info, "AUDIO/BGM/G.AUD");
    ASSERT_TRUE(Preload(stream, info));
    mMixer.mLevels.clear();
    stream->SetPan(0.0f);
    stream->SetVolume(1.0f);
    EXPECT_EQ((std::vector<int32_t>{-59, -59}), mMixer.mLevels);
    mMixer.mLevels.clear();
    stream->SetPan(1.0f);
    stream->SetVolume(1.0f);
    EXPECT_EQ((std::vector<int32_t>{-32768, 0}), mMixer.mLevels);
}

// The read queue runs newest first, so a clear queued after a read of the
// same memory runs before it; with sixteen waiting a request runs at once.
TEST_F(StreamTest, ReadQueueRunsNewestFirstAndSeventeenthAtOnce)
{
    const std::vector<uint8_t> bytes = PatternBytes(256, 3);
    WriteFile("AUDIO/BGM/Q.AUD", bytes);
    DVDFileInfo file;
    file.miDescriptor = Platform::DiscOpen(Platform::DiscLookup("AUDIO/BGM/Q.AUD"));
    file.muLength = 256;
    ASSERT_GE(file.miDescriptor, 0);
    static long sResult;
    sResult = 0;
    std::vector<uint8_t> dest(256, 0xEE);
    RequestStreamDataRead(&file, 0, dest.data(), 256, nullptr, 0, [](long result, DVDFileInfo*) { sResult = result; });
    RequestStreamDataRead(&file, 0, nullptr, 0, dest.data(), 256, nullptr);
    std::vector<uint8_t> marks(15, 0xEE);
    for (uint8_t& mark : marks)
        RequestStreamDataRead(&file, 0, nullptr, 0, &mark, 1, nullptr);
    EXPECT_EQ(16u, GetNumStreamDataReadRequests());
    EXPECT_EQ(0, marks[14]); // the seventeenth
    EXPECT_EQ(0xEE, marks[13]);
    HandleStreamDataReadRequests();
    for (DVDCommand& command : file.maCommands)
        Platform::DiscWait(&command.mCommand);
    EXPECT_EQ(0u, GetNumStreamDataReadRequests());
    EXPECT_EQ(256, sResult);
    EXPECT_EQ(bytes, dest);
    EXPECT_EQ(std::vector<uint8_t>(15, 0), marks);
    Platform::DiscClose(file.miDescriptor);
}

// Under virtual time (a headless run) the reads a frame's update sends are
// done, their completions run, when the update returns, however slow the disc
// worker: the reads that completions chain on go out in the same update. A
// stereo preload's whole chain lands in one update, and each refill's two
// reads in the update after the audio frame that asked for it, so the mix
// and what the game sees never hang on the worker's speed.
TEST_F(StreamTest, UnderVirtualTimeAnUpdatesReadsAndTheirChainsAreDoneWhenItReturns)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(AudWriter::Write(EAudFormat::kAdpcm, Tone(143360, 440.0), Tone(143360, 660.0), file));
    WriteFile("AUDIO/BGM/Loop.AUD", file);
    Platform::SetVirtualTime(true);
    Stream* stream = NewStream(uint16_t(Event::kFlagStereo | Event::kFlagLoop), false);
    StreamFileInfo info;
    SetPath(info, "AUDIO/BGM/Loop.AUD");
    ASSERT_TRUE(stream && stream->PreLoad(&info));

    auto settled = [&] {
        for (const DVDCommand& command : stream->CurrentInfo()->mFile.maCommands)
            if (Platform::DiscCommandPending(&command.mCommand))
                return false;
        return GetNumStreamDataReadRequests() == 0 && !(stream->CurrentInfo()->muFlags & STRMInfo::kFlagReadInFlight);
    };
    DeviceMgr::mpDevice->Flush(1.0f / 30.0f);
    EXPECT_EQ(kStreamReady, stream->GetStatus());
    EXPECT_TRUE(settled());
    Play(stream);

    uint32_t refills = 0;
    for (int frame = 0; frame < 340; ++frame)
    {
        const uint64_t reads = Platform::DiscReadCount();
        DeviceMgr::mpDevice->Flush(1.0f / 30.0f);
        ASSERT_TRUE(settled()) << "frame " << frame;
        const uint64_t sent = Platform::DiscReadCount() - reads;
        ASSERT_TRUE(sent == 0 || sent == 2) << "a refill reads both channels at once, frame " << frame;
        refills += sent == 2 ? 1 : 0;
        Audio::PumpAudioFrames(kTickFrames, nullptr);
    }
    EXPECT_GE(refills, 2u);
    EXPECT_EQ(kStreamPlaying, stream->GetStatus());
}

} // namespace
