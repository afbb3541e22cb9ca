#pragma once
// The saucer's tuning block ("UFOParams"). A least body: it reads what the
// on-foot alien's way into and out of the saucer uses, the saucer's body and
// its five weapon blocks, the forward aim's downward tilt (degrees as read,
// radians after loading), the weapon sounds and the EMP click's rumble; a
// label the stream does not hold keeps its default. A block missing its body
// or a weapon block fails its link; the link marks which splitter block is the
// sonic boom's.
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockWeapon;
class CPhysicsParams;
class CSoundArchetype;
class CVibrationSequence;

class CParamBlockUfo : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockUfo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockUfo)

    // The weapon blocks, by the saucer's weapon type (0 death ray, 1 sonic
    // boom, 2 phase splitter, 3 electro cone, 4 abduction ray); null outside.
    CParamBlockWeapon* GetWeaponParams(int type) const;
    CPhysicsParams* GetPhysicsParams() const;
    CSoundArchetype* GetChangeWeaponSound() const;
    CSoundArchetype* GetEMPWeaponClick() const;
    const CVibrationSequence* GetUnderEMPVibSeq() const;

    float mfEntryZoneRadius = 0.6f;                     // "Entry Zone Radius", m
    Qorv::Vector3 mEntryZoneOffset{0.0f, -2.75f, 0.0f}; // "Entry Zone Offset", saucer frame (x side, y up, z forward)
    Qorv::Vector3 mEntryHatchOffset{0.0f, -0.5f, 0.0f}; // "Entry Hatch Offset", world axes
    float mfExitCamYOffset = 1.5f;                      // "UFO Exit Cam Y Offset", m
    float mfExitCamXZOffset = 6.0f;                     // "UFO Exit Cam XZ Offset", m
    void* mpPhysicsParams = nullptr;                    // "Physics Param Block"
    void* mpDeathRayParams = nullptr;                   // "Death Ray Params"
    void* mpAbductionRayParams = nullptr;               // "Abduction Ray Params"
    void* mpPhaseSplitterParams = nullptr;              // "Phase Splitter Params"
    void* mpSonicBoomParams = nullptr;                  // "Sonic Boom Params"
    void* mpElectroConeParams = nullptr;                // "Electro Cone Params"
    float mfAimPitchDownAngle = 26.0f;                  // "Aim Pitch Down Angle": degrees read, radians after loading
    void* mpEMPWeaponClick = nullptr;                   // "EMP- Weapon Click"
    void* mpChangeWeaponSound = nullptr;                // "Change Weapon Sound Arch"
    void* mpUnderEMPVibSeq = nullptr;                   // "Under EMP Vib. Seq.": the rumble of the EMP click

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
