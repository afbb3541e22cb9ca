#pragma once
// Cross-fades up to ten looping engine SFX events by one control value (an
// engine's revolutions, say). Each event sounds only inside its own band of
// the control value (fade in, full, fade out), while master curves over the
// same value set the pitch and volume of all of them, with optional noise.
//
// The owner writes the tables and noise settings, calls ValidateValues for
// each band, then ConfigurationComplete, and drives Update every frame. The
// events stay the owner's.
#include "engine/core/math/Noise.h"
#include "framework/sound/CSequenceInterpolator.h"

#include <cstdint>

namespace Qorv {
namespace Sound {
class EventSFX;
}
} // namespace Qorv

class CSoundBlender1D
{
public:
    static constexpr unsigned int kMaxSounds = 10;
    static constexpr unsigned int kMaxKeys = 10;

    CSoundBlender1D();

    // Makes sound i's band points non-decreasing, ignoring unset (0) points.
    void ValidateValues(int i);
    void ConfigurationComplete();

    // Sounds start at the next update.
    void Play() { mbPlaying = true; }
    void Stop();
    void SetDamping(float damping) { mfDamping = damping; }
    void SetMasterVolume(float volume);
    void Update(float control, float dt);

    bool IsPlaying() const { return mbPlaying; }
    bool IsActive(unsigned int i) const { return i < kMaxSounds && mabActive[i]; }
    float GetDampedValue() const { return mfDampedValue; }
    unsigned int GetKeyCount() const { return muKeyCount; }
    unsigned int GetSoundCount() const { return muSoundCount; }

    // Tables written by the owner.
    float mafControlKeys[kMaxKeys] = {};
    float mafMasterPitch[kMaxKeys] = {};
    float mafMasterVolume[kMaxKeys] = {};
    Qorv::Sound::EventSFX* mapEvents[kMaxSounds] = {};
    float mafPitch[kMaxSounds] = {};
    float mafVolume[kMaxSounds] = {};
    float mafBands[kMaxSounds][4] = {}; // fade-in start, full start, full end, fade-out end
    float mfPitchScale = 1.0f;
    float mfVolumeScale = 1.0f;
    float mfVolumeNoiseRate = 0.0f;
    float mfVolumeNoiseAmplitude = 0.0f;
    float mfPitchNoiseRate = 0.0f;
    float mfPitchNoiseAmplitude = 0.0f;

private:
    void _updateVolume();

    CSequenceInterpolator maBandInterpolators[kMaxSounds];
    float mfDamping = 0.0f;
    float mfMasterVolume = 1.0f;
    Qorv::Noise mVolumeNoise;
    Qorv::Noise mPitchNoise;
    float mfElapsed = 0.0f;
    float mfDampedValue = 0.0f;
    bool mbPlaying = false;
    bool mabActive[kMaxSounds] = {};
    CSequenceInterpolator mMaster;
    unsigned int muKeyCount = 1;
    uint16_t muSoundCount = 0;
};
