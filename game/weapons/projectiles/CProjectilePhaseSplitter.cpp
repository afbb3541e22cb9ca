/*
 * Opens a stun zone and starts a controller vibration when the charge bursts, then passes the
 * burst on to the base class.
 */
#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/props/StunZoneManager.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectilePhaseSplitter)
QORV_DEFINE_GETAS(CProjectilePhaseSplitter, CProjectile)

CProjectilePhaseSplitter::~CProjectilePhaseSplitter() = default;

void CProjectilePhaseSplitter::_doDeathEffects(DeathEffects& effects)
{
    // Repeated calls stop here, because the zone and the rumble would otherwise start a second
    // time.
    if (mbDeathEffectsDone)
        return;
    if (effects.mbStunZone && mpKnockback)
        StunZoneManager::AddStunZone(mPosition, mPosition, kStunZoneFlags, nullptr, false, mpKnockback,
                                     meFirerInflictorId, nullptr);
    if (mpDetonateVibration)
        ProtoControls::PlayVibrationSequence(0, *mpDetonateVibration);
    CProjectile::_doDeathEffects(effects);
}
