// What the mech carries on and about it, made at init from its tuning block
// and taken down before its model: the low-battery sound, the highlight
// colours, the charging antenna on the hatch bone (a caster of the model's
// shadow), the prop it starts with in its hand and the EMP arcs. Also the
// objects it follows, projectiles that hit it, the pilot put out by an EMP
// and the parked idle of a discharged mech.
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CEMPEffect.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CDynamicShadow.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

namespace {

constexpr unsigned int kGorboShadowRasterSize = 256;
constexpr unsigned int kGorboShadowReceivers = 120;
constexpr float kGorboParkedIdleBlendTime = 0.5f;

// The least detailed look of the prop's model, or null.
Qorv::RenderObject* GorboLowestLod(const CGameOidProp* prop)
{
    const CAnimObject* mesh = prop ? prop->GetAnimOb() : nullptr;
    const Qorv::GfxObject* gfx = mesh ? mesh->GetGfxObject() : nullptr;
    if (!gfx || gfx->GetNumLods() == 0)
        return nullptr;
    return gfx->mapLods[gfx->GetNumLods() - 1].get();
}

// A new object of the referenced archetype as the class asked for; a made
// object of another class is destroyed again.
template <class T>
T* GorboMake(void* reference, const char* label)
{
    auto* archetype = ObjectReferenceAs<CObjectArchetype>(reference);
    if (!archetype)
        return nullptr;
    CGameObject* made = archetype->MakeObject();
    auto* object = made ? static_cast<T*>(made->GetAs(&T::s_ClassInfo)) : nullptr;
    if (!object)
    {
        if (made)
            CGameObject::DestroyObject(made);
        Qorv::Log::Warning("Gorbo", "\"%s\" makes no %s", label, T::s_ClassInfo.GetName());
    }
    return object;
}

} // namespace

// ---- made at init ----

void CGameOidGorbo::_initLowBatterySound()
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpLowBatteryWarningSound))
        mpLowBatterySound = SoundManager::CreatePersistent(sound);
}

void CGameOidGorbo::_initZapColor()
{
    const CParamBlockGorbo& pb = *mpParams;
    mZapColor.SetZapBrightness(pb.mafThrowTargetColor[0], pb.mafThrowTargetColor[1], pb.mafThrowTargetColor[2]);
    mZapColor.SetZapNoiseBrightness(pb.mafThrowTargetBlinkColor[0], pb.mafThrowTargetBlinkColor[1],
                                    pb.mafThrowTargetBlinkColor[2]);
    mZapColor.SetZapNoiseMinInterval(0.5f * pb.mfTargetHighlightBlinkMinPeriod);
    mZapColor.SetZapNoiseIntervalRange(0.5f * (pb.mfTargetHighlightBlinkMaxPeriod - pb.mfTargetHighlightBlinkMinPeriod));
}

void CGameOidGorbo::_initAntenna()
{
    // A prop draws from the shared generators as it is made; the antenna is
    // part of the mech, and as its idle ambients do, it leaves the level's
    // draws as they were.
    const uint32_t localDraws = gLclRandom.GetState();
    const uint32_t defaultDraws = Qorv::gDefaultRandom.GetState();
    auto* antenna = GorboMake<CGameOidGQAntenna>(mpParams->mpAntennaArchetype, "Antenna Archetype");
    gLclRandom.SetSeed(localDraws);
    Qorv::gDefaultRandom.SetSeed(defaultDraws);
    if (!antenna)
        return;
    mpAntenna = antenna;
    mbOwnsAntenna = true;
    antenna->AddListener(this);
    if (!antenna->AttachToBone(mpAnimOb, mpParams->miBoneIdxHatch))
        Qorv::Log::Warning("Gorbo", "the antenna finds no hatch bone: it stands at the mech's origin");
}

void CGameOidGorbo::_initShadow()
{
    CDynamicShadow* shadow = mpAnimOb->GetDynamicShadow();
    if (!shadow)
        return;
    shadow->Initialize(kGorboShadowRasterSize, kGorboShadowReceivers);
    mpAntennaShadowCaster = GorboLowestLod(mpAntenna);
    if (mpAntennaShadowCaster)
        shadow->AddShadowCaster(mpAntennaShadowCaster);
}

