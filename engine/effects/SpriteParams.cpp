/*
 * Resets a sprite component's parameters to an untextured, camera-facing, depth-tested billboard.
 */
#include "engine/effects/SpriteParams.h"

namespace Qorv {

void SpriteParams::Clear()
{
    mSourceOffset = mPosition = Vector3();
    mUp = mDirection = mStreakDirection = Vector3(0.0f, 1.0f, 0.0f);
    mDown = Vector3(0.0f, -1.0f, 0.0f);
    mfDistanceFadeFactor = mfDistanceScaleFactor = mfDistanceRotationFactor = 0.0f;
    mfFadeOutTime = 1.0f;
    mfMinGlareDistance = 0.0f;
    mfRotation = 0.0f;
    mfSpread = 1.0f;
    mfVTile = 0.0f;
    mfPulseFrequency = -1.0f;
    mpTexture = nullptr;
    miTailSegments = miSegments = 0;
    muType = kBillboard;
    muUFrames = muVFrames = 1;
    muInstanceGroup = 0;
    // The old flags are read here, so they must hold a value beforehand: 0xC5 becomes 0x05 | 0x20
    // | 0x08 = 0x2D.
    muFlags = static_cast<uint8_t>((muFlags & 0x07) | kFlagCameraFacing | kFlagDepthTest);
}

} // namespace Qorv
