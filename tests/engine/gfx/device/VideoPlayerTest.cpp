/*
 * Plays movies through the video player under a hand-moved clock and checks its pictures, timing,
 * endings and sound. The first tests use real clips, written by the tools' encoder and mounted
 * from a scratch disc. A fake decoder, frame clock and sound output then replace the player's
 * surroundings, so a test can place a failure or count decoded frames exactly. The player gets its
 * decoder and sound output from plain functions, so these fakes are set up and read through static
 * and global state that has to be reset between tests. The last tests run the sound voices and the
 * clip writer without a player.
 */
#include "engine/gfx/device/VideoPlayer.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerFrame.h"
#include "platform/gx/Gx.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/video/VideoClipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace Gx = Qorv::Gx;
using Qorv::VideoPlayer;

// Encodes a clip of square pictures in memory. A refusal is reported with EXPECT, as ASSERT cannot
// be used in a function that returns a value; the bytes are handed back either way.
std::vector<uint8_t> makeClip(int frames, int rateNum = 30, int rateDen = 1, int keyInterval = 4, int side = 32)
{
    Qorv::Tools::SVideoClipDesc desc;
    desc.miWidth = desc.miHeight = side;
    desc.miFrameCount = frames;
    desc.miRateNum = rateNum;
    desc.miRateDen = rateDen;
    desc.miKeyInterval = keyInterval;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Qorv::Tools::VideoClipWriter::Write(desc, bytes, error)) << error;
    return bytes;
}

struct VideoPlayerTest : testing::Test
{
    // Declared ahead of the player, so the clock and the disc are still there when it is
    // destroyed.
    QorvTest::ManualClock clock;
    DiscScratch disc;
    std::vector<uint32_t> fifo = std::vector<uint32_t>(4096);
    VideoPlayer player;

    void SetUp() override { Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4)); }
    void TearDown() override
    {
        player.Stop();
        player.ReleasePicture();
        Gx::Flush();
        Gx::Shutdown();
    }

    void put(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        disc.Write(path, bytes);
        disc.Mount();
    }

    // One displayed frame of the given length.
    void frame(double seconds = 1.0 / 30.0)
    {
        clock.Advance(seconds);
        player.Render();
    }

    // True when the centre of the picture shows the colour of frame index (0-based).
    bool showsFrame(int index) const
    {
        const Gx::TexObj* texture = player.GetTexture();
        if (!texture)
            return false;
        uint8_t expected[3];
        Qorv::Tools::VideoClipWriter::FrameColour(index, expected);
        // The centre pixel at 4 bytes a pixel: for 32 by 32 that is byte (16 * 32 + 16) * 4 =
        // 2112.
        const uint8_t* p = texture->mpPixels + ((texture->muHeight / 2) * texture->muWidth + texture->muWidth / 2) * 4;
        // Each colour channel may be off by up to 12, which leaves room for encoding losses; alpha
        // must be exactly 255.
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - expected[c]) > 12)
                return false;
        return p[3] == 255;
    }
};

// The player counts frames from 1 and the clip writer from 0, hence shown - 1. Update stays true
// while the clip plays and once more on the call that reports it finished; the call after that
// returns false.
TEST_F(VideoPlayerTest, AClipPlaysOnceToItsLastFrameThenUpdateReportsCompletionOnce)
{
    put("MPEG/clip.mkv", makeClip(5));
    // The path differs in case from the file written, so the lookup has to ignore case. With -1
    // for both bounds the clip runs from its first frame to its last without looping.
    ASSERT_TRUE(player.Play("MPEG/CLIP.MKV", -1, -1));
    EXPECT_FALSE(player.Play("MPEG/clip.mkv", -1, -1)); // one at a time
    EXPECT_EQ(5, player.GetFrameCount());
    player.Render(); // the first frame shows at once
    EXPECT_EQ(1, player.GetCurrentFrame());
    EXPECT_TRUE(showsFrame(0));
    for (int shown = 2; shown <= 5; ++shown)
    {
        EXPECT_TRUE(player.Update());
        frame();
        EXPECT_EQ(shown, player.GetCurrentFrame());
        EXPECT_TRUE(showsFrame(shown - 1)) << "frame " << shown;
    }
    EXPECT_TRUE(player.Update()); // completed since the last call
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(VideoPlayer::kEndCompleted, player.GetLastEnd());
    EXPECT_FALSE(player.Update());
}

