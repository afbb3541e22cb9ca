#pragma once
// Template of decorations: the visual archetype, the collision mesh, an
// optional animation and whether the body is always fixed.
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CVisualArchetype;

class CDecorationArchetype : public CObjectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CDecorationArchetype)
    ~CDecorationArchetype() override;

    const void* GetAnimation() const { return mpAnimation; }

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CDecorationArchetype)

    CVisualArchetype* mpVisualArchetype = nullptr; // "Visual Archetype"
    const void* mpCollisionMesh = nullptr;         // "Collision Mesh" asset
    const void* mpAnimation = nullptr;             // "Animation" asset
    bool mbAlwaysFixed = false;                    // "Always Fixed"

protected:
    uint32_t _onPostStuff() override; // fails without a collision mesh
    uint32_t _onLink() override;      // fails without a visual archetype
    CGameObject* _makeObject() override;
};
