#include "game/vehicles/CParamBlockUfo.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockUfo, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CParamBlockUfo)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockUfo::InitPropertyList()
{
    using B = CParamBlockUfo;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Entry Zone Radius", offsetof(B, mfEntryZoneRadius));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Entry Zone Offset", offsetof(B, mEntryZoneOffset));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Entry Hatch Offset", offsetof(B, mEntryHatchOffset));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "UFO Exit Cam Y Offset", offsetof(B, mfExitCamYOffset));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "UFO Exit Cam XZ Offset", offsetof(B, mfExitCamXZOffset));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockUfo", "a property type is not registered or a name repeats; "
                                             "not all properties are read");
}
#pragma GCC diagnostic pop
