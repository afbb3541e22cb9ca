/*
 * Cross-fades a row of sounds along one control value. Once ConfigurationComplete has counted the
 * keys and events, Update smooths the control, decides which sounds' bands contain it, and sets
 * their pitch and volume. The smoothed value and the active marks persist between updates, so
 * SetMasterVolume can recompute volumes on its own.
 */
#include "framework/sound/CSoundBlender1D.h"

#include "engine/sound/EventSFX.h"

namespace {

using Qorv::Sound::EEventStatus;

// Muted counts as sounding, so that Update does not start such an event again. Callers check for
// null first.
bool isSounding(const Qorv::Sound::EventSFX* event)
{
    const EEventStatus status = event->GetStatus();
    return status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted;
}

// A linear fade in, full, a linear fade out over the four band points.
const float kBandWeights[4] = {0.0f, 1.0f, 1.0f, 0.0f};

} // namespace

CSoundBlender1D::CSoundBlender1D() : mVolumeNoise(0, 4), mPitchNoise(0, 5)
{
    // The interpolators point into this object's own arrays, so later edits to the values are seen
    // without a new Initialize.
    mMaster.Initialize(1, mafControlKeys);
    for (unsigned int i = 0; i < kMaxSounds; ++i)
        maBandInterpolators[i].Initialize(4, mafBands[i]);
}

void CSoundBlender1D::ValidateValues(int i)
{
    if (i < 0 || i >= static_cast<int>(kMaxSounds))
        return;
    float* band = mafBands[i];
    for (int p = 1; p < 4; ++p)
    {
        // Raises a point that falls behind its predecessor: 1, 3, 2, 4 becomes 1, 3, 3, 4. A point
        // of exactly 0 is left alone.
        if (band[p] < band[p - 1] && band[p] != 0.0f)
            band[p] = band[p - 1];
    }
}

void CSoundBlender1D::ConfigurationComplete()
{
    unsigned int keys = 1;
    // The first key that does not rise ends the table: 0, 0.5, 1, 0 gives three keys.
    while (keys < kMaxKeys && mafControlKeys[keys] > mafControlKeys[keys - 1])
        ++keys;
    muKeyCount = keys;
    mMaster.Initialize(muKeyCount, mafControlKeys);
    for (unsigned int i = 0; i < kMaxSounds; ++i)
        maBandInterpolators[i].Initialize(4, mafBands[i]);
    muSoundCount = 0;
    // Events must be filled without gaps, as those after the first null are not counted.
    while (muSoundCount < kMaxSounds && mapEvents[muSoundCount])
        ++muSoundCount;
}

void CSoundBlender1D::Stop()
{
    if (!mbPlaying)
        return;
    mbPlaying = false;
    for (unsigned int i = 0; i < muSoundCount; ++i)
    {
        if (mapEvents[i] && mapEvents[i]->GetStatus() == Qorv::Sound::kEventPlaying)
            mapEvents[i]->Stop();
    }
}

void CSoundBlender1D::SetMasterVolume(float volume)
{
    mfMasterVolume = volume;
    _updateVolume();
}

void CSoundBlender1D::Update(float control, float dt)
{
    if (muSoundCount == 0)
        return;
    mfElapsed += dt;
    if (!mbPlaying)
        return;
    // With damping 0.9, a value at 0 and a control of 1 moves to 0.1, then 0.19. Damping 0 follows
    // at once.
    mfDampedValue = mfDamping * mfDampedValue + (1.0f - mfDamping) * control;
    mMaster.Index(mfDampedValue);
    for (unsigned int i = 0; i < muSoundCount; ++i)
        mabActive[i] = mafBands[i][0] <= mfDampedValue && mfDampedValue <= mafBands[i][3];
    for (unsigned int i = 0; i < muSoundCount; ++i)
    {
        if (!mabActive[i] && mapEvents[i] && isSounding(mapEvents[i]))
            mapEvents[i]->Stop();
    }
    float pitchNoise = 1.0f;
    if (mfPitchNoiseAmplitude > 0.0f)
        pitchNoise = 1.0f + mfPitchNoiseAmplitude * mPitchNoise.NegOneToOne(mfElapsed * mfPitchNoiseRate);
    const float masterPitch = mMaster.Interpolation(mafMasterPitch) * mfPitchScale;
    for (unsigned int i = 0; i < muSoundCount; ++i)
    {
        if (mabActive[i] && mapEvents[i])
            mapEvents[i]->mfPitch = pitchNoise * (masterPitch * mafPitch[i]);
    }
    _updateVolume();
    // Starting comes last so that an event begins with its new pitch and volume.
    for (unsigned int i = 0; i < muSoundCount; ++i)
    {
        if (mabActive[i] && mapEvents[i] && !isSounding(mapEvents[i]))
            mapEvents[i]->Start();
    }
}

void CSoundBlender1D::_updateVolume()
{
    float volumeNoise = 1.0f;
    if (mfVolumeNoiseAmplitude > 0.0f)
        volumeNoise = 1.0f + mfVolumeNoiseAmplitude * mVolumeNoise.NegOneToOne(mfElapsed * mfVolumeNoiseRate);
    const float base = mfVolumeScale * mfMasterVolume * mMaster.Interpolation(mafMasterVolume);
    for (unsigned int i = 0; i < muSoundCount; ++i)
    {
        if (!mabActive[i] || !mapEvents[i])
            continue;
        maBandInterpolators[i].Index(mfDampedValue);
        // For a band of 0, 1, 3, 4 the value 0.5 gives weight 0.5, 2 gives 1 and 3.5 gives 0.5
        // again.
        const float weight = maBandInterpolators[i].Interpolation(kBandWeights);
        mapEvents[i]->mfVolume = volumeNoise * (weight * (base * mafVolume[i]));
    }
}
