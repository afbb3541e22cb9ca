#pragma once
// The glow of the mech's eyes: a small mesh on the jaw whose shader
// animation runs from 0 (dark) to 1 (lit). It is lit while the mech is
// driven, goes dark when it is parked, and flashes off, on and off again
// when the alien climbs out. A debug switch keeps it lit for good.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"

class CGorboEyeGlowMeshArchtype : public CMeshArchetype
{
public:
    CGorboEyeGlowMeshArchtype() = default;
    ~CGorboEyeGlowMeshArchtype() override;
    QORV_PLACEABLE_CLASS(CGorboEyeGlowMeshArchtype)
    QORV_CLASS_PROPERTY_LIST(CGorboEyeGlowMeshArchtype)

    // An eye glow; null when its mesh fails to initialise.
    CVisual* MakeVisual() const override;

    float mfFlashDuration = 0.5f;    // "Flash Duration (sec)"
    bool mbDebugLockUVAtEnd = false; // "Debug Lock UV At End"
};

class CGorboEyeGlowMesh : public CMesh
{
public:
    enum EState : int
    {
        kOff = 0,
        kOn = 1,
        kFlashingToOff = 2,
    };

    CGorboEyeGlowMesh() = default;
    ~CGorboEyeGlowMesh() override;
    QORV_RUNTIME_CLASS(CGorboEyeGlowMesh)

    // The mesh first; 0, or the mesh's failure.
    uint32_t Init(const CGorboEyeGlowMeshArchtype& archetype);
    void TurnOn();
    // Ignored while locked lit or flashing.
    void TurnOff();
    // Ignored while locked lit or already flashing.
    void FlashToOff();
    void PreRenderUpdate(float dt) override;

    EState GetState() const { return meState; }
    float GetUVRatio() const { return mfUVRatio; }
    int GetFlashPhase() const { return miFlashPhase; }
    float GetPhaseLength() const { return mfPhaseLength; }

private:
    void _updateFlash(float dt);
    void _setUVRatio(float ratio);

    const CGorboEyeGlowMeshArchtype* mpGlowArchetype = nullptr;
    EState meState = kOff;
    int miFlashPhase = 0;
    float mfFlashClock = 0.0f;
    float mfPhaseLength = 0.0f;
    float mfUVRatio = 0.0f;
};
