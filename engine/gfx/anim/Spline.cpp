#include "engine/gfx/anim/Spline.h"

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cmath>

namespace Qorv {

Spline::~Spline()
{
    Memory::Free(mpPoints);
}

bool Spline::SetControlPoints(const Vector3* points, unsigned int count)
{
    Memory::Free(mpPoints);
    mpPoints = nullptr;
    muCount = 0;
    if (count == 0 || !points)
        return true;
    mpPoints = static_cast<Vector3*>(Memory::Malloc(sizeof(Vector3) * count, &Memory::DefaultToken, 16));
    if (!mpPoints)
    {
        Log::Error("Spline", "no memory for %u control points", count);
        return false;
    }
    for (unsigned int i = 0; i < count; ++i)
        mpPoints[i] = points[i];
    muCount = count;
    return true;
}

Vector3 Spline::_controlPoint(int index) const
{
    const int last = static_cast<int>(muCount) - 1;
    if (index < 0)
        return mpPoints[0] * 2.0f - mpPoints[1];
    if (index > last)
        return mpPoints[last] * 2.0f - mpPoints[last - 1];
    return mpPoints[index];
}

void Spline::Evaluate(float t, Vector3& point, Vector3& tangent) const
{
    tangent = Vector3::ZERO;
    if (muCount == 0)
    {
        point = Vector3::ZERO;
        return;
    }
    if (muCount == 1)
    {
        point = mpPoints[0];
        return;
    }
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const unsigned int spans = muCount - 1;
    const float scaled = t * static_cast<float>(spans);
    unsigned int span = static_cast<unsigned int>(scaled);
    if (span >= spans)
        span = spans - 1;
    const float u = scaled - static_cast<float>(span);
    const int i = static_cast<int>(span);
    const Vector3 p0 = _controlPoint(i - 1);
    const Vector3 p1 = _controlPoint(i);
    const Vector3 p2 = _controlPoint(i + 1);
    const Vector3 p3 = _controlPoint(i + 2);

    const float u2 = u * u;
    const float u3 = u2 * u;
    const float b0 = (1.0f - 3.0f * u + 3.0f * u2 - u3) / 6.0f;
    const float b1 = (4.0f - 6.0f * u2 + 3.0f * u3) / 6.0f;
    const float b2 = (1.0f + 3.0f * u + 3.0f * u2 - 3.0f * u3) / 6.0f;
    const float b3 = u3 / 6.0f;
    point = p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;

    const float d0 = (-1.0f + 2.0f * u - u2) * 0.5f;
    const float d1 = (-4.0f * u + 3.0f * u2) * 0.5f;
    const float d2 = (1.0f + 2.0f * u - 3.0f * u2) * 0.5f;
    const float d3 = u2 * 0.5f;
    const Vector3 derivative = p0 * d0 + p1 * d1 + p2 * d2 + p3 * d3;
    const float length = std::sqrt(Dot(derivative, derivative));
    if (length > 0.0f)
        tangent = derivative * (1.0f / length);
}

} // namespace Qorv
