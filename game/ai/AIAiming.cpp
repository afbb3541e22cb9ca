/*
 * Turns a target's position and velocity into the angles, speed or direction an AI actor fires
 * with. Humans and turrets share one lead scheme: flight time is estimated from the current
 * distance, the target is moved along its velocity for that long, and the angles to the predicted
 * point are taken. The CGameOidAI methods supply the weapon and tuning values, then add the
 * weapon's pitch correction and random spread to the stored aim angles. Separately, recent shots
 * by local players are searched for the one passing closest to a point.
 */
#include "game/ai/AIAiming.h"

#include <cmath>

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/CWeapon.h"
#include "game/ai/BestSpeedAndAngle.h"

namespace {

// A weapon tuned with no projectile speed would lead to infinity: it aims
// straight at the target instead.
float aimFlightTime(float leadDistance, float speed)
{
    return speed > 0.0f ? leadDistance / speed : 0.0f;
}

} // namespace

float AIWrapAngle(float angle)
{
    // At most one turn is added or removed, so the input must lie within three pi of zero. The
    // difference of two wrapped angles is within two pi and fits; 3.5 becomes about -2.783.
    if (angle > Qorv::kPi)
        angle -= Qorv::kTwoPi;
    else if (angle < -Qorv::kPi)
        angle += Qorv::kTwoPi;
    return angle;
}

float AIRandomBelowOne()
{
    // The generator's largest states round to exactly 1; a chance of 1 must
    // still always pass and a spread must stay below its upper edge.
    const float r = Qorv::frand1();
    // The replacement is the largest float below 1.
    return r < 1.0f ? r : 0.99999994f;
}

float GetYawToTarget(const Qorv::Vector3& target, CGameOidAIHuman* human)
{
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    return Qorv::muGetYawFromHeadingVec(target - at);
}

void GetLeadYawAndPitch(const Qorv::Vector3& targetPos, const Qorv::Vector3& targetVel, const Qorv::Vector3& shooterPos,
                        float distSquared, float leadFactor, float projectileSpeed, float& yaw, float& pitch,
                        float& distance)
{
    // The flight time is measured to where the target is now and not refined for the predicted
    // point. With distSquared 400, lead factor 1 and speed 40 it is 0.5 s, so a target moving at 6
    // units per second is aimed at 3 units ahead.
    const float flight = aimFlightTime(leadFactor * std::sqrt(distSquared), projectileSpeed);
    const Qorv::Vector3 predicted = targetPos + targetVel * flight;
    Qorv::muFromVecToSpherical(predicted - shooterPos, &yaw, &pitch, &distance);
    yaw = AIWrapAngle(yaw);
}

int CalcBeingShotAt(const Qorv::Vector3& position, float cosThreshold)
{
    int result = CGameOidLocalAvatar::kNotFiredAt;
    float best = 0.0f;
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers && i < CPlayerManager::kMaxLocalPlayers; ++i)
    {
        const CLocalPlayer* player = CPlayerManager::smapLocalPlayerList[i];
        const CGameOidLocalAvatar* alien = player ? player->GetZethAvatar() : nullptr;
        if (!alien)
            continue;
        float side = 0.0f;
        const int answer = alien->GetRecentlyFiredAt(position, cosThreshold, &side);
        if (answer == CGameOidLocalAvatar::kNotFiredAt)
            continue;
        // The first shot found must be accepted whatever its offset, since best starts at 0 and
        // nothing is below that. Later players replace it only when strictly closer, so a tie
        // keeps the earlier player.
        if (result == CGameOidLocalAvatar::kNotFiredAt || std::fabs(side) < best)
        {
            result = answer;
            best = std::fabs(side);
        }
    }
    return result;
}

void DoRangeAttack(CGameOidAIHuman* human, CGameOid* target)
{
    Qorv::Vector3 weaponPos;
    // Filled with the human's own position first, so weaponPos holds a defined point even if
    // GetWeaponPos leaves it unwritten.
    human->GetProvidedPos(weaponPos);
    human->GetWeaponPos(weaponPos);
    Qorv::Vector3 velocity;
    target->GetVelocity(velocity);
    Qorv::Vector3 aimPoint;
    target->GetTargetPoint(aimPoint, static_cast<ETargetPointType>(0));
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    // The distance for the lead runs from the human's position, while the angles are taken from
    // the weapon.
    const Qorv::Vector3 d = at - aimPoint;
    float yaw = 0.0f, pitch = 0.0f, distance = 0.0f;
    GetLeadYawAndPitch(aimPoint, velocity, weaponPos, Qorv::Dot(d, d), human->GetLeadFactor(),
                       human->GetBaseProjectileSpeed(), yaw, pitch, distance);
    human->AIDesireRangeAttack(yaw, pitch, distance);
}

