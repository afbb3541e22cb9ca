// The saucer's flight: its own kinematic model, run each tick while a player
// flies it, and the active and parked updates around it.
#include "game/vehicles/CGameOidUfo.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhantomSphereShape.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"
#include "framework/visual/CMesh.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/prop/CDecoration.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/CStarmap.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CParamBlockUfo.h"

namespace {

// Yaw 0 gives +z and yaw pi/2 gives +x, as a level vector of length one, so a caller only has to
// multiply it by a speed.
Qorv::Vector3 ufoHeading(float yaw)
{
    return Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
}

float ufoLength(const Qorv::Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// With a step of zero or more the result stops at the target: from 0.10 toward 0.25 with a step of
// 0.20 it returns 0.25, not 0.30.
float ufoMoveToward(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

} // namespace

// One timer serves the legs going out and coming in, and everything that waits on them: the
// alien's exit, the rearming and the hiding of the legs. A duration of zero has elapsed at once.
bool CGameOidUfo::_legsTimerElapsed() const
{
    return CGameTimer::GetMilliseconds() - muLegsTimerStart >= muLegsTimerDuration;
}

// ---- ticks ----

void CGameOidUfo::PreCollideUpdate(float dt)
{
    if (IsActive())
        _preCollideUpdateActive(dt);
    else
        _preCollideUpdateInactive(dt);
    // Both run after either branch, even when the active update returned early because the alien
    // got out.
    ManageEMPEffect(dt);
    _manageCloakingRender(dt);
}

// The order matters: input that can change the sequence flags is read first, then the saucer
// moves, and only then are the cameras, model, sounds, obstacle sphere and missile zone updated,
// so they get this tick's position. A dead pilot skips input and flight but not what follows them.
void CGameOidUfo::_preCollideUpdateActive(float dt)
{
    if (IsAvatarDead())
    {
        _updateDeath(dt);
    }
    else
    {
        // The exit flag stays up from the start of the descent until the alien is out, so the skip
        // also works during the wait for the legs. SkipExitSequence hands control to the alien, so
        // the rest of the flown saucer's tick is left out.
        if ((muSequenceFlags & kSequenceExit) && miSummonState == 0 &&
            _checkUfoAction(ProtoControls::ACTION_SKIP_SAUCER_SEQUENCE))
        {
            SkipExitSequence();
            return;
        }
        // There is no return here: with the take-off flag cleared, MotionUpdate can go straight on
        // to free flight in this same tick.
        if ((muSequenceFlags & kSequenceTakeoff) && _checkUfoAction(ProtoControls::ACTION_SKIP_SAUCER_SEQUENCE))
            SkipEntrySequence();
        if (!(muSequenceFlags & kSequenceLanding))
        {
            // The way out and the navigation computer.
            const CLocalPlayer* player = GetLocalPlayer();
            const int index = player ? player->GetLocalPlayerIndex() : -1;
            // This can raise the landing flag, and MotionUpdate, when it runs below, then begins
            // the descent in the same tick.
            ManageExitToZeth();
            CStarmap* starmap = CStarmap::GetInstance();
            if (player && miMenuState == 0 && starmap && ProtoControls::CheckAction(index, ProtoControls::ACTION_STARMAP) &&
                CStarmap::IsStarmapAllowed())
            {
                // State 2 marks the star map as the open menu. _clearUFOSelectMode relies on it to
                // close the map, and on any nonzero state to pair this BeginWeaponSelect with an
                // EndWeaponSelect.
                miMenuState = 2;
                starmap->SetActive(true);
                GetLocalPlayer()->BeginWeaponSelect();
            }
        }
        // A dynamic body is moved by the physics and the saucer takes its place from it; otherwise
        // MotionUpdate decides the place and the body is brought along afterwards. Only one side
        // may own the position in a tick.
        if (IsPhysicsBodyDynamic())
        {
            UpdateFromPhysicsBody();
        }
        else
        {
            MotionUpdate(dt);
            if (!IsActive())
                return; // the alien has just got out
            if (mISect.GetBody())
                mISect.UpdateCollisionSpherePos(mPosition, mfISectRadius, dt);
            UpdatePhysicsBody(dt);
        }
    }
    _updateCameras();
    // The exit flag outlasts the touchdown, so the camera goes on settling behind the saucer while
    // the legs come out.
    if (muSequenceFlags & kSequenceExit)
        _handleLandingCamera(dt);
    _manageCloaking(dt);
    if (mpAnimOb)
    {
        Qorv::Quat rot;
        GetProvidedRot(rot);
        mpAnimOb->ControlTeleport(mPosition, rot, mVelocity);
    }
    _updateDamageEffects(dt);
    _handleWeaponLogic(dt);
    _updateEngineSounds(dt);
    _placeSaucerSounds(false, dt);
    _updatePilotLean();
    if (mObstacleSphere.IsEnabled())
        mObstacleSphere.Teleport(mPosition, 0.0f);
    if (mpMissileZone)
        mpMissileZone->SetControlPos(mPosition);
    _handleAlphaFadingNearCamera();
}

// Alpha stays 255 unless the view shows one of the player's avatar cameras; then it comes from the
// distance between that camera and the saucer. Hull, top lights and weapon get the same value so
// that they fade together.
void CGameOidUfo::_handleAlphaFadingNearCamera()
{
    unsigned char alpha = 255;
    const CLocalPlayer* player = GetLocalPlayer();
    if (player && mpParams)
    {
        // The player's own cameras up to the transitions follow an avatar,
        // while the view shows them (not a camera the level's script handed it).
        const CLocalPlayer::EPlayerCameraType type = player->GetCurrentCameraType();
        const CView* view = player->GetView();
        // The range test stands first so that GetCamera is asked only for types from 0 to just
        // below kCameraTransition.
        const bool avatarCamera = type >= 0 && type < CLocalPlayer::kCameraTransition && view &&
                                  player->GetCamera(type) && view->GetCamera() == player->GetCamera(type);
        const LCamera* lcamera = view ? view->GetLCamera() : nullptr;
        const Qorv::Camera* camera = lcamera ? lcamera->GetEngineCamera() : nullptr;
        if (avatarCamera && camera)
            alpha = NearFadeAlpha(ufoLength(mPosition - camera->GetPosition()), mpParams->mfNearFadeDistance,
                                  mpParams->mfFarFadeDistance);
    }
    if (mpAnimOb)
        mpAnimOb->SetAlpha(alpha);
    if (mpTopLights)
        mpTopLights->SetAlpha(alpha);
    // The pilot sits inside the hull: a cloaked hull would show it floating in the air.
    if (mpPilot)
        mpPilot->SetAlpha(mbCloakedModel ? 0 : alpha);
    if (CMesh* weapon = mpCurrentWeapon ? mpCurrentWeapon->GetMesh() : nullptr)
        weapon->SetAlpha(alpha);
}

void CGameOidUfo::_preCollideUpdateInactive(float dt)
{
    if (miSummonState != 0)
        _doSummoning(dt);
    else
        _manageParkedCloak();
    // The summon state is read again because _doSummoning may have run since the first test: once
    // it is 0 the body can go in without waiting for another tick. IsAdded keeps it from being
    // added twice.
    if (miSummonState == 0 && mpParkedBody && !mpParkedBody->IsAdded())
        _addParkedBody();
    _placeMesh();
    // While the saucer stands landed, its health is put back to the maximum on each parked tick,
    // before the damage effects are updated.
    if (miLandedState == 1)
        mfHealth = mfMaxHealth;
    _updateDamageEffects(dt);
    // MotionUpdate does the same for a flown saucer but does not run here, so legs still folding
    // when the saucer becomes inactive are hidden by this test.
    if (mbPendingLegsHide && _legsTimerElapsed())
    {
        mbPendingLegsHide = false;
        _showVisual(mpLegs, false);
    }
    _updateWeaponsParked(dt);
}

// ---- flight ----

void CGameOidUfo::_readFlightInput(SFlightInput& input) const
{
    input = SFlightInput();
    // The saucer's own yaw is the fallback: without a player, or while a script holds the view,
    // the yaw difference in MotionUpdate is 0 and the heading holds.
    input.mfViewYaw = mfYaw;
    const CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    input.mfStickX = _getAnalogValue(0);
    input.mfStickY = _getAnalogValue(1);
    input.mfTilt = ProtoControls::UFOMovementUpDown(player->GetLocalPlayerIndex());
    // Only the player's own camera steers: a camera the level's script hands
    // the view leaves the saucer's heading alone.
    const CLocalPlayer::EPlayerCameraType type = player->GetCurrentCameraType();
    const CView* view = player->GetView();
    if (view && type != CLocalPlayer::kCameraNone && view->GetCamera() == player->GetCamera(type))
        input.mfViewYaw = view->GetYaw();
}

// Casts a vertical ray through the saucer and returns the height where it meets the shape. If it
// meets nothing, the ceiling is the top of the probe, which rises along with the saucer.
float CGameOidUfo::_calculateFlightCeilingAltitude() const
{
    if (!mpHeightCollision)
        return kDefaultCeiling;
    // Against that shape alone: it can always climb where the shape leaves room.
    const CPhysicsBody* shape = mpHeightCollision->GetPhysicsBody();
    // Starting below the saucer lets the ray find a ceiling the saucer has already risen a little
    // past; DesiredVelocity then pushes it back down.
    const Qorv::Vector3 from(mPosition.x, mPosition.y - kCeilingProbeBelow, mPosition.z);
    const Qorv::Vector3 to(mPosition.x, mPosition.y + kCeilingProbeAbove, mPosition.z);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    return ISect::DoRayISectBody(shape ? shape->GetRigidBody() : nullptr, from, to, hit, normal) ? hit.y : to.y;
}

// The ground's height is the saucer's own less its height above ground: at y 50, 30 above ground
// and with a minimum of 8, the floor is 28. A negative height means no ground is known, and the
// minimum is then taken as a plain world height.
float CGameOidUfo::_calculateFlightFloorAltitude() const
{
    const float minHeight = mpParams ? mpParams->mfMinHeight : 0.0f;
    return mfHeightAboveGround >= 0.0f ? mPosition.y - mfHeightAboveGround + minHeight : minHeight;
}

// Works only from its arguments. The stick sets direction and horizontal speed, the tilt sets
// vertical speed, and ceiling and floor then limit or reverse the vertical part.
Qorv::Vector3 CGameOidUfo::DesiredVelocity(const CParamBlockUfo& params, float yaw, const SFlightInput& input, float y,
                                           float ceiling, float floor)
{
    const Qorv::Vector3 stick(input.mfStickX, 0.0f, -input.mfStickY);
    const float m = ufoLength(stick);
    // The stick is brought to length one because only its direction is wanted for the yaw; its
    // length m sets the speed separately. A stick at rest would otherwise mean a division by zero.
    const Qorv::Vector3 u = m > kTinyVector ? stick * (1.0f / m) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const float travelYaw = yaw - Qorv::muGetYawFromHeadingVec(u);
    Qorv::Vector3 out(0.0f, 0.0f, 0.0f);
    // Past kStickFullSpeed the speed stays at mfNormalSpeed however long the stick vector is, so a
    // diagonal gains nothing there. Below it the speed is proportional: m of 0.5 with a normal
    // speed of 40 asks for 20.
    if (m > kStickFullSpeed)
        out = ufoHeading(travelYaw) * params.mfNormalSpeed;
    else if (m > kStickDeadZone)
        out = ufoHeading(travelYaw) * (m * params.mfNormalSpeed);
    float c = input.mfTilt;
    if (y < ceiling)
    {
        // The climb fades out inside the band: half a band below the ceiling, a full upward tilt
        // counts as 0.5.
        if (c > 0.0f)
            c *= std::clamp((ceiling - y) / kClimbSlowBand, 0.0f, 1.0f);
    }
    else
    {
        // Above the ceiling the tilt is forced downward whatever the player holds: half a band too
        // high, c is at most -0.5. The player may still ask for a faster descent.
        c = std::min(c, std::clamp((ceiling - y) / kClimbSlowBand, -1.0f, 0.0f));
    }
    if (y > floor)
    {
        if (c < 0.0f)
            c *= std::clamp((y - floor) / kDescentSlowBand, 0.0f, 1.0f);
    }
    else
    {
        // Below the floor the saucer is pushed up in the same way. This comes after the ceiling,
        // so where the floor lies above the ceiling and the saucer is between them, the floor
        // wins.
        c = std::max(c, std::clamp((floor - y) / kDescentSlowBand, 0.0f, 1.0f));
    }
    out.y = params.mfVerticalSpeed * c;
    return out;
}

void CGameOidUfo::GetDesiredVelocity(Qorv::Vector3& out) const
{
    out = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    if (!mpParams)
        return;
    SFlightInput input;
    _readFlightInput(input);
    out = DesiredVelocity(*mpParams, mfYaw, input, mPosition.y, mfCeiling, mfFloor);
}

// Takes away only the speed toward each point and leaves sliding along it alone. With radii 30 and
// 10 and a normal speed of 40, band is 20 and gain 2; a point at distance -15 allows an approach
// of 10, so an approach of 25 loses 15. At -20 or deeper no approach is left. Later points see the
// velocity that earlier ones left.
void CGameOidUfo::SlowTowardPoints(const CParamBlockUfo& params, const Qorv::PhysicsKit::ClosestPoint* points,
                                   int count, Qorv::Vector3& velocity)
{
    // The load refuses an outer sphere no wider than the collision sphere.
    const float band = params.mfOuterCollideRadius - params.mfCollideSphereRadius;
    const float gain = params.mfNormalSpeed / band;
    for (int i = 0; i < count; ++i)
    {
        const Qorv::Vector3 n(points[i].normal.x, points[i].normal.y, points[i].normal.z);
        const float d = points[i].distance;
        const float approach = -Qorv::Dot(velocity, n);
        // Points being left behind, or still outside the outer sphere, change nothing. The negated
        // comparisons also skip a NaN.
        if (!(approach > kMinObstacleApproach) || !(d < 0.0f))
            continue;
        const float allowed = gain * std::max(band + d, 0.0f);
        if (approach > allowed)
            velocity = velocity + n * (approach - allowed);
    }
}

// Must come after the easing and before the move, since it trims the mVelocity that the move is
// about to use.
void CGameOidUfo::SlowTowardObstacles(float)
{
    PhantomSphereShape* shape = mObstacleSphere.IsEnabled() ? mObstacleSphere.GetShape() : nullptr;
    if (!mpParams || !shape)
        return;
    Qorv::PhysicsKit::ClosestPoint points[kMaxObstaclePoints];
    const int count = shape->GetClosestPoints(mPosition, mpParams->mfOuterCollideRadius, points, kMaxObstaclePoints);
    SlowTowardPoints(*mpParams, points, count, mVelocity);
}

void CGameOidUfo::MotionUpdate(float dt)
{
    // The velocity is later found by dividing by dt, so dt must be above zero; written this way
    // the test also turns away a NaN.
    if (!mpParams || !(dt > 0.0f))
        return;
    // 1-4: the sequences of the way in and out.
    if (mbPendingExit)
    {
        // The wait is for the timer _deployLegs started at touchdown. The saucer stays where it is
        // until then.
        if (_legsTimerElapsed())
        {
            mbPendingExit = false;
            _doExitFromUfo();
        }
        return;
    }
    // Set by a StartTakeoff that is not immediate. The weapon and the flight camera wait until the
    // legs are in, and the rise begins on a later tick because this branch returns.
    if (mbPendingRearm)
    {
        if (!_legsTimerElapsed())
            return;
        mbPendingRearm = false;
        if (IsCloaked())
        {
            _changeWeapon(kWeaponNone, true);
        }
        else
        {
            _selectDeathRayObject();
        }
        CLocalPlayer* player = GetLocalPlayer();
        if (player && !_isViewHeldByScript(*player))
            player->SwitchCam(CLocalPlayer::kCameraUfo, -1.0f, true);
        return;
    }
    // The rearm branch waits on the same timer and returns, so on a take-off the legs vanish the
    // tick after it. There is no return here: the rise or the flight goes on.
    if (mbPendingLegsHide && _legsTimerElapsed())
    {
        mbPendingLegsHide = false;
        _showVisual(mpLegs, false);
    }
    if (muSequenceFlags & kSequenceLanding)
    {
        _doLanding(dt);
        // _doLanding lowers the flag on touchdown, or when it has no pad. That change is what
        // starts the exit.
        if (!(muSequenceFlags & kSequenceLanding))
            _startExitFromUfo();
        return;
    }
    // 5: the take-off rise.
    if (muSequenceFlags & kSequenceTakeoff)
    {
        // The rise goes straight up without a collision test, and ends once the world height
        // passes mfMinHeight.
        mPosition.y += kTakeoffRiseSpeed * dt;
        if (mPosition.y > mpParams->mfMinHeight)
        {
            muSequenceFlags &= static_cast<uint8_t>(~kSequenceTakeoff);
            miLandedState = 0;
            _showVisual(mpDowndraftEffect, false);
            _showFlyingEffect(true);
            if (CQEXHud* hud = CQEXHud::Instance())
                hud->SetShowUFOEntryExitSkipPrompt(false);
        }
        mfPitch = 0.0f;
        mfRoll = 0.0f;
        return;
    }
    // 6-8: the limits and what the controls ask for.
    mfCeiling = _calculateFlightCeilingAltitude();
    // Uses the height above ground measured at the end of the last flight tick, or by an immediate
    // or skipped take-off. Both limits must be set before GetDesiredVelocity reads them.
    mfFloor = _calculateFlightFloorAltitude();
    Qorv::Vector3 desired;
    GetDesiredVelocity(desired);
    // 9-10: easing; the horizontal gap closes by the fraction k dt per tick.
    const Qorv::Vector3 before = mVelocity;
    Qorv::Vector3 d(desired.x - mVelocity.x, 0.0f, desired.z - mVelocity.z);
    const float gap = ufoLength(d);
    const float limit = mpParams->mfAccelTimeFactor * gap * dt;
    // With a factor of 2 and dt 0.05 a gap of 20 closes by 2 in this tick. When factor times dt
    // reaches 1 the whole gap is taken, so a long tick cannot overshoot.
    if (gap > limit && gap > kTinyVector)
        d = d * (limit / gap);
    // The vertical speed changes at a limited rate instead, by no more than mfVerticalMaxAccel
    // times dt.
    const float maxVertical = mpParams->mfVerticalMaxAccel * dt;
    const float e = std::clamp(desired.y - mVelocity.y, -maxVertical, maxVertical);
    mVelocity = mVelocity + Qorv::Vector3(d.x, e, d.z);
    // 11: obstacles.
    SlowTowardObstacles(dt);
    // 12: the distance flown, credited in whole metres.
    mfOdometer += ufoLength(mVelocity) * dt;
    if (mfOdometer > 1.0f)
    {
        const float metres = std::floor(mfOdometer);
        CInventoryManager::Instance()->AddToItemCount(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kItemSaucerDistance),
            static_cast<unsigned int>(metres));
        // The fraction is carried over: 3.7 credits 3 metres and keeps 0.7 for later.
        mfOdometer -= metres;
    }
    // 13: the yaw follows the camera's.
    SFlightInput input;
    _readFlightInput(input);
    // Measured in half turns, so that one correction by 2 finds the short way round: yaw 3.0 and
    // view -3.0 give 1.91, which becomes -0.09, and the yaw rises across pi. This needs both yaws
    // within -pi to pi, which the wrap below sees to for mfYaw.
    float delta = (mfYaw - input.mfViewYaw) / Qorv::kPi;
    if (delta > 1.0f)
        delta -= 2.0f;
    else if (delta < -1.0f)
        delta += 2.0f;
    if (std::fabs(delta) > kYawDeadBand)
        mfYaw -= delta * mpParams->mfTurnRate * dt;
    if (mfYaw > Qorv::kPi)
        mfYaw -= 2.0f * Qorv::kPi;
    else if (mfYaw < -Qorv::kPi)
        mfYaw += 2.0f * Qorv::kPi;
    // 14-15: the move, kept between "Min Height" and the ceiling, resolved against the world.
    const Qorv::Vector3 old = mPosition;
    Qorv::Vector3 candidate = mPosition + mVelocity * dt;
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined. A ceiling under the minimum height therefore gives way to the minimum.
    candidate.y = std::clamp(candidate.y, mpParams->mfMinHeight, std::max(mpParams->mfMinHeight, mfCeiling));
    // mPosition is the lowest point of the collision sphere; the resolve works on its centre, one
    // radius higher.
    const Qorv::Vector3 offset(0.0f, mfISectRadius, 0.0f);
    Qorv::Vector3 resolved = candidate + offset;
    Qorv::Vector3 contact = resolved;
    CRigidBodyOwner* hitOwner = nullptr;
    uint32_t result = 0;
    if (mISect.GetShape())
    {
        // The layer is shared state outside this saucer, so it is set for this one resolve and
        // must be reset straight after.
        ISect::SetCurrentSphereLayer(kFlightResolveLayer);
        result = mISect.ResolveSphereCollisionPSS(resolved, old + offset, 1u, &contact, &hitOwner);
        ISect::ResetCurrentSphereLayer();
    }
    // A blocked move is dropped whole: the position stays at old, and the velocity worked out
    // below becomes zero.
    if (!(result & ISect::kResolveBlocked))
        mPosition = resolved - offset;
    // 16: the invisible boundary shows its effect.
    const CCollisionMaterial* material = nullptr;
    Qorv::Vector3 point = mPosition;
    Qorv::Vector3 normal(0.0f, 1.0f, 0.0f);
    if (hitOwner && hitOwner->GetRigidBodyOwnerType() == kRigidBodyOwnerCollisionWorld)
    {
        const Qorv::Vector3 toward = contact - old;
        const float length = ufoLength(toward);
        // The resolve gives a contact but no material, so a ray from the old position through that
        // contact looks up the surface's material and normal.
        if (length > kTinyVector)
            ISect::DoRayISectWorld(old, old + toward * (kOutOfBoundsProbe / length), point, normal, &material,
                                   muISectCollisionGroup);
    }
    ManageOutOfBoundEffect(dt, material, point, normal);
    // 17: the velocity is what the move made of it.
    mVelocity = (mPosition - old) * (1.0f / dt);
    mAcceleration = (mVelocity - before) * (1.0f / dt);
    // 18: the height above the ground for the next tick.
    _updateHeightAboveGround();
    // 19: pitch and roll lean with the speed.
    const Qorv::Vector3 h = ufoHeading(mfYaw);
    const Qorv::Vector3 side(h.z, 0.0f, -h.x);
    // Full speed ahead gives -mfMaxPitch and half speed half of it; sideways speed drives the roll
    // likewise. The clamp holds the lean when the speed exceeds mfNormalSpeed.
    const float pitchTarget = std::clamp(-mpParams->mfMaxPitch * Qorv::Dot(h, mVelocity) / mpParams->mfNormalSpeed,
                                         -mpParams->mfMaxPitch, mpParams->mfMaxPitch);
    const float rollTarget = std::clamp(mpParams->mfMaxRoll * Qorv::Dot(side, mVelocity) / mpParams->mfNormalSpeed,
                                        -mpParams->mfMaxRoll, mpParams->mfMaxRoll);
    mfPitch = ufoMoveToward(mfPitch, pitchTarget, kTiltRate * dt);
    mfRoll = ufoMoveToward(mfRoll, rollTarget, kTiltRate * dt);
}

// Measures from the sphere's centre. The height starts at -1, the negative value that
// _calculateFlightFloorAltitude reads as no ground, for when FindGround sets nothing.
void CGameOidUfo::_updateHeightAboveGround()
{
    Qorv::Vector3 centre = mPosition + Qorv::Vector3(0.0f, mfISectRadius, 0.0f);
    float groundY = 0.0f;
    float height = -1.0f;
    float shadow = -1.0f;
    mGroundState.FindGround(centre, 0.0f, muISectCollisionGroup, mpRaycastPhantom.get(), groundY, height, shadow,
                            false);
    mGroundState.mfHeightAboveGround = height;
    SetGroundHeights(height, height);
}

// A dynamic body owns the rotation; otherwise it is built from the yaw, pitch and roll that
// MotionUpdate and the landing keep.
void CGameOidUfo::GetProvidedRot(Qorv::Quat& rot) const
{
    if (IsPhysicsBodyDynamic())
    {
        GetPhysicsBody().GetRot(rot);
        return;
    }
    Qorv::muHeadingPitchRollToQuat(rot, Qorv::Vector3(mfYaw, mfPitch, mfRoll));
}

// ---- cameras ----

// A camera the level's script handed the view holds it until the script gives it back.
bool CGameOidUfo::_isViewHeldByScript(const CLocalPlayer& player)
{
    const CLocalPlayer::EPlayerCameraType current = player.GetCurrentCameraType();
    const CView* view = player.GetView();
    return view && current != CLocalPlayer::kCameraNone && view->GetCamera() != player.GetCamera(current);
}

void CGameOidUfo::_updateCameras()
{
    CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    if (_isViewHeldByScript(*player))
        return;
    CLocalPlayer::EPlayerCameraType type = CLocalPlayer::kCameraUfo;
    // The order is the priority: a sequence or a death beats the abduction views, and those beat
    // the cloaked view.
    if ((muSequenceFlags & kSequenceExit) || mbPendingRearm || IsAvatarDead())
        type = CLocalPlayer::kCameraTransition;
    else if (mbAbductionMode || meCurrentWeapon == kWeaponElectroCone || meCurrentWeapon == kWeaponAbductionRay)
        type = mbIslandBossCam ? CLocalPlayer::kCameraUfoAbductionBoss : CLocalPlayer::kCameraUfoAbduction;
    else if (IsCloaked())
        type = CLocalPlayer::kCameraUfoCloaked;
    player->SwitchCam(type, -1.0f, true);
}

bool CGameOidUfo::GetCameraAttentionPoint(Qorv::Vector3& out) const
{
    const bool ray = meCurrentWeapon == kWeaponAbductionRay || mbAbductionMode;
    if (meCurrentWeapon != kWeaponElectroCone && !ray)
        return false;
    // An offset from the saucer, half the height above ground but at most 10 down: 12 up gives -6,
    // 40 up gives -10.
    out = Qorv::Vector3(0.0f, -std::min(0.5f * mfHeightAboveGround, 10.0f), 0.0f);
    // While the ray holds something the camera looks at it: as far below as it hangs.
    if (ray && meCurrentWeapon != kWeaponElectroCone)
        if (const CGameOidProp* held = mAbductionRay.GetCarriedObject())
        {
            Qorv::Vector3 at;
            held->GetProvidedPos(at);
            out = Qorv::Vector3(0.0f, -(mPosition.y - at.y), 0.0f);
        }
    return true;
}

// ---- menus ----

void CGameOidUfo::_clearUFOSelectMode()
{
    // Leaving early keeps EndWeaponSelect from being called when no menu was opened.
    if (miMenuState == 0)
        return;
    if (miMenuState == 2)
    {
        if (CStarmap* starmap = CStarmap::GetInstance())
            starmap->SetActive(false);
    }
    miMenuState = 0;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
}
