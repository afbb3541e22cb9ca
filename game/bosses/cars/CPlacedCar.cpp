/*
 * Turns level locators into vehicles in two ways that share CPlacedCar::MakeVehicle. Both classes
 * let the loader write raw references into their fields, resolve them in _onLink, build the
 * vehicle in _onInit and afterwards reach it through a stored handle. They part over starting it:
 * CPlacedCar sets the mesh and target in _start, when it is enabled, while CLocatorCar sets them
 * during initialisation and leaves just Enable for PreCollideUpdate. A non-zero result from a load
 * step stops the steps after it, so each override runs the base step first and passes its failure
 * on.
 */
#include "game/bosses/cars/CPlacedCar.h"

#include <cstddef>

#include "engine/core/math/Quat.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/FadeSystem.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE_FACTORY(CPlacedCar)
QORV_REGISTER_PROPERTY_LIST(CPlacedCar)
QORV_REGISTER_PLACEABLE_FACTORY(CLocatorCar)
QORV_REGISTER_PROPERTY_LIST(CLocatorCar)

namespace {

// A link that names no archetype: one warning, and the loader drops the
// locator without a line of its own.
uint32_t refuseWithoutArchetype(const CLocator& at, const char* label)
{
    Qorv::Log::Warning("AICar", "\"%s\" names no \"%s\"; no vehicle", at.GetName(), label);
    return CGameObject::kInitDiscard;
}

} // namespace

// ---- CPlacedCar ----

CPlacedCar::~CPlacedCar() = default;

CGameOidProp* CPlacedCar::GetVehicle() const
{
    // Resolved afresh on each call, since the vehicle can be destroyed before its locator. Callers
    // have to test the result for null.
    return ObjectHandleAs<CGameOidProp>(muVehicleHandle);
}

// Creates the object, checks by runtime class that it is a prop, hands it to the framework, then
// poses it and finally names it. The vehicle is returned without being enabled, which is left to
// the callers.
CGameOidProp* CPlacedCar::MakeVehicle(CObjectArchetype* archetype, const CLocator& at, const char* name)
{
    CGameObject* object = archetype ? archetype->MakeObject() : nullptr;
    auto* vehicle = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    // Until ManageObject succeeds the object still belongs to this function, so both a wrong class
    // and a refusal by the framework end in this branch.
    if (!vehicle || !CGameObject::ManageObject(vehicle))
    {
        // Tests object, not vehicle: an archetype that makes something other than a prop leaves
        // vehicle null while the object still has to be destroyed.
        if (object)
            CGameObject::DestroyObject(object);
        Qorv::Log::Warning("AICar", "\"%s\": \"%s\" made no vehicle", at.GetName(),
                           archetype ? archetype->GetName() : "(none)");
        return nullptr;
    }
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    at.GetProvidedPos(pos);
    at.GetProvidedRot(rot);
    vehicle->InitializePosition(pos, rot);
    // A car keeps its own pose: it faces the locator's way from its first tick.
    if (auto* car = static_cast<CGameOidAICar*>(vehicle->GetAs(&CGameOidAICar::s_ClassInfo)))
        car->Drive(pos, Qorv::muGetYawFromQuat(rot));
    // A null or empty name skips the registry as well as the naming. The name is set first, so
    // that the object already carries it when it is added.
    if (name && name[0])
    {
        vehicle->SetName(name);
        if (CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager->AddObject(vehicle);
    }
    return vehicle;
}

// The order matters: the mesh is set before the run that uses it, and Enable comes last so that
// the vehicle wakes with its orders in place. A prop that is not an AI has no orders to take and
// is just enabled.
void CPlacedCar::StartVehicle(CGameOidProp* vehicle, const CNavigationMesh* mesh, const CWaypoint* target)
{
    if (!vehicle)
        return;
    if (auto* ai = static_cast<CGameOidAI*>(vehicle->GetAs(&CGameOidAI::s_ClassInfo)))
    {
        // A null mesh is passed on too, whereas CLocatorCar::_onInit leaves the AI's mesh alone
        // when it has none.
        ai->SetWanderNavigationMesh(mesh);
        if (target)
            ai->SetTraveling(target, true, true, nullptr); // on the wander mesh just set
    }
    vehicle->Enable();
}

uint32_t CPlacedCar::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    // Before this line the field holds the reference as read, after it the resolved archetype. The
    // archetype is needed once, in _onInit, so a pointer will do. The mesh and waypoint are needed
    // in _start, which may run much later, so they are kept as handles.
    mpArchetype = ObjectReferenceAs<CObjectArchetype>(mpArchetype);
    muMeshHandle = ObjectReferenceHandle<CNavigationMesh>(mpNavigationMesh);
    muTargetHandle = ObjectReferenceHandle<CWaypoint>(mpTarget);
    mpNavigationMesh = nullptr;
    mpTarget = nullptr;
    return mpArchetype ? 0 : refuseWithoutArchetype(*this, "AI Archetype Name");
}

