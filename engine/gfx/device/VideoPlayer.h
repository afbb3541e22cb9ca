#pragma once
// Plays one full-screen movie at a time from the disc: the video kit decodes
// the frames into a texture in engine memory, which Render draws over the
// whole frame buffer through the player's own orthographic camera (frame-buffer
// pixels, top left at the origin) with an identity world matrix. Frames are paced by the movie's own frame rate against
// a stopwatch on platform time, so the movie keeps to real time however often
// Render is called; Pause stops that clock.
//
// Frames are numbered from 1. With a loop start >= 0 the movie jumps back to
// that frame after showing its end frame (the last frame, or the end frame
// given to Play when that is >= 0 and not beyond the movie); otherwise it
// completes there.
//
// A movie's sound track goes to a sound output (mixer voices, unless a test
// takes it) at the player's volume: every Render hands it the sound decoded
// with the pictures, so it keeps to them. Pause holds it; closing the movie
// stops it.
//
// The picture's pixels are storage the GPU reads: a frame in flight may still
// draw them after the movie closed, so they are handed to the DMA resource
// manager, which frees them once the last frame that drew them has finished.
//
// Render runs on the thread that holds the render context; the other calls
// may come from any one thread at a time (the main thread, or the loading
// screen's while the main thread loads).
#include "engine/core/memory/Memory.h"
#include "engine/core/system/StopWatch.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/VideoSound.h"
#include "platform/gx/Gx.h"
#include "platform/video/Movie.h"

#include <cstdint>
#include <memory>

namespace Qorv {

class Camera;
class WiiDmaResource;

// What the player decodes a movie with: the video kit reading a disc file,
// unless a test opens something else.
class VideoDecoder
{
public:
    virtual ~VideoDecoder() = default;
    virtual const VideoKit::MovieInfo& GetInfo() const = 0;
    virtual VideoKit::EFrameResult DecodeNext(uint8_t* rgba) = 0; // 0-based frames
    virtual bool Seek(int index) = 0;
    // Sound decoded so far (GetInfo tells its rate and channels), oldest first.
    virtual int TakeSound(int16_t* interleaved, int maxFrames)
    {
        (void)interleaved;
        (void)maxFrames;
        return 0;
    }
};

class VideoPlayer
{
public:
    QORV_TOKEN_NEW(&Memory::NewToken)

    // How the last movie ended: kEndReadError when the disc failed to deliver
    // (worth a retry), kEndFailed when its data does not decode (not worth one).
    enum EEnd
    {
        kEndNone = 0,
        kEndCompleted,
        kEndStopped,
        kEndReadError,
        kEndFailed
    };

    VideoPlayer();
    ~VideoPlayer(); // closes the movie
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Null when path is not a movie that can be played.
    using DecoderOpener = std::unique_ptr<VideoDecoder> (*)(const char* path);
    // Null restores the video kit on the disc.
    static void SetDecoderOpener(DecoderOpener opener);
    using SoundOutputMaker = std::unique_ptr<VideoSoundOutput> (*)();
    // Null restores the mixer's voices.
    static void SetSoundOutputMaker(SoundOutputMaker maker);

    void Init(); // makes the camera the picture is drawn through
    // False when a movie plays already or the file cannot be opened as a movie.
    bool Play(const char* path, int loopStart, int endFrame);
    // Closes a movie that ended in Render. True while a movie plays, and once
    // after it completed; false otherwise, which includes a stop and a failure
    // (GetLastEnd tells them apart).
    bool Update();
    // Advances the movie to the current time and draws its picture.
    void Render();
    void Stop(); // closes at once
    void Pause();
    void Resume();
    // Lets the picture of a closed movie go; its storage is freed once no
    // frame in flight draws it. By the holder of the render context.
    void ReleasePicture();

    bool IsPlaying() const { return mbPlaying; }
    bool IsPaused() const { return mbPaused; }
    float GetVolume() const { return mfVolume; }
    void SetVolume(float volume) { mfVolume = volume; } // applies from the next movie
    EEnd GetLastEnd() const { return meLastEnd; }
    int GetCurrentFrame() const { return miCurrentFrame; } // last frame shown, 0 before the first
    int GetFrameCount() const { return miFrameCount; }
    float GetFrameTime() const { return mfFrameTime; } // seconds per movie frame
    const Gx::TexObj* GetTexture() const { return mpPixels ? &mTexture : nullptr; }

private:
    class FileSource;
    class KitDecoder;

    bool _preparePicture();
    int _endFrame() const;
    bool _decodeFrames(); // false when nothing should be drawn
    void _finish(EEnd end);
    void _close();
    void _draw();
    void _releasePicture();
    void _fitCamera(unsigned int width, unsigned int height);
    void _startSound(const VideoKit::MovieInfo& info);
    void _feedSound();

    float mfVolume = 1.0f;
    bool mbPlaying = false;
    bool mbPaused = false;
    int miLoopStart = -1;
    int miEndFrame = -1;

    std::unique_ptr<VideoDecoder> mpMovie;
    std::unique_ptr<VideoSoundOutput> mpSound; // while a movie with sound plays
    float mfFrameTime = TimeSync::kGameTickLength;
    float mfFrameTimeAccum = 0.0f;
    StopWatch mTimeTick;
    bool mbStopDeferred = false;
    bool mbAtEnd = false; // the end frame was shown: a looping movie jumps back before its next frame
    bool mbComplete = false;
    EEnd meLastEnd = kEndNone;
    int miCurrentFrame = 0;
    int miFrameCount = 0;

    // The picture: RGBA pixels the size of the movie, and their texture.
    WiiDmaResource* mpPicture = nullptr;
    uint8_t* mpPixels = nullptr; // the picture's data
    Gx::TexObj mTexture;
    uint16_t muMovieWidth = 0;
    uint16_t muMovieHeight = 0;
    bool mbHasPicture = false;

    static constexpr float kCameraFar = 50.0f;
    Camera* mpCamera = nullptr; // made by Init, kept for the player's life
    unsigned int muCameraWidth = 0;
    unsigned int muCameraHeight = 0;
};

} // namespace Qorv
