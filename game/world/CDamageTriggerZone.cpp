/*
 * Hurts objects that enter a trigger zone, and keeps hurting one of them on a countdown. BodyEnter
 * picks the treatment by type tag; for kTagZeth it stores the object in mZeth and activates the
 * zone in the update manager, which lets PreCollideUpdate run the countdown. BodyLeave, _onDisable
 * or an update that finds mZeth empty deactivates it again. The amounts, effects and sounds come
 * from the parameter block, so _onLink must resolve that block before any damage can be dealt.
 */
#include "game/world/CDamageTriggerZone.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOid.h"

QORV_REGISTER_PLACEABLE(CDamageTriggerZoneParams, CNamedObject)
QORV_SHARED_DEFINITION(CDamageTriggerZoneParams)
QORV_REGISTER_PROPERTY_LIST(CDamageTriggerZoneParams)
QORV_DEFINE_RUNTIME_CLASS(CDamageTriggerZone)
QORV_REGISTER_PLACEABLE_FACTORY(CDamageTriggerZone)
QORV_REGISTER_PROPERTY_LIST(CDamageTriggerZone)

namespace {

// A one-shot effect and sound at a point; either archetype may be absent.
void PlayHitEffect(CVisualArchetype* effectArchetype, CSoundArchetype* sound, const Qorv::Vector3& position)
{
    if (effectArchetype)
    {
        if (CVisual* visual = effectArchetype->MakeVisual())
        {
            // Placed before it is enabled, so that it does not start at some other position.
            visual->SetControlPos(position);
            visual->Enable();
            // No pointer to the visual is kept after this, so it has to be made fire-and-forget
            // here: through a flag on a CEffect, through its own call on any other visual.
            if (auto* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo)))
                effect->SetFireAndForget(true);
            else
                visual->DoFireAndForget();
        }
    }
    if (sound)
        SoundManager::PlayFireAndForget(sound, position, 1.0f);
}

} // namespace

uint32_t CDamageTriggerZoneParams::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Each reference is replaced in place by its typed archetype. A null result does not fail the
    // link, because PlayHitEffect skips whichever archetype is absent.
    mpZethDamageEffect = ObjectReferenceAs<CVisualArchetype>(mpZethDamageEffect);
    mpZethDamageSound = ObjectReferenceAs<CSoundArchetype>(mpZethDamageSound);
    mpHumanDamageEffect = ObjectReferenceAs<CVisualArchetype>(mpHumanDamageEffect);
    mpHumanDamageSound = ObjectReferenceAs<CSoundArchetype>(mpHumanDamageSound);
    return 0;
}

// The result is an untyped pointer, so the caller must cast it to exactly the class it asked for.
// The zone has two bases, and a cast straight to the other one could give a wrong address.
void* CDamageTriggerZone::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CTriggerZone::GetAs(classInfo);
}

uint32_t CDamageTriggerZone::_onLink()
{
    const uint32_t result = CTriggerZone::_onLink();
    if (result != 0)
        return result;
    mpParams = ObjectReferenceAs<CDamageTriggerZoneParams>(mpParams);
    // Unlike the archetypes, the block is required: without it the link returns a nonzero value,
    // which counts as failure just as the base result does above.
    return mpParams ? 0 : static_cast<uint32_t>(-1);
}