uint32_t CPlacedCar::_onInit()
{
    const uint32_t result = CLocator::_onInit();
    if (result != 0)
        return result;
    CGameOidProp* vehicle = MakeVehicle(mpArchetype, *this, macTag);
    if (!vehicle)
        return kInitDiscard; // warned
    // Has to be stored before _start runs, because _start finds the vehicle through this handle.
    muVehicleHandle = vehicle->GetHandle();
    // Both flags must be set. With only kFlagAutoEnable the masked value differs from the pair, so
    // the function returns 0 and the vehicle waits for _onEnable.
    if ((GetFlags() & (kFlagAutoEnable | kFlagUserEnable)) != (kFlagAutoEnable | kFlagUserEnable))
        return 0;
    // Placed to start enabled: the vehicle starts now and the placed car has
    // done its work; the loader drops it on purpose, without a line.
    _start();
    return kInitDiscard;
}

void CPlacedCar::_onEnable()
{
    CLocator::_onEnable();
    _start();
}

void CPlacedCar::_start()
{
    // The vehicle may be gone by the time the placed car is enabled; then nothing is started or
    // logged.
    CGameOidProp* vehicle = GetVehicle();
    if (!vehicle)
        return;
    // The handles are resolved at this moment. If the target resolves to null, StartVehicle still
    // enables the vehicle but gives it no run.
    StartVehicle(vehicle, ObjectHandleAs<CNavigationMesh>(muMeshHandle), ObjectHandleAs<CWaypoint>(muTargetHandle));
    Qorv::Log::Info("AICar", "%s starts %s", GetName(), vehicle->GetName());
}

// ---- CLocatorCar ----

CLocatorCar::~CLocatorCar() = default;

CGameOidProp* CLocatorCar::GetVehicle() const
{
    return ObjectHandleAs<CGameOidProp>(muVehicleHandle);
}

uint32_t CLocatorCar::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    // All three stay pointers here, unlike in CPlacedCar, because _onInit uses them during the
    // same load and then clears the mesh and target.
    mpArchetype = ObjectReferenceAs<CObjectArchetype>(mpArchetype);
    mpNavigationMesh = ObjectReferenceAs<CNavigationMesh>(mpNavigationMesh);
    mpTarget = ObjectReferenceAs<CWaypoint>(mpTarget);
    return mpArchetype ? 0 : refuseWithoutArchetype(*this, "Prop Archetype Name");
}

