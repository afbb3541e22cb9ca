#pragma once
// Settings shared by pickups: visual, the two body descriptions, decay, and
// what is shown and played while it lies there and when it is picked up.
#include "framework/object/CObjectArchetype.h"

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
    const CRuntimeTypeInfo* GetClassID() const override;
    ~CBasePickupArchetype() override;
    void* GetAs(const void* classInfo) override;

    static void* CreateOb();
    static bool StaticPostStuff(void* object);

    static CRuntimeTypeInfo s_ClassInfo;

    // Fills the class's property list (the registrar calls it once per run).
    static void InitPropertyList();
    static Qorv::PropertyList sPropertyList;

    CVisualArchetype* mpVisualArchetype = nullptr; // "Visual Archetype"
    CPhysicsParams* mpDetectParams = nullptr;      // "Physics Body Params - Player Detect" (required)
    CPhysicsParams* mpDynamicParams = nullptr;     // "Physics Body Params - Dynamic"
    bool mbDecayEnabled = false;                   // "Decay Enabled"
    float mfDecayTime = 5.0f;                      // "Decay Time", seconds
    CEffectArchetype* mpIdleEffect = nullptr;      // "Idle Effect"
    CSoundArchetype* mpPickupSound = nullptr;      // "Pickup Sound"
    CEffectArchetype* mpPickupEffect = nullptr;    // "Pickup Effect"

protected:
    uint32_t _onLink() override; // fails without player-detect params
    CGameObject* _makeObject() override;
};