TEST_F(VideoPlayerTest, RenderDrawsTheDecodedTextureOverTheWholeFrame)
{
    put("MPEG/clip.mkv", makeClip(2));
    ASSERT_TRUE(player.Play("MPEG/clip.mkv", -1, -1));
    QorvTest::RecordingGxBackend gpu;
    player.Render();
    Gx::Flush();
    const Gx::TexObj* texture = player.GetTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(32, texture->muWidth);
    EXPECT_EQ(32, texture->muHeight);
    const std::vector<Gx::Command> textures = gpu.Of(Gx::kCmdSetTexture);
    bool bound = false;
    for (const Gx::Command& command : textures)
        bound = bound || command.mpTexture == texture;
    EXPECT_TRUE(bound);
    // Two triangles through the player's own orthographic camera cover the frame buffer.
    const std::vector<Gx::Command> triangles = gpu.Of(Gx::kCmdDrawTriangle);
    ASSERT_EQ(2u, triangles.size());
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    const Gx::Vertex& corner = triangles[0].maVertices[2];
    EXPECT_EQ(static_cast<float>(width), corner.mfX);
    EXPECT_EQ(static_cast<float>(height), corner.mfY);
    EXPECT_EQ(1.0f, corner.mfU);
    EXPECT_EQ(1.0f, corner.mfV);
    const std::vector<Gx::Command> projections = gpu.Of(Gx::kCmdSetProjection);
    ASSERT_FALSE(projections.empty());
    // Column-major: x scale 2 / w, y scale -2 / h (top at 0), so (w, h) lands on the bottom right.
    const float* m = projections.back().mafValues;
    EXPECT_NEAR(2.0f / width, m[0], 1e-6f);
    EXPECT_NEAR(-2.0f / height, m[5], 1e-6f);
    EXPECT_TRUE(gpu.Of(Gx::kCmdDrawQuad).empty());
    // The texture object is the same from frame to frame, so its version is what tells that the
    // pixels changed.
    const uint32_t version = texture->muVersion;
    frame();
    EXPECT_GT(texture->muVersion, version); // a new frame is uploaded again
}

// The loop bounds count from 1 and include both ends. The first pass starts at frame 1, not at the
// loop start, and after frame 6 the player goes back to 3. With a key interval of 4, index 2 is
// not a multiple of it, so the jump is tested away from a key frame; showsFrame(2) would catch a
// wrong picture.
TEST_F(VideoPlayerTest, ALoopReturnsToItsStartAfterTheEndFrameAndNeverCompletes)
{
    put("MPEG/loop.mkv", makeClip(12));
    ASSERT_TRUE(player.Play("MPEG/loop.mkv", 3, 6));
    player.Render();
    std::vector<int> shown{player.GetCurrentFrame()};
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_TRUE(player.Update());
        frame();
        shown.push_back(player.GetCurrentFrame());
    }
    const std::vector<int> expected{1, 2, 3, 4, 5, 6, 3, 4, 5, 6, 3, 4, 5, 6, 3};
    EXPECT_EQ(expected, shown);
    EXPECT_TRUE(showsFrame(2));
    EXPECT_TRUE(player.IsPlaying());
}

// An end frame of 100 in a clip of 3 acts as 3, so the clip completes instead of waiting for
// frames that do not exist.
TEST_F(VideoPlayerTest, EndFramesBeyondTheClipActAsItsLength)
{
    put("MPEG/clip.mkv", makeClip(3));
    ASSERT_TRUE(player.Play("MPEG/clip.mkv", -1, 100));
    player.Render();
    frame();
    frame();
    EXPECT_EQ(3, player.GetCurrentFrame());
    EXPECT_TRUE(player.Update());
    EXPECT_EQ(VideoPlayer::kEndCompleted, player.GetLastEnd());
}

TEST_F(VideoPlayerTest, FramesKeepToRealTimeAndPauseStopsTheClock)
{
    put("MPEG/pal.mkv", makeClip(4, 25));
    put("MPEG/long.mkv", makeClip(24));
    ASSERT_TRUE(player.Play("MPEG/pal.mkv", -1, -1));
    EXPECT_FLOAT_EQ(0.04f, player.GetFrameTime());
    player.Stop();

    ASSERT_TRUE(player.Play("MPEG/long.mkv", -1, -1));
    player.Render();
    frame(0.5); // a long stall decodes the frames that fell due
    // At 30 frames a second, 0.5 s makes 15 more frames due after the first, which is frame 16; 15
    // is accepted because the last one falls right on the edge.
    EXPECT_GE(player.GetCurrentFrame(), 15);
    EXPECT_LE(player.GetCurrentFrame(), 16);
    const int before = player.GetCurrentFrame();
    // The paused second must not count later, or the render after Resume would find 30 frames due.
    player.Pause();
    frame(1.0);
    EXPECT_EQ(before, player.GetCurrentFrame());
    player.Resume();
    player.Render(); // no time is made up
    EXPECT_EQ(before, player.GetCurrentFrame());
    frame();
    EXPECT_EQ(before + 1, player.GetCurrentFrame());
}