void CalculateTurretParameters(float& speed, float& pitch, float& yaw, const Qorv::Vector3& targetPos,
                               const Qorv::Vector3& targetVel, float distance, float baseSpeed, float maxSpeed,
                               float leadFactor, float minPitch, float maxPitch, const Qorv::Vector3& projectileStart,
                               const Qorv::Vector3& weaponPos, bool useGravity)
{
    const float flight = aimFlightTime(leadFactor * distance, baseSpeed);
    const Qorv::Vector3 predicted = targetPos + targetVel * flight;
    float straightPitch = 0.0f;
    Qorv::muFromVecToSpherical(predicted - weaponPos, &yaw, &straightPitch, nullptr);
    // Without gravity the shot is a straight line at the base speed; the pitch limits and maxSpeed
    // matter only to the ballistic solution below.
    if (!useGravity)
    {
        speed = baseSpeed;
        pitch = straightPitch;
        return;
    }
    const float dx = predicted.x - projectileStart.x;
    const float dz = predicted.z - projectileStart.z;
    // The solver works in the vertical plane from projectileStart, so it gets the horizontal range
    // and the height difference separately. It expects gravity as a positive magnitude, hence the
    // sign change. Its result can be ignored because it writes speed and pitch even when the
    // target is out of reach.
    GetBestSpeedAndAngle(speed, pitch, std::sqrt(dx * dx + dz * dz), predicted.y - projectileStart.y, minPitch,
                         maxPitch, baseSpeed, maxSpeed, -PhysicsManager::GetGravity());
}

// ---- the actor's side ----

float CGameOidAI::GetBaseProjectileSpeed() const
{
    return mpWeapon ? mpWeapon->GetBaseProjectileSpeed() : 1.0f;
}

float CGameOidAI::GetMaxProjectileSpeed() const
{
    return mpWeapon ? mpWeapon->GetMaxProjectileSpeed() : 1.0f;
}

bool CGameOidAI::IsProjectileUsingGravity() const
{
    return mpWeapon && mpWeapon->IsProjectileUsingGravity();
}

float CGameOidAI::GetLeadFactor() const
{
    // A mode outside the three tuned entries uses entry 0, which keeps the array index in range.
    const int mode = miAttackedAvatarMode >= 0 && miAttackedAvatarMode < 3 ? miAttackedAvatarMode : 0;
    return mpAIParams ? mpAIParams->mafLeadFactor[mode] : 0.0f;
}

void CGameOidAI::_getAimDirectionFromAngles(Qorv::Vector3& out, float yaw, float pitch, float spreadYaw,
                                            float spreadPitch)
{
    // Maps a draw from [0, 1) to an offset from -spread up to +spread: with a spread of 0.1, a
    // draw of 0.75 gives 0.15 - 0.1 = 0.05.
    yaw += AIRandomBelowOne() * 2.0f * spreadYaw - spreadYaw;
    pitch += AIRandomBelowOne() * 2.0f * spreadPitch - spreadPitch;
    // A pitch past vertical would tip the direction over to the opposite heading.
    if (pitch > Qorv::kHalfPi)
        pitch = Qorv::kHalfPi;
    else if (pitch < -Qorv::kHalfPi)
        pitch = -Qorv::kHalfPi;
    Qorv::muFromSphericalToVec(out, yaw, pitch, 1.0f);
}

void CGameOidAI::_calculateAimDirection(Qorv::Vector3& out)
{
    const int mode = miAttackedAvatarMode >= 0 && miAttackedAvatarMode < 3 ? miAttackedAvatarMode : 0;
    const float spreadYaw = mpAIParams ? mpAIParams->mafAimInaccuracyHorizontal[mode] : 0.0f;
    const float spreadPitch = mpAIParams ? mpAIParams->mafAimInaccuracyVertical[mode] : 0.0f;
    const float correction = mpWeapon ? mpWeapon->CalculateAimPitch(mfAimDistance) : 0.0f;
    _getAimDirectionFromAngles(out, mfTargetFacingYaw, mfAimPitch + correction, spreadYaw, spreadPitch);
}

float CGameOidAI::_getDampedAngle(float target, float current, float maxStep)
{
    target = AIWrapAngle(target);
    // Wrapping the difference picks the shorter way round: from -3.1 to 3.1 it is about -0.083,
    // not 6.2.
    const float diff = AIWrapAngle(target - current);
    float result;
    // Far from the target the angle moves by maxStep; within five steps it covers a fifth of what
    // remains, so it eases in without overshooting. Both rules give maxStep at the boundary: with
    // maxStep 0.1, a difference of 1 moves 0.1 and one of 0.4 moves 0.08.
    if (std::fabs(diff) < 5.0f * maxStep)
        result = current + 0.2f * diff;
    else
        result = current + (diff < 0.0f ? -maxStep : maxStep);
    return AIWrapAngle(result);
}
