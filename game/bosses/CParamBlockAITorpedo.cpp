/*
 * Registers the torpedo's tuning block as a kind of car block and adds its single float row, the
 * running range, to the property list.
 */
#include "game/bosses/CParamBlockAITorpedo.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAITorpedo, CParamBlockAICar)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAITorpedo)

CParamBlockAITorpedo::~CParamBlockAITorpedo() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAITorpedo::InitPropertyList()
{
    // The label is what ties stored data to the field, so renaming it cuts off existing data,
    // while the member can be renamed freely.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeFloat, "Torpedo Range",
                                 static_cast<unsigned int>(offsetof(CParamBlockAITorpedo, mfTorpedoRange)));
    // Asked after the add, so that it covers this row.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAITorpedo", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
}
#pragma GCC diagnostic pop
