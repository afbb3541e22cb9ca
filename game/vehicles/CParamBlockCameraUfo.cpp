/*
 * Registers a block of four camera numbers, gives them their starting values and publishes them as
 * float properties. The constructor runs SetDefaults first, so a property that is never read keeps
 * its default.
 */
#include "game/vehicles/CParamBlockCameraUfo.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockCameraUfo, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockCameraUfo)
QORV_REGISTER_PROPERTY_LIST(CParamBlockCameraUfo)

CParamBlockCameraUfo::CParamBlockCameraUfo()
{
    // Replaces the zeros from the member initialisers, so a new block starts with a radius of 6
    // and not 0.
    SetDefaults();
}

void CParamBlockCameraUfo::SetDefaults()
{
    mfCameraRadius = 6.0f;
    mfCameraVerticalOffset = 1.85f;
    mfCameraLookAtOffset = 1.0f;
    mfCameraRotateSpeed = 1.5f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockCameraUfo::InitPropertyList()
{
    using B = CParamBlockCameraUfo;
    using namespace Qorv;
    // Each row ties a label to the byte offset of its field. The offset carries no type, so the
    // type id in the row must agree with the field's own type.
    const PropertyList::SField fields[] = {
        {kPropertyTypeFloat, "Camera Radius", offsetof(B, mfCameraRadius)},
        {kPropertyTypeFloat, "Camera Vertical Offset", offsetof(B, mfCameraVerticalOffset)},
        {kPropertyTypeFloat, "Camera Look At Offset", offsetof(B, mfCameraLookAtOffset)},
        {kPropertyTypeFloat, "Camera Rotate Speed", offsetof(B, mfCameraRotateSpeed)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockCameraUfo", "a property type is not registered or a name repeats; "
                                                   "not all properties are read");
}
#pragma GCC diagnostic pop
