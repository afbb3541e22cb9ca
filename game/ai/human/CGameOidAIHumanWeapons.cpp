// What the alien's deep probe and zombie gun ask of a human: the brain drain
// while a probe is stuck in it, and the turn into a zombie.
#include <cmath>

#include "game/ai/human/CGameOidAIHuman.h"
#include "game/weapons/CParamBlockWeaponZombieGun.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "platform/Log.h"

float CGameOidAIHuman::GetRemainingDrainTime() const
{
    const float rate = mpDeepProbe ? mfProbeDrainRate * mpDeepProbe->GetDrainMultiplier() : 0.0f;
    // A rate of 0 (or bad data) would never finish: the probe goes home at once.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return 0.0f;
    return mfBrainHealth > 0.0f ? mfBrainHealth / rate : 0.0f;
}

void CGameOidAIHuman::UpdateBrainDrain(float dt)
{
    CProjectileDeepProbe* probe = mpDeepProbe;
    // A probed human on its run drains in Dying, where its brain comes out as a pickup.
    if (!probe || !probe->IsHeldByHuman() || IsDeepProbed())
        return;
    Qorv::Vector3 from = mPosition;
    GetPKTargetPos(from);
    const float rate = mfProbeDrainRate * probe->GetDrainMultiplier();
    if (!(rate > 0.0f) || !std::isfinite(rate))
    {
        mpDeepProbe = nullptr;
        probe->ReturnToZeth(from);
        return;
    }
    mfBrainHealth -= dt * rate;
    if (mfBrainHealth > 0.0f)
        return;
    mfBrainHealth = 0.0f;
    mbBrainExtracted = true;
    Qorv::Log::Debug("AIHuman", "%s brain extracted", GetName());
    mpDeepProbe = nullptr;
    probe->ReturnToZeth(from);
}

void CGameOidAIHuman::_releaseDeepProbe()
{
    CProjectileDeepProbe* probe = mpDeepProbe;
    if (!probe)
        return;
    const float seconds = GetRemainingDrainTime();
    mpDeepProbe = nullptr;
    probe->ReturnToZethVirtual(seconds);
}
