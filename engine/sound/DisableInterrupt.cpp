/*
 * Counts nested guards per thread and hands the interrupt state saved by the outermost Enter back
 * in the matching Leave.
 */
#include "engine/sound/DisableInterrupt.h"

#include "platform/audio/AudioLock.h"

#include <cassert>

namespace Qorv {
namespace Sound {

thread_local int32_t DisableInterrupt::siDisableCount = 0;
thread_local bool DisableInterrupt::sbInAudioFrameCallback = false;
thread_local bool DisableInterrupt::sbWasEnabled = false;

void DisableInterrupt::Enter()
{
    if (siDisableCount == 0 && !sbInAudioFrameCallback)
        sbWasEnabled = Platform::DisableInterrupts();
    // Counted inside the callback too, so that Leave's assert and decrement stay balanced.
    ++siDisableCount;
}

void DisableInterrupt::Leave()
{
    assert(siDisableCount > 0);
    if (--siDisableCount == 0 && !sbInAudioFrameCallback)
        Platform::RestoreInterrupts(sbWasEnabled);
}

} // namespace Sound
} // namespace Qorv