uint32_t CLocatorCar::_onInit()
{
    const uint32_t result = CLocator::_onInit();
    if (result != 0)
        return result;
    CGameOidProp* vehicle = CPlacedCar::MakeVehicle(mpArchetype, *this, macPropName);
    if (!vehicle)
        return kInitDiscard; // warned
    muVehicleHandle = vehicle->GetHandle();
    // Disabled until a player comes near; where to go it knows already.
    if (auto* ai = static_cast<CGameOidAI*>(vehicle->GetAs(&CGameOidAI::s_ClassInfo)))
    {
        // The AI gets its orders while still disabled, so PreCollideUpdate needs no mesh or
        // waypoint later.
        if (mpNavigationMesh)
            ai->SetWanderNavigationMesh(mpNavigationMesh);
        if (mpTarget)
            ai->SetTraveling(mpTarget, true, true, nullptr);
    }
    // Read once: the mesh and waypoint go with the level, the locator may outlive neither.
    mpNavigationMesh = nullptr;
    mpTarget = nullptr;
    const CPropArchetype* type = vehicle->GetPropArchetype();
    float distance = type ? FadeSystem::GetFadeDistance(FadeSystem::GetParams(type->mpVisualArchetype)) : 0.0f;
    // Written as a negated comparison so that NaN falls back to the world default along with zero
    // and negative distances.
    if (!(distance > 0.0f))
        distance = FadeSystem::GetDefaultFadeDistance(FadeSystem::GetWorldParams());
    // Stored squared so that the check on each update needs no square root: a distance of 50 is
    // kept as 2500.
    mfTriggerDistanceSqr = distance * distance;
    return 0;
}

void CLocatorCar::_onEnable()
{
    CLocator::_onEnable();
    // PreCollideUpdate is driven by the update manager, so the locator watches for players only
    // while it is enabled.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLocatorCar::_onDisable()
{
    CLocator::_onDisable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CLocatorCar::PreCollideUpdate(float)
{
    // Marking for death need not remove the locator at once; the flag keeps a further update from
    // enabling the vehicle again.
    if (mbTriggered)
        return;
    CGameOidProp* vehicle = GetVehicle();
    if (!vehicle)
    {
        // Its vehicle went first (killed, flushed): nothing left to wake.
        mbTriggered = true;
        CGameObject::MarkObjectForDeath(this);
        return;
    }
    Qorv::Vector3 at;
    GetProvidedPos(at);
    // Bounded by the array size as well as by the player count, and empty entries are skipped.
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        const CLocalPlayer* local = CPlayerManager::smapLocalPlayerList[i];
        if (!local)
            continue;
        const Qorv::Vector3 pos = local->GetCharacterPos();
        const float dx = pos.x - at.x;
        const float dz = pos.z - at.z;
        // With a stored 2500, offsets of 30 and 40 give 900 + 1600 = 2500 and do not trigger,
        // because the limit itself is outside. Offsets of 30 and 39 give 2421 and do.
        if (dx * dx + dz * dz >= mfTriggerDistanceSqr)
            continue;
        mbTriggered = true;
        vehicle->Enable();
        Qorv::Log::Info("AICar", "%s enables %s for player %d", GetName(), vehicle->GetName(), i);
        CGameObject::MarkObjectForDeath(this);
        return;
    }
}

// The classes have virtual functions but no virtual base: their field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPlacedCar::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CPlacedCar;
    // The capacity is the size of macTag, so a change to kNameSize carries over to both. The test
    // covers a property that could not be added.
    if (Qorv::Property* tag = sPropertyList.AddNewProperty(Qorv::kPropertyTypeString, "Tag",
                                                           static_cast<unsigned int>(offsetof(P, macTag))))
        static_cast<Qorv::StringProperty*>(tag)->SetCapacity(kNameSize);
    // The loader writes unresolved references into these pointer fields and _onLink resolves them.
    // The archetype's label is repeated in _onLink's warning, so the two texts have to change
    // together.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "AI Archetype Name", offsetof(P, mpArchetype),
         CObjectArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Initial Navigation Target", offsetof(P, mpTarget),
         CWaypoint::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}

void CLocatorCar::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CLocatorCar;
    if (Qorv::Property* name = sPropertyList.AddNewProperty(Qorv::kPropertyTypeString, "Prop Name",
                                                            static_cast<unsigned int>(offsetof(P, macPropName))))
        static_cast<Qorv::StringProperty*>(name)->SetCapacity(kNameSize);
    // Here too the archetype's label appears a second time, in the warning CLocatorCar::_onLink
    // gives.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Prop Archetype Name", offsetof(P, mpArchetype),
         CObjectArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Initial Navigation Target", offsetof(P, mpTarget),
         CWaypoint::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
