#pragma once
// Quaternion (x, y, z, w), w last; Hamilton product. A unit quaternion q
// rotates v as q * (v, 0) * conj(q).

namespace Qorv {

struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

    // Hamilton product: (a * b) rotates by b first, then by a.
    Quat operator*(const Quat& b) const
    {
        return Quat(w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                    w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z);
    }
    Quat Conjugate() const { return Quat(-x, -y, -z, w); }
};

} // namespace Qorv