// Update returns true when it reports a completion, so a true here would make a stopped movie look
// finished. The reason stays readable through GetLastEnd.
TEST_F(VideoPlayerTest, AStopIsNotACompletion)
{
    put("MPEG/clip.mkv", makeClip(4));
    ASSERT_TRUE(player.Play("MPEG/clip.mkv", -1, -1));
    player.Render();
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.Update());
    EXPECT_EQ(VideoPlayer::kEndStopped, player.GetLastEnd());
    ASSERT_TRUE(player.Play("MPEG/clip.mkv", -1, -1)); // the player is free again
}

// Damaged files either fail to open or end (completed or failed) within their
// length; none keeps playing.
TEST_F(VideoPlayerTest, DamagedFilesEndCleanly)
{
    const std::vector<uint8_t> good = makeClip(24, 30, 1, 4, 96);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() * 2 / 3);
    std::vector<uint8_t> scrambled = good;
    // Changes every other byte between 60 and 80 percent of the file and leaves the start intact,
    // so that it still opens.
    for (size_t i = scrambled.size() * 6 / 10; i < scrambled.size() * 8 / 10; i += 2)
        scrambled[i] ^= 0x5A;
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 40);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"garbage", std::vector<uint8_t>(600, 0xA7)},
                 {"empty", {}},
                 {"headerOnly", headerOnly},
                 {"truncated", truncated},
                 {"scrambled", scrambled}};
    std::vector<std::string> opened;
    for (const auto& c : cases)
    {
        const std::string path = std::string("MPEG/") + c.name + ".mkv";
        put(path, c.bytes);
        if (!player.Play(path.c_str(), -1, -1))
        {
            EXPECT_FALSE(player.IsPlaying()) << c.name;
            continue;
        }
        opened.push_back(c.name);
        // 30 rounds are more than the clip's 24 frames, so a movie still playing afterwards has
        // outrun its length.
        for (int i = 0; i < 30 && player.Update(); ++i)
            frame();
        EXPECT_FALSE(player.IsPlaying()) << c.name;
        // Nothing here calls Stop, so the end must be one the player found by itself.
        EXPECT_NE(VideoPlayer::kEndStopped, player.GetLastEnd()) << c.name;
    }
    EXPECT_EQ((std::vector<std::string>{"truncated", "scrambled"}), opened); // these open, then end while playing
    EXPECT_FALSE(player.Play("MPEG/missing.mkv", -1, -1));
    EXPECT_FALSE(player.Play("../outside.mkv", -1, -1));
}

// Frames are numbered in their pixels' red byte; a frame index can be made to
// fail with a read error or with undecodable data.
class FakeDecoder : public Qorv::VideoDecoder
{
public:
    const Qorv::VideoKit::MovieInfo& GetInfo() const override { return mInfo; }
    // The failing index is checked before the end and does not advance, so the failure repeats on
    // further calls. Only the red byte of each pixel is written; it holds the index modulo 256.
    Qorv::VideoKit::EFrameResult DecodeNext(uint8_t* rgba) override
    {
        if (miNext == miFailAt)
            return meFailure;
        if (miNext >= mInfo.miFrameCount)
            return Qorv::VideoKit::kFrameEnd;
        for (int i = 0; i < mInfo.muWidth * mInfo.muHeight; ++i)
            rgba[i * 4] = static_cast<uint8_t>(miNext);
        // Mono sound numbered by frame: frame f carries f * kSoundPerFrame + 0 .. kSoundPerFrame - 1.
        for (int i = 0; mInfo.miSoundRate > 0 && i < kSoundPerFrame; ++i)
            mSound.push_back(static_cast<int16_t>(miNext * kSoundPerFrame + i));
        ++miNext;
        ++siDecoded;
        return Qorv::VideoKit::kFrameDecoded;
    }
    // The queued sound goes too, or sound from before the jump would play with the pictures after
    // it.
    bool Seek(int index) override
    {
        miNext = index;
        mSound.clear();
        return true;
    }
    // Hands over up to maxFrames from the front of the queue and returns the number, 0 once it is
    // empty. Frames and samples are the same count because this sound is mono.
    int TakeSound(int16_t* interleaved, int maxFrames) override
    {
        const int count = std::min(maxFrames, static_cast<int>(mSound.size()));
        std::copy(mSound.begin(), mSound.begin() + count, interleaved);
        mSound.erase(mSound.begin(), mSound.begin() + count);
        return count;
    }

