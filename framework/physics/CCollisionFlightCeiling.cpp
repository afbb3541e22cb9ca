/*
 * Checks at link time that a placed flight ceiling has a mesh it can accept. The property list
 * puts the asset pointer into mpMesh, and _onLink then refuses the object if that pointer is null
 * or the mesh holds several collision objects. A return of 0 means the link succeeded.
 */
#include "framework/physics/CCollisionFlightCeiling.h"

#include <cstddef>

#include "engine/collision/CollisionObjectList.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CCollisionFlightCeiling, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CCollisionFlightCeiling)

CCollisionFlightCeiling::~CCollisionFlightCeiling()
{
    mpMesh = nullptr; // the asset manager owns the mesh
}

uint32_t CCollisionFlightCeiling::_onLink()
{
    // The base class links first, and its error code is passed on unchanged.
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    if (!mpMesh)
    {
        Qorv::Log::Warning("Physics", "flight ceiling \"%s\" has no \"World Ceiling Mop\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // A count of 0 or 1 passes, and 2 is refused. The null test has to stay above this one, which
    // reads through mpMesh.
    if (mpMesh->GetCount() > 1)
    {
        Qorv::Log::Warning("Physics", "flight ceiling \"%s\": %u collision objects, one is allowed", GetName(),
                           mpMesh->GetCount());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCollisionFlightCeiling::InitPropertyList()
{
    // The pointer is bound by its byte offset in the object, so it is filled without a setter.
    sPropertyList.AddNewAssetProperty("World Ceiling Mop", offsetof(CCollisionFlightCeiling, mpMesh), "COLLISIONMESH");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CCollisionFlightCeiling", "a property type is not registered or a name repeats; not all "
                                                      "properties are read");
}
#pragma GCC diagnostic pop
