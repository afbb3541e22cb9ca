#pragma once
// Orientation and segment helpers that fix the program's conventions. Angles
// in radians; +X is an object's left, +Y up, +Z its facing. Yaw turns about
// +Y, yaw 0 faces +Z and a positive yaw turns the facing toward +X, so the
// heading vector of yaw t is (sin t, 0, cos t). Pitch is the facing's
// elevation above the horizontal (positive up). Quaternions are (x, y, z, w).

#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace Qorv {

struct Quat;

extern const Vector3 LEFT_VECTOR3;
extern const Vector3 UP_VECTOR3;
extern const Vector3 FACING_VECTOR3;
extern const Vector4 LEFT_VECTOR4;
extern const Vector4 UP_VECTOR4;
extern const Vector4 FACING_VECTOR4;

// Rotation by yaw about (0, 1, 0).
void muBuildQuatFromYaw(Quat& out, float yaw);
// Yaw of the rotation's facing, in (-pi, pi].
float muGetYawFromQuat(const Quat& q);
float muGetYawFromHeadingVec(const Vector3& v);
void muGetHeadingVecFromYaw(Vector3& out, float yaw);
void muFromSphericalToVec(Vector3& out, float yaw, float pitch, float radius);
// Outputs may be null. A vector shorter than 1e-3 gives yaw 0, pitch pi/2, radius 0.
void muFromVecToSpherical(const Vector3& v, float* yaw, float* pitch, float* radius);
// (heading, pitch, roll); the heading lies in [-pi/2, 3pi/2).
void muQuatToHeadingPitchRoll(Vector3& out, const Quat& q);
// yaw(h about +Y) * rotation(-p about +X) * rotation(-r about +Z), normalised.
void muHeadingPitchRollToQuat(Quat& out, const Vector3& hpr);
// The rotation whose facing is the direction and whose up is as near to up as
// it allows. A direction parallel to up (or nearly so) gives the identity.
void muLookAtToQuat(Quat& out, const Vector3& direction, const Vector3& up);
// The point of segment a-b nearest to p, and its parameter in [0, 1]; a
// segment shorter than sqrt(0.001) gives a and 0.
float ClosestPointOnSegment(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b);

} // namespace Qorv
