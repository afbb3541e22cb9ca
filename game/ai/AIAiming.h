#pragma once
// How AI actors aim: the lead on a moving target, a human's shot request, a
// turret's aim (with a ballistic solution for falling projectiles), and
// whether a player is shooting past a point (for dodging). Angles in radians,
// yaw 0 along +z, pitch positive upwards.
#include "engine/core/math/Vector3.h"

class CGameOid;
class CGameOidAIHuman;

// The yaw from the human to the target.
float GetYawToTarget(const Qorv::Vector3& target, CGameOidAIHuman* human);
// Leads the target by leadFactor times the projectile's flight time over
// sqrt(distSquared); the yaw is wrapped only when it passes +-pi.
void GetLeadYawAndPitch(const Qorv::Vector3& targetPos, const Qorv::Vector3& targetVel, const Qorv::Vector3& shooterPos,
                        float distSquared, float leadFactor, float projectileSpeed, float& yaw, float& pitch,
                        float& distance);
// 2 when no local player's alien shot recently past the point within the
// cosine, else the side (0 or 1) of the nearest such shot.
int CalcBeingShotAt(const Qorv::Vector3& position, float cosThreshold);
// A human's lead-corrected shot request at the target's aim point.
void DoRangeAttack(CGameOidAIHuman* human, CGameOid* target);
// A turret's yaw, pitch and launch speed at the target, led by the flight
// time at the base speed; with gravity the ballistic solver picks the pitch
// and speed within the limits.
void CalculateTurretParameters(float& speed, float& pitch, float& yaw, const Qorv::Vector3& targetPos,
                               const Qorv::Vector3& targetVel, float distance, float baseSpeed, float maxSpeed,
                               float leadFactor, float minPitch, float maxPitch, const Qorv::Vector3& projectileStart,
                               const Qorv::Vector3& weaponPos, bool useGravity);
// Into [-pi, pi]: above pi loses 2 pi, below -pi gains 2 pi (pi itself stays).
float AIWrapAngle(float angle);
// A uniform draw of the default generator in [0, 1), never 1.
float AIRandomBelowOne();
