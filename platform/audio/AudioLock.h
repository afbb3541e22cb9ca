#pragma once
// The audio lock: stands for the console's "interrupts off" around sound state.
//
// The audio-frame callback runs on the output's thread holding this lock, and
// disc-read completions of streams run under it too; the main thread takes it
// (through the sound engine's interrupt guard) around every access to voice,
// hardware-voice and stream state. The lock is recursive, so a thread that
// already holds it may take it again. Code that waits for the audio thread must
// release it first.
#include <cstdint>

namespace Qorv {
namespace Platform {

class AudioLock
{
public:
    AudioLock() = delete;

    static void Lock();
    static void Unlock();
    // False at once when another thread holds the lock.
    static bool TryLock();

    // Lets go of every hold this thread has (for a wait on the audio thread)
    // and returns how many there were; Reacquire takes them back.
    static uint32_t ReleaseAll();
    static void Reacquire(uint32_t holds);
};

// The interrupt-disable pair of the console, over the audio lock. Disable
// takes the lock and returns whether this thread did not hold it before
// ("interrupts were enabled"); every Disable is paired with one Restore, which
// releases what the Disable took.
bool DisableInterrupts();
void RestoreInterrupts(bool enabled);

} // namespace Platform
} // namespace Qorv
