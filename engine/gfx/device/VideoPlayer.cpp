#include "engine/gfx/device/VideoPlayer.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/view/Camera.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// Clock ticks do not divide a frame time exactly: a frame that is due within
// this many seconds counts as due, so a display running at the movie's own
// rate never drops behind by a rounding error.
constexpr float kTimeSlack = 0.0001f;

Memory::Token* videoToken()
{
    static Memory::Token token(Memory::kScope, "Video", Memory::kCategoryGraphics, 0);
    return &token;
}

} // namespace

// A movie file on the disc, read through the file functions so that the
// path stays confined to the disc root.
class VideoPlayer::FileSource : public VideoKit::Source
{
public:
    QORV_TOKEN_NEW(videoToken())

    explicit FileSource(FileIO::File* file) : mpFile(file)
    {
        Status status;
        muSize = FileIO::GetSize(file, &status);
    }
    ~FileSource() override { FileIO::Close(mpFile, nullptr); }

    long Read(void* destination, uint32_t count, uint64_t offset) override
    {
        if (offset >= muSize)
            return 0;
        Status status;
        FileIO::Seek(mpFile, FileIO::kSeekStart, static_cast<int>(offset), &status);
        if (!status.Succeeded())
            return -1;
        const uint32_t got = FileIO::Read(mpFile, destination, count, &status);
        return status.Succeeded() || got > 0 ? static_cast<long>(got) : -1;
    }
    uint64_t GetSize() const override { return muSize; }

private:
    FileIO::File* mpFile;
    uint32_t muSize = 0;
};

// The video kit over a disc file; owns both.
class VideoPlayer::KitDecoder : public VideoDecoder
{
public:
    QORV_TOKEN_NEW(videoToken())

    KitDecoder(std::unique_ptr<FileSource> source, VideoKit::Movie* movie) : mpSource(std::move(source)), mpMovie(movie)
    {}
    ~KitDecoder() override { mpMovie->Close(); }

    const VideoKit::MovieInfo& GetInfo() const override { return mpMovie->GetInfo(); }
    VideoKit::EFrameResult DecodeNext(uint8_t* rgba) override { return mpMovie->DecodeNext(rgba); }
    bool Seek(int index) override { return mpMovie->Seek(index); }
    int TakeSound(int16_t* interleaved, int maxFrames) override { return mpMovie->TakeSound(interleaved, maxFrames); }

    static std::unique_ptr<VideoDecoder> Open(const char* path)
    {
        Status status;
        FileIO::File* file = FileIO::Open(FileIO::kDevice0, path, 0, &status);
        if (!file)
            return nullptr;
        std::unique_ptr<FileSource> source(new FileSource(file));
        if (!source)
        {
            FileIO::Close(file, nullptr);
            return nullptr;
        }
        VideoKit::Movie* movie = VideoKit::Movie::Open(source.get());
        if (!movie)
            return nullptr;
        std::unique_ptr<VideoDecoder> decoder(new KitDecoder(std::move(source), movie));
        if (!decoder)
            movie->Close();
        return decoder;
    }

private:
    std::unique_ptr<FileSource> mpSource;
    VideoKit::Movie* mpMovie;
};

namespace {

VideoPlayer::DecoderOpener gOpener = nullptr;
VideoPlayer::SoundOutputMaker gSoundMaker = nullptr;

} // namespace

void VideoPlayer::SetSoundOutputMaker(SoundOutputMaker maker)
{
    gSoundMaker = maker;
}

void VideoPlayer::SetDecoderOpener(DecoderOpener opener)
{
    gOpener = opener;
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    _close();
    // The backend's copy goes with the program; the storage waits for the GPU.
    WiiDmaResourceManager::DeleteDmaResource(mpPicture);
    if (mpCamera)
        mpCamera->RemoveRef();
}

// The camera that maps frame-buffer pixels onto the screen, top left at the
// origin; the picture is made by the first Render of a movie.
void VideoPlayer::Init()
{
    if (mpCamera)
        return;
    mpCamera = Camera::Create();
    if (!mpCamera)
    {
        Log::Error("VideoPlayer", "no memory for the movie camera");
        return;
    }
    mpCamera->SetLeft(Vector3(-1.0f, 0.0f, 0.0f));
    mpCamera->SetUp(Vector3(0.0f, 1.0f, 0.0f));
    mpCamera->SetAt(Vector3(0.0f, 0.0f, -1.0f));
    mpCamera->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    mpCamera->SetProjectionMode(Camera::Orthographic);
    mpCamera->SetRaster(nullptr); // the frame buffer
    unsigned int width = 0, height = 0;
    RenderContext::GetFrameBufferDimensions(width, height);
    _fitCamera(width, height);
}

