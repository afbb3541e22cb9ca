// The on-foot alien's weapon in hand: changing it, and the per-tick weapon
// work. Aiming follows the alien's yaw and the weapon fires untargeted until
// targeting and pointer aiming come.
#include "engine/collision/maths/MathUtil.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CMesh.h"
#include "game/player/CGameOidZeth.h"
#include "game/player/CParamBlockZeth.h"

namespace {

// The lowest level of detail of the weapon's mesh, or null.
Qorv::RenderObject* zethWeaponLowestLod(const CWeapon* weapon)
{
    // Each link of the chain may be missing. With three levels the result is mapLods[2]; a null
    // weapon, a missing mesh or a count of zero gives null.
    const CMesh* mesh = weapon ? weapon->GetMesh() : nullptr;
    const Qorv::GfxObject* gfx = mesh ? mesh->GetGfxObject() : nullptr;
    if (!gfx || gfx->GetNumLods() == 0)
        return nullptr;
    return gfx->mapLods[gfx->GetNumLods() - 1].get();
}

} // namespace

// Returns false in one case: the weapon in hand refuses to be put away, and then type and pointer
// both stay as they were. Asking for the type already held succeeds without sound or shadow work.
bool CGameOidZeth::_changeWeapon(EWeaponType type)
{
    if (type == meCurrentWeapon)
        return true;
    // An inactive alien changes weapon silently: neither the old weapon nor the new one is told,
    // and the shadow map is not touched.
    if (IsActive() && mpCurrentWeapon && !_weaponSwitchFrom(mpCurrentWeapon, false))
        return false;
    meCurrentWeapon = type;
    // A type outside 0 to kNumWeapons - 1 means empty hands and counts as success. The test also
    // keeps the index into mapWeapons within range.
    if (type < 0 || type >= static_cast<int>(kNumWeapons))
    {
        meCurrentWeapon = kWeaponNone;
        mpCurrentWeapon = nullptr;
        return true;
    }
    mpCurrentWeapon = mapWeapons[type];
    if (IsActive() && mpCurrentWeapon)
    {
        _weaponSwitchTo(mpCurrentWeapon);
        if (mpParams)
            if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpChangeWeaponSoundArch))
                SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    }
    return true;
}

bool CGameOidZeth::_weaponSwitchFrom(CWeapon* weapon, bool force)
{
    if (!weapon->SwitchFrom(force))
        return false;
    // The shadow caster is removed after the weapon has agreed, so a refused switch keeps its
    // shadow.
    CDynamicShadow* shadow = mpAnimOb ? mpAnimOb->GetDynamicShadow() : nullptr;
    if (Qorv::RenderObject* lod = shadow ? zethWeaponLowestLod(weapon) : nullptr)
        shadow->RemoveShadowCaster(lod);
    return true;
}

void CGameOidZeth::_weaponSwitchTo(CWeapon* weapon)
{
    weapon->SwitchTo(IsEMPActive());
    _addWeaponToShadowMap(weapon);
}

void CGameOidZeth::_addWeaponToShadowMap(CWeapon* weapon)
{
    CDynamicShadow* shadow = mpAnimOb ? mpAnimOb->GetDynamicShadow() : nullptr;
    // The check for an existing caster keeps a repeated call from adding the same mesh twice.
    if (Qorv::RenderObject* lod = shadow ? zethWeaponLowestLod(weapon) : nullptr)
        if (!shadow->HasShadowCaster(lod))
            shadow->AddShadowCaster(lod);
}

void CGameOidZeth::_handleWeaponLogic(float dt)
{
    // The aiming animation leans toward the aim: the dampers take its yaw and pitch.
    if (Qorv::Dot(mAimVector, mAimVector) > 1.0e-6f)
    {
        // The test is on the squared length, so an aim shorter than about 0.001 keeps the last
        // targets instead of taking angles from a vector without direction.
        float yaw = 0.0f;
        float pitch = 0.0f;
        Qorv::muFromVecToSpherical(mAimVector, &yaw, &pitch, nullptr);
        mAimYaw.SetTarget(yaw);
        mAimPitch.SetTarget(pitch);
    }
    // The dampers run even with no weapon or no new aim, so the animation still settles on its
    // last target.
    mAimYaw.Update(dt);
    mAimPitch.Update(dt);
    if (!mpCurrentWeapon)
        return;
    mpCurrentWeapon->SetAimDirection(mAimVector);
    mpCurrentWeapon->Update(dt, nullptr);
}

void CGameOidZeth::_getAimVectorFromPointer(Qorv::Vector3& aim, bool)
{
    Qorv::muGetHeadingVecFromYaw(aim, mfYaw);
}

void CGameOidZeth::_initializeTargetingRendering()
{
    mPKSlamTargetMatrix = Qorv::Matrix4::IDENTITY;
}

bool CGameOidZeth::FindWeaponType(const char* name, EWeaponType& out) const
{
    // A null name or a missing name table gives false without writing to out, which is why
    // GetWeaponByName can start from kWeaponNone.
    return name && mpWeaponNames && mpWeaponNames->Find(name, out);
}

CWeapon* CGameOidZeth::GetWeaponByName(const char* name) const
{
    EWeaponType type = kWeaponNone;
    return FindWeaponType(name, type) ? GetWeapon(type) : nullptr;
}
