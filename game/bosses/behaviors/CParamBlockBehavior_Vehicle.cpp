/*
 * Makes the driving behaviours of cars, boats and tanks from their blocks. Only the car has
 * properties of its own, so it alone registers a property list; the boat and tank blocks add
 * nothing to their base but the behaviour they make.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/behaviors/B_VehicleWander.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Car, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Car)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Boat, CParamBlockBehavior_Base)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Tank, CParamBlockBehavior_Base)

CParamBlockBehavior_Car::~CParamBlockBehavior_Car() = default;
CParamBlockBehavior_Boat::~CParamBlockBehavior_Boat() = default;
CParamBlockBehavior_Tank::~CParamBlockBehavior_Tank() = default;

B_Base* CParamBlockBehavior_Car::MakeBehavior() const
{
    return new B_Car(this);
}

B_Base* CParamBlockBehavior_Boat::MakeBehavior() const
{
    return new B_Boat(this);
}

B_Base* CParamBlockBehavior_Tank::MakeBehavior() const
{
    return new B_Tank(this);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Car::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Car;
    // A car block built in code instead of loaded keeps its member initialisers: it never yields
    // to Zeth (chance 0), yields to traffic and does not drive fast. CCarArchetype shares such a
    // block among archetypes that name none, so changing those defaults changes their cars too.
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Yield To Zeth Chance", offsetof(P, mfYieldToZethChance)},
        {Qorv::kPropertyTypeBool, "Yield To Traffic", offsetof(P, mbYieldToTraffic)},
        {Qorv::kPropertyTypeBool, "Drive Fast", offsetof(P, mbDriveFast)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