    static constexpr int kSoundPerFrame = 1000; // more than the player takes at once
    Qorv::VideoKit::MovieInfo mInfo;
    std::vector<int16_t> mSound;
    int miNext = 0;
    int miFailAt = -1;
    Qorv::VideoKit::EFrameResult meFailure = Qorv::VideoKit::kFrameError;

    // Open receives only a path, so the next decoder's settings wait here and are copied into it.
    // Changing them later does not touch a decoder already open.
    static Qorv::VideoKit::MovieInfo sInfo;
    static int siFailAt;
    static Qorv::VideoKit::EFrameResult seFailure;
    // Counts over all decoders since the fixture's reset, so frames decoded to catch up but not
    // shown are included.
    static int siDecoded;
    static std::unique_ptr<Qorv::VideoDecoder> Open(const char*)
    {
        auto decoder = std::make_unique<FakeDecoder>();
        decoder->mInfo = sInfo;
        decoder->miFailAt = siFailAt;
        decoder->meFailure = seFailure;
        return decoder;
    }
};

Qorv::VideoKit::MovieInfo FakeDecoder::sInfo;
int FakeDecoder::siFailAt = -1;
Qorv::VideoKit::EFrameResult FakeDecoder::seFailure = Qorv::VideoKit::kFrameError;
int FakeDecoder::siDecoded = 0;

// Frames finish only when the test says so.
class PendingFrames : public Qorv::GpuFrameClock
{
public:
    uint32_t GetCurrentFrame() override { return muCurrent; }
    // The unsigned difference read as signed keeps working when frame numbers wrap: finished 2
    // against frame 0xFFFFFFFF gives 3, so it is done; 9 against 10 gives -1, so it is not.
    bool IsFrameFinished(uint32_t frame) override { return static_cast<int32_t>(muFinished - frame) >= 0; }
    void WaitForGpu() override { muFinished = muCurrent; }

    uint32_t muCurrent = 10;
    uint32_t muFinished = 9;
};

// Replaces the decoder and the GPU's frame clock, and starts from a movie of 100 pictures, 4 by 4,
// at 30000 / 1001 frames a second. Tests change the static settings before Play. The failure kind
// is not reset, which has no effect while siFailAt is -1.
struct FakeVideoPlayerTest : VideoPlayerTest
{
    PendingFrames frames;

    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        FakeDecoder::sInfo = Qorv::VideoKit::MovieInfo();
        FakeDecoder::sInfo.muWidth = FakeDecoder::sInfo.muHeight = 4;
        FakeDecoder::sInfo.miRateNum = 30000;
        FakeDecoder::sInfo.miRateDen = 1001;
        FakeDecoder::sInfo.miFrameCount = 100;
        FakeDecoder::siFailAt = -1;
        FakeDecoder::siDecoded = 0;
        VideoPlayer::SetDecoderOpener(&FakeDecoder::Open);
        // Releases other tests left waiting would count as this movie's.
        Qorv::WiiDmaResourceManager::FlushAllDmaResources();
        Qorv::WiiDmaResourceManager::SetFrameClock(&frames);
    }
    void TearDown() override
    {
        // The base class stops the player and releases its picture while the fakes are still in
        // place. The flush then empties the list of waiting releases, and the frame clock is taken
        // out before it is destroyed with this fixture.
        VideoPlayerTest::TearDown();
        Qorv::WiiDmaResourceManager::FlushAllDmaResources();
        Qorv::WiiDmaResourceManager::SetFrameClock(nullptr);
        VideoPlayer::SetDecoderOpener(nullptr);
    }
};

