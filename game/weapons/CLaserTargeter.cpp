/*
 * Alternates between searching with the probes and firing at a locked saucer, one pass at a time.
 * PreCollideUpdate tests mbLocked again before each step, so a lock gained in the search goes
 * through the distance check and the countdown in the same pass, while a lock lost in the check
 * skips the countdown. Initialize has to supply the parameters and the weapon first, as a pass
 * does nothing without them.
 */
#include "game/weapons/CLaserTargeter.h"

#include "engine/core/math/Random.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/memory/Memory.h"
#include "framework/update/CUpdateManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CLaserProbe.h"
#include "game/weapons/CParamBlockLaserSystem.h"
#include "game/weapons/CWeapon.h"
#include "platform/Log.h"

CLaserTargeter::~CLaserTargeter()
{
    if (IsActive() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    _destroyProbes();
}

void CLaserTargeter::_destroyProbes()
{
    for (uint32_t i = 0; i < muProbeCount; ++i)
        delete mapProbes[i];
    Qorv::Memory::Free(mapProbes);
    // Pointer and count are reset together, so a later call, from Initialize or the destructor,
    // finds no probe to delete twice.
    mapProbes = nullptr;
    muProbeCount = 0;
}

bool CLaserTargeter::Initialize(const CParamBlockLaserSystem* params, CWeapon* weapon)
{
    // Drops the probes of an earlier call and brings the count back to 0, from which the loop
    // below fills the array.
    _destroyProbes();
    mpParams = params;
    mpWeapon = weapon;
    mbLocked = false;
    if (!params || !weapon)
        return false;
    const uint32_t count = params->GetNumProbes();
    mapProbes =
        static_cast<CLaserProbe**>(Qorv::Memory::Malloc(count * sizeof(CLaserProbe*), &Qorv::Memory::DefaultToken, 16));
    if (!mapProbes)
    {
        Qorv::Log::Error("Weapons", "no memory for %u laser probes", count);
        return false;
    }
    const float spacing = 1.0f / static_cast<float>(count);
    const float startYaw = Qorv::frand(0.5f);
    const float startPitch = Qorv::frand(2.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* probe = new CLaserProbe(params);
        if (!probe)
            break;
        // The count grows with each stored probe, so _destroyProbes touches only filled slots if
        // the loop stops early.
        mapProbes[muProbeCount++] = probe;
        // With 3 probes and a start of 0.4 the phases are 0.4, 0.733 and 1.067, which wraps to
        // 0.067.
        float yaw = startYaw + static_cast<float>(i) * spacing;
        if (yaw > 1.0f)
            yaw -= 1.0f;
        probe->SetPhases(yaw, startPitch);
        probe->SetPose(weapon->GetPos(), weapon->GetRot());
        probe->Enable();
    }
    return muProbeCount == count;
}

void CLaserTargeter::_onEnable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLaserTargeter::_onDisable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    for (uint32_t i = 0; i < muProbeCount; ++i)
        mapProbes[i]->Disable();
}

void CLaserTargeter::_updateProbe(CLaserProbe& probe, float dt)
{
    probe.SetPose(mpWeapon->GetPos(), mpWeapon->GetRot());
    probe.Update(dt);
}

void CLaserTargeter::PreCollideUpdate(float dt)
{
    if (!mpParams || !mpWeapon)
        return;
    if (!mbLocked)
        _search(dt);
    if (mbLocked)
        _checkDeaggro(dt);
    if (mbLocked)
        _countDown(dt);
}

void CLaserTargeter::_search(float dt)
{
    bool seen = false;
    for (uint32_t i = 0; i < muProbeCount; ++i)
    {
        // Every probe is updated even after one has seen the saucer; stopping early would let
        // their phases drift apart and spoil the even spacing.
        _updateProbe(*mapProbes[i], dt);
        seen = seen || mapProbes[i]->IsLocked();
    }
    if (!seen)
        return;
    mbLocked = true;
    // Disabling also clears each probe's own lock, through its _onDisable.
    for (uint32_t i = 0; i < muProbeCount; ++i)
        mapProbes[i]->Disable();
    // The countdown already runs in this pass: a delay of 1.0 with a dt of 0.1 leaves 0.9.
    mfFireCountdown = mpParams->mfInitialFireDelay;
    CGameOid* owner = mpWeapon->GetOwner();
    Qorv::Log::Debug("LaserTargeter", "%s locked on UFO", owner ? owner->GetName() : "?");
}

void CLaserTargeter::_checkDeaggro(float dt)
{
    CGameOidLocalAvatar* ufo = CSharedAvatarManager::Instance()->GetUfoAvatar();
    bool lost = !ufo;
    if (ufo && ufo->IsEnabled())
    {
        Qorv::Vector3 at;
        ufo->GetProvidedPos(at);
        lost = Qorv::VectorLength(at - mpWeapon->GetPos()) > mpParams->mfDeaggroDistance;
    }
    if (!lost)
        return;
    mbLocked = false;
    for (uint32_t i = 0; i < muProbeCount; ++i)
    {
        mapProbes[i]->Enable();
        // Parked probes did not follow the weapon, so they take its current pose at once.
        _updateProbe(*mapProbes[i], dt);
    }
}

void CLaserTargeter::_countDown(float dt)
{
    mfFireCountdown -= dt;
    if (mfFireCountdown > 0.0f)
        return;
    mpWeapon->TriggerPress();
    mpWeapon->TriggerRelease();
    const CParamBlockWeapon* params = mpParams;
    // Restarts from the full delay and drops any overshoot, so a pass fires at most once: a delay
    // of 0.5 with a dt of 0.2 fires every third pass, 0.6 seconds apart.
    mfFireCountdown = params->maFireRows[0].mfFireDelay;
}
