/*
 * Takes rendered mixer frames to an SDL device or to a null output paced by the host clock, and
 * can record them in a WAV file. One static Output holds the state of whichever kind
 * StartAudioOutput chose. SDL's thread then pulls frames through SdlCallback, or callers of
 * ServeAudioOutput render the frames that are due; both paths meet in RenderAndCapture.
 * PumpAudioFrames goes straight to the mixer and leaves the capture alone. StopAudioOutput ends
 * rendering before it completes the WAV.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/HostTime.h"
#include "platform/Log.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerFrame.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace Qorv {
namespace Audio {

namespace {

constexpr const char* kChannel = "Sound";
// Left and right values are interleaved, so a frame of 96 samples holds 192 values.
constexpr uint32_t kFrameValues = kFrameSamples * 2;
constexpr uint32_t kWavHeaderBytes = 44;

// A 32 kHz 16-bit stereo WAV whose sizes are written when it is closed.
class WavWriter
{
public:
    bool Open(const char* path)
    {
        mpFile = std::fopen(path, "wb");
        if (!mpFile)
            return false;
        mPath = path;
        muDataBytes = 0;
        // This first header, with a data size of zero, reserves the 44 bytes that Close later
        // overwrites.
        return _writeHeader();
    }

    void Write(const int16_t* values, uint32_t count)
    {
        if (!mpFile)
            return;
        // The buffer holds one frame, so a larger count goes out in several passes. Splitting each
        // value low byte first gives the little-endian order WAV needs on any host.
        uint8_t bytes[kFrameValues * 2];
        while (count > 0)
        {
            const uint32_t n = count < kFrameValues ? count : kFrameValues;
            for (uint32_t i = 0; i < n; ++i)
            {
                bytes[i * 2] = uint8_t(uint16_t(values[i]) & 0xFF);
                bytes[i * 2 + 1] = uint8_t(uint16_t(values[i]) >> 8);
            }
            // A failure sticks: the short circuit skips later writes, and Close then returns
            // false.
            mbFailed = mbFailed || std::fwrite(bytes, 2, n, mpFile) != n;
            muDataBytes += n * 2;
            values += n;
            count -= n;
        }
    }

    bool Close()
    {
        if (!mpFile)
            return true;
        // Only now is muDataBytes final, so the header is written again over the one at the start
        // of the file.
        bool ok = !mbFailed && std::fseek(mpFile, 0, SEEK_SET) == 0 && _writeHeader();
        // fclose stands first in the expression so that the file is closed even when ok is already
        // false.
        ok = std::fclose(mpFile) == 0 && ok;
        mpFile = nullptr;
        return ok;
    }

    bool IsOpen() const { return mpFile != nullptr; }

    // Drops what was written: the file starts again, empty.
    bool Restart()
    {
        if (!mpFile)
            return false;
        std::fclose(mpFile);
        // Open assigns mPath from the pointer it is given, so it gets a separate copy rather than
        // mPath's own buffer. If Open cannot make the file, mpFile is null and the capture is no
        // longer open.
        const std::string path = mPath;
        mbFailed = false;
        return Open(path.c_str());
    }

    // A finished WAV of what was written so far, at path; the capture goes on
    // untouched (its header is completed only at Close).
    bool CopyTo(const char* path)
    {
        // The flush brings samples still buffered in mpFile into the file, where the second handle
        // opened below can read them.
        if (!mpFile || mbFailed || std::fflush(mpFile) != 0)
            return false;
        std::FILE* from = std::fopen(mPath.c_str(), "rb");
        if (!from)
            return false;
        WavWriter copy;
        // The source header is skipped because its sizes are not filled in yet; copy.Open writes a
        // header of its own, which copy.Close completes.
        bool ok = std::fseek(from, long(kWavHeaderBytes), SEEK_SET) == 0 && copy.Open(path);
        uint8_t bytes[64 * 1024];
        for (uint32_t left = muDataBytes; ok && left > 0;)
        {
            const size_t n = left < sizeof(bytes) ? left : sizeof(bytes);
            ok = std::fread(bytes, 1, n, from) == n;
            if (ok)
            {
                // Written directly rather than through Write, since these bytes are already in
                // file order.
                ok = std::fwrite(bytes, 1, n, copy.mpFile) == n;
                copy.muDataBytes += uint32_t(n);
                left -= uint32_t(n);
            }
        }
        std::fclose(from);
        copy.mbFailed = copy.mbFailed || !ok;
        // Close comes first so that a failed copy is closed too. It returns true for a file that
        // never opened, which is why ok is still needed.
        return copy.Close() && ok;
    }

private:
    static void _put32(uint8_t* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> (8 * i));
    }
    static void _put16(uint8_t* p, uint16_t v)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }

    bool _writeHeader()
    {
        uint8_t h[kWavHeaderBytes];
        std::memcpy(h, "RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 36 remaining header bytes plus the data.
        // One frame of 384 data bytes gives 420.
        _put32(h + 4, 36 + muDataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        _put32(h + 16, 16);
        _put16(h + 20, 1); // PCM
        _put16(h + 22, 2);
        _put32(h + 24, kOutputRate);
        // Bytes per second: two channels of two bytes make 4 per sample, or 128000 at 32 kHz.
        _put32(h + 28, kOutputRate * 4);
        _put16(h + 32, 4);
        _put16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        _put32(h + 40, muDataBytes);
        return std::fwrite(h, 1, sizeof(h), mpFile) == sizeof(h);
    }

    std::FILE* mpFile = nullptr;
    std::string mPath;
    uint32_t muDataBytes = 0;
    bool mbFailed = false;
};

enum EOutput
{
    kOutputNone, // the offline pump
    kOutputNull,
    kOutputSdl,
};

struct Output
{
    EOutput meKind = kOutputNone;
    WavWriter mWav;
    SDL_AudioDeviceID muDevice = 0;
    // SDL's FIFO: the rest of the last frame rendered.
    int16_t maFrame[kFrameValues] = {};
    // Counts the values already handed out, so kFrameValues means the FIFO is empty and the next
    // callback renders first.
    uint32_t muFrameUsed = kFrameValues;
    // Clocked outputs: the host time served so far and the part of a sample it left over.
    uint64_t muLastTicks = 0;
    uint64_t muCarry = 0; // in units of 1 / kTicksPerSecond samples
    void (*mpServeHook)() = nullptr;
};

Output& GetOutput()
{
    static Output sOutput;
    return sOutput;
}

// The path shared by the SDL and null outputs. Without an open capture, Write returns at once.
void RenderAndCapture(Output& output, int16_t* frame)
{
    RenderAudioFrame(frame);
    output.mWav.Write(frame, kFrameValues);
}

void SdlCallback(void* userdata, Uint8* stream, int length)
{
    Output& output = *static_cast<Output*>(userdata);
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    // SDL gives the length in bytes, and each value takes two.
    uint32_t values = uint32_t(length) / 2;
    while (values > 0)
    {
        // Requests need not match whole frames. From an empty FIFO, 1024 values take five frames
        // of 192 and 64 values of a sixth, whose other 128 wait for the next callback.
        if (output.muFrameUsed == kFrameValues)
        {
            RenderAndCapture(output, output.maFrame);
            output.muFrameUsed = 0;
        }
        uint32_t n = kFrameValues - output.muFrameUsed;
        n = n < values ? n : values;
        std::memcpy(out, output.maFrame + output.muFrameUsed, n * 2);
        output.muFrameUsed += n;
        out += n;
        values -= n;
    }
}

// ALSA's library prints its own complaints on standard error: on a machine
// without a sound card, eight lines before our one warning. They go to the
// debug level instead, through the library's error handler. SDL loads the
// library by name when it starts audio; opening it by the same name first
// reaches the same copy, which stays loaded so the handler holds.
void alsaError(const char* file, int line, const char* function, int error, const char* format, ...)
{
    // Checked before formatting, so a message nobody will see costs nothing. Longer messages are
    // cut to fit the buffer.
    if (!Log::IsEnabled(Log::kDebug))
        return;
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    Log::Debug(kChannel, "ALSA: %s (%s)", message, function ? function : "?");
}

void quietAlsa()
{
    // The static initialiser runs the lambda once, however often OpenSdl is called, and a failed
    // attempt is not repeated.
    static const bool sQuiet = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false; // no ALSA, nothing to quiet
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        const auto setHandler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
        return setHandler && setHandler(alsaError) == 0;
    }();
    (void)sQuiet;
}

bool OpenSdl(Output& output)
{
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log::Warning(kChannel, "no audio device (%s)", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = int(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = SdlCallback;
    want.userdata = &output;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the device wants.
    output.muDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output.muDevice == 0)
    {
        Log::Warning(kChannel, "no audio device (%s)", SDL_GetError());
        // Balances the successful SDL_InitSubSystem above, as StopAudioOutput does for a device
        // that did open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device opens paused. The FIFO must be marked empty before the next call, after which
    // SDL's thread may enter the callback at any moment.
    output.muFrameUsed = kFrameValues;
    SDL_PauseAudioDevice(output.muDevice, 0);
    return true;
}

} // namespace

bool StartAudioOutput(const AudioOutputConfig& config)
{
    Output& output = GetOutput();
    if (output.meKind != kOutputNone)
        StopAudioOutput();
    // The capture opens before any output starts, so it holds the first frame rendered, and SDL's
    // thread cannot be writing while the file is being opened.
    if (config.mpWavPath)
    {
        if (!output.mWav.Open(config.mpWavPath))
        {
            Log::Error(kChannel, "cannot write the capture \"%s\"", config.mpWavPath);
            return false;
        }
        Log::Debug(kChannel, "capture %s", config.mpWavPath);
    }
    // When OpenSdl fails, control falls through to the null output and the start still succeeds.
    if (!config.mbHeadless && OpenSdl(output))
    {
        output.meKind = kOutputSdl;
        Log::Debug(kChannel, "output SDL audio %u Hz stereo", kOutputRate);
        return true;
    }
    output.meKind = kOutputNull;
    // The clock starts here with no carry, so time from before the start owes no frames.
    output.muLastTicks = Platform::GetTicks();
    output.muCarry = 0;
    Log::Debug(kChannel, "output null");
    return true;
}

void StopAudioOutput()
{
    Output& output = GetOutput();
    if (output.meKind == kOutputSdl)
    {
        SDL_CloseAudioDevice(output.muDevice); // waits for the callback to return
        output.muDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    else if (output.meKind == kOutputNull)
    {
        // Renders the frames due up to now, so that the capture covers the whole run. It must come
        // before meKind is cleared, because ServeAudioOutput does nothing for other kinds.
        ServeAudioOutput();
    }
    output.meKind = kOutputNone;
    if (output.mWav.IsOpen() && !output.mWav.Close())
        Log::Error(kChannel, "the capture could not be completed");
}

bool IsAudioOutputRunning()
{
    return GetOutput().meKind != kOutputNone;
}

bool IsAudioOutputThreaded()
{
    return GetOutput().meKind == kOutputSdl;
}

namespace {

// Work on the open capture, with SDL's thread, which writes it as it
// renders, held off meanwhile.
template <class Work>
bool withCapture(Output& output, Work work)
{
    const bool threaded = output.meKind == kOutputSdl;
    if (threaded)
        SDL_LockAudioDevice(output.muDevice);
    const bool done = work(output.mWav);
    if (threaded)
        SDL_UnlockAudioDevice(output.muDevice);
    return done;
}

} // namespace

bool WriteAudioCaptureCopy(const char* path)
{
    Output& output = GetOutput();
    if (!output.mWav.IsOpen())
        return false;
    const bool copied = withCapture(output, [path](auto& wav) { return wav.CopyTo(path); });
    if (!copied)
        Log::Error(kChannel, "cannot write a copy of the capture to \"%s\"", path);
    return copied;
}

bool RestartAudioCapture()
{
    Output& output = GetOutput();
    if (!output.mWav.IsOpen())
        return false;
    const bool restarted = withCapture(output, [](auto& wav) { return wav.Restart(); });
    if (!restarted)
        Log::Error(kChannel, "cannot start the capture again");
    return restarted;
}

void ServeAudioOutput()
{
    Output& output = GetOutput();
    if (output.meKind != kOutputNull)
        return;
    const uint64_t now = Platform::GetTicks();
    // A clock that went backwards counts as no time passed; muLastTicks still follows it.
    const uint64_t elapsed = now > output.muLastTicks ? now - output.muLastTicks : 0;
    output.muLastTicks = now;
    // Samples owed, in 1/kTicksPerSecond units, fractions carried to the next call.
    output.muCarry += elapsed * kOutputRate;
    // Ticks times rate are compared with ticks per second times frame length, which keeps the sum
    // in whole numbers. A frame lasts 3 ms at 32 kHz, so 10 ms owes three frames and carries 1 ms
    // worth of samples.
    const uint64_t perFrame = uint64_t(Platform::kTicksPerSecond) * kFrameSamples;
    const uint64_t frames = output.muCarry / perFrame;
    output.muCarry -= frames * perFrame;
    int16_t frame[kFrameValues];
    for (uint64_t i = 0; i < frames; ++i)
    {
        // Runs on the calling thread just before the frame is rendered, so what it completes can
        // be heard in that frame.
        if (output.mpServeHook)
            output.mpServeHook();
        RenderAndCapture(output, frame);
    }
}

void SetAudioServeHook(void (*hook)())
{
    GetOutput().mpServeHook = hook;
}

void PumpAudioFrames(uint32_t frames, int16_t* out)
{
    void (*hook)() = GetOutput().mpServeHook;
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (hook)
            hook();
        // Frames lie one after another in out, the third starting at value 384. A null out is
        // passed on as null for every frame.
        RenderAudioFrame(out ? out + size_t(i) * kFrameValues : nullptr);
    }
}

uint64_t GetAudioFrameCount()
{
    return GetRenderedFrames();
}

void AudioWaitMilliseconds(uint32_t ms)
{
    if (!IsAudioOutputThreaded())
        return;
    // The audio thread needs this lock to render, so sleeping with it held would stop the very
    // frames being waited for. The count goes back to Reacquire so that the caller's later Unlock
    // calls still match.
    const uint32_t holds = Platform::AudioLock::ReleaseAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    Platform::AudioLock::Reacquire(holds);
}

} // namespace Audio
} // namespace Qorv
