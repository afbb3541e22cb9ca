#pragma once
// Where one of a car's surface sounds stands: the brake's one-shot (played
// once each time the braking rises above its low threshold) or the skid's
// persistent sound with its faded volume.
class CSound;

struct CCarSound
{
    bool mbOneShotPlayed = false;
    bool mbPlaying = false;
    CSound* mpSound = nullptr; // the persistent sound, owned
    float mfVolume = 0.0f;
    float mfTargetVolume = 0.0f;
};
