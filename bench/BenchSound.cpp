/*
 * Hands out the lowest free voice slot, marked acquired, or kNoVoice once all 21 are in use.
 */
#include "bench/BenchSound.h"

namespace QorvBench {

uint8_t PlainVoices::AcquireVoice(Qorv::Sound::EventID, uint32_t)
{
    for (uint8_t i = 0; i < kCount; ++i)
        if (maStatus[i] == Qorv::Sound::kVoiceFree)
        {
            maStatus[i] = Qorv::Sound::kVoiceAcquired;
            return i;
        }
    return Qorv::Sound::kNoVoice;
}

} // namespace QorvBench