// The frame buffer may not have its size yet when Init runs: the camera
// follows it.
void VideoPlayer::_fitCamera(unsigned int width, unsigned int height)
{
    muCameraWidth = width;
    muCameraHeight = height;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    mpCamera->SetClipPlanes(0.0f, w, h, 0.0f, 0.0f, kCameraFar);
    mpCamera->SetViewport(Vector4(0.0f, 0.0f, w, h));
}

bool VideoPlayer::Play(const char* path, int loopStart, int endFrame)
{
    if (mbPlaying || !path)
        return false;
    mTimeTick.Stop();
    mTimeTick.Clear();
    mpMovie = gOpener ? gOpener(path) : KitDecoder::Open(path);
    if (!mpMovie)
    {
        Log::Error("VideoPlayer", "\"%s\" cannot be opened as a movie", path);
        mbPlaying = false;
        return false;
    }
    const VideoKit::MovieInfo& info = mpMovie->GetInfo();
    if (info.miRateNum <= 0 || info.miRateDen <= 0 || info.miFrameCount <= 0 || !info.muWidth || !info.muHeight)
    {
        Log::Error("VideoPlayer", "\"%s\" has no frames to play", path);
        mpMovie.reset();
        return false;
    }
    muMovieWidth = info.muWidth;
    muMovieHeight = info.muHeight;
    miFrameCount = info.miFrameCount;
    mfFrameTime = static_cast<float>(info.miRateDen) / static_cast<float>(info.miRateNum);
    mfFrameTimeAccum = mfFrameTime; // the first Render shows a frame at once
    miLoopStart = loopStart;
    miEndFrame = endFrame;
    miCurrentFrame = 0;
    mbHasPicture = false;
    mbAtEnd = false;
    mbComplete = false;
    mbStopDeferred = false;
    mbPaused = false;
    meLastEnd = kEndNone;
    _startSound(info);
    mbPlaying = true;
    mTimeTick.Start();
    return true;
}

void VideoPlayer::_startSound(const VideoKit::MovieInfo& info)
{
    mpSound.reset();
    if (info.miSoundRate <= 0 || info.miSoundChannels <= 0)
        return;
    if (gSoundMaker)
        mpSound = gSoundMaker();
    else
        mpSound.reset(new VideoSoundVoices());
    if (mpSound && !mpSound->Start(info.miSoundRate, info.miSoundChannels, mfVolume))
        mpSound.reset();
}

// Hands the sound decoded with the pictures to the output; a movie playing
// silent still has its sound taken, so none piles up in the decoder.
void VideoPlayer::_feedSound()
{
    int16_t samples[2048];
    const int channels = mpMovie->GetInfo().miSoundChannels;
    if (channels < 1 || channels > 2)
        return;
    const int maxFrames = static_cast<int>(sizeof(samples) / sizeof(samples[0])) / channels;
    for (int frames; (frames = mpMovie->TakeSound(samples, maxFrames)) > 0;)
        if (mpSound)
            mpSound->Write(samples, frames);
}

bool VideoPlayer::Update()
{
    if (mbStopDeferred && mpMovie)
        _close();
    const bool result = mbPlaying || mbComplete;
    mbComplete = false;
    return result;
}

void VideoPlayer::Render()
{
    if (!mpMovie)
    {
        mbPlaying = false;
        return;
    }
    if (!_preparePicture())
    {
        _finish(kEndFailed);
        return;
    }
    mfFrameTimeAccum += mTimeTick.GetSeconds();
    const bool running = mTimeTick.IsRunning();
    mTimeTick.Stop();
    mTimeTick.Clear();
    if (running)
        mTimeTick.Start();
    const bool draw = _decodeFrames();
    if (mpMovie)
        _feedSound();
    if (draw && mbHasPicture)
        _draw();
}

void VideoPlayer::Stop()
{
    if (!mbPlaying)
        return;
    if (meLastEnd == kEndNone)
        meLastEnd = kEndStopped;
    _close();
}

void VideoPlayer::Pause()
{
    if (!mbPlaying)
        return;
    mbPaused = true;
    mTimeTick.Stop();
    if (mpSound)
        mpSound->Pause(true);
}

void VideoPlayer::Resume()
{
    if (!mbPlaying)
        return;
    mbPaused = false;
    mTimeTick.Start();
    if (mpSound)
        mpSound->Pause(false);
}

void VideoPlayer::ReleasePicture()
{
    if (!mpMovie)
        _releasePicture();
}

void VideoPlayer::_releasePicture()
{
    if (!mpPicture)
        return;
    Gx::ReleaseTexObj(mTexture);
    WiiDmaResourceManager::DeleteDmaResource(mpPicture);
    mpPicture = nullptr;
    mpPixels = nullptr;
}

