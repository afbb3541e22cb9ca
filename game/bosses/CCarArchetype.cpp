/*
 * Turns a car description from the level data into a finished car. The properties fill a set of
 * references, the link step insists on a car block and supplies a shared driving block where none
 * is named, _makeProp picks the car class from the class of the car block, and _initProp hands the
 * blocks to the new car. The getters resolve the stored references to their block types, and the
 * rest of the class reads most of them that way.
 */
#include "game/bosses/CCarArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/bosses/CGameOidAICar.h"
#include "game/bosses/CGameOidAICarArmed.h"
#include "game/bosses/CGameOidAITank.h"
#include "game/bosses/CParamBlockAICar.h"
#include "game/bosses/CParamBlockAICarArmed.h"
#include "game/bosses/CParamBlockAICarDropoff.h"
#include "game/bosses/CParamBlockAITank.h"
#include "game/bosses/CParamBlockCarSounds.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CCarArchetype, CPropArchetype)
QORV_REGISTER_PROPERTY_LIST(CCarArchetype)

CCarArchetype::~CCarArchetype() = default;

const CParamBlockAICar* CCarArchetype::GetCarParams() const
{
    return ObjectReferenceAs<CParamBlockAICar>(mpCarParams);
}

bool CCarArchetype::DrivesTheSharedDefault() const
{
    // Compares addresses, not contents: a named block with the same values as the default still
    // counts as the archetype's own.
    return mpDrivingParams == &GetDefaultDrivingBlock();
}

CParamBlockBehavior* CCarArchetype::GetDrivingParams() const
{
    return ObjectReferenceAs<CParamBlockBehavior>(mpDrivingParams);
}

const CParamBlockCarSounds* CCarArchetype::GetSoundsParams() const
{
    return ObjectReferenceAs<CParamBlockCarSounds>(mpSoundsParams);
}

CParamBlockAICarDropoff* CCarArchetype::GetDropoffParams() const
{
    return ObjectReferenceAs<CParamBlockAICarDropoff>(mpDropoffParams);
}

const CParamBlockBehavior_Car& CCarArchetype::GetDefaultDrivingBlock()
{
    // Built on the first call and never deleted, so archetypes and cars can hold its address for
    // the rest of the run. There is a single object, so a change made through one car's pointer
    // would show in every car that shares it.
    static const CParamBlockBehavior_Car* spDefault = new CParamBlockBehavior_Car();
    return *spDefault;
}

// The base links first and its failure is passed on. The car block is checked before the default
// driving block is filled in, so a refused archetype keeps its driving reference as it was read.
uint32_t CCarArchetype::_onLink()
{
    const uint32_t result = CPropArchetype::_onLink();
    if (result != 0)
        return result;
    if (!GetCarParams())
    {
        // Every car reads its car block: one without it would be no car.
        Qorv::Log::Warning("CCarArchetype", "\"%s\": no \"Param Block Car Name\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // Cars of an archetype that names no driving block share one with the defaults.
    if (!mpDrivingParams)
        mpDrivingParams = const_cast<CParamBlockBehavior_Car*>(&GetDefaultDrivingBlock());
    return 0;
}

// The class of the car block decides which car is made; there is no separate type field. A tank
// block also answers to the armed car's class, so testing that one first would turn every tank
// into an armed car. A block of neither class, or none at all, gives the plain car.
CGameOidProp* CCarArchetype::_makeProp()
{
    auto* block = const_cast<CParamBlockAICar*>(GetCarParams());
    CGameOidAICar* car = nullptr;
    // The tank block derives from the armed car's: it is asked first.
    if (block && block->GetAs(&CParamBlockAITank::s_ClassInfo))
    {
        Qorv::CallTrace::Record("CCarArchetype::MakeTank");
        car = new CGameOidAITank();
    }
    else if (block && block->GetAs(&CParamBlockAICarArmed::s_ClassInfo))
    {
        Qorv::CallTrace::Record("CCarArchetype::MakeArmedCar");
        car = new CGameOidAICarArmed();
    }
    else
    {
        Qorv::CallTrace::Record("CCarArchetype::MakeCar");
        car = new CGameOidAICar();
    }
    // Setup happens before the car is returned, so the caller receives one that already has its
    // blocks.
    if (car)
        _initProp(car);
    return car;
}

void CCarArchetype::_initProp(CGameOidAICar* car)
{
    // The base sets up the prop part before any car block is given.
    CPropArchetype::_initProp(car);
    Qorv::CallTrace::Record("CCarArchetype::_initProp prop");
    // The drop-off block is passed on even when it is null, while sounds and driving below are
    // skipped when absent, leaving the car with what it had.
    car->SetCarDropoffParameterBlock(GetDropoffParams());
    Qorv::CallTrace::Record("CCarArchetype::_initProp drop-off");
    car->SetCarParameterBlock(GetCarParams());
    Qorv::CallTrace::Record("CCarArchetype::_initProp car block");
    if (const CParamBlockCarSounds* sounds = GetSoundsParams())
    {
        car->SetAISoundsParamBlock(sounds);
        Qorv::CallTrace::Record("CCarArchetype::_initProp sounds");
    }
    // An archetype that named no driving block hands over the shared default here, because linking
    // has already stored it in the reference.
    if (CParamBlockBehavior* driving = GetDrivingParams())
    {
        car->SetDrivingBlock(driving);
        Qorv::CallTrace::Record("CCarArchetype::_initProp default behaviour");
    }
    // Comes after the driving block, so the switch to the initial behaviour happens on a car that
    // already has its default one. Without an initial behaviour no switch is made.
    if (auto* initial = ObjectReferenceAs<CParamBlockBehavior>(mpInitialBehavior))
    {
        car->GotoCustomBehaviorParams(initial);
        Qorv::CallTrace::Record("CCarArchetype::_initProp initial behaviour");
    }
    // The three combat behaviours go in one call and are not tested here, so the car has to accept
    // null for those the archetype leaves out.
    car->SetCombatBehaviors(ObjectReferenceAs<CParamBlockBehavior>(mpCombatBehavior),
                            ObjectReferenceAs<CParamBlockBehavior>(mpGorboCombatBehavior),
                            ObjectReferenceAs<CParamBlockBehavior>(mpSaucerCombatBehavior));
    Qorv::CallTrace::Record("CCarArchetype::_initProp combat behaviours");
    car->SetCarArchetype(this);
    Qorv::CallTrace::Record("CCarArchetype::_initProp car archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCarArchetype::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CCarArchetype;
    // Each row ties a property name in the level data to the member that receives the reference,
    // so a changed string no longer matches existing data. "Param Block Car Name" is also quoted
    // in the warning in _onLink and should change together with it.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Param Block Car Name", offsetof(P, mpCarParams)},
        {Qorv::kPropertyTypeInstance, "Param Block Car Sounds", offsetof(P, mpSoundsParams)},
        {Qorv::kPropertyTypeInstance, "Param Block Car Dropoff Name", offsetof(P, mpDropoffParams)},
        {Qorv::kPropertyTypeInstance, "Behavior Param Block", offsetof(P, mpDrivingParams)},
        {Qorv::kPropertyTypeInstance, "Initial Behavior", offsetof(P, mpInitialBehavior)},
        {Qorv::kPropertyTypeInstance, "Combat Behavior", offsetof(P, mpCombatBehavior)},
        {Qorv::kPropertyTypeInstance, "Gorbo Combat Behavior", offsetof(P, mpGorboCombatBehavior)},
        {Qorv::kPropertyTypeInstance, "Saucer Combat Behavior", offsetof(P, mpSaucerCombatBehavior)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
