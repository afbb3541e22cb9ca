#pragma once
// Orientation and segment helpers of the collision library. Angles in radians;
// Y is up; a rotation's forward axis is +Z (row 2 of its matrix).

namespace Qorv {

struct Quat;
struct Vector3;

// Rotation by yaw about (0, 1, 0).
void muBuildQuatFromYaw(Quat& out, float yaw);
// The rotation whose +Z axis points along direction and whose +Y axis is as close
// to up as the direction allows. A direction of no length gives the identity; an
// up parallel to the direction is replaced by another axis.
void muLookAtToQuat(Quat& out, const Vector3& direction, const Vector3& up);
// The point of segment a-b nearest to p; a segment of no length gives a.
void ClosestPointOnSegment(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b);

} // namespace Qorv