TEST_F(FakeVideoPlayerTest, AStallIsCaughtUpAtTheMoviesOwnRate)
{
    ASSERT_TRUE(player.Play("fake", -1, -1));
    EXPECT_NEAR(1001.0 / 30000.0, player.GetFrameTime(), 1e-6);
    player.Render();
    EXPECT_EQ(1, FakeDecoder::siDecoded);
    frame(0.5); // 0.5 s at 29.97 frames a second
    // 0.5 / (1001 / 30000) = 14.99 frames fall due; the one decoded by the first Render is taken
    // off.
    EXPECT_GE(FakeDecoder::siDecoded - 1, 14);
    EXPECT_LE(FakeDecoder::siDecoded - 1, 15);
    EXPECT_EQ(FakeDecoder::siDecoded, player.GetCurrentFrame());
    EXPECT_EQ(player.GetCurrentFrame() - 1, player.GetTexture()->mpPixels[0]); // the last decoded frame shows
}

// Failing at index 3 means that three pictures show and the fourth never arrives, so the current
// frame stays at 3. The second case plays on the same player without a Stop, so a failed movie
// must leave it free.
TEST_F(FakeVideoPlayerTest, AReadErrorIsToldApartFromAFailureAndNeitherCompletes)
{
    const struct
    {
        Qorv::VideoKit::EFrameResult failure;
        VideoPlayer::EEnd end;
    } cases[] = {{Qorv::VideoKit::kFrameReadError, VideoPlayer::kEndReadError},
                 {Qorv::VideoKit::kFrameError, VideoPlayer::kEndFailed}};
    for (const auto& c : cases)
    {
        FakeDecoder::siFailAt = 3;
        FakeDecoder::seFailure = c.failure;
        ASSERT_TRUE(player.Play("fake", -1, -1));
        player.Render();
        bool playing = true;
        for (int i = 0; i < 6 && playing; ++i)
        {
            playing = player.Update();
            frame();
        }
        EXPECT_FALSE(player.Update()) << c.end;
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(3, player.GetCurrentFrame());
        EXPECT_EQ(c.end, player.GetLastEnd());
    }
}

// Releasing hands the picture to the resource manager instead of freeing it at once, since the GPU
// may still read the pixels. Drawn in frames 10 and 11, it has to survive the end of frame 10 and
// go once 11 has finished.
TEST_F(FakeVideoPlayerTest, ThePictureOutlivesTheMovieUntilTheFramesThatDrewItHaveFinished)
{
    ASSERT_TRUE(player.Play("fake", -1, -1));
    player.Render(); // drawn in frame 10
    frames.muCurrent = 11;
    frame(); // and in frame 11
    player.Stop();
    player.ReleasePicture();
    EXPECT_EQ(nullptr, player.GetTexture());
    EXPECT_EQ(1u, Qorv::WiiDmaResourceManager::GetNumResourcesToDelete());
    frames.muFinished = 10;
    Qorv::WiiDmaResourceManager::FlushUnusedDmaResources();
    EXPECT_EQ(1u, Qorv::WiiDmaResourceManager::GetNumResourcesToDelete()); // frame 11 may still read it
    frames.muFinished = 11;
    Qorv::WiiDmaResourceManager::FlushUnusedDmaResources();
    EXPECT_EQ(0u, Qorv::WiiDmaResourceManager::GetNumResourcesToDelete());
}

TEST_F(FakeVideoPlayerTest, AMovieWithoutFramesOrRateIsRefused)
{
    // Zero frames leave nothing to show, and the zero rate below gives no frame time to pace by.
    FakeDecoder::sInfo.miFrameCount = 0;
    EXPECT_FALSE(player.Play("fake", -1, -1));
    FakeDecoder::sInfo.miFrameCount = 5;
    FakeDecoder::sInfo.miRateNum = 0;
    EXPECT_FALSE(player.Play("fake", -1, -1));
    EXPECT_FALSE(player.IsPlaying());
}

// What the player gave the sound output, kept past the output's life.
struct SoundLog
{
    int rate = 0, channels = 0;
    float volume = 0.0f;
    std::vector<int16_t> samples;
    std::vector<bool> pauses;
    int stops = 0;
    // Outputs made minus outputs destroyed; 0 after a movie shows that the player let its output
    // go.
    int alive = 0;
};
SoundLog gSound;

