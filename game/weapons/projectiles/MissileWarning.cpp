/*
 * Keeps the active landing sites in a packed static array that registration fills, the tick walks
 * and two paths empty. A site registers itself as a listener on its shell, so the shell's
 * destruction calls back into the site, which leaves the array and deletes itself. Shutdown is the
 * other way out and takes the sites from the end.
 */
#include "game/weapons/projectiles/MissileWarning.h"

#include "engine/core/system/CallTrace.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CGameObject.h"
#include "framework/sound/SoundManager.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

CMissileLandingSite* MissileWarning::sapSites[MissileWarning::kMaxSites] = {};
int32_t MissileWarning::siSiteCount = 0;

CMissileLandingSite::CMissileLandingSite(CGameObject& shell, const Qorv::Vector3& predictedImpact, float flightTime)
    : mpShell(&shell), mPosition(predictedImpact)
{
    if (!shell.AddListener(this))
        mpShell = nullptr; // no node left: the site could not follow the shell
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (world && world->mpMissileWarningEffect)
    {
        CVisual* visual = world->mpMissileWarningEffect->MakeVisual();
        mpMarker = CEffect::FromVisual(visual);
        if (mpMarker)
        {
            mpMarker->SetPos(mPosition);
            mpMarker->Enable();
        }
        else if (visual)
            CVisual::DestroyObject(visual);
    }
    const float warning = world ? world->mfWarningSoundDuration : 0.0f;
    // A NaN or negative span from the data is no delay; one past the unsigned range waits for ever.
    const float span = flightTime - warning;
    // With a flight of 8 s and a warning sound of 3 s the delay is 5000 ms. The limit keeps the
    // product within 32 bits.
    muSoundDelay = span >= 4294967.0f ? 0xFFFFFFFFu : CGameTimer::SecondsToMilliseconds(span);
    muStartTime = CGameTimer::GetMilliseconds();
}

CMissileLandingSite::~CMissileLandingSite()
{
    if (mpShell)
        mpShell->RemoveListener(this);
    CVisual::DestroyObject(mpMarker);
}

void CMissileLandingSite::Update()
{
    // The unsigned difference stays right when the millisecond clock wraps.
    if (mbSoundPlayed || CGameTimer::GetMilliseconds() - muStartTime < muSoundDelay)
        return;
    mbSoundPlayed = true;
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (world && world->mpMissileWarningSound)
        SoundManager::PlayFireAndForget(world->mpMissileWarningSound, mPosition, 1.0f);
}

void CMissileLandingSite::OnGameObjectDestroyed(CGameObject* object)
{
    if (object != mpShell)
        return;
    // Clearing the pointer first keeps the destructor from calling RemoveListener on the shell
    // during this callback.
    mpShell = nullptr; // the shell is dropping its listeners
    MissileWarning::_forget(this);
    // No member may be touched after this; the array let go of the site one step earlier.
    delete this;
}

void MissileWarning::Init()
{
    Qorv::CallTrace::Record("MissileWarning::Init");
}

void MissileWarning::Shutdown()
{
    Qorv::CallTrace::Record("MissileWarning::Shutdown");
    while (siSiteCount > 0)
    {
        CMissileLandingSite* site = sapSites[siSiteCount - 1];
        sapSites[--siSiteCount] = nullptr;
        delete site;
    }
}

void MissileWarning::Update(float)
{
    Qorv::CallTrace::Record("MissileWarning::Update");
    for (int32_t i = 0; i < siSiteCount; ++i)
        sapSites[i]->Update();
}

void MissileWarning::RegisterMissile(CGameObject* shell, const Qorv::Vector3& impact,
                                     const Qorv::Vector3& predictedImpact, float flightTime)
{
    if (!shell)
        return;
    // Measures from each site's predicted point to the new shell's aim point. An offset of (6, 0,
    // 8) gives 100, which is not below 100, so exactly 10 units away is not covered.
    for (int32_t i = 0; i < siSiteCount; ++i)
    {
        const Qorv::Vector3& pos = sapSites[i]->GetPos();
        const float dx = pos.x - impact.x;
        const float dy = pos.y - impact.y;
        const float dz = pos.z - impact.z;
        if (dx * dx + dy * dy + dz * dz < kCoverDistance * kCoverDistance)
            return;
    }
    if (siSiteCount >= kMaxSites)
        return;
    auto* site = new CMissileLandingSite(*shell, predictedImpact, flightTime);
    if (!site)
    {
        Qorv::Log::Warning("Weapons", "no memory for a missile landing site");
        return;
    }
    // A site that follows no shell would get no destruction callback and hold its slot until
    // Shutdown.
    if (!site->IsFollowingShell())
    {
        delete site;
        return;
    }
    sapSites[siSiteCount++] = site;
}

void MissileWarning::_forget(CMissileLandingSite* site)
{
    for (int32_t i = 0; i < siSiteCount; ++i)
        if (sapSites[i] == site)
        {
            // With A, B, C listed, forgetting A leaves C, B and a null third slot. Order is not
            // kept.
            sapSites[i] = sapSites[--siSiteCount];
            sapSites[siSiteCount] = nullptr;
            return;
        }
}
