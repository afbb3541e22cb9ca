/*
 * Runs the zones in the open world that start missions, with their visual, ambient sound and
 * minimap blip. An archetype supplies the looks and sounds; a placed trigger takes it from a
 * reference at link, and _onInit builds the visual and sound from it. Triggers are disabled at
 * link, and enabling or disabling one later carries its visual, sound and blip along. When Zeth's
 * body enters, the trigger plays its sound and passes itself to the mission manager, which decides
 * what follows.
 */
#include "game/missions/CMissionTrigger.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/hud/CQEXHud.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CMissionManager.h"
#include "game/state/QexIni.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMissionTriggerArchetype, CTriggerZoneArchetype)
QORV_REGISTER_PROPERTY_LIST(CMissionTriggerArchetype)
QORV_REGISTER_PLACEABLE(CMissionTrigger, CTriggerZone)
QORV_REGISTER_PROPERTY_LIST(CMissionTrigger)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMissionTriggerArchetype::InitPropertyList()
{
    using T = CMissionTriggerArchetype;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Visual Archetype", offsetof(T, mpVisualArchetype));
    // The class is attached by property name, so the string must match the one registered just
    // above.
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Visual Archetype", CVisualArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Trigger Sound", offsetof(T, mpTriggerSound));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Trigger Sound", CSoundArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(Qorv::kPropertyTypeBool, "Always Show Blip On Minimap", offsetof(T, mbAlwaysShowBlip));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Ambient Sound", offsetof(T, mpAmbientSound));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Ambient Sound", CSoundArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Ambient Sound Interval Min. Time", offsetof(T, mfAmbientMinTime));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Ambient Sound Interval Time Range", offsetof(T, mfAmbientTimeRange));
    // One test after the whole batch is enough to notice a failed registration; it is logged and
    // the properties that were added stay.
    if (!l.AllAdded())
        Qorv::Log::Error("CMissionTriggerArchetype", "not every property could be registered");
}

void CMissionTrigger::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Mission Trigger Archetype Ref",
                                 offsetof(CMissionTrigger, mpArchetypeRef));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CMissionTrigger", "not every property could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Mission Trigger Archetype Ref", "CMissionTriggerArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CMissionTrigger", takes);
}
#pragma GCC diagnostic pop

// ---- Archetype ----