class RecordingSound : public Qorv::VideoSoundOutput
{
public:
    RecordingSound() { ++gSound.alive; }
    ~RecordingSound() override { --gSound.alive; }
    bool Start(int rate, int channels, float volume) override
    {
        gSound.rate = rate;
        gSound.channels = channels;
        gSound.volume = volume;
        return true;
    }
    void Write(const int16_t* interleaved, int frames) override
    {
        // A frame holds one sample per channel, so the length depends on the channels given to
        // Start, which has to come first.
        gSound.samples.insert(gSound.samples.end(), interleaved, interleaved + frames * gSound.channels);
    }
    void Pause(bool paused) override { gSound.pauses.push_back(paused); }
    void Stop() override { ++gSound.stops; }

    static std::unique_ptr<Qorv::VideoSoundOutput> Make() { return std::make_unique<RecordingSound>(); }
};

// Adds mono sound to the fake movie: 30000 sound frames a second at 30 pictures a second are 1000
// for each picture, exactly what the decoder queues.
struct FakeSoundTest : FakeVideoPlayerTest
{
    void SetUp() override
    {
        FakeVideoPlayerTest::SetUp();
        gSound = SoundLog();
        FakeDecoder::sInfo.miSoundRate = 30000;
        FakeDecoder::sInfo.miSoundChannels = 1;
        FakeDecoder::sInfo.miRateNum = 30; // a picture every displayed frame
        FakeDecoder::sInfo.miRateDen = 1;
        VideoPlayer::SetSoundOutputMaker(&RecordingSound::Make);
    }
    void TearDown() override
    {
        // Stopping the player in here destroys its output, and only then is the maker taken out.
        FakeVideoPlayerTest::TearDown();
        VideoPlayer::SetSoundOutputMaker(nullptr);
    }

    // Sound frames first .. end - 1 of the fake decoder's numbering.
    static std::vector<int16_t> run(int first, int end)
    {
        std::vector<int16_t> samples;
        for (int i = first; i < end; ++i)
            samples.push_back(static_cast<int16_t>(i));
        return samples;
    }
};

// Sound is passed on together with its picture, so after picture k the log holds k * 1000 samples:
// 1000 after the first, 4000 once 0.1 s makes three more due, and 5000 after the pause. The paused
// second adds nothing and is not made up afterwards.
TEST_F(FakeSoundTest, SoundKeepsToThePicturesHoldsWhilePausedAndStopsWithTheMovie)
{
    constexpr int n = FakeDecoder::kSoundPerFrame;
    player.SetVolume(0.5f);
    ASSERT_TRUE(player.Play("fake", -1, -1));
    EXPECT_EQ(30000, gSound.rate);
    EXPECT_EQ(1, gSound.channels);
    EXPECT_EQ(0.5f, gSound.volume);
    player.Render();
    EXPECT_EQ(run(0, n), gSound.samples); // the first picture's sound with it
    frame(0.1);                           // three pictures fall due
    EXPECT_EQ(player.GetCurrentFrame(), 4);
    EXPECT_EQ(run(0, 4 * n), gSound.samples);

    player.Pause();
    frame(1.0);
    EXPECT_EQ(4u * n, gSound.samples.size());
    player.Resume();
    EXPECT_EQ((std::vector<bool>{true, false}), gSound.pauses);
    frame();
    EXPECT_EQ(run(0, 5 * n), gSound.samples);

    player.Stop();
    EXPECT_EQ(1, gSound.stops);
    EXPECT_EQ(0, gSound.alive);
}

// Once completion is reported, the output has been stopped and destroyed, while a loop does not
// stop it. With bounds 2 and 3 the pictures are 1, 2, 3, 2, 3, so the log gets samples 0 to 2999
// and then 1000 to 2999 again.
TEST_F(FakeSoundTest, CompletionStopsTheSoundAndALoopRestartsItWithItsPicture)
{
    constexpr int n = FakeDecoder::kSoundPerFrame;
    FakeDecoder::sInfo.miFrameCount = 3;
    ASSERT_TRUE(player.Play("fake", -1, -1));
    player.Render();
    frame();
    frame();
    EXPECT_TRUE(player.Update()); // completed
    EXPECT_EQ(1, gSound.stops);
    EXPECT_EQ(0, gSound.alive);
    EXPECT_EQ(run(0, 3 * n), gSound.samples);

    // The first output is gone by now, so clearing the log does not upset the count of live ones.
    gSound = SoundLog();
    FakeDecoder::sInfo.miFrameCount = 10;
    ASSERT_TRUE(player.Play("fake", 2, 3)); // frames 2, 3, 2, 3, ...
    player.Render();
    for (int i = 0; i < 4; ++i)
        frame();
    std::vector<int16_t> expected = run(0, 3 * n);   // pictures 1, 2, 3
    const std::vector<int16_t> loop = run(n, 3 * n); // 2, 3 again
    expected.insert(expected.end(), loop.begin(), loop.end());
    EXPECT_EQ(expected, gSound.samples);
    EXPECT_EQ(0, gSound.stops);
}

