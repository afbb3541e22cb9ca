/*
 * Makes an AI when the locator is initialised and holds it until a player comes close. _onLink
 * resolves the references, _onInit builds the AI and fixes the trigger distance, and enabling puts
 * the locator on the update list. PreCollideUpdate then tests the players on each update, and the
 * first one in range causes Trigger, which hands the AI over and ends the locator.
 */
#include "game/ai/CLocatorAI.h"

#include <cstddef>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/FadeSystem.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CPlacedAI.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CPropArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE_FACTORY(CLocatorAI)
QORV_REGISTER_PROPERTY_LIST(CLocatorAI)

CLocatorAI::~CLocatorAI() = default;

CGameOidAI* CLocatorAI::GetAI() const
{
    return ObjectHandleAs<CGameOidAI>(muAIHandle);
}

uint32_t CLocatorAI::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    return CPlacedAI::LinkPlacedAI(*this, mpArchetype, mpNavigationMesh, mpTarget, muMeshHandle, muTargetHandle);
}

uint32_t CLocatorAI::_onInit()
{
    const uint32_t result = CLocator::_onInit();
    if (result != 0)
        return result;
    CGameOidAI* ai = CPlacedAI::MakePlacedAI(mpArchetype, *this);
    // A nonzero result reports failure; without an AI the locator would have nothing to hand over.
    if (!ai)
        return static_cast<uint32_t>(-1);
    if (macPropName[0])
    {
        // The name is set before the object is added, so the registry receives it under its new
        // name.
        ai->SetName(macPropName);
        if (CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager->AddObject(ai);
    }
    muAIHandle = ai->GetHandle();
    const CAnimObject* mesh = ai->GetAnimOb();
    float distance = mesh ? mesh->GetFadeDistance() : 0.0f;
    // Written as a negation so that zero, a negative distance and NaN all take the world's
    // default.
    if (!(distance > 0.0f))
        distance = FadeSystem::GetDefaultFadeDistance(FadeSystem::GetWorldParams());
    mfTriggerDistanceSqr = distance * distance;
    return 0;
}

void CLocatorAI::_onEnable()
{
    CLocator::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLocatorAI::_onDisable()
{
    CLocator::_onDisable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CLocatorAI::PreCollideUpdate(float)
{
    Qorv::Vector3 here;
    GetProvidedPos(here);
    // Bounded by the array size as well as the player count, so a larger count cannot read past
    // the list.
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        const CPlayer* player = CPlayerManager::smapPlayerList[i];
        if (!player)
            continue;
        const Qorv::Vector3 at = player->GetCharacterPos();
        const float dx = at.x - here.x;
        const float dz = at.z - here.z;
        // Both sides are squared, which spares a root, and height is left out. With a distance of
        // 60 the limit is 3600: a player at dx 36, dz 48 gives exactly 3600 and does not trigger
        // yet.
        if (dx * dx + dz * dz < mfTriggerDistanceSqr)
        {
            Trigger();
            return;
        }
    }
}

void CLocatorAI::Trigger()
{
    // Keeps a repeated call from handing over again once the locator is marked for death.
    if (IsDead())
        return;
    CGameOidAI* ai = GetAI();
    // Cleared only after GetAI has read it; from here on GetAI returns null, as the AI no longer
    // belongs to this locator.
    muAIHandle = 0;
    CPlacedAI::HandOver(ai, ObjectHandleAs<CNavigationMesh>(muMeshHandle),
                        ObjectHandleAs<CWaypoint>(muTargetHandle));
    Qorv::Log::Debug("AISpawn", "%s triggered", GetName());
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    // Marked rather than destroyed on the spot, because Trigger can run from inside this object's
    // own PreCollideUpdate. It was taken off the update list just before, so it gets no more
    // updates while it waits.
    CGameObject::MarkObjectForDeath(this);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CLocatorAI::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using L = CLocatorAI;
    // The capacity matches the size of macPropName, which bounds what the property may write
    // there.
    if (Qorv::Property* name = sPropertyList.AddNewProperty(Qorv::kPropertyTypeString, "Prop Name",
                                                            static_cast<unsigned int>(offsetof(L, macPropName))))
        static_cast<Qorv::StringProperty*>(name)->SetCapacity(kNameSize);
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "AI Archetype Name", offsetof(L, mpArchetype),
         CBasePropArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(L, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Initial Navigation Target", offsetof(L, mpTarget),
         CWaypoint::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
