/*
 * The fuse and the distance count are handled before the car's update, so a desired speed of zero
 * is in place when that update runs; the contact test comes after it. A lit fuse is checked ahead
 * of the water and the ray, and nothing here clears its bit, so it burns to the end in either
 * case.
 */
#include "game/bosses/CGameOidAITorpedo.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/CParamBlockAITorpedo.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAITorpedo)
QORV_DEFINE_GETAS(CGameOidAITorpedo, CGameOidAICar)

CGameOidAITorpedo::CGameOidAITorpedo() = default;

CGameOidAITorpedo::~CGameOidAITorpedo() = default;

void CGameOidAITorpedo::_blowUp()
{
    // Dealing exactly the remaining health sends the end through TakeDamage like any other hit,
    // with kSelfInflictor as its source.
    TakeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, mPosition,
               static_cast<EInflictorType>(kSelfInflictor));
}

void CGameOidAITorpedo::PreCollideUpdate(float dt)
{
    if (IsFuseLit())
    {
        if (mFuseTimer.HasExpired())
        {
            _blowUp();
            // Leaves before the car's update and the contact test, which could otherwise blow it
            // up a second time.
            return;
        }
        // Repeated on each tick of the burn, so a speed set in between does not carry it on.
        mfDesiredSpeed = 0.0f;
    }
    else if (_inWater() && !IsHeldByRay())
    {
        muFlags |= kFlagNotSaucerCarryable;
        const float speed = GetEngineSoundRPM();
        if (speed > kCountingSpeed)
        {
            mfDistanceRun += speed * dt;
            const CParamBlockAICar* car = GetCarParameterBlock();
            auto* block = car ? static_cast<const CParamBlockAITorpedo*>(
                                    const_cast<CParamBlockAICar*>(car)->GetAs(&CParamBlockAITorpedo::s_ClassInfo))
                              : nullptr;
            // Without a torpedo block the range is 0, and the first counted movement lights the
            // fuse. With a range of 100 and a steady speed of 10, it lights just after ten
            // seconds.
            if (mfDistanceRun > (block ? block->mfTorpedoRange : 0.0f))
            {
                muTorpedoFlags |= kTorpedoFuseLit;
                mfDesiredSpeed = 0.0f;
                mFuseTimer.Start();
                Qorv::Log::Debug("AI", "torpedo %s: fuse lit after %.1f m", GetName(),
                                 static_cast<double>(mfDistanceRun));
            }
        }
    }
    CGameOidAICar::PreCollideUpdate(dt);
    // The ray's hold keeps the contact fuse unarmed, even over the water.
    if (_inWater() && !IsHeldByRay() && GetObstructionCount() != 0)
        _blowUp();
}

void CGameOidAITorpedo::AbductionRayPickUp()
{
    CGameOidAICar::AbductionRayPickUp();
    muTorpedoFlags |= kTorpedoHeld;
}

void CGameOidAITorpedo::AbductionRayDrop()
{
    CGameOidAICar::AbductionRayDrop();
    // A torpedo that died in the ray must not be put back into Moving. The held bit is still set
    // during this state change and is cleared last.
    if (!IsDead())
        ChangeState(kStateMoving);
    muTorpedoFlags = static_cast<uint8_t>(muTorpedoFlags & ~kTorpedoHeld);
}
