/*
 * Carries a brain from lying pickup to avatar, one step per PreCollideUpdate. EnableAutoCollect
 * only arms it; after the delay _beginReturn finds the avatar, makes the effects and borrows a
 * curve, and later ticks fade the visual and move effect and sound along that curve until
 * _completeDNAReturn hands the brain over. The curves sit in a static stack that Init must fill
 * before a brain can fly, and _cleanupDNAReturn gives curve, effect and sound back. Tuning values
 * are read afresh through _params, so clearing the shared record during a flight puts the defaults
 * in force.
 */
#include "game/pickups/CPickupBrain.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Spline.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CVisual.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CPickupBrain)
QORV_DEFINE_GETAS(CPickupBrain, CPickupObject)

Qorv::Spline* CPickupBrain::spaSplines[kSplinePoolSize] = {};
unsigned int CPickupBrain::suFreeSplines = 0;

namespace {

// Four equal knots at each end pin the curve to its first and last control points, so progress 0
// is where the brain lay and progress 1 is the end point. The count follows from 6 points + degree
// 3 + 1 = 10 and must change together with kBrainCurvePoints and the Allocate call.
constexpr float kBrainKnots[10] = {0.0f, 0.0f, 0.0f, 0.0f, 0.33f, 0.66f, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr unsigned int kBrainCurvePoints = 6;
bool sbBrainPoolMade = false;
// Handed out by _params while no record is set, so callers need no null test. It names no return
// effect, which makes _beginReturn refuse.
const CPickupBrain::SDNAAutoCollectParams kNoAutoCollectParams;

void setBrainCurvePoint(Qorv::Spline* spline, unsigned int i, const Qorv::Vector3& p)
{
    spline->SetControlPoint(i, Qorv::Vector4(p.x, p.y, p.z, 1.0f));
}

// The current avatar of the player at that index of the player list; null for none or a remote player.
CGameOidLocalAvatar* brainAvatarOfPlayer(int index)
{
    // The firer is an index into the list, not a player id; -1 for no firer ends here.
    if (index < 0 || index >= CPlayerManager::smiNumPlayers || index >= CPlayerManager::kMaxPlayers)
        return nullptr;
    CPlayer* player = CPlayerManager::smapPlayerList[index];
    auto* local = player ? static_cast<CLocalPlayer*>(player->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
    return local ? local->GetLocalAvatar() : nullptr;
}

} // namespace

// ---- the curve pool ----

void CPickupBrain::Init()
{
    Qorv::CallTrace::Record("CPickupBrain::Init");
    if (sbBrainPoolMade)
        return;
    // Set before the loop, so curves that could not be made are not tried again until Shutdown
    // resets the flag.
    sbBrainPoolMade = true;
    suFreeSplines = 0;
    for (unsigned int i = 0; i < kSplinePoolSize; ++i)
    {
        Qorv::Spline* spline = Qorv::Spline::Create();
        if (!spline)
            continue;
        if (!spline->Allocate(kBrainCurvePoints, 10, 3, 0))
        {
            Qorv::Spline::Delete(spline);
            continue;
        }
        for (unsigned int k = 0; k < 10; ++k)
            spline->SetKnot(k, kBrainKnots[k]);
        // Counts finished curves only, which keeps the stack free of gaps: if one of the eight
        // fails, slots 0 to 6 are filled and the count is 7.
        spaSplines[suFreeSplines++] = spline;
    }
}

void CPickupBrain::Shutdown()
{
    for (unsigned int i = 0; i < suFreeSplines; ++i)
    {
        Qorv::Spline::Delete(spaSplines[i]);
        spaSplines[i] = nullptr;
    }
    suFreeSplines = 0;
    sbBrainPoolMade = false;
}

Qorv::Spline* CPickupBrain::_getFreeSpline()
{
    if (suFreeSplines == 0)
        return nullptr;
    // Pops the top of the stack: with 8 free, slot 7 is handed out and the count drops to 7.
    // Clearing the slot leaves the borrower as the only holder, so Shutdown does not delete a
    // curve in flight.
    Qorv::Spline* spline = spaSplines[--suFreeSplines];
    spaSplines[suFreeSplines] = nullptr;
    return spline;
}

void CPickupBrain::_freeSpline(Qorv::Spline* spline)
{
    if (!spline)
        return;
    // A full pool, or one shut down meanwhile, takes nothing back.
    if (sbBrainPoolMade && suFreeSplines < kSplinePoolSize)
        spaSplines[suFreeSplines++] = spline;
    else
        Qorv::Spline::Delete(spline);
}

const CPickupBrain::SDNAAutoCollectParams& CPickupBrain::_params()
{
    return spAutoCollectParams ? *spAutoCollectParams : kNoAutoCollectParams;
}

// ---- the brain ----

CPickupBrain::~CPickupBrain()
{
    _cleanupDNAReturn();
}

CGameOidLocalAvatar* CPickupBrain::GetTarget() const
{
    return ObjectHandleAs<CGameOidLocalAvatar>(muTarget);
}

void CPickupBrain::EnableAutoCollect(float delaySeconds, int firer)
{
    // The flight replaces the timed fade-out and removal of a dropped pickup.
    _clearDecays();
    muDelay = _secondsToMilliseconds(delaySeconds);
    muStartTime = CGameTimer::GetMilliseconds();
    // Copied now, while _fade divides by the fade time current at each tick.
    mfFadeLeft = _params().mfFadeTime;
    miFirer = firer < 0 ? -1 : firer;
    mbAutoCollect = true;
}

void CPickupBrain::PreCollideUpdate(float dt)
{
    CPickupObject::PreCollideUpdate(dt);
    if (!mbAutoCollect || CGameTimer::GetMilliseconds() - muStartTime < muDelay)
        return;
    // The handle is 0 until _returnDNAToZeth stores it, so a brain still waiting is not destroyed
    // for lack of a target.
    if (muTarget)
    {
        const CGameOidLocalAvatar* target = GetTarget();
        if (!target || !target->IsActive())
        {
            // Nothing more runs on a brain being destroyed (it may be gone already).
            CGameObject::DestroyObject(this);
            return;
        }
    }
    // The first tick past the delay starts the return and goes on to fade and move at once; later
    // ticks skip the start.
    if (!mbReturning && !_beginReturn())
        return;
    _fade(dt);
    if (mpCurve)
        _updateReturnDNA(dt);
}

// Everything the flight needs is found before anything changes: a brain that
// cannot fly keeps lying where it is, and the player can still walk to it.
bool CPickupBrain::_beginReturn()
{
    const SDNAAutoCollectParams& params = _params();
    CGameOidLocalAvatar* target = brainAvatarOfPlayer(miFirer);
    CEffectArchetype* returnArchetype = ObjectReferenceAs<CEffectArchetype>(params.mpReturnEffect);
    const char* refusal = !target              ? "no local avatar to fly to"
                          : !returnArchetype   ? "no return effect"
                          : suFreeSplines == 0 ? "no free return curve"
                                               : nullptr;
    CEffect* returnEffect = nullptr;
    if (!refusal)
    {
        CVisual* visual = returnArchetype->MakeVisual();
        returnEffect = CEffect::FromVisual(visual);
        if (!returnEffect)
        {
            // The visual was made here and no effect came of it, so it is released here.
            CVisual::DestroyObject(visual);
            refusal = "its return effect could not be made";
        }
    }
    if (refusal)
    {
        Qorv::Log::Warning("CPickupBrain", "\"%s\": %s (firer %d); it does not fly and stays a pickup", GetName(),
                           refusal, miFirer);
        // Disarming keeps the next tick from trying and logging again; another EnableAutoCollect
        // is needed for a new attempt.
        mbAutoCollect = false;
        return false;
    }

    Qorv::Vector3 p;
    GetProvidedPos(p);
    if (auto* transform = ObjectReferenceAs<CEffectArchetype>(params.mpTransformEffect))
    {
        CVisual* visual = transform->MakeVisual();
        if (CEffect* effect = CEffect::FromVisual(visual))
        {
            effect->SetControlPos(p);
            effect->DoFireAndForget();
        }
        else
            CVisual::DestroyObject(visual);
    }
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(params.mpTransformSound))
        SoundManager::PlayFireAndForget(sound, p, 1.0f);
    mpReturnEffect = returnEffect;
    // The brain holds this effect for the whole flight and destroys it in _cleanupDNAReturn,
    // unlike the transform effect, which is let go once fired.
    mpReturnEffect->SetFireAndForget(false);
    mpReturnEffect->SetControlPos(p);
    mpReturnEffect->Enable();
    if (auto* loop = ObjectReferenceAs<CSoundArchetype>(params.mpReturnLoopingSound))
        if ((mpReturnSound = SoundManager::CreatePersistent(loop)) != nullptr)
        {
            mpReturnSound->Teleport(p, Qorv::Vector3(0.0f, 0.0f, 0.0f));
            mpReturnSound->Start();
        }
    SetDetectable(false);
    SetPhysicallySimulated(false);
    // The base PreCollideUpdate runs first in every tick and would go on offering the flying brain
    // to an avatar still noted as waiting.
    _clearPendingToucher();
    _returnDNAToZeth(p, *target);
    mbReturning = true;
    return true;
}

// Turns the offset by the avatar's yaw about the y axis and adds it to the avatar's position. With
// a yaw of 90 degrees an offset of (0, 1, 2) ends at (x + 2, y + 1, z).
void CPickupBrain::_calcDNAReturnEndPoint(const CGameOidLocalAvatar& target, Qorv::Vector3& out) const
{
    const Qorv::Vector3& offset = _params().mReturnOffset;
    const float yaw = target.GetYaw();
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    Qorv::Vector3 at;
    target.GetProvidedPos(at);
    out = Qorv::Vector3(at.x + offset.x * c + offset.z * s, at.y + offset.y, at.z - offset.x * s + offset.z * c);
}

void CPickupBrain::_returnDNAToZeth(const Qorv::Vector3& from, const CGameOidLocalAvatar& target)
{
    if (mpCurve)
        return;
    mpCurve = _getFreeSpline();
    if (!mpCurve)
        return;
    mfProgress = 0.0f;
    muTarget = target.GetHandle();
    Qorv::Vector3 end;
    _calcDNAReturnEndPoint(target, end);
    SetControlPos(from);

    // The middle point lies beyond the brain, away from the alien, and raised.
    const SDNAAutoCollectParams& params = _params();
    float yaw = 0.0f;
    float pitch = 0.0f;
    // Only the direction from the end point to the brain is wanted here; the distance is drawn
    // separately below.
    Qorv::muFromVecToSpherical(Qorv::Vector3(from.x - end.x, from.y - end.y, from.z - end.z), &yaw, &pitch, nullptr);
    // frand gets the width of the range and the minimum is added outside: limits of 0.2 and 0.6
    // add 0.2 plus frand(0.4).
    pitch += params.mfMinCurvePitch + gLclRandom.frand(params.mfMaxCurvePitch - params.mfMinCurvePitch);
    const float distance = params.mfMinCurveDist + gLclRandom.frand(params.mfMaxCurveDist - params.mfMinCurveDist);
    Qorv::Vector3 bend;
    Qorv::muFromSphericalToVec(bend, yaw, pitch, distance);
    // Points 0 and 1 share the start and points 3 to 5 the end, so point 2 alone bends the path.
    // During the flight _updateReturnDNA moves points 4 and 5 only.
    setBrainCurvePoint(mpCurve, 0, from);
    setBrainCurvePoint(mpCurve, 1, from);
    setBrainCurvePoint(mpCurve, 2, Qorv::Vector3(from.x + bend.x, from.y + bend.y, from.z + bend.z));
    for (unsigned int i = 3; i < kBrainCurvePoints; ++i)
        setBrainCurvePoint(mpCurve, i, end);
}

// Fully faded once the time has run out; a fade time of 0 hides the brain at once.
void CPickupBrain::_fade(float dt)
{
    CVisual* visual = GetVisual();
    const float fadeTime = _params().mfFadeTime;
    unsigned char alpha = 0;
    // Once the time left has dropped below 0 it is no longer counted down, and alpha stays 0.
    if (!(mfFadeLeft < 0.0f))
    {
        mfFadeLeft -= dt;
        // With a fade time of 2 s and 0.5 s left, 255 * 0.5 / 2 = 63.75 is cut to 63. Testing the
        // fade time first avoids a division by 0.
        if (fadeTime > 0.0f && mfFadeLeft > 0.0f)
            alpha = static_cast<unsigned char>(static_cast<unsigned int>(255.0f * mfFadeLeft / fadeTime) & 0xFFu);
    }
    if (visual)
        visual->SetAlpha(alpha);
}

void CPickupBrain::_updateReturnDNA(float dt)
{
    const float speed = _params().mfReturnSpeed;
    // Progress is a share of the curve, not a distance: at speed 0.5 a flight takes 2 s however
    // far the avatar is.
    mfProgress += dt * speed;
    // A speed of 0 or less (bad data) would never arrive: the brain is home at once.
    if (!(speed > 0.0f) || !(mfProgress < 1.0f))
        mfProgress = 1.0f;
    // The end is set again each tick so that the curve still arrives at an avatar that has moved;
    // if the handle finds none, the last end stays.
    if (const CGameOidLocalAvatar* target = GetTarget())
    {
        Qorv::Vector3 end;
        _calcDNAReturnEndPoint(*target, end);
        setBrainCurvePoint(mpCurve, 4, end);
        setBrainCurvePoint(mpCurve, 5, end);
    }
    Qorv::Vector3 at;
    mpCurve->Evaluate(mfProgress, at);
    if (mpReturnEffect)
        mpReturnEffect->SetControlPos(at);
    if (mpReturnSound)
        mpReturnSound->MoveToPos(at, dt);
    // The exact comparison works because the clamp above stores 1.0f itself.
    if (mfProgress == 1.0f)
        _completeDNAReturn();
}

void CPickupBrain::_completeDNAReturn()
{
    // Must be read before the cleanup, which sets the handle to 0.
    CGameOidLocalAvatar* target = GetTarget();
    _cleanupDNAReturn();
    // Stops PreCollideUpdate from running the flight again, since mbReturning stays true.
    mbAutoCollect = false;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (!target || !target->IsActive())
    {
        CGameObject::DestroyObject(this);
        return;
    }
    target->OfferPickup(this);
    // Comes after the offer, because the avatar is handed this very object and it must still exist
    // during that call.
    CGameObject::MarkObjectForDeath(this);
}

// Runs on arrival and again from the destructor. Each pointer is cleared after its release, so the
// second run does not return the curve twice or destroy the same effect or sound again.
void CPickupBrain::_cleanupDNAReturn()
{
    _freeSpline(mpCurve);
    mpCurve = nullptr;
    CVisual::DestroyObject(mpReturnEffect);
    mpReturnEffect = nullptr;
    SoundManager::DestroySound(mpReturnSound);
    mpReturnSound = nullptr;
    muTarget = 0;
}
