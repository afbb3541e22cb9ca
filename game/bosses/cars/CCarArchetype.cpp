/*
 * Loads a vehicle archetype and makes vehicles from it. The post step checks the wheel count and
 * turns the diameter into a circumference; the link step then demands a car block, fills in a
 * driving block and finds the wheel transforms. When a vehicle is made, the class of the car block
 * decides which object is created, and _initProp hands it the other blocks and behaviours. The
 * steps share muWheelCount, which drops to 0 when the wheels cannot turn, so that later steps
 * leave them alone.
 */
#include "game/bosses/cars/CCarArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/math/Scalar.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/bosses/CExplodingChicken.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAICarArmed.h"
#include "game/bosses/CGameOidAIRavekTank.h"
#include "game/bosses/CGameOidAIScooter.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/bosses/CGameOidAITorpedo.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarArmed.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "game/bosses/CParamBlockAIRavekTank.h"
#include "game/bosses/CParamBlockAIScooter.h"
#include "game/bosses/cars/CParamBlockAITank.h"
#include "game/bosses/CParamBlockAITorpedo.h"
#include "game/bosses/cars/CParamBlockCarSounds.h"
#include "game/bosses/CParamBlockExplodingChicken.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CCarArchetype, CPropArchetype)
QORV_REGISTER_PROPERTY_LIST(CCarArchetype)

CCarArchetype::~CCarArchetype() = default;

const CParamBlockAICar* CCarArchetype::GetCarParams() const
{
    // Gives null for an unset reference or an object of another class, so callers test the result.
    // The other getters narrow their references the same way.
    return ObjectReferenceAs<CParamBlockAICar>(mpCarParams);
}

CBasePropArchetype::EVehicleKind CCarArchetype::GetVehicleKind() const
{
    const CParamBlockAICar* block = GetCarParams();
    // Checked before the turret, so a tank whose block does not count as an enemy is still a
    // civilian vehicle.
    if (!block || !block->muCountAsEnemy)
        return kCivilianVehicle;
    const CParamBlockAITank* tank = ObjectReferenceAs<CParamBlockAITank>(mpCarParams);
    // The tank pointer is null when the car block is not a tank's, which makes an ordinary hostile
    // car a kEnemyVehicle. The boss tank's block derives from the tank's and can therefore be a
    // kTurretVehicle as well.
    return tank && tank->mbTurret ? kTurretVehicle : kEnemyVehicle;
}

static_assert(CBasePropArchetype::kMaxDropoffArchetypes == CParamBlockAICarDropoff::kSeats,
              "a drop-off block names one archetype a seat at most");

// Without a drop-off block the result is 0 and nothing is written to the array, so a caller must
// not read its entries then.
int CCarArchetype::GetDropoffArchetypes(CBasePropArchetype* (&out)[kMaxDropoffArchetypes]) const
{
    const CParamBlockAICarDropoff* block = GetDropoffParams();
    return block ? block->GetCapArchetypes(out) : 0;
}

bool CCarArchetype::DrivesTheSharedDefault() const
{
    // Compares addresses, not values: an archetype naming its own block with the same settings
    // does not count. The answer can only be true once _onLink has filled in the shared block.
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
    // Created on the first call and shared by all archetypes. Nothing here deletes it, so the
    // pointers stored in mpDrivingParams stay valid. It is shared, so a change to it would reach
    // every car that uses it.
    static const CParamBlockBehavior_Car* spDefault = new CParamBlockBehavior_Car();
    return *spDefault;
}

uint32_t CCarArchetype::_onPostStuff()
{
    const uint32_t result = CPropArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // Rejects the whole archetype, as the count bounds the loops that index miWheelTransform.
    if (miWheelCount < 0 || static_cast<uint32_t>(miWheelCount) > kMaxWheels)
    {
        Qorv::Log::Warning("AICar", "\"%s\": %d wheels, at most %u", GetName(), miWheelCount, kMaxWheels);
        return static_cast<uint32_t>(-1);
    }
    muWheelCount = static_cast<uint32_t>(miWheelCount);
    if (muWheelCount == 0)
        return 0;
    // Written as a negation so that a NaN diameter is caught too: NaN > 0 is false.
    if (!(mfWheelDiameter > 0.0f))
    {
        // A wheel of no size would spin infinitely fast: the wheels stand still.
        Qorv::Log::Warning("AICar", "\"%s\": wheel diameter %g, the wheels do not turn", GetName(),
                           static_cast<double>(mfWheelDiameter));
        // Only the turning is given up; the archetype still loads and its cars can be made.
        muWheelCount = 0;
        return 0;
    }
    // From here on the field holds the circumference, the distance covered in one turn: a diameter
    // of 0.5 becomes about 1.57. It must be multiplied only once, and it stays a plain diameter
    // when one of the returns above was taken.
    mfWheelDiameter *= Qorv::kPi;
    return 0;
}

