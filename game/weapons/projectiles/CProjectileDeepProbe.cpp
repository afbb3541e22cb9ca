/*
 * Flies a probe out, then either holds it in a prop that can be probed or brings it home along a
 * spline to the firing player's alien. Contact, range and water handlers leave the effects and the
 * return to the next Update by setting kFlagStruck. Splines come from a static pool, so Init must
 * run before a return can start, and _finish or the destructor gives the borrowed one back. The
 * alien and its weapon are looked up by player index at each use instead of being kept as
 * pointers.
 */
#include "game/weapons/projectiles/CProjectileDeepProbe.h"

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Spline.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/state/GameRandom.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/pickups/CPickupBrain.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/CWeaponDeepProbe.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileDeepProbe)
QORV_DEFINE_GETAS(CProjectileDeepProbe, CProjectile)

Qorv::Spline* CProjectileDeepProbe::spaSplines[kPoolSize] = {};
unsigned int CProjectileDeepProbe::suFreeSplines = 0;

namespace {

// Ten knots serve six points of degree 3 (6 + 3 + 1). Repeating the end values four times makes
// the curve start exactly on point 0 and end exactly on point 5.
constexpr float kKnots[10] = {0.0f, 0.0f, 0.0f, 0.0f, 0.33f, 0.66f, 1.0f, 1.0f, 1.0f, 1.0f};
// Every curve ever made, so that Shutdown finds them whether in the pool or not.
bool sbPoolMade = false;

void setPoint(Qorv::Spline* spline, unsigned int i, const Qorv::Vector3& p)
{
    spline->SetControlPoint(i, Qorv::Vector4(p.x, p.y, p.z, 1.0f));
}

} // namespace

void CProjectileDeepProbe::Init()
{
    Qorv::CallTrace::Record("CProjectileDeepProbe::Init");
    if (sbPoolMade)
        return;
    sbPoolMade = true;
    suFreeSplines = 0;
    for (unsigned int i = 0; i < kPoolSize; ++i)
    {
        Qorv::Spline* spline = Qorv::Spline::Create();
        if (!spline)
            continue;
        // Degree 3: a clamped cubic through six points.
        if (!spline->Allocate(6, 10, 3, 0))
        {
            Qorv::Spline::Delete(spline);
            continue;
        }
        for (unsigned int k = 0; k < 10; ++k)
            spline->SetKnot(k, kKnots[k]);
        // A spline that fails is skipped without leaving a gap: entries 0 to suFreeSplines - 1 are
        // the usable ones, and the pool may hold fewer than eight.
        spaSplines[suFreeSplines++] = spline;
    }
}

void CProjectileDeepProbe::Shutdown()
{
    for (unsigned int i = 0; i < suFreeSplines; ++i)
    {
        Qorv::Spline::Delete(spaSplines[i]);
        spaSplines[i] = nullptr;
    }
    suFreeSplines = 0;
    // With the flag down, a spline still lent out is deleted by _freeSpline when it comes back,
    // unless Init has run again.
    sbPoolMade = false;
}

Qorv::Spline* CProjectileDeepProbe::_getFreeSpline()
{
    if (suFreeSplines == 0)
        return nullptr;
    // The pool is a stack: with 8 free, the count drops to 7 and entry 7 is lent. Clearing the
    // entry leaves the caller as sole owner.
    Qorv::Spline* spline = spaSplines[--suFreeSplines];
    spaSplines[suFreeSplines] = nullptr;
    return spline;
}

void CProjectileDeepProbe::_freeSpline(Qorv::Spline* spline)
{
    if (!spline)
        return;
    // A pool shut down meanwhile takes nothing back.
    if (sbPoolMade && suFreeSplines < kPoolSize)
        spaSplines[suFreeSplines++] = spline;
    else
        Qorv::Spline::Delete(spline);
}

CProjectileDeepProbe::~CProjectileDeepProbe()
{
    // Does nothing if _finish already ran, so a probe that came home normally is not counted
    // twice.
    _returnAmmo();
    _freeSpline(mpSpline);
    mpSpline = nullptr;
    // The prop may have been given another probe since; its pointer is cleared only if it still
    // names this one.
    if (mpHuman && mpHuman->GetDeepProbe() == this)
        mpHuman->SetDeepProbe(nullptr);
    mpHuman = nullptr;
}

uint32_t CProjectileDeepProbe::_onInit()
{
    const uint32_t result = CProjectile::_onInit();
    if (result != 0)
        return result;
    mpProbeArchetype = mpArchetype ? static_cast<const CProjectileDeepProbeArchetype*>(
                                         mpArchetype->GetAs(&CProjectileDeepProbeArchetype::s_ClassInfo))
                                   : nullptr;
    return 0;
}