TEST_F(FakeSoundTest, AMovieWithoutSoundOrWhoseSoundCannotStartPlaysSilent)
{
    FakeDecoder::sInfo.miSoundRate = 0;
    ASSERT_TRUE(player.Play("fake", -1, -1));
    player.Render();
    EXPECT_EQ(0, gSound.alive);
    player.Stop();

    // The mixer's voices refuse when no mixer runs: the pictures play on.
    VideoPlayer::SetSoundOutputMaker(nullptr);
    FakeDecoder::sInfo.miSoundRate = 30000;
    ASSERT_TRUE(player.Play("fake", -1, -1));
    player.Render();
    frame();
    EXPECT_EQ(2, player.GetCurrentFrame());
    EXPECT_TRUE(gSound.samples.empty());
}

// The tools' clip carries its sound; the kit decodes it in step with the
// pictures and from the loop's start after a jump.
TEST_F(VideoPlayerTest, AClipsSoundTrackReachesTheOutputInOrder)
{
    // This fixture does not manage the sound maker, so the test installs it and takes it out
    // itself.
    VideoPlayer::SetSoundOutputMaker(&RecordingSound::Make);
    gSound = SoundLog();
    Qorv::Tools::SVideoClipDesc desc;
    desc.miFrameCount = 8;
    desc.miKeyInterval = 2;
    desc.miSoundRate = 8010; // 267 sound frames a picture
    desc.miSoundChannels = 2;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Qorv::Tools::VideoClipWriter::Write(desc, bytes, error)) << error;
    put("MPEG/sound.mkv", bytes);
    ASSERT_TRUE(player.Play("MPEG/sound.mkv", 5, -1));
    EXPECT_EQ(8010, gSound.rate);
    EXPECT_EQ(2, gSound.channels);
    player.Render();
    for (int i = 0; i < 9; ++i)
        frame(); // pictures 2 .. 8, then back to 5 and 6
    VideoPlayer::SetSoundOutputMaker(nullptr);

    const int perPicture = 267;
    std::vector<int16_t> expected;
    // Appends the reference sound for pictures first to end - 1, counted from 0. Picture 4, for
    // example, starts at sound frame 4 * 267 = 1068, and the two channels of each frame are
    // interleaved.
    auto pictures = [&](int first, int end) {
        for (int f = first * perPicture; f < end * perPicture; ++f)
            for (int c = 0; c < 2; ++c)
                expected.push_back(Qorv::Tools::VideoClipWriter::SoundSample(f, c));
    };
    pictures(0, 8);
    // Everything up to the end came out, in order.
    ASSERT_GE(gSound.samples.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), gSound.samples.begin()));
    // After the jump the sound starts again at picture 5 (index 4).
    const size_t more = gSound.samples.size() - expected.size();
    ASSERT_GT(more, 0u);
    const std::vector<int16_t> tail(gSound.samples.end() - more, gSound.samples.end());
    expected.clear();
    pictures(4, 8);
    // How much sound followed the jump is not fixed, so the comparison covers the shorter of that
    // and one pass through the loop.
    expected.resize(std::min(expected.size(), more));
    EXPECT_EQ(expected, std::vector<int16_t>(tail.begin(), tail.begin() + expected.size()));
}

