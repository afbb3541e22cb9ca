#pragma once
// Where the mixer's frames go.
//
// - SDL audio (with a window): 32 kHz S16 stereo, SDL converting if the device
//   wants another format; SDL's thread renders whole frames into a small FIFO.
// - Null (headless): frames are rendered on the calling thread by
//   ServeAudioOutput, as many as the host clock advanced since the last call
//   (fractions carried), so a headless run on the virtual retrace clock makes
//   the same frames every time.
// - A WAV capture (a file path) writes the mix as a 32 kHz 16-bit stereo WAV,
//   beside SDL audio or in place of the null output.
// - The offline pump (no output started): PumpAudioFrames renders on the
//   calling thread; tests use it.
#include <cstdint>

namespace Qorv {
namespace Audio {

struct AudioOutputConfig
{
    bool mbHeadless = false;         // null output instead of SDL audio
    const char* mpWavPath = nullptr; // capture the mix here as well
};

// Starts the outputs; false when the WAV file cannot be made (SDL audio that
// fails to open falls back to the null output). Logs what it opened.
bool StartAudioOutput(const AudioOutputConfig& config);
// Stops rendering, closes the device and completes the WAV file.
void StopAudioOutput();
// A complete WAV file of the mix captured so far, at path; the capture goes on.
// False (and logged) without a capture or when the copy cannot be written.
bool WriteAudioCaptureCopy(const char* path);
// The capture starts again from here, what it held dropped (a scene's
// capture begins at the scene's start). False (and logged) without a capture
// or when the file cannot be made again.
bool RestartAudioCapture();
bool IsAudioOutputRunning();
bool IsAudioOutputThreaded(); // frames come from a thread of the output's own

// Null and WAV outputs: renders the frames of the host time since the last
// call (or since the start). Any thread; SDL audio ignores it.
void ServeAudioOutput();
// Called before each frame ServeAudioOutput or PumpAudioFrames renders, so
// pending stream reads complete first and captures repeat exactly.
void SetAudioServeHook(void (*hook)());

// Renders frames on the calling thread (frame callback and mix, under the
// audio lock); out takes 2 x 96 interleaved samples per frame, or is null.
// Only with no threaded output running.
void PumpAudioFrames(uint32_t frames, int16_t* out);

// Frames rendered since AXInit.
uint64_t GetAudioFrameCount();

// Lets the audio thread run for ms milliseconds: releases every hold this
// thread has on the audio lock, waits, and takes them back. Without a threaded
// output it returns at once: the next rendered frame serves what was asked.
void AudioWaitMilliseconds(uint32_t ms);

} // namespace Audio
} // namespace Qorv