uint32_t CMissionTriggerArchetype::_onLink()
{
    const uint32_t result = CTriggerZoneArchetype::_onLink();
    if (result != 0)
        return result;
    // A reference of another class becomes null. The two sounds are optional and are dropped
    // without a log; the visual is required, so its absence fails the link.
    mpVisualArchetype = ObjectReferenceAs<CVisualArchetype>(mpVisualArchetype);
    mpTriggerSound = ObjectReferenceAs<CSoundArchetype>(mpTriggerSound);
    mpAmbientSound = ObjectReferenceAs<CSoundArchetype>(mpAmbientSound);
    if (!mpVisualArchetype)
    {
        Qorv::Log::Error("CMissionTriggerArchetype",
                         "%s: \"Visual Archetype\" names no visual archetype; its "
                         "triggers cannot be built",
                         GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

// The new trigger has no archetype yet; until SetArchetype is called on it, _onInit treats it as a
// bare zone.
CGameObject* CMissionTriggerArchetype::_makeObject()
{
    return new CMissionTrigger();
}

// ---- Trigger ----

CMissionTrigger::~CMissionTrigger()
{
    // The trigger owns its visual through a plain pointer but knows its sound by handle, so the
    // sound is looked up again and destroyed if it is still there.
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    if (CAmbientSound* sound = GetAmbientSound())
        CGameObject::DestroyObject(sound);
}

// The sound is registered with the game objects and kept by handle, so callers must look it up at
// each use and expect null: a bare zone has none, and creating one can fail.
CAmbientSound* CMissionTrigger::GetAmbientSound() const
{
    return ObjectHandleAs<CAmbientSound>(muAmbientSound);
}

// The base class takes the zone settings first. GetAs gives null for an archetype of another
// class, which leaves the trigger a bare zone without visual or sounds.
void CMissionTrigger::SetArchetype(CObjectArchetype& archetype)
{
    CTriggerZone::SetArchetype(archetype);
    mpArchetype = static_cast<CMissionTriggerArchetype*>(archetype.GetAs(&CMissionTriggerArchetype::s_ClassInfo));
}

uint32_t CMissionTrigger::_onPostStuff()
{
    const uint32_t result = CTriggerZone::_onPostStuff();
    if (result != 0)
        return result;
    // The ini switch applies to every mission trigger that gets this far, whichever kind of
    // mission it serves.
    if (g_QexIniData.mbTurnOffMissionTriggers)
        UserDisable();
    return 0;
}

uint32_t CMissionTrigger::_onLink()
{
    const uint32_t result = CTriggerZone::_onLink();
    if (result != 0)
        return result;
    if (mpArchetypeRef)
    {
        // Going through SetArchetype rather than setting mpArchetype lets the base zone take the
        // archetype as well. If the reference is of another class, an archetype set earlier stays
        // in place.
        if (auto* archetype = ObjectReferenceAs<CMissionTriggerArchetype>(mpArchetypeRef))
            SetArchetype(*archetype);
        else
            Qorv::Log::Warning("CMissionTrigger",
                               "%s: \"Mission Trigger Archetype Ref\" names no mission trigger "
                               "archetype",
                               GetName());
        // The reference has been used or reported by now; clearing it keeps a later link from
        // applying it again.
        mpArchetypeRef = nullptr;
    }
    // The mission manager offers the triggers of the missions that may start.
    AutoDisable();
    return 0;
}

uint32_t CMissionTrigger::_onInit()
{
    const uint32_t result = CTriggerZone::_onInit();
    if (result != 0)
        return result;
    if (!mpArchetype)
        return 0; // a bare zone: nothing to show or hear
    // The visual and the sound are separate objects, so both are given the zone's current position
    // here; the visual takes the rotation too.
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    GetProvidedPos(pos);
    GetProvidedRot(rot);
    if (mpArchetype->mpVisualArchetype)
        mpVisual = mpArchetype->mpVisualArchetype->MakeVisual();
    if (mpVisual)
        mpVisual->SetControlPosRot(pos, rot);
    if (mpArchetype->mpAmbientSound)
    {
        auto* sound = new CAmbientSound(pos, mpArchetype->mpAmbientSound, mpArchetype->mfAmbientMinTime,
                                        mpArchetype->mfAmbientTimeRange);
        // A sound whose Init fails is not handed over for management. Either failure destroys it
        // here and leaves the handle unset, and the trigger still initialises, just without
        // ambient sound.
        if (sound->Init() != 0 || !CGameObject::ManageObject(sound))
            CGameObject::DestroyObject(sound);
        else
            muAmbientSound = sound->GetHandle();
    }
    return 0;
}

// Returns an int because -1, which is no blip type, stands for "no blip". The two-player flag is
// tested first, so a trigger with both flags gets none.
int CMissionTrigger::_blipType() const
{
    if (muTriggerFlags & kFlagMPMission)
        return -1;
    return (muTriggerFlags & kFlagSideMission) ? CMapBlip::SIDE_MISSION : CMapBlip::MISSION;
}

// The visual, the sound and the HUD may each be missing, so each is tested. Without an archetype
// to ask, the blip is shown at all times.
void CMissionTrigger::_onEnable()
{
    CTriggerZone::_onEnable();
    if (mpVisual)
        mpVisual->Enable();
    if (CAmbientSound* sound = GetAmbientSound())
        sound->Enable();
    CQEXHud* hud = CQEXHud::Instance();
    const int blip = _blipType();
    if (hud && blip >= 0)
        hud->AddBlip(static_cast<CMapBlip::EBlipType>(blip), this, mpArchetype ? mpArchetype->mbAlwaysShowBlip : true);
}

void CMissionTrigger::_onDisable()
{
    CTriggerZone::_onDisable();
    if (mpVisual)
        mpVisual->Disable();
    if (CAmbientSound* sound = GetAmbientSound())
        sound->Disable();
    if (CQEXHud* hud = CQEXHud::Instance())
    {
        // Both kinds are removed without asking _blipType: if the flags changed after the blip was
        // added, the current type would no longer match it. RemoveBlip must therefore accept a
        // kind that was never added.
        hud->RemoveBlip(CMapBlip::MISSION, this);
        hud->RemoveBlip(CMapBlip::SIDE_MISSION, this);
    }
}

// The visual has its own transform, so this and the next two setters pass the change on after the
// zone has taken it. Without that, the zone would move and its visual stay behind.
void CMissionTrigger::SetControlPos(const Qorv::Vector3& pos)
{
    CTriggerZone::SetControlPos(pos);
    if (mpVisual)
        mpVisual->SetControlPos(pos);
}

void CMissionTrigger::SetControlRot(const Qorv::Quat& rot)
{
    CTriggerZone::SetControlRot(rot);
    if (mpVisual)
        mpVisual->SetControlRot(rot);
}

// Overridden as well as the two single setters, so that a combined move also reaches the visual.
void CMissionTrigger::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    CTriggerZone::SetControlPosRot(pos, rot);
    if (mpVisual)
        mpVisual->SetControlPosRot(pos, rot);
}

// The base zone sees every body first, including those that start no mission.
void CMissionTrigger::BodyEnter(CRigidBodyOwner* other)
{
    CTriggerZone::BodyEnter(other);
    // GetAs yields null for an owner of another class, so this one test also rejects vehicles and
    // a missing owner.
    auto* zeth = other ? static_cast<CGameOidZeth*>(other->GetAs(&CGameOidZeth::s_ClassInfo)) : nullptr;
    // The saucer, the mech and a snatched body start nothing.
    if (!zeth || zeth->IsInBodysnatchMode())
        return;
    // The sound is optional and plays at the zone's position with no handle kept.
    if (mpArchetype && mpArchetype->mpTriggerSound)
    {
        Qorv::Vector3 pos;
        GetProvidedPos(pos);
        SoundManager::PlayFireAndForget(mpArchetype->mpTriggerSound, pos, 1.0f);
    }
    // Reached with or without an archetype, so a bare zone can still start its mission.
    CMissionManager::TriggerBodyEntered(this);
}