void CDamageTriggerZone::_onDisable()
{
    CTriggerZone::_onDisable();
    // Only BodyEnter sets this pointer to an object, so after a disable the periodic damage needs
    // a new entry to start again.
    mZeth.SetPointer(nullptr);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CDamageTriggerZone::BodyEnter(CRigidBodyOwner* other)
{
    CTriggerZone::BodyEnter(other);
    CGameOid* oid = other ? static_cast<CGameOid*>(other->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
    if (!oid || !mpParams)
        return;
    // Damage is reported with the zone's position as the hit position, while effects and sounds
    // play at the victim.
    Qorv::Vector3 zonePos;
    GetProvidedPos(zonePos);
    switch (oid->GetGameOidType())
    {
        case CGameOid::kTagZeth:
            // Must be stored before the effect call below, which takes its position from mZeth.
            mZeth.SetPointer(oid);
            oid->TakeDamage(mpParams->mfZethDamageOnEnter, kDamageActionPlain, kDamageTriggerZone, zonePos,
                            kInflictorNone);
            _playZethDamageEffect();
            if (CUpdateManager::spCurrent)
                CUpdateManager::spCurrent->ActivateObject(this);
            // Each entry starts a full period, so the first periodic hit comes one period after
            // the entry hit, and any time left over from an earlier stay is dropped.
            mfCountdown = mpParams->mfZethDamagePeriod;
            break;
        case CGameOid::kTagGorbo:
            if (mpParams->mbGorboDeathOnEnter)
                oid->Die(kInflictorNone);
            break;
        case CGameOid::kTagAIHuman:
            // An amount of 0 or less also suppresses the effect and sound, even when their
            // archetypes are set.
            if (mpParams->mfHumanDamageOnEnter > 0.0f)
            {
                oid->TakeDamage(mpParams->mfHumanDamageOnEnter, kDamageActionPlain, kDamageTriggerZone, zonePos,
                                kInflictorNone);
                Qorv::Vector3 humanPos;
                oid->GetProvidedPos(humanPos);
                PlayHitEffect(mpParams->mpHumanDamageEffect, mpParams->mpHumanDamageSound, humanPos);
            }
            break;
        default:
            break;
    }
}

void CDamageTriggerZone::BodyLeave(CRigidBodyOwner* other)
{
    CTriggerZone::BodyLeave(other);
    CGameOid* oid = other ? static_cast<CGameOid*>(other->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
    // Other types are never tracked, so their leaving must not stop the countdown of an alien
    // still inside.
    if (!oid || oid->GetGameOidType() != CGameOid::kTagZeth)
        return;
    mZeth.SetPointer(nullptr);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CDamageTriggerZone::PreCollideUpdate(float dt)
{
    CGameOid* zeth = mZeth.GetPointer();
    // The alien can be destroyed inside without a BodyLeave; the zone then takes itself off the
    // update list here.
    if (!zeth || !mpParams)
    {
        if (CUpdateManager::spCurrent)
            CUpdateManager::spCurrent->DeactivateObject(this);
        return;
    }
    mfCountdown -= dt;
    if (mfCountdown > 0.0f)
        return;
    Qorv::Vector3 zonePos;
    GetProvidedPos(zonePos);
    zeth->TakeDamage(mpParams->mfZethPeriodicDamage, kDamageActionPlain, kDamageTriggerZone, zonePos, kInflictorNone);
    // The period is added, not assigned, so overshoot carries into the next wait. With a period of
    // 1.0, a countdown of 0.1 and a dt of 0.25, the countdown falls to -0.15, the hit lands and
    // 0.85 remains. One update deals at most one hit, even when dt spans several periods.
    mfCountdown += mpParams->mfZethDamagePeriod;
    _playZethDamageEffect();
}

// Reads mZeth afresh instead of taking the alien from the caller: both callers have just dealt
// damage, and if that destroyed the alien, the pointer is empty and nothing plays.
void CDamageTriggerZone::_playZethDamageEffect()
{
    CGameOid* zeth = mZeth.GetPointer();
    if (!zeth || !mpParams)
        return;
    Qorv::Vector3 position;
    zeth->GetProvidedPos(position);
    PlayHitEffect(mpParams->mpZethDamageEffect, mpParams->mpZethDamageSound, position);
}

// The classes have virtual functions but no virtual base: their field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDamageTriggerZoneParams::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    using P = CDamageTriggerZoneParams;
    // An offset carries no type, so each type id has to agree with the type of the field it is
    // paired with.
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Zeth Damage On Enter", offsetof(P, mfZethDamageOnEnter));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Zeth Periodic Damage", offsetof(P, mfZethPeriodicDamage));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Zeth Damage Period", offsetof(P, mfZethDamagePeriod));
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Zeth Damage Effect Arch", offsetof(P, mpZethDamageEffect));
    // The property is found by its name, so this call must follow the one that adds it and repeat
    // the same string. The class should stay the one _onLink resolves the field to.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Zeth Damage Effect Arch",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Zeth Damage Sound Arch", offsetof(P, mpZethDamageSound));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Zeth Damage Sound Arch",
                                                 CSoundArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(BoolProperty::kTypeId, "Gorbo Death On Enter", offsetof(P, mbGorboDeathOnEnter));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Human Damage On Enter", offsetof(P, mfHumanDamageOnEnter));
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Human Damage Effect Arch",
                                 offsetof(P, mpHumanDamageEffect));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Human Damage Effect Arch",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Human Damage Sound Arch", offsetof(P, mpHumanDamageSound));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Human Damage Sound Arch",
                                                 CSoundArchetype::s_ClassInfo.GetName());
}

void CDamageTriggerZone::InitPropertyList()
{
    // The zone only reads its block, so several zones can refer to the same one; the countdown and
    // the tracked alien stay in each zone.
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Damage Zone Params",
                                 offsetof(CDamageTriggerZone, mpParams));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Damage Zone Params",
                                                 CDamageTriggerZoneParams::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop
