#pragma once
// The sprite part of a sprite component: where the sprite sits, which kind it
// is and how it looks. Read when the sprite manager creates the sprite.
#include <cstdint>

#include "engine/core/math/Vector3.h"

namespace Qorv {

class Texture;

struct SpriteParams
{
    enum EType : uint8_t
    {
        kBillboard = 0,
        kGlare = 1,
        kLightning = 2, // no sprite is made for it
        kDecal = 3,
        kStreak = 4,
    };
    enum : uint8_t
    {
        kFlagDestinationRelative = 0x80, // lightning
        kFlagColorAccumulate = 0x40,     // additive blending
        kFlagCameraFacing = 0x20,
        kFlagBackfaceCull = 0x10, // glare
        kFlagDepthTest = 0x08,
    };

    // The values of a fresh component; the three low flag bits are kept.
    void Clear();

    Vector3 mSourceOffset;
    Vector3 mPosition;
    Vector3 mUp; // (0, 1, 0); read by no sprite
    Vector3 mDirection;
    Vector3 mStreakDirection;
    Vector3 mDown; // (0, -1, 0); read by no sprite
    float mfDistanceFadeFactor;
    float mfDistanceScaleFactor;
    float mfDistanceRotationFactor;
    float mfFadeOutTime;
    float mfMinGlareDistance;
    float mfRotation;
    float mfSpread;
    float mfVTile;
    float mfPulseFrequency; // pulses per second; 0 or less: none
    Texture* mpTexture;
    int32_t miTailSegments;
    int32_t miSegments;
    uint8_t muType;
    uint8_t muUFrames;
    uint8_t muVFrames;
    uint8_t muInstanceGroup;
    uint8_t muFlags = 0;
};

} // namespace Qorv
