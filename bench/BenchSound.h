#pragma once
// The sound benchmarks' voice backend: it plays whatever it is given, so the
// figures measure the engine, not a mixer.
#include "engine/sound/VoiceBackend.h"

#include <cstdint>

namespace QorvBench {

// 21 voices that play until released; the other events stay muted and retry.
class PlainVoices : public Qorv::Sound::VoiceBackend
{
public:
    uint8_t AcquireVoice(Qorv::Sound::EventID, uint32_t) override;
    void ReleaseVoice(uint8_t voice) override { maStatus[voice] = Qorv::Sound::kVoiceFree; }
    Qorv::Sound::EVoiceStatus GetStatus(uint8_t voice) override { return maStatus[voice]; }
    void SetStatus(uint8_t voice, Qorv::Sound::EVoiceStatus status) override { maStatus[voice] = status; }
    bool IsFreedByAX(uint8_t) override { return false; }
    bool Enable(uint8_t voice) override
    {
        maStatus[voice] = Qorv::Sound::kVoicePlaying;
        return true;
    }

private:
    static constexpr uint8_t kCount = 21;
    Qorv::Sound::EVoiceStatus maStatus[kCount] = {};
};

} // namespace QorvBench
