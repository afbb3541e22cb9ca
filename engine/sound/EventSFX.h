#pragma once
// An event that plays one bank sample on one voice. Without a free voice it
// stays Muted and tries again every frame while audible.
#include "engine/sound/Event.h"

namespace Qorv {
namespace Sound {

class Bank;
class Voice;

class EventSFX : public Event
{
public:
    EventSFX() = default;

    using Event::Create;

    bool PreLoad() override { return true; } // samples are in memory
    void Start() override;
    void Stop() override;
    void KillNow() override;
    void Pause() override;
    void Resume() override;
    void Reset() override;
    void Create(uint8_t category, bool ownEmitter) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void PlayEvent() override;
    void MuteEvent() override;

    // Stores the bank's index (none for null) and the sample index.
    void SetSample(Bank* bank, int sample);
    // Seconds, and a level of 0 to 1; a negative sustain time holds until stopped.
    void SetADSR(float attack, float decay, float sustainTime, float release, float sustainLevel);
    uint8_t GetBankID() const { return muBank; }
    uint16_t GetSampleIndex() const { return muSample; }
    uint8_t GetVoiceIndex() const { return muVoice; }
    Voice* GetVoice() const; // null without one

private:
    void _applyOutputs() override;

    uint8_t muBank = 255;
    uint8_t muVoice = 255;
    uint16_t muSample = 0;
    float mfAttack = 0.1f;
    float mfDecay = 0.1f;
    float mfSustainTime = -1.0f;
    float mfRelease = 0.1f;
    float mfSustainLevel = 1.0f;
};

} // namespace Sound
} // namespace Qorv
