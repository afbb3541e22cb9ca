#pragma once
// One invisible probe beam of a laser system: it turns about the vertical at
// the block's yaw rate while its elevation swings through the zenith, from
// "Pitch Angle Limit" short of straight up on its side to as far past it, and
// locks when the saucer (enabled, nearer than "Beam Length") lies within about
// 5.1 degrees of the beam. The targeter owns it and copies the weapon's pose
// into it before each update.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObject.h"

class CParamBlockLaserSystem;

class CLaserProbe : public CGameObject
{
public:
    // The cosine of the lock tolerance.
    static constexpr float kLockDot = 0.996f;

    explicit CLaserProbe(const CParamBlockLaserSystem* params) : mpParams(params) {}
    ~CLaserProbe() override;

    void Update(float dt);
    void SetPhases(float yawPhase, float pitchPhase);
    void SetPose(const Qorv::Vector3& pos, const Qorv::Quat& rot);

    bool IsLocked() const { return mbLocked; }
    float GetYawPhase() const { return mfYawPhase; }
    float GetPitchPhase() const { return mfPitchPhase; }
    float GetYaw() const { return mfYaw; }
    float GetElevation() const { return mfElevation; }
    // The beam of the last update, in the world's frame.
    const Qorv::Vector3& GetBeam() const { return mBeam; }

protected:
    void _onDisable() override { mbLocked = false; }

private:
    const CParamBlockLaserSystem* mpParams;
    bool mbLocked = false;
    float mfYawPhase = 0.0f;   // revolutions, [0, 1]
    float mfPitchPhase = 0.0f; // [0, 2]
    float mfYaw = 0.0f;
    float mfElevation = 0.0f;
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Quat mRotation;
    Qorv::Vector3 mBeam{0.0f, 0.0f, 0.0f};
};
