/*
 * Loads an AI car's tuning block, adding a turn rate that is read in degrees and kept in radians.
 */
#include "game/bosses/CParamBlockAICar.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICar, CParamBlockAI_Base)
QORV_SHARED_DEFINITION(CParamBlockAICar)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAICar)

// The default is kept in degrees like a read value: its conversion must give the rate back exactly.
static_assert(CParamBlockAICar::kDefaultTurnRate / Qorv::kRadiansPerDegree * Qorv::kRadiansPerDegree ==
              CParamBlockAICar::kDefaultTurnRate);

CParamBlockAICar::~CParamBlockAICar() = default;

uint32_t CParamBlockAICar::_onPostStuff()
{
    const uint32_t result = CParamBlockAI_Base::_onPostStuff();
    if (result != 0)
        return result;
    // Applies to the default too, which is why that is stored in degrees: about 114.6 becomes 2
    // rad/s again. A second run would shrink the rate by the same factor once more.
    mfCarTurnRate *= Qorv::kRadiansPerDegree;
    return 0;
}

uint32_t CParamBlockAICar::_onLink()
{
    // Names CNamedObject instead of the direct base, so link work added by CParamBlockAI_Base is
    // not run for cars.
    return CNamedObject::_onLink();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAICar::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeFloat, "Car Turn Rate (deg/sec)",
                                 static_cast<unsigned int>(offsetof(CParamBlockAICar, mfCarTurnRate)));
    // Only a warning: loading goes on, and a property that was not added leaves its field at the
    // default.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAICar", "a property type is not registered or a name repeats; "
                                               "not all properties are read");
}
#pragma GCC diagnostic pop