void CGameOidGorbo::_initCarriedProp()
{
    auto* prop = GorboMake<CGameOidProp>(mpParams->mpInitialCarriedPropArchetype, "Initial Carried Prop Archetype");
    if (!prop)
        return;
    prop->Enable();
    SetCarriedProp(prop);
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _calcCarryObjectPosAndRot(pos, rot);
    prop->ControlTeleport(pos, rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mFlags.mbCarrying = true;
    mFlags.mbCarryInputArmed = false;
}

void CGameOidGorbo::_initEMPEffect()
{
    mpEMPEffect = GorboMake<CEMPEffect>(mpParams->mpEMPEffect, "EMP Effect");
    if (mpEMPEffect)
        mpEMPEffect->SetAnimOb(mpAnimOb);
}

void CGameOidGorbo::_destroyFittings()
{
    SoundManager::DestroySound(mpLowBatterySound);
    mpLowBatterySound = nullptr;
    if (mpEMPEffect)
        CGameObject::DestroyObject(mpEMPEffect);
    mpEMPEffect = nullptr;
    CGameOidGQAntenna* antenna = mpAntenna;
    const bool owned = mbOwnsAntenna;
    if (antenna)
        antenna->RemoveListener(this);
    _forgetAntenna();
    // Hung on the model's hatch bone, the antenna made here goes with the mech.
    if (antenna && owned)
        CGameObject::DestroyObject(antenna);
}

// Its look leaves the model's shadow with it: the shadow would draw it freed.
void CGameOidGorbo::_forgetAntenna()
{
    CDynamicShadow* shadow = mpAnimOb ? mpAnimOb->GetDynamicShadow() : nullptr;
    if (shadow && mpAntennaShadowCaster)
        shadow->RemoveShadowCaster(mpAntennaShadowCaster);
    mpAntennaShadowCaster = nullptr;
    mpAntenna = nullptr;
    mbOwnsAntenna = false;
}

// ---- followed objects ----

void CGameOidGorbo::SetHighlightedTarget(CGameOid* target)
{
    if (mpHighlightedTarget == target)
        return;
    if (mpHighlightedTarget)
        mpHighlightedTarget->RemoveListener(this);
    mpHighlightedTarget = target;
    if (target)
        target->AddListener(this);
}

void CGameOidGorbo::SetTrackedLocatable(CLocatable* locatable)
{
    if (mpTrackedLocatable == locatable)
        return;
    if (mpTrackedLocatable)
        mpTrackedLocatable->RemoveLocatableListener(this);
    mpTrackedLocatable = locatable;
    if (locatable)
        locatable->AddLocatableListener(this);
}

void CGameOidGorbo::OnLocatableDestroyed(CLocatable* locatable)
{
    if (locatable == mpTrackedLocatable)
        mpTrackedLocatable = nullptr;
}

void CGameOidGorbo::OnCollidedProjectile(CProjectile* projectile)
{
    const CSimpleProjectileArchetype* archetype = projectile->GetProjectileArchetype();
    const EDamageAction action = archetype ? archetype->meDamageAction : kDamageActionPlain;
    const EDamageType type = archetype ? archetype->meDamageType : kDamageStandard;
    TakeDamage(projectile->GetDamage(), action, type, projectile->GetPosition(), projectile->GetFirerInflictorId());
}

// ---- the EMP and the parked idle ----

bool CGameOidGorbo::_manageEMPExit()
{
    if (!IsEMPActive() || mFlags.mbHatchTransition || mFlags.mbHatchPartialPlaying || !mAttackAnimTimer.HasRunOut())
        return false;
    _dropCarriedProp();
    _stopHeatBeamAction();
    mFlags.mbCarrying = false;
    _startExitFromGorbo();
    return true;
}

void CGameOidGorbo::_updateParkedIdle()
{
    if (!mpAnimOb || IsEMPActive())
        return;
    if (!mFlags.mbDischarged)
    {
        if (mbParkedDischarged)
        {
            mpAnimOb->SetAnimPause("initial_idle", 0);
            mpAnimOb->SetAnimLooping("initial_idle", 1);
            mbParkedDischarged = false;
        }
        mpAnimOb->RequestAnim("initial_idle", kGorboParkedIdleBlendTime);
        return;
    }
    if (!mbParkedDischarged)
    {
        // Held at its end: the charge blends the slumped pose back up to it.
        mpAnimOb->SetAnimLooping("initial_idle", 0);
        mpAnimOb->SetAnimTimePercentage("initial_idle", 1.0f);
        mpAnimOb->SetAnimPause("initial_idle", 1);
        mbParkedDischarged = true;
    }
    const float full = _fullBattery();
    const float weight = full > 0.0f ? std::clamp(mfCharge / full, 0.0f, 1.0f) : 0.0f;
    mpAnimOb->RequestAnimBlend("deactivated_idle", "initial_idle", weight);
}