// Finds the transform of each wheel in the most detailed mesh and checks that the other levels
// agree. True means that no mismatch was found, not that miWheelTransform was filled: without a
// hierarchy at level 0 it returns before writing anything.
bool CCarArchetype::_findWheelTransforms()
{
    auto* mesh = mpVisualArchetype
                     ? static_cast<CMeshArchetype*>(mpVisualArchetype->GetAs(&CMeshArchetype::s_ClassInfo))
                     : nullptr;
    const Qorv::RenderObject* first = mesh ? mesh->mapLodAssets[0] : nullptr;
    const Qorv::TransformHierarchy* hierarchy = first ? first->GetHierarchy() : nullptr;
    if (!hierarchy)
        return true; // no mesh: nothing to turn, nothing wrong
    for (uint32_t wheel = 0; wheel < muWheelCount; ++wheel)
    {
        // Wheel tags count from 1 and wheels from 0, so wheel 0 looks up tag 1 and wheel 3 looks
        // up tag 4. A negative index means the mesh has no such tag.
        miWheelTransform[wheel] = hierarchy->LookupTransformIndex(static_cast<int>(wheel) + 1);
        if (miWheelTransform[wheel] < 0)
            return false;
    }
    // Only one index is kept per wheel, so it has to fit every level of detail. If tag 1 is
    // transform 5 at level 0 but 6 at level 2, the index would turn the wrong part there, and the
    // check fails. Levels without an asset or a hierarchy are skipped.
    for (unsigned int lod = 1; lod < CMeshArchetype::kMaxLods; ++lod)
    {
        const Qorv::RenderObject* asset = mesh->mapLodAssets[lod];
        const Qorv::TransformHierarchy* other = asset ? asset->GetHierarchy() : nullptr;
        if (!other)
            continue;
        for (uint32_t wheel = 0; wheel < muWheelCount; ++wheel)
            if (other->LookupTransformIndex(static_cast<int>(wheel) + 1) != miWheelTransform[wheel])
                return false;
    }
    return true;
}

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
    // Relies on the post step having set the count. With 0 wheels the meshes need no tags.
    if (muWheelCount > 0)
    {
        if (!_findWheelTransforms())
        {
            Qorv::Log::Warning("AICar", "\"%s\": the wheel tags do not match the mesh, the wheels do not turn",
                               GetName());
            // A mismatch does not fail the link. Indices found before it remain in
            // miWheelTransform, so the count, not the array, tells whether they may be used.
            muWheelCount = 0;
        }
        else
        {
            Qorv::Log::Debug("AICar", "%s linked, %u wheels, circumference %.2f", GetName(), muWheelCount,
                             static_cast<double>(mfWheelDiameter));
        }
    }
    return 0;
}

namespace {

// Picks the vehicle class from the class of the car block. A null block, or one that matches no
// row, gives a plain CGameOidAICar.
CGameOidAICar* makeVehicleFor(CParamBlockAICar* block)
{
    // The first block class the car block answers as decides: the boss tank's
    // block derives from the tank's and the tank's from the armed car's.
    struct SChoice
    {
        const CRuntimeTypeInfo* mpBlockClass;
        const char* mpTrace;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer, and each returns its vehicle as the common base.
        CGameOidAICar* (*mpMake)();
    };
    // A derived block class must stand above its base. With the tank's row first, a boss tank's
    // block would answer as a tank's block and get a CGameOidAITank. A new row for a derived block
    // therefore goes above the row of its parent.
    static const SChoice kChoices[] = {
        {&CParamBlockAIRavekTank::s_ClassInfo, "CCarArchetype::MakeRavekTank",
         []() -> CGameOidAICar* { return new CGameOidAIRavekTank(); }},
        {&CParamBlockAIScooter::s_ClassInfo, "CCarArchetype::MakeScooter",
         []() -> CGameOidAICar* { return new CGameOidAIScooter(); }},
        {&CParamBlockAITank::s_ClassInfo, "CCarArchetype::MakeTank",
         []() -> CGameOidAICar* { return new CGameOidAITank(); }},
        {&CParamBlockAICarArmed::s_ClassInfo, "CCarArchetype::MakeArmedCar",
         []() -> CGameOidAICar* { return new CGameOidAICarArmed(); }},
        {&CParamBlockAITorpedo::s_ClassInfo, "CCarArchetype::MakeTorpedo",
         []() -> CGameOidAICar* { return new CGameOidAITorpedo(); }},
        {&CParamBlockExplodingChicken::s_ClassInfo, "CCarArchetype::MakeExplodingChicken",
         []() -> CGameOidAICar* { return new CExplodingChicken(); }},
    };
    for (const SChoice& choice : kChoices)
    {
        if (block && block->GetAs(choice.mpBlockClass))
        {
            Qorv::CallTrace::Record(choice.mpTrace);
            return choice.mpMake();
        }
    }
    Qorv::CallTrace::Record("CCarArchetype::MakeCar");
    return new CGameOidAICar();
}

} // namespace

