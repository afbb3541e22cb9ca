#pragma once
// The guard around every access to voice, hardware-voice and stream state that
// the audio-frame callback and disc completions share with the main thread.
// Scoped: construction enters, destruction leaves. Guards nest; only the
// outermost one of a thread takes the audio lock, and none does inside the
// audio-frame callback, which already holds it.
//
// The nesting depth and the "in the audio-frame callback" flag are per thread:
// a shared depth would let the main thread skip the lock while the callback
// thread is inside a guard.
#include <cstdint>

namespace Qorv {
namespace Sound {

class DisableInterrupt
{
public:
    DisableInterrupt() { Enter(); }
    ~DisableInterrupt() { Leave(); }
    DisableInterrupt(const DisableInterrupt&) = delete;
    DisableInterrupt& operator=(const DisableInterrupt&) = delete;

    static void Enter();
    static void Leave();

    static thread_local int32_t siDisableCount;
    static thread_local bool sbInAudioFrameCallback; // set by the callback for its duration

private:
    static thread_local bool sbWasEnabled;
};

} // namespace Sound
} // namespace Qorv
