/*
 * Builds a zap, two visuals and three sounds in the constructor, then switches them together as
 * the object is enabled and disabled. Enabling starts the visuals, the loop and start sounds and
 * the zap, and hooks the object into the render world and the update manager; disabling reverses
 * this and plays the end sound. The visuals and sounds may each be null, so both paths test them
 * before use. mbZapRegistered keeps registering and unregistering in step.
 */
#include "game/weapons/CLuaZapperEffect.h"

#include <initializer_list>

#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/weapons/CParamBlockWeaponZapper.h"
#include "game/weapons/CWeaponZapper.h"

QORV_DEFINE_RUNTIME_CLASS(CLuaZapperEffect)
QORV_DEFINE_GETAS(CLuaZapperEffect, CGameObject)

namespace {

// Gives null when the reference yields no visual archetype. The new visual is only placed here;
// _onEnable turns it on.
CVisual* luaZapperVisual(void* reference, const Qorv::Vector3& at)
{
    auto* archetype = ObjectReferenceAs<CVisualArchetype>(reference);
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    if (visual)
        visual->SetControlPos(at);
    return visual;
}

CSound* luaZapperSound(CSoundArchetype* archetype, const Qorv::Vector3& at)
{
    CSound* sound = archetype ? SoundManager::CreatePersistent(archetype) : nullptr;
    if (sound)
        sound->Teleport(at, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    return sound;
}

} // namespace

CLuaZapperEffect::CLuaZapperEffect(const CParamBlockWeaponZapper* tuning, const Qorv::Vector3& start,
                                   const Qorv::Vector3& end)
{
    // Copied before Init, which is handed the address of this member and not of the tuning's
    // record.
    mZapParams = tuning->mZapParams;
    // Below two points or without a strand nothing is built and nothing drawn.
    mZap.Init(&mZapParams);
    mZap.UpdatePosition(start, end);
    mpStartEffect = luaZapperVisual(tuning->mpMuzzleFlashEffect, start);
    mpEndEffect = luaZapperVisual(tuning->mpEnterObjectEffect, end);
    // The level is read once, here, so a later damage upgrade does not change the sounds of an
    // effect that already exists.
    const unsigned int level = CWeaponZapper::GetUpgradeLevel(CWeaponZapper::kUpgradeSetDamage);
    mpLoopSound = luaZapperSound(tuning->GetLoopSound(level), start);
    mpStartSound = luaZapperSound(tuning->GetStartSound(level), start);
    mpEndSound = luaZapperSound(tuning->GetEndSound(level), start);
    CGameObject::ManageObject(this);
}

CLuaZapperEffect::~CLuaZapperEffect()
{
    CVisual::DestroyObject(mpStartEffect);
    CVisual::DestroyObject(mpEndEffect);
    for (CSound* sound : {mpLoopSound, mpStartSound, mpEndSound})
        SoundManager::DestroySound(sound);
    // A zap destroyed while enabled must not stay in the render world's lists.
    _unregisterZap();
    // Comes after the unregistering, so the render world no longer lists the zap when it is shut
    // down.
    mZap.Shutdown();
}

void CLuaZapperEffect::_onEnable()
{
    CGameObject::_onEnable();
    for (CVisual* effect : {mpStartEffect, mpEndEffect})
        if (effect)
            effect->Enable();
    for (CSound* sound : {mpLoopSound, mpStartSound})
        if (sound)
            sound->Play();
    // Cuts off an end sound still playing from the last disable, so that it does not overlap the
    // new start.
    if (mpEndSound)
        mpEndSound->Stop();
    mZap.Enable();
    // A zero step updates the zap without advancing its time, before it is handed to the render
    // world.
    mZap.Update(0.0f);
    // The flag keeps the zap from being registered twice.
    if (CRenderWorld::spCurrent && !mbZapRegistered)
    {
        CRenderWorld::spCurrent->RegisterObject(&mZap);
        mbZapRegistered = true;
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLuaZapperEffect::_onDisable()
{
    CGameObject::_onDisable();
    for (CVisual* effect : {mpStartEffect, mpEndEffect})
        if (effect)
            effect->Disable();
    for (CSound* sound : {mpLoopSound, mpStartSound})
        if (sound)
            sound->Stop();
    // The end sound is the one thing that starts on disabling; it marks the zap's stop.
    if (mpEndSound)
        mpEndSound->Play();
    mZap.Disable();
    _unregisterZap();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CLuaZapperEffect::_unregisterZap()
{
    if (mbZapRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(&mZap);
    // Cleared even when there is no render world, so the next enable can register the zap again.
    mbZapRegistered = false;
}

void CLuaZapperEffect::PreCollideUpdate(float dt)
{
    mZap.Update(dt);
}
