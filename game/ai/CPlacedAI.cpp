/*
 * Turns a marker in the level into a live AI in three steps: link, initialisation and hand-over.
 * Linking resolves the archetype and reduces the mesh and target to handles, initialisation makes,
 * names and registers the AI, and the hand-over gives it its mesh and target and enables it. The
 * AI is held by handle between the last two steps, and that handle is cleared at the hand-over, so
 * it happens once. The static functions take all they need as arguments, so other placed kinds can
 * use the same steps.
 */
#include "game/ai/CPlacedAI.h"

#include <cstddef>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/props/CPropArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE_FACTORY(CPlacedAI)
QORV_REGISTER_PROPERTY_LIST(CPlacedAI)

CPlacedAI::~CPlacedAI() = default;

// Gives null once _handOver has cleared the handle, and also when the AI was destroyed in the
// meantime.
CGameOidAI* CPlacedAI::GetAI() const
{
    return ObjectHandleAs<CGameOidAI>(muAIHandle);
}

// The AI comes back positioned but neither registered nor enabled; both are left to the caller.
CGameOidAI* CPlacedAI::MakePlacedAI(CBasePropArchetype* archetype, const CLocator& at)
{
    // An archetype that failed its own link after the marker's was destroyed
    // and took the marker's reference with it: name the marker only.
    if (!archetype)
    {
        Qorv::Log::Warning("AISpawn", "\"%s\": its \"AI Archetype Name\" is gone; no AI", at.GetName());
        return nullptr;
    }
    CGameObject* object = archetype->MakeObject();
    // GetAs returns a void pointer, so the cast must name the same class whose class info is asked
    // for.
    auto* ai = object ? static_cast<CGameOidAI*>(object->GetAs(&CGameOidAI::s_ClassInfo)) : nullptr;
    if (!ai)
    {
        // An object that is no AI has no other holder yet, so it is destroyed here rather than
        // left behind.
        if (object)
            CGameObject::DestroyObject(object);
        Qorv::Log::Warning("AISpawn", "\"%s\": \"%s\" made no AI", at.GetName(), archetype->GetName());
        return nullptr;
    }
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    at.GetProvidedPos(pos);
    at.GetProvidedRot(rot);
    ai->InitializePosition(pos, rot);
    return ai;
}

// Enabling comes last, so the AI starts with its mesh and target in place. A null mesh is still
// passed on, while a null target is skipped.
void CPlacedAI::HandOver(CGameOidAI* ai, const CNavigationMesh* mesh, const CWaypoint* target)
{
    if (!ai)
        return;
    ai->SetWanderNavigationMesh(mesh);
    if (target)
        ai->SetTraveling(target, true, true, nullptr); // on the wander mesh just set
    ai->Enable();
}

// Works on the caller's fields through references. The mesh and target are optional; the archetype
// alone decides the result.
uint32_t CPlacedAI::LinkPlacedAI(const CLocator& at, CBasePropArchetype*& archetype, CNavigationMesh*& mesh,
                                 CWaypoint*& target, uint32_t& meshHandle, uint32_t& targetHandle)
{
    archetype = ObjectReferenceAs<CBasePropArchetype>(archetype);
    meshHandle = ObjectReferenceHandle<CNavigationMesh>(mesh);
    targetHandle = ObjectReferenceHandle<CWaypoint>(target);
    // The references as read are dropped once the handles are taken, so later code has to go
    // through the handles.
    mesh = nullptr;
    target = nullptr;
    if (archetype)
        return 0;
    Qorv::Log::Warning("AISpawn", "\"%s\" names no \"AI Archetype Name\"", at.GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CPlacedAI::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    return LinkPlacedAI(*this, mpArchetype, mpNavigationMesh, mpTarget, muMeshHandle, muTargetHandle);
}

// Returns -1 both when no AI could be made and when the hand-over is already done; in either case
// the marker is not kept.
uint32_t CPlacedAI::_onInit()
{
    const uint32_t result = CLocator::_onInit();
    if (result != 0)
        return result;
    CGameOidAI* ai = MakePlacedAI(mpArchetype, *this);
    if (!ai)
        return static_cast<uint32_t>(-1);
    // The tag is set before the AI is registered, so the registry meets it under that name. An
    // empty tag leaves the name the AI already has.
    if (macTag[0])
        ai->SetName(macTag);
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(ai);
    // Must be stored before _handOver, which finds the AI through this handle.
    muAIHandle = ai->GetHandle();
    if (!(GetFlags() & kFlagUserEnable))
        return 0;
    _handOver();
    // The marker has done its work: the framework discards it, the AI stays,
    // and takes the name if the marker held it.
    if (CObjectRegistry::spCurrentManager)
    {
        // The marker leaves first, so a name it shares with the AI is free when the AI is added
        // again.
        CObjectRegistry::spCurrentManager->RemoveObject(this);
        CObjectRegistry::spCurrentManager->AddObject(ai);
    }
    return static_cast<uint32_t>(-1);
}

void CPlacedAI::_onEnable()
{
    CLocator::_onEnable();
    // Fetched before _handOver, which clears the handle; afterwards GetAI would give null and the
    // name could not be passed on. On a second enable it is null already, and nothing more
    // happens.
    CGameOidAI* ai = GetAI();
    _handOver();
    // A marker that holds its AI's name would hide the AI from scripts for
    // good: the name goes over with the AI.
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    // The swap is made only if the name leads to this marker. With marker and tag both "Guard" the
    // AI takes the name over; with the tag "Guard2" the marker stays registered.
    if (ai && registry && registry->GetObjectByName(ai->GetName()) == this)
    {
        registry->RemoveObject(this);
        registry->AddObject(ai);
    }
}

void CPlacedAI::_handOver()
{
    CGameOidAI* ai = GetAI();
    if (!ai)
        return;
    // Cleared before the AI is enabled, so a call that comes back here during the hand-over finds
    // nothing to do.
    muAIHandle = 0;
    HandOver(ai, ObjectHandleAs<CNavigationMesh>(muMeshHandle), ObjectHandleAs<CWaypoint>(muTargetHandle));
    Qorv::Log::Debug("AISpawn", "%s handed over", GetName());
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPlacedAI::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CPlacedAI;
    // An offset does not tell the property how much room the field has, so it is given the 32
    // bytes of macTag.
    if (Qorv::Property* tag = sPropertyList.AddNewProperty(Qorv::kPropertyTypeString, "Tag",
                                                           static_cast<unsigned int>(offsetof(P, macTag))))
        static_cast<Qorv::StringProperty*>(tag)->SetCapacity(kNameSize);
    // The last entry of each row names the class the reference is meant to hold.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "AI Archetype Name", offsetof(P, mpArchetype),
         CBasePropArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Initial Navigation Target", offsetof(P, mpTarget),
         CWaypoint::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
