/*
 * Turns one DSP effect on when a listener's body enters the volume and off when it leaves, naming
 * the zone as the owner both times. Linking checks the effect reference first, so the enter and
 * leave handlers work with a verified effect or with null.
 */
#include "framework/sound/CDSPTriggerZone.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CDSPEffectParams.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CDSPTriggerZone, CTriggerZone)
QORV_REGISTER_PROPERTY_LIST(CDSPTriggerZone)

uint32_t CDSPTriggerZone::suDSPRegionCollisionLayer = 0;

CDSPTriggerZone::~CDSPTriggerZone() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDSPTriggerZone::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "DSP Effect", offsetof(CDSPTriggerZone, mpEffect));
    // The property is found by its name, so it must have been added before its object class can be
    // set.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "DSP Effect", CDSPEffectParams::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop

// Entering a zone without an effect would hand the manager nothing, and
// leaving it would switch every effect off.
uint32_t CDSPTriggerZone::_onLink()
{
    const uint32_t result = CTriggerZone::_onLink();
    if (result != 0)
        return result;
    // The reference isn't yet known to be a CDSPEffectParams, so it is viewed as a plain game
    // object and asked for its class.
    CGameObject* effect = reinterpret_cast<CGameObject*>(mpEffect);
    if (!effect || !effect->GetAs(&CDSPEffectParams::s_ClassInfo))
    {
        // BodyEnter and BodyLeave test this pointer, so a zone that failed to link does nothing
        // with the manager.
        mpEffect = nullptr;
        Qorv::Log::Warning("sound", "DSP trigger zone without a DSP effect removed");
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

void CDSPTriggerZone::BodyEnter(CRigidBodyOwner* other)
{
    CTriggerZone::BodyEnter(other);
    if (other && mpEffect && other->GetRigidBodyOwnerType() == kRigidBodyOwnerListener)
        SoundManager::TurnOnDSPEffect(mpEffect, this);
}

void CDSPTriggerZone::BodyLeave(CRigidBodyOwner* other)
{
    // The base class sees every body that leaves; the effect reacts to listeners alone. The owner
    // must be the same as in BodyEnter for the manager to match the two calls.
    CTriggerZone::BodyLeave(other);
    if (other && mpEffect && other->GetRigidBodyOwnerType() == kRigidBodyOwnerListener)
        SoundManager::TurnOffDSPEffect(mpEffect, this);
}
