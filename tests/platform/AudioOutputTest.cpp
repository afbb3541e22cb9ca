/*
 * Checks that mixed sound reaches its output, using a looping square wave as the source and a WAV
 * capture as the evidence. The headless tests move a manual clock and serve the output themselves,
 * so the length and samples of a capture are exactly predictable. The SDL test lets the output
 * render on its own thread and waits on the count of rendered frames instead. Others cover a
 * capture file that cannot be opened and a missing audio device. The mixer, the arena and the
 * output are global, so each test sets them up and takes them down in a fixed order.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/HostTime.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/Mixer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Qorv::Audio;

namespace {

// A looping 16-bit square wave in a small arena: something to hear.
class AudioOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        mArena.assign(4096, 0);
        // Writes only the first byte of each sample, which is the high one because the samples are
        // big-endian: 0x2000 is 8192 and 0xE000 is -8192, a quarter of full scale. Thirty-two
        // samples of each make one period.
        for (uint32_t i = 0; i < 64; ++i)
            mArena[64 + i * 2] = i < 32 ? 0x20 : 0xE0;
        SetAudioArena(mArena.data(), uint32_t(mArena.size()));
        StartSquare();
        // The process id and the test name keep test processes running side by side from writing
        // the same file.
        mPath = (std::filesystem::temp_directory_path() /
                 ("qorv_capture_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                    .string();
        Qorv::Log::SetLevel(Qorv::Log::kDebug);
    }

    // Restarts the mixer and sets the wave going from its first sample. The voice is set up under
    // the audio lock, so a rendering thread cannot mix it half configured.
    void StartSquare()
    {
        AXQuit();
        AXInit();
        Qorv::Platform::AudioLock::Lock();
        AXVPB* voice = AXAcquireVoice(15, nullptr, 0);
        VoiceAddr addr;
        addr.mbLooping = true;
        addr.meFormat = kFormatPcm16;
        // Addresses count 16-bit samples, so 32 is byte 64 of the arena, where SetUp wrote the
        // wave. The end address is the last sample played, hence 32 + 63 for a loop of 64.
        addr.muCurrentAddress = addr.muLoopAddress = 32;
        addr.muEndAddress = 32 + 63;
        AXSetVoiceAddr(voice, addr);
        MIXInitChannel(voice, 0, 0, kMixSilent, kMixSilent, kMixSilent, kMixPanCentre, 127, 0);
        AXSetVoiceState(voice, kVoiceRun);
        Qorv::Platform::AudioLock::Unlock();
    }
    // The output stops first, since its thread may still be mixing; only then can the mixer and
    // the arena its voice reads from go away.
    void TearDown() override
    {
        Qorv::Log::SetLevel(Qorv::Log::kInfo);
        StopAudioOutput();
        AXQuit();
        SetAudioArena(nullptr, 0);
        std::filesystem::remove(mPath);
    }

    // A headless run of frames game frames at 30 per second on the virtual retrace.
    SWavData CaptureHeadless(uint32_t frames)
    {
        // Without this restart a second capture would pick up the loop wherever the previous one
        // left it, and the two could differ.
        StartSquare();
        QorvTest::ManualClock clock;
        AudioOutputConfig config;
        config.mbHeadless = true;
        config.mpWavPath = mPath.c_str();
        EXPECT_TRUE(StartAudioOutput(config));
        for (uint32_t i = 0; i < frames; ++i)
        {
            // Two retraces per game frame make 30 game frames a second.
            clock.AdvanceTicks(2 * Qorv::Platform::kTicksPerRetrace);
            ServeAudioOutput();
        }
        // The capture is stopped before it is read, so that the file is complete.
        StopAudioOutput();
        SWavData wav;
        EXPECT_TRUE(ReadWavFile(mPath, wav));
        return wav;
    }

    std::vector<uint8_t> mArena;
    std::string mPath;
};

TEST_F(AudioOutput, AHeadlessCaptureHoldsTheFramesRunAndRepeatsExactly)
{
    QorvTest::LogCapture log;
    for (uint32_t frames : {1u, 7u, 300u})
    {
        SCOPED_TRACE(frames);
        const SWavData first = CaptureHeadless(frames);
        EXPECT_EQ(32000u, first.muRate);
        EXPECT_EQ(2u, first.muChannels);
        // frames / 30 s, whole audio frames only.
        const size_t expected = size_t(frames) * 32000 / 30 / kFrameSamples * kFrameSamples;
        // For one game frame, 32000 / 30 gives 1066 samples; with audio frames of 96 samples, 11
        // whole ones fit, which is 1056. The next check limits the shortfall to one audio frame.
        EXPECT_EQ(expected, first.Frames());
        EXPECT_LE(double(frames) / 30.0 - double(first.Frames()) / 32000.0, 96.0 / 32000.0);
        if (frames == 300)
        {
            // Block 50 of 3200 samples covers the tenth of a second from 5.0 s, well inside the
            // run, so the wave must still be sounding there.
            EXPECT_GT(BlockRms(WavChannel(first.maSamples, 2, 0), 3200)[50], 0.1);
            EXPECT_EQ(first.maSamples, CaptureHeadless(frames).maSamples);
        }
    }
    const auto texts = log.Texts(Qorv::Log::kDebug);
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Sound: output null"));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Sound: capture " + mPath));
}

TEST_F(AudioOutput, ACaptureThatCannotBeWrittenFails)
{
    AudioOutputConfig config;
    config.mbHeadless = true;
    config.mpWavPath = "/nonexistent-directory/x.wav";
    // Standard error is captured and dropped to keep the expected failure out of the test's
    // output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StartAudioOutput(config));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(IsAudioOutputRunning());
}

// Sets an environment variable for the object's lifetime, then puts back what was there.
class ScopedEnv
{
public:
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // after setenv. mbHad tells a variable that was unset from one that was empty.
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        const char* old = std::getenv(name);
        mbHad = old != nullptr;
        mOld = old ? old : "";
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (mbHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    bool mbHad = false;
};

TEST_F(AudioOutput, NoAudioDeviceGivesOneWarningAndNothingFromAlsa)
{
    // ALSA with a device that no machine has: its library fails to open it,
    // as it does on a machine without a sound card.
    const ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    const ScopedEnv device("AUDIODEV", "qorv_no_such_device");
    QorvTest::LogCapture log;
    testing::internal::CaptureStderr();
    // A missing device is not an error: the start succeeds and the output runs unthreaded.
    EXPECT_TRUE(StartAudioOutput(AudioOutputConfig{}));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsAudioOutputRunning());
    EXPECT_FALSE(IsAudioOutputThreaded()) << "the null output in its place";
    EXPECT_EQ("", stderrText);
    const auto warnings = log.Texts(Qorv::Log::kWarning);
    // Stops the test here if there is no warning, since the next check reads the first one.
    ASSERT_EQ(1u, warnings.size());
    // A result of 0 means the text starts with this prefix; the reason in the brackets is left
    // unchecked.
    EXPECT_EQ(0u, warnings[0].rfind("Sound: no audio device (", 0)) << warnings[0];
}

// Waits for the output's thread, not for time: the deadline only ends a hung run.
bool WaitForFrames(uint64_t frames)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetAudioFrameCount() < frames)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(AudioOutput, SdlAudioRendersOnItsOwnThreadAndWaitsLetItRun)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    QorvTest::LogCapture log;
    AudioOutputConfig config;
    config.mpWavPath = mPath.c_str();
    ASSERT_TRUE(StartAudioOutput(config));
    // The driver name is needed only while the output starts.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(IsAudioOutputThreaded());
    EXPECT_TRUE(WaitForFrames(20));

    // Holding the lock twice, as the engine's guard may: the wait still lets frames render.
    Qorv::Platform::AudioLock::Lock();
    Qorv::Platform::AudioLock::Lock();
    const uint64_t before = GetAudioFrameCount();
    uint32_t waits = 0;
    // With the lock held, the frame count can move only if the wait gives up both holds. The loop
    // ends at the first new frame, or after 4000 waits of 5 ms, about 20 seconds.
    while (GetAudioFrameCount() == before && waits++ < 4000)
        AudioWaitMilliseconds(5);
    EXPECT_GT(GetAudioFrameCount(), before);
    // This takes a third hold, so three unlocks follow.
    EXPECT_TRUE(Qorv::Platform::AudioLock::TryLock()); // the holds came back
    Qorv::Platform::AudioLock::Unlock();
    Qorv::Platform::AudioLock::Unlock();
    Qorv::Platform::AudioLock::Unlock();

    StopAudioOutput();
    // The count is read after the stop, when no more frames can be added, so it must match the
    // file exactly.
    const uint64_t rendered = GetAudioFrameCount();
    SWavData wav;
    ASSERT_TRUE(ReadWavFile(mPath, wav));
    EXPECT_EQ(rendered * kFrameSamples, wav.Frames());
    // The first 960 samples, 30 ms, must already carry the wave, so the capture does not open with
    // silence.
    EXPECT_GT(BlockRms(WavChannel(wav.maSamples, 2, 0), 960)[0], 0.1);
    const auto texts = log.Texts(Qorv::Log::kDebug);
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Sound: output SDL audio 32000 Hz stereo"));
}

} // namespace
