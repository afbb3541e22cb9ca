/*
 * Turns the links held by an AI car's archetype into typed parameter blocks and picks the class of
 * car to create from the class of the car block. The property list ties four property names to
 * untyped link fields, and the getters convert three of those fields on every call, so nothing is
 * cached here. Creation looks at the car block alone. The default driving block is shared and
 * belongs to no archetype.
 */
#include "game/vehicles/CCarArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Vehicle.h"
#include "game/vehicles/CGameOidAICar.h"
#include "game/vehicles/CGameOidAICarArmed.h"
#include "game/vehicles/CGameOidAITank.h"
#include "game/vehicles/CParamBlockAICar.h"
#include "game/vehicles/CParamBlockAICarArmed.h"
#include "game/vehicles/CParamBlockAITank.h"
#include "game/vehicles/CParamBlockCarSounds.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CCarArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CCarArchetype)

CCarArchetype::~CCarArchetype() = default;

const CParamBlockAICar* CCarArchetype::GetCarParams() const
{
    // The field is an untyped pointer filled through the property list, so it is converted by
    // class here; callers must be ready for null.
    return ObjectReferenceAs<CParamBlockAICar>(mpCarParams);
}

CParamBlockBehavior* CCarArchetype::GetDrivingParams() const
{
    return ObjectReferenceAs<CParamBlockBehavior>(mpDrivingParams);
}

const CParamBlockCarSounds* CCarArchetype::GetSoundsParams() const
{
    return ObjectReferenceAs<CParamBlockCarSounds>(mpSoundsParams);
}

const CParamBlockBehavior_Car& CCarArchetype::GetDefaultDrivingBlock()
{
    // C++ initialises a function-local static once, even when several threads arrive together. The
    // block is never deleted, so the returned reference stays valid while other statics are
    // destroyed at exit.
    static const CParamBlockBehavior_Car* spDefault = new CParamBlockBehavior_Car();
    return *spDefault;
}

CGameObject* CCarArchetype::_makeObject()
{
    const CParamBlockAICar* params = GetCarParams();
    // The cast serves the class tests below; nothing here writes to the block.
    auto* block = const_cast<CParamBlockAICar*>(params);
    // The first match wins, so a block that answers to both classes makes a tank. A null block
    // fails both tests and ends as a plain car.
    if (block && block->GetAs(&CParamBlockAITank::s_ClassInfo))
    {
        Qorv::CallTrace::Record("CCarArchetype::MakeTank");
        return new CGameOidAITank();
    }
    if (block && block->GetAs(&CParamBlockAICarArmed::s_ClassInfo))
    {
        Qorv::CallTrace::Record("CCarArchetype::MakeArmedCar");
        return new CGameOidAICarArmed();
    }
    Qorv::CallTrace::Record("CCarArchetype::MakeCar");
    return new CGameOidAICar();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCarArchetype::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Param Block Car Name",
                                 static_cast<unsigned int>(offsetof(CCarArchetype, mpCarParams)));
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Param Block Car Sounds",
                                 static_cast<unsigned int>(offsetof(CCarArchetype, mpSoundsParams)));
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Param Block Car Dropoff Name",
                                 static_cast<unsigned int>(offsetof(CCarArchetype, mpDropoffParams)));
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Behavior Param Block",
                                 static_cast<unsigned int>(offsetof(CCarArchetype, mpDrivingParams)));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CCarArchetype", "a property type is not registered or a name repeats; not all "
                                            "properties are read");
}
#pragma GCC diagnostic pop
