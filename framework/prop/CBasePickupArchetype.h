#pragma once
// Settings shared by pickups: visual, the two body descriptions, decay, and
// what is shown and played while it lies there and when it is picked up.
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CEffectArchetype;
class CPhysicsParams;
class CSoundArchetype;
class CVisualArchetype;

class CBasePickupArchetype : public CObjectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CBasePickupArchetype)
    ~CBasePickupArchetype() override;

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CBasePickupArchetype)

    CVisualArchetype* mpVisualArchetype = nullptr; // "Visual Archetype"
    CPhysicsParams* mpDetectParams = nullptr;      // "Physics Body Params - Player Detect" (required)
    CPhysicsParams* mpDynamicParams = nullptr;     // "Physics Body Params - Dynamic"
    bool mbDecayEnabled = false;                   // "Decay Enabled"
    float mfDecayTime = 5.0f;                      // "Decay Time", seconds
    CEffectArchetype* mpIdleEffect = nullptr;      // "Idle Effect"
    CSoundArchetype* mpPickupSound = nullptr;      // "Pickup Sound"
    CEffectArchetype* mpPickupEffect = nullptr;    // "Pickup Effect"
    // A blob shadow under a mesh visual, when the width is above 0: full
    // width and length (the blob takes half of each), and its fade with height.
    float mfShadowWidth = 0.0f;         // "Shadow- Width (X)"
    float mfShadowLength = 0.0f;        // "Shadow- Length (Y)"
    float mfShadowAltitudeLimit = 6.0f; // "Shadow- Altitude Visible Limit"
    float mfShadowAlphaMax = 0.3f;      // "Shadow- Alpha Limit Max"
    float mfShadowAlphaMin = 0.0f;      // "Shadow- Alpha Limit Min"

protected:
    uint32_t _onLink() override; // fails without player-detect params
    CGameObject* _makeObject() override;
};
