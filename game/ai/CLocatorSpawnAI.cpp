/*
 * Ties a spawn spot to its set and controller at link time and makes AIs there on request. _onLink
 * resolves the two references the property list read, keeps the set as a handle and registers the
 * spot with the controller. SpawnAI later finds the set again through GetSpawnSet and has it make
 * an AI at the spot's position and rotation, so a spot whose set has gone makes nothing.
 */
#include "game/ai/CLocatorSpawnAI.h"

#include <cstddef>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/CAISpawnController.h"
#include "game/ai/CAISpawnSet.h"
#include "game/props/CGameOidProp.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CLocatorSpawnAI, CLocator)
QORV_REGISTER_PROPERTY_LIST(CLocatorSpawnAI)

CLocatorSpawnAI::~CLocatorSpawnAI() = default;

uint32_t CLocatorSpawnAI::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    // Until this point both members hold the references as read, so nothing may use them as typed
    // objects earlier. The set's pointer is cleared because the set can be destroyed later, and
    // handle 0 stands for no set.
    CAISpawnSet* set = ObjectReferenceAs<CAISpawnSet>(mpSpawnSet);
    mpSpawnSet = nullptr;
    muSpawnSetHandle = set ? set->GetHandle() : 0;
    mpController = ObjectReferenceAs<CAISpawnController>(mpController);
    if (!set || !mpController)
    {
        // When both are missing, the message names only the set.
        Qorv::Log::Warning("AISpawn", "\"%s\" names no %s", GetName(),
                           !set ? "\"AI Spawn Set\"" : "\"AI Spawn Controller\"");
        return static_cast<uint32_t>(-1);
    }
    // Registering comes last, so a spot that lacks a reference takes up none of the controller's
    // places.
    if (mpController->AddLocatorSpawnAI(this))
        return 0;
    Qorv::Log::Warning("AISpawn", "\"%s\": controller \"%s\" holds %u spots already", GetName(),
                       mpController->GetName(), CAISpawnController::kMaxSpots);
    return static_cast<uint32_t>(-1);
}

CAISpawnSet* CLocatorSpawnAI::GetSpawnSet() const
{
    // Looked up on every call and not cached, as the set may have gone since the last one.
    CGameObject* object = muSpawnSetHandle ? CGameObject::FromHandle(muSpawnSetHandle) : nullptr;
    return object ? static_cast<CAISpawnSet*>(object->GetAs(&CAISpawnSet::s_ClassInfo)) : nullptr;
}

CGameOidProp* CLocatorSpawnAI::SpawnAI() const
{
    const CAISpawnSet* set = GetSpawnSet();
    if (!set)
        return nullptr;
    Qorv::Vector3 at;
    Qorv::Quat rot;
    GetProvidedPos(at);
    GetProvidedRot(rot);
    CGameOidProp* made = set->MakeAI(at, rot);
    if (made)
        made->Enable();
    return made;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CLocatorSpawnAI::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using L = CLocatorSpawnAI;
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "AI Spawn Set", offsetof(L, mpSpawnSet), CAISpawnSet::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "AI Spawn Controller", offsetof(L, mpController),
         CAISpawnController::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