void CProjectileDeepProbe::_initialize()
{
    CProjectile::_initialize();
    // The alien is found again through its player whenever it is needed: it may go before the probe.
    miFiringLocalPlayer = -1;
    const CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(const_cast<CGameOid*>(mpFirer));
    if (const CLocalPlayer* player = zeth ? zeth->GetLocalPlayer() : nullptr)
        miFiringLocalPlayer = player->GetLocalPlayerIndex();
}

void CProjectileDeepProbe::SetParams(float drainMultiplier, bool autoCollect, float delay)
{
    mfDrainMultiplier = drainMultiplier;
    mfBrainFadeDelay = delay;
    if (autoCollect)
        _setProjectileFlags(kFlagAutoCollect);
}

CGameOidLocalAvatar* CProjectileDeepProbe::_getZeth() const
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(miFiringLocalPlayer);
    return player ? player->GetZethAvatar() : nullptr;
}

bool CProjectileDeepProbe::_canReturnAmmo() const
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(miFiringLocalPlayer);
    const CGameOidLocalAvatar* zeth = player ? player->GetZethAvatar() : nullptr;
    return zeth && player->GetAvatarMode() == CPlayer::kAvatarModeZeth && zeth->GetHealth() > 0.0f;
}

void CProjectileDeepProbe::_calcAmmoReturnEndPoint(Qorv::Vector3& out) const
{
    const CGameOidLocalAvatar* zeth = _getZeth();
    if (!zeth)
    {
        out = mPosition;
        return;
    }
    const Qorv::Vector3 offset = mpProbeArchetype ? mpProbeArchetype->mReturnOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const float yaw = zeth->GetYaw();
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    Qorv::Vector3 at;
    zeth->GetProvidedPos(at);
    // The offset is in the alien's own frame and turns with its yaw about the y axis: at 90
    // degrees s = 1 and c = 0, so an offset of (0, 1, 2) lands at (x + 2, y + 1, z).
    out = Qorv::Vector3(at.x + offset.x * c + offset.z * s, at.y + offset.y, at.z - offset.x * s + offset.z * c);
}

void CProjectileDeepProbe::_returnAmmo()
{
    if (muProjectileFlags & kFlagAmmoReturned)
        return;
    // Set before the weapon is looked up: if the alien or the weapon is gone, the one chance is
    // spent and later calls do nothing.
    _setProjectileFlags(kFlagAmmoReturned);
    if (CWeaponDeepProbe* probe = _getWeapon())
        probe->ProjectileReturn();
}

// The alien's probe weapon, found through the firing player each time: the
// alien (and the weapon it holds) may go before the probe.
CWeaponDeepProbe* CProjectileDeepProbe::_getWeapon() const
{
    CGameOidLocalAvatar* zeth = _getZeth();
    CWeapon* weapon = zeth ? zeth->FindWeapon(CWeaponDeepProbe::s_ClassInfo) : nullptr;
    return weapon ? static_cast<CWeaponDeepProbe*>(weapon->GetAs(&CWeaponDeepProbe::s_ClassInfo)) : nullptr;
}

void CProjectileDeepProbe::StartBrainAutoCollect(CPickupBrain* brain) const
{
    if (brain)
        brain->EnableAutoCollect(mfBrainFadeDelay, static_cast<int>(GetFirerInflictorId()));
}

void CProjectileDeepProbe::_finish()
{
    _returnAmmo();
    _freeSpline(mpSpline);
    mpSpline = nullptr;
}

void CProjectileDeepProbe::ReturnToZeth(const Qorv::Vector3& from)
{
    if (mpHuman && mpHuman->GetDeepProbe() == this)
        mpHuman->SetDeepProbe(nullptr);
    mpHuman = nullptr;
    _removePhysics();
    // A return already under way keeps its spline; a second call must not borrow another and lose
    // the first.
    if (mpSpline)
        return;
    mpSpline = _getFreeSpline();
    if (!mpSpline)
        return; // tried again at the next update
    mfReturnProgress = 0.0f;
    Qorv::Vector3 end;
    _calcAmmoReturnEndPoint(end);
    SetPos(from, 0.0f);

    // The middle point lies beyond the probe, away from the alien, and raised.
    float yaw = 0.0f;
    float pitch = 0.0f;
    Qorv::muFromVecToSpherical(Qorv::Vector3(from.x - end.x, from.y - end.y, from.z - end.z), &yaw, &pitch, nullptr);
    const float minPitch = mpProbeArchetype ? mpProbeArchetype->mfMinCurvePitch : 0.0f;
    const float maxPitch = mpProbeArchetype ? mpProbeArchetype->mfMaxCurvePitch : 0.0f;
    const float minDist = mpProbeArchetype ? mpProbeArchetype->mfMinCurveDist : 0.0f;
    const float maxDist = mpProbeArchetype ? mpProbeArchetype->mfMaxCurveDist : 0.0f;
    pitch += minPitch + gLclRandom.frand(maxPitch - minPitch);
    const float distance = minDist + gLclRandom.frand(maxDist - minDist);
    Qorv::Vector3 bend;
    Qorv::muFromSphericalToVec(bend, yaw, pitch, distance);
    // Doubling the first point and tripling the last gives the curve zero speed at both ends, so
    // the probe eases out of `from` and into its end point.
    setPoint(mpSpline, 0, from);
    setPoint(mpSpline, 1, from);
    setPoint(mpSpline, 2, Qorv::Vector3(from.x + bend.x, from.y + bend.y, from.z + bend.z));
    for (unsigned int i = 3; i < 6; ++i)
        setPoint(mpSpline, i, end);
    _enableFX();
    muProjectileFlags &= ~kFlagHeld;
}

