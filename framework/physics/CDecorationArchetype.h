#pragma once
// Template of decorations: the visual archetype, the collision mesh, an
// optional animation and whether the body is always fixed.
#include "framework/object/CObjectArchetype.h"

namespace Qorv {
class PropertyList;
}

class CVisualArchetype;

class CDecorationArchetype : public CObjectArchetype
{
public:
    const CRuntimeTypeInfo* GetClassID() const override;
    ~CDecorationArchetype() override;
    void* GetAs(const void* classInfo) override;

    const void* GetAnimation() const { return mpAnimation; }

    static void* CreateOb();
    static bool StaticPostStuff(void* object);

    static CRuntimeTypeInfo s_ClassInfo;

    // Fills the class's property list (the registrar calls it once per run).
    static void InitPropertyList();
    static Qorv::PropertyList sPropertyList;

    CVisualArchetype* mpVisualArchetype = nullptr; // "Visual Archetype"
    const void* mpCollisionMesh = nullptr;         // "Collision Mesh" asset
    const void* mpAnimation = nullptr;             // "Animation" asset
    bool mbAlwaysFixed = false;                    // "Always Fixed"

protected:
    uint32_t _onPostStuff() override; // fails without a collision mesh
    uint32_t _onLink() override;      // fails without a visual archetype
    CGameObject* _makeObject() override;
};