// Pixels for the open movie's size, made here because the texture may only
// change while the render context is held.
bool VideoPlayer::_preparePicture()
{
    if (mpPixels && mTexture.muWidth == muMovieWidth && mTexture.muHeight == muMovieHeight)
        return true;
    _releasePicture();
    const uint32_t bytes = static_cast<uint32_t>(muMovieWidth) * muMovieHeight * 4u;
    mpPicture = WiiDmaResourceManager::AllocDmaResource(bytes);
    if (!mpPicture)
    {
        Log::Error("VideoPlayer", "no memory for a %ux%u picture", muMovieWidth, muMovieHeight);
        return false;
    }
    mpPixels = mpPicture->GetData();
    Gx::InitTexObj(mTexture, mpPixels, muMovieWidth, muMovieHeight);
    return true;
}

int VideoPlayer::_endFrame() const
{
    if (miEndFrame >= 0 && miEndFrame <= miFrameCount)
        return miEndFrame < 1 ? 1 : miEndFrame;
    return miFrameCount;
}

// Decodes every frame that is due. Reaching the end frame loops or completes;
// a failure ends the movie without drawing.
bool VideoPlayer::_decodeFrames()
{
    bool decoded = false;
    bool justLooped = false;
    while (!mbStopDeferred && mfFrameTimeAccum >= mfFrameTime - kTimeSlack)
    {
        // Only a looping movie gets here past its end.
        if (mbAtEnd)
        {
            const int end = _endFrame();
            const int first = miLoopStart < 1 ? 1 : miLoopStart > end ? end : miLoopStart;
            if (!mpMovie->Seek(first - 1))
            {
                _finish(kEndFailed);
                return false;
            }
            miCurrentFrame = first - 1;
            mbAtEnd = false;
            justLooped = true;
        }
        const VideoKit::EFrameResult result = mpMovie->DecodeNext(mpPixels);
        if (result == VideoKit::kFrameReadError)
        {
            _finish(kEndReadError);
            return false;
        }
        if (result == VideoKit::kFrameError || (result == VideoKit::kFrameEnd && justLooped))
        {
            _finish(kEndFailed);
            return false;
        }
        mfFrameTimeAccum -= mfFrameTime;
        if (result == VideoKit::kFrameDecoded)
        {
            ++miCurrentFrame;
            decoded = mbHasPicture = true;
            justLooped = false;
        }
        // A movie that holds fewer frames than it announced ends where its data does.
        mbAtEnd = result == VideoKit::kFrameEnd || miCurrentFrame >= _endFrame();
        if (mbAtEnd && miLoopStart < 0)
            _finish(kEndCompleted);
    }
    if (decoded)
        Gx::InvalidateTexObj(mTexture);
    return true;
}

// The movie is closed at the next Update.
void VideoPlayer::_finish(EEnd end)
{
    mbStopDeferred = true;
    mbComplete = end == kEndCompleted;
    meLastEnd = end;
    if (end == kEndFailed || end == kEndReadError)
        Log::Error("VideoPlayer", "the movie failed at frame %d of %d", miCurrentFrame, miFrameCount);
}

void VideoPlayer::_close()
{
    if (mpSound)
        mpSound->Stop();
    mpSound.reset();
    mpMovie.reset();
    mTimeTick.Stop();
    mbPlaying = false;
    mbPaused = false;
    mbStopDeferred = false;
    miLoopStart = -1;
    miEndFrame = -1;
}

void VideoPlayer::_draw()
{
    if (!mpCamera)
        Init();
    if (!mpCamera)
        return;
    unsigned int width, height;
    RenderContext::GetFrameBufferDimensions(width, height);
    if (width != muCameraWidth || height != muCameraHeight)
        _fitCamera(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    mpCamera->Begin();
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetWorldMatrix(Matrix4::IDENTITY);
    RenderInternals::EnableDepthTest(false);
    RenderInternals::EnableDepthWrite(false);
    Gx::SetBlendMode(Gx::kBlendNone);
    Gx::SetTexture(&mTexture);
    // Two triangles through the camera, just in front of it: x and y are pixels.
    constexpr float z = -1.0f;
    const Gx::Vertex corners[4] = {{0.0f, 0.0f, z, 0.0f, 0.0f, {255, 255, 255, 255}},
                                   {w, 0.0f, z, 1.0f, 0.0f, {255, 255, 255, 255}},
                                   {w, h, z, 1.0f, 1.0f, {255, 255, 255, 255}},
                                   {0.0f, h, z, 0.0f, 1.0f, {255, 255, 255, 255}}};
    const Gx::Vertex first[3] = {corners[0], corners[1], corners[2]};
    const Gx::Vertex second[3] = {corners[0], corners[2], corners[3]};
    Gx::DrawTriangle(first);
    Gx::DrawTriangle(second);
    Gx::SetTexture(nullptr);
    RenderInternals::EnableDepthTest(true);
    RenderInternals::EnableDepthWrite(true);
    mpCamera->End();
    mpPicture->MarkUsed();
}

} // namespace Qorv
