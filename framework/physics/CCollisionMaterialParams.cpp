/*
 * Ties a placed parameter block to a collision material by name. Reading the properties fills the
 * class-wide sacMaterialName and the object's own shadow flag, then _onPostStuff looks the name up
 * and hands the block to the material. Contact code such as CHavokShadowInterface later reaches
 * the block through that material.
 */
#include "framework/physics/CCollisionMaterialParams.h"

#include <cstddef>

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/types/BoolProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CCollisionMaterialParams)
QORV_SHARED_DEFINITION(CCollisionMaterialParams)
QORV_DEFINE_GETAS(CCollisionMaterialParams, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CCollisionMaterialParams)

char CCollisionMaterialParams::sacMaterialName[32] = {};

CCollisionMaterialParams::~CCollisionMaterialParams() = default;

uint32_t CCollisionMaterialParams::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The lookup has to happen here, before another block's properties overwrite the shared
    // string. An unknown name still returns 0, so the block is not refused.
    if (CCollisionMaterial* material = CollisionMaterialManager::GetMaterial(sacMaterialName))
        material->SetParams(this);
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCollisionMaterialParams::InitPropertyList()
{
    // Bound by address and size because the string is static; the flag below is bound by its
    // offset in each object.
    sPropertyList.AddNewStringPropertyAt("Material Name", sacMaterialName, sizeof(sacMaterialName));
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Can Receive Shadows",
                                 offsetof(CCollisionMaterialParams, mbCanReceiveShadows));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CCollisionMaterialParams", "a property type is not registered or a name repeats; not all "
                                                       "properties are read");
}
#pragma GCC diagnostic pop