void CProjectileDeepProbe::ReturnToZethVirtual(float seconds)
{
    if (mpHuman && mpHuman->GetDeepProbe() == this)
        mpHuman->SetDeepProbe(nullptr);
    mpHuman = nullptr;
    _setProjectileFlags(kFlagTimedReturn);
    muTimedReturnStart = CGameTimer::GetMilliseconds();
    // The half second is a minimum: 2 gives 2.5 s, while 0 or a negative value gives 0.5 s. Update
    // checks the time only while kFlagHeld is set.
    muTimedReturnLength = CWeapon::SecondsToMs(0.5f + (seconds > 0.0f ? seconds : 0.0f));
}

bool CProjectileDeepProbe::_updateReturnAmmo(float dt)
{
    if (!_canReturnAmmo())
    {
        _finish();
        return false;
    }
    const float speed = mpProbeArchetype ? mpProbeArchetype->mfReturnSpeed : 1.0f;
    mfReturnProgress += dt * speed;
    // A speed of 0 or less (or bad data) would never arrive: the probe is home at once.
    if (!(mfReturnProgress < 1.0f))
        mfReturnProgress = 1.0f;
    Qorv::Vector3 end;
    _calcAmmoReturnEndPoint(end);
    // Points 4 and 5 follow the alien, while point 3 stays where the end was when the return
    // began. As the curve ends on point 5, progress 1 meets the alien even if it has moved.
    setPoint(mpSpline, 4, end);
    setPoint(mpSpline, 5, end);
    Qorv::Vector3 at;
    mpSpline->Evaluate(mfReturnProgress, at);
    SetPos(at, dt);
    if (mfReturnProgress >= 1.0f)
    {
        _finish();
        return false;
    }
    return true;
}

bool CProjectileDeepProbe::Update(float dt)
{
    // The order of the tests matters, as kFlagStruck stays set after the strike: held and
    // returning probes must be caught first, or each update would replay the death effects.
    if (muProjectileFlags & kFlagHeld)
    {
        if ((muProjectileFlags & kFlagTimedReturn) &&
            CGameTimer::GetMilliseconds() - muTimedReturnStart >= muTimedReturnLength)
        {
            _finish();
            return false;
        }
        return true;
    }
    if (mpSpline)
        return _updateReturnAmmo(dt);
    if (muProjectileFlags & kFlagStruck)
    {
        if (mpHuman)
        {
            _disableFX();
            DoDeathEffects(kDeathValidTarget);
            _setProjectileFlags(kFlagHeld);
            if (CWeaponDeepProbe* probe = _getWeapon())
                probe->ProjectileImpact();
        }
        else
        {
            DoDeathEffects(kDeathInvalidTarget);
            ReturnToZeth(mPosition);
        }
        return true;
    }
    return CProjectile::Update(dt);
}

void CProjectileDeepProbe::_onBodyEnter(SBodyEnterData* data)
{
    if (muProjectileFlags & kFlagStruck)
        return;
    _playCollisionSound(data);
    CRigidBodyOwner* owner = data && data->mpBody ? data->mpBody->GetOwner() : nullptr;
    if (!owner)
        return; // passed through
    auto* prop = static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo));
    if (prop && prop->CanDeepProbe())
    {
        mpHuman = prop;
        prop->SetDeepProbe(this);
        _removePhysics();
    }
    // For an owner that is no CGameOidProp, prop is null here. A prop that cannot be probed is
    // passed on too, but leaves mpHuman null, so Update sends the probe home.
    _giveDamage(prop);
    _setProjectileFlags(kFlagStruck);
}

// Running out of range counts as a strike without a human, so the next Update plays the
// invalid-target effects and starts the return from mPosition.
bool CProjectileDeepProbe::_outOfRange()
{
    _setProjectileFlags(kFlagStruck);
    return true;
}

// Water turns the probe back in the same way as the end of its range.
bool CProjectileDeepProbe::_handleBelowWater()
{
    _setProjectileFlags(kFlagStruck);
    return true;
}