// The mixer's voices play what is written, after a short lead of silence,
// left and right apart; they hold while paused, and play silence, not old
// sound, once the writer falls behind.
TEST(VideoSoundVoicesTest, WrittenSoundPlaysThenSilenceWhenTheWriterFallsBehind)
{
    namespace Audio = Qorv::Audio;
    Audio::AXQuit();
    Audio::AXInit();
    {
        // Kept in an inner block, so that this object is gone before the free voices are counted
        // below.
        Qorv::VideoSoundVoices voices;
        ASSERT_TRUE(voices.Start(32000, 2, 1.0f));
        const int frames = 6400; // 0.2 s (66.7 audio frames), after the 0.05 s lead
        std::vector<int16_t> sound(frames * 2);
        for (int i = 0; i < frames; ++i)
        {
            sound[i * 2] = 8000;
            sound[i * 2 + 1] = -8000;
        }
        voices.Write(sound.data(), frames);

        // Left and right of each audio frame: +1, -1 or 0 by sign, or 2 when mixed.
        int16_t out[Audio::kFrameSamples * 2];
        // Renders count audio frames and reduces each to one number: per channel 0 for silence
        // (within 100 of zero), 1 for positive and 3 for negative, with left in the tens. The
        // maximum is kept, so a single loud sample marks the frame. Left positive and right
        // negative gives 13.
        auto render = [&](int count) {
            std::vector<int> signs;
            for (int f = 0; f < count; ++f)
            {
                Audio::RenderAudioFrame(out);
                int left = 0, right = 0;
                for (uint32_t i = 0; i < Audio::kFrameSamples; ++i)
                {
                    left = std::max(left, out[i * 2] > 100 ? 1 : out[i * 2] < -100 ? 3 : 0);
                    right = std::max(right, out[i * 2 + 1] > 100 ? 1 : out[i * 2 + 1] < -100 ? 3 : 0);
                }
                signs.push_back(left * 10 + right);
            }
            return signs;
        };
        // 1600 frames of lead are 16.7 audio frames of 96.
        const std::vector<int> lead = render(16);
        EXPECT_EQ(std::vector<int>(16, 0), lead);
        // Skips the change itself, as the 17th audio frame holds both silence and sound.
        render(2);
        // The sound lasts from 16.7 to 16.7 + 66.7 = 83.3 audio frames; this reads numbers 19 to
        // 48.
        const std::vector<int> playing = render(30);
        EXPECT_EQ(std::vector<int>(30, 13), playing); // left positive, right negative

        voices.Pause(true);
        // Paused frames are silent and use up none of the written sound, so the count goes on from
        // 48.
        EXPECT_EQ(std::vector<int>(10, 0), render(10));
        voices.Pause(false);
        render(2);
        EXPECT_EQ(std::vector<int>(10, 13), render(10));

        // Past the written sound the ring is silent up to the sound written
        // last (about a ring's length, 341 audio frames, from the write).
        render(30);
        EXPECT_EQ(std::vector<int>(200, 0), render(200));
        // A late writer starts again a lead ahead of the voice.
        voices.Write(sound.data(), frames);
        // The new sound gets the same lead of 1600 frames, so 16 silent audio frames come before
        // it again.
        EXPECT_EQ(std::vector<int>(16, 0), render(16));
        render(2);
        EXPECT_EQ(std::vector<int>(10, 13), render(10));
    }
    // Stopped: the voices are free again.
    Qorv::Platform::AudioLock::Lock();
    std::vector<Audio::AXVPB*> all;
    // Takes voices until none is left. Reaching kMaxVoices shows that the destroyed object gave
    // back its own; all are freed again under the same lock.
    for (Audio::AXVPB* v; (v = Audio::AXAcquireVoice(1, nullptr, 0)) != nullptr;)
        all.push_back(v);
    EXPECT_EQ(Audio::kMaxVoices, all.size());
    for (Audio::AXVPB* v : all)
        Audio::AXFreeVoice(v);
    Qorv::Platform::AudioLock::Unlock();
    Audio::AXQuit();
}

// Each row breaks one rule and keeps the rest valid: no width, an odd width, too great a height,
// no frames, no rate, too low a sound rate, and three channels. A sound rate of 0, the default,
// leaves the sound out.
TEST(VideoClipWriterTest, RefusesSizesRatesAndSoundTracksTheEncoderCannotTake)
{
    const struct
    {
        int width, height, frames, rate, soundRate = 0, soundChannels = 1;
    } cases[] = {{0, 32, 4, 30}, {33, 32, 4, 30},         {32, 4096, 4, 30},       {32, 32, 0, 30},
                 {32, 32, 4, 0}, {32, 32, 4, 30, 500, 1}, {32, 32, 4, 30, 8000, 3}};
    for (const auto& c : cases)
    {
        Qorv::Tools::SVideoClipDesc desc;
        desc.miWidth = c.width;
        desc.miHeight = c.height;
        desc.miFrameCount = c.frames;
        desc.miRateNum = c.rate;
        desc.miSoundRate = c.soundRate;
        desc.miSoundChannels = c.soundChannels;
        // Starts with a byte in it, so the test can see that a refusal empties the output.
        std::vector<uint8_t> bytes{1};
        std::string error;
        EXPECT_FALSE(Qorv::Tools::VideoClipWriter::Write(desc, bytes, error)) << c.width << "x" << c.height;
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
