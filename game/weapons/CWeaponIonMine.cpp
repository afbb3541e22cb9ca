#include "game/weapons/CWeaponIonMine.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/weapons/CParamBlockWeaponIonMine.h"
#include "game/weapons/projectiles/CProjectileIonBolt.h"

CWeaponIonMine::~CWeaponIonMine()
{
    if (mpBolt)
        mpBolt->RemoveListener(this);
    mpBolt = nullptr;
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
    SoundManager::DestroySound(mpChargeSound);
    mpChargeSound = nullptr;
}

unsigned int CWeaponIonMine::_level(unsigned short set)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set);
}

void CWeaponIonMine::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short set, void* user)
{
    auto* weapon = static_cast<CWeaponIonMine*>(user);
    if (!weapon)
        return;
    if (set == kUpgradeSetAmmo)
        weapon->muAmmoCount = weapon->_getMaxAmmo();
    if (weapon->mpOwner)
        if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(weapon->mpOwner))
            zeth->OnWeaponUpgraded();
}

void CWeaponIonMine::CalcThrowDirection(Qorv::Vector3& out, const Qorv::Vector3& aim)
{
    float yaw = 0.0f;
    float elevation = 0.0f;
    Qorv::muFromVecToSpherical(aim, &yaw, &elevation, nullptr);
    const float t = std::tan(elevation);
    elevation = elevation >= 0.0f ? std::atan(0.2f + 2.0f * t) : std::atan(0.2f + t);
    Qorv::muFromSphericalToVec(out, yaw, elevation, 1.0f);
}

float CWeaponIonMine::_maxChargeTime() const
{
    const float time = mpTuning ? mpTuning->mfMaxChargeTime : 0.0f;
    return time > 0.0f && std::isfinite(time) ? time : 0.0f;
}

float CWeaponIonMine::GetChargePercentage()
{
    if (mpBolt || !(muFlags & kFlagTriggerHeld))
        return 0.0f;
    const float maxTime = _maxChargeTime();
    // No charge time to wait for: fully charged at once.
    return maxTime > 0.0f ? mfChargeTime / maxTime : 1.0f;
}

bool CWeaponIonMine::IsAmmoUsingWeapon()
{
    if (mpBolt || !(muFlags & kFlagTriggerHeld))
        return true;
    return _isOutOfAmmo();
}

void CWeaponIonMine::OnGameObjectDestroyed(CGameObject* object)
{
    if (object && object == static_cast<CGameObject*>(mpBolt))
        mpBolt = nullptr;
}

void CWeaponIonMine::_forgetBolt()
{
    if (mpBolt)
        mpBolt->RemoveListener(this);
    mpBolt = nullptr;
}

void CWeaponIonMine::_stopChargeSound()
{
    if (mpChargeSound)
        mpChargeSound->Stop();
}

void CWeaponIonMine::_finishChargeRumble()
{
    const int player = GetOwnerPlayerId();
    if (mpTuning && mpTuning->mpChargeUpVib && player != -1)
        ProtoControls::FinishContinuousVibration(player);
}

void CWeaponIonMine::_createSounds()
{
    SoundManager::DestroySound(mpChargeSound);
    mpChargeSound = nullptr;
    if (CSoundArchetype* hum = mpTuning ? mpTuning->GetChargeUpSound() : nullptr)
        mpChargeSound = SoundManager::CreatePersistent(hum);
}

void CWeaponIonMine::_triggerPress()
{
    if (_isOutOfAmmo())
        return;
    mbFaceTarget = mpBolt == nullptr;
    if (mpBolt)
        return;
    if (mpChargeSound)
    {
        mpChargeSound->SetPitch(1.0f);
        mpChargeSound->Play();
    }
    const int player = GetOwnerPlayerId();
    if (const auto* rumble = mpTuning ? ObjectReferenceAs<CVibrationSequence>(mpTuning->mpChargeUpVib) : nullptr)
        if (player != -1)
            ProtoControls::BeginContinuousVibration(player, *rumble);
}

void CWeaponIonMine::_triggerRelease()
{
    CWeapon::_triggerRelease();
    if (mpBolt)
    {
        mpBolt->Detonate();
        _forgetBolt();
        _playVibration(mpTuning ? mpTuning->mpDetonateVib : nullptr);
    }
    else
    {
        _fireProjectile();
        mfChargeTime = 0.0f;
        _finishChargeRumble();
    }
    mbFaceTarget = false;
}

void CWeaponIonMine::_triggerCancel()
{
    mfChargeTime = 0.0f;
    _stopChargeSound();
    _finishChargeRumble();
}

void CWeaponIonMine::_switchFrom()
{
    mbFaceTarget = false;
    CWeapon::_switchFrom();
}

void CWeaponIonMine::_update(float dt)
{
    muFlags &= ~kFlagFiring;
    if (mpBolt && mpBolt->IsDead())
        _forgetBolt();
    if ((muFlags & kFlagTriggerHeld) && !_isOutOfAmmo())
    {
        if (mpBolt)
            return;
        const float maxTime = _maxChargeTime();
        mfChargeTime += dt;
        if (mfChargeTime > maxTime)
            mfChargeTime = maxTime;
        const float t = maxTime > 0.0f ? mfChargeTime / maxTime : 1.0f;
        if (mpChargeSound && mpTuning)
        {
            mpChargeSound->SetPitch(1.0f + mpTuning->mfChargeUpSoundMaxPitchBend * t);
            mpChargeSound->MoveToPos(mPosition, dt);
        }
        if (mpTuning)
            mfThrowSpeed = mpTuning->mfMinVelocity + t * (mpTuning->mfMaxVelocity - mpTuning->mfMinVelocity);
        return;
    }
    mfChargeTime = 0.0f;
    _stopChargeSound();
}

uint32_t CWeaponIonMine::_getMaxAmmo()
{
    return mpTuning ? mpTuning->GetMaxAmmo(_level(kUpgradeSetAmmo)) : CWeapon::_getMaxAmmo();
}

bool CWeaponIonMine::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    mpTuning = _tuningAs<CParamBlockWeaponIonMine>(params);
    if (!mpTuning)
        return false;
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponIonMine::HandleUpgradeCallback, this);
    _createSounds();
    return true;
}

void CWeaponIonMine::_initProjectile(CSimpleProjectile* projectile)
{
    auto* bolt =
        projectile ? static_cast<CProjectileIonBolt*>(projectile->GetAs(&CProjectileIonBolt::s_ClassInfo)) : nullptr;
    if (!bolt)
        return;
    if (mpTuning)
        bolt->SetStunAndDamage(mpTuning->GetExplosion(_level(kUpgradeSetExplosion)));
    bolt->SetZoneOnly(true);
    _forgetBolt();
    if (bolt->AddListener(this))
        mpBolt = bolt;
}