CGameOidProp* CCarArchetype::_makeProp()
{
    // The cast only serves the parameter type of makeVehicleFor, which does no more with the block
    // than ask for its class.
    CGameOidAICar* car = makeVehicleFor(const_cast<CParamBlockAICar*>(GetCarParams()));
    if (car)
        _initProp(car);
    return car;
}

// Sets up a new vehicle, the general prop part first and the car's own blocks after it. The trace
// after each step records how far the setup came.
void CCarArchetype::_initProp(CGameOidAICar* car)
{
    CPropArchetype::_initProp(car);
    Qorv::CallTrace::Record("CCarArchetype::_initProp prop");
    // Passed on even when null, unlike the sounds and the driving block below, whose setters are
    // called only when there is something to set.
    car->SetCarDropoffParameterBlock(GetDropoffParams());
    Qorv::CallTrace::Record("CCarArchetype::_initProp drop-off");
    car->SetAIParameterBlock(GetCarParams());
    Qorv::CallTrace::Record("CCarArchetype::_initProp car block");
    if (const CParamBlockCarSounds* sounds = GetSoundsParams())
    {
        car->SetAISoundsParamBlock(sounds);
        Qorv::CallTrace::Record("CCarArchetype::_initProp sounds");
    }
    // After a successful link this is at least the shared default block, so even an archetype that
    // names no driving block gives its cars one.
    if (CParamBlockBehavior* driving = GetDrivingParams())
    {
        car->SetDrivingBlock(driving);
        Qorv::CallTrace::Record("CCarArchetype::_initProp default behaviour");
    }
    // Requested after the driving block is set, so the car already has its default behaviour when
    // the initial one is asked for. Most of this is optional: without the reference the call is
    // skipped.
    if (auto* initial = ObjectReferenceAs<CParamBlockBehavior>(mpInitialBehavior))
    {
        car->GotoCustomBehaviorParams(initial);
        Qorv::CallTrace::Record("CCarArchetype::_initProp initial behaviour");
    }
    // The order of the arguments matters, as all three have the same type: general, Gorbo, saucer.
    // Any of them may be null.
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
    // The instance fields carry no class name here; their classes are set by label further down. A
    // renamed label must be changed there as well, and "Number of Wheels" also in the range below.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Param Block Car Name", offsetof(P, mpCarParams)},
        {Qorv::kPropertyTypeInstance, "Param Block Car Sounds", offsetof(P, mpSoundsParams)},
        {Qorv::kPropertyTypeInstance, "Param Block Car Dropoff Name", offsetof(P, mpDropoffParams)},
        {Qorv::kPropertyTypeInstance, "Behavior Param Block", offsetof(P, mpDrivingParams)},
        {Qorv::kPropertyTypeInstance, "Initial Behavior", offsetof(P, mpInitialBehavior)},
        {Qorv::kPropertyTypeInstance, "Combat Behavior", offsetof(P, mpCombatBehavior)},
        {Qorv::kPropertyTypeInstance, "Gorbo Combat Behavior", offsetof(P, mpGorboCombatBehavior)},
        {Qorv::kPropertyTypeInstance, "Saucer Combat Behavior", offsetof(P, mpSaucerCombatBehavior)},
        {Qorv::kPropertyTypeInt, "Number of Wheels", offsetof(P, miWheelCount)},
        {Qorv::kPropertyTypeFloat, "Wheel Diameter", offsetof(P, mfWheelDiameter)},
    };
    sPropertyList.AddNewProperties(fields);
    // Has to follow AddNewProperties, since it finds the property by its label. The bounds are the
    // same as in _onPostStuff, 0 to kMaxWheels, and the two should change together.
    sPropertyList.SetValues("Number of Wheels", Qorv::PropertyValues::Range(0, kMaxWheels),
                            Qorv::Property::kFailObject);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Param Block Car Name", "CParamBlockAICar"},
        {"Param Block Car Sounds", "CParamBlockCarSounds"},
        {"Param Block Car Dropoff Name", "CParamBlockAICarDropoff"},
        {"Behavior Param Block", "CParamBlockBehavior"},
        {"Initial Behavior", "CParamBlockBehavior"},
        {"Combat Behavior", "CParamBlockBehavior"},
        {"Gorbo Combat Behavior", "CParamBlockBehavior"},
        {"Saucer Combat Behavior", "CParamBlockBehavior"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CCarArchetype", takes);
}
#pragma GCC diagnostic pop
