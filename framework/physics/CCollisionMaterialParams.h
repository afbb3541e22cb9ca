#pragma once
// The parameter block of a collision material: what game code reads from a
// surface it hits. Blocks are placed objects that attach themselves, by the
// "Material Name" they read, to a material of CollisionMaterialManager when
// they are post-processed; the manager detaches them at every flush. The name
// is read into one class-wide scratch string, so a block whose list omits it
// takes the previous block's name. Only game subclasses are created by class name.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CCollisionMaterialParams : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CCollisionMaterialParams)
    ~CCollisionMaterialParams() override;

    bool CanReceiveShadows() const { return mbCanReceiveShadows; }

    static char sacMaterialName[32]; // "Material Name" scratch

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CCollisionMaterialParams)

    bool mbCanReceiveShadows = true; // "Can Receive Shadows"
    uint8_t muFlags = 0;             // for game subclasses

protected:
    CCollisionMaterialParams() = default;
    // Attaches the block to the material it names; a name no material has attaches nothing.
    uint32_t _onPostStuff() override;
};
