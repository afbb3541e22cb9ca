#include "bench/BenchSound.h"

namespace QorvBench {

Qorv::Sound::InitStruct GameSoundRecord()
{
    Qorv::Sound::InitStruct init;
    init.uNumStreamEvents = 16;
    init.uNumSFXEvents = 150;
    init.uNumEventsPerEmitter = 16;
    init.uNumEventsPerCategory = 150;
    init.uNumEmitters = 150;
    init.uNumListeners = 2;
    init.uNumBanks = 8;
    init.uNumStreams = 3;
    init.uNumCategories = 6;
    return init;
}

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
