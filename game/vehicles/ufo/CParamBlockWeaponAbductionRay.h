#pragma once
// The abduction ray's tuning: the targeting volume's radius, the carry spring
// and damper, the reticule's look and its scale by the saucer's height, the
// beam mesh, the tether and drain beams with their effects, loop sounds and
// rumbles, and the drain rates by upgrade level. After loading, the spin is
// in radians per second and the reticule scale is a line through
// (min height, 1) and (max height, min scale). A block whose two heights are
// equal, or that lacks a reticule or the beam mesh, fails its link.
#include <cstdint>

#include "engine/gfx/device/Color.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

namespace Qorv {
class Raster;
class RenderObject;
} // namespace Qorv

class CEffectArchetype;
class CSoundArchetype;
class CVibration;
class CVibrationSequence;

class CParamBlockWeaponAbductionRay : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kDrainLevels = 2;

    CParamBlockWeaponAbductionRay();
    QORV_PLACEABLE_CLASS(CParamBlockWeaponAbductionRay)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponAbductionRay)
    ~CParamBlockWeaponAbductionRay() override;

    // Levels above the table's last take the last rate.
    float GetDrainRate(unsigned int level) const
    {
        return mafDrainRate[level < kDrainLevels ? level : kDrainLevels - 1];
    }
    // intercept + slope x h, h clamped to the two heights.
    float GetReticuleScale(float height) const;

    CEffectArchetype* GetTetherEndEffect() const;
    CEffectArchetype* GetDrainEffect() const;
    CSoundArchetype* GetTetherLoopSound() const;
    CSoundArchetype* GetDrainLoopSound() const;
    CSoundArchetype* GetAbductSound() const;
    const CVibration* GetVibration(void* field) const;
    const CVibrationSequence* GetDrainVibSequence() const;

    float mafDrainRate[kDrainLevels] = {};
    float mfTargetingRadius = 0.0f;
    float mfHumanAbductionSpeed = 0.0f;
    float mfIdealTetherLength = 0.0f;
    float mfMaxTetherLength = 0.0f;
    float mfMaxTetherLengthSquared = 0.0f; // derived
    float mfTooCloseBelowDist = 0.0f;
    float mfMinGroundClearance = 0.0f;
    float mfSpringVertical = 0.0f;
    float mfSpringHorizontal = 0.0f;
    float mfDampingVertical = 0.0f;
    float mfDampingHorizontal = 0.0f;
    float mfReticuleSpinVelocity = 0.0f; // degrees per second as read, radians per second after loading
    float mfReticuleMinScale = 0.0f;
    float mfRetScaleMaxHeight = 0.0f;
    float mfRetScaleMinHeight = 0.0f;
    float mfReticuleScaleIntercept = 1.0f; // derived
    float mfReticuleScaleSlope = 0.0f;     // derived
    Qorv::RenderObject* mpReticuleNoTarget = nullptr;
    Qorv::RenderObject* mpReticuleHasTarget = nullptr;
    Qorv::RenderObject* mpAbductionBeam = nullptr;
    float mfAbductionYOffset = 0.0f;
    Qorv::Raster* mpTetherTexture = nullptr;
    Qorv::Color mTetherColor;
    void* mpTetherEndEffect = nullptr; // an effect archetype
    Qorv::Raster* mpDrainTexture = nullptr;
    Qorv::Color mDrainColor;
    void* mpDrainEffect = nullptr;     // an effect archetype
    void* mpTetherLoopSound = nullptr; // sound archetypes
    void* mpDrainLoopSound = nullptr;
    void* mpAbductSound = nullptr;
    void* mpSwitchToVib = nullptr; // rumbles
    void* mpPickupVib = nullptr;
    void* mpAbductVib = nullptr;
    void* mpDrainDeathVib = nullptr;
    void* mpInvalidTargetVib = nullptr;
    void* mpDrainVibSeq = nullptr; // a rumble sequence

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
