#pragma once
// A placed description of one camera shake: an envelope (ramp up, hold, ramp
// down) and sine oscillations in pitch, yaw and roll. Start hands a scaled copy
// to the camera-shake manager; the object keeps no handle of the shakes it
// started, so Stop ramps down every running shake.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CCameraShake : public CNamedObject
{
public:
    static constexpr float kContinuousHold = 7200.0f; // s: a hold of 0 or less shakes until stopped

    QORV_PLACEABLE_CLASS(CCameraShake)

    // Scales the three displacements; nothing without a manager.
    void Start(float scale);
    void Stop();

    QORV_CLASS_PROPERTY_LIST(CCameraShake)

    int miPriority = 0;
    float mfRampUp = 0.0f;         // s
    float mfHold = 0.0f;           // s; 0 or less = continuous
    float mfRampDown = 0.0f;       // s
    float mfPitch = 0.0f;          // degrees as read; radians after post-load
    float mfPitchFrequency = 0.0f; // Hz
    float mfYaw = 0.0f;
    float mfYawFrequency = 0.0f;
    float mfRoll = 0.0f;
    float mfRollFrequency = 0.0f;

protected:
    uint32_t _onPostStuff() override;
};
