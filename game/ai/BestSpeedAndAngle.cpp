#include "game/ai/BestSpeedAndAngle.h"

#include <cmath>

namespace {

constexpr float kQuarterPi = 0.7853982f;

} // namespace

bool GetBestSpeedAndAngle(float& speed, float& angle, float distance, float height, float minAngle, float maxAngle,
                          float minSpeed, float maxSpeed, float gravity)
{
    speed = minSpeed;
    // The elevation of the fallback, also what a give-up reports.
    const float fixedAngle = maxAngle > kQuarterPi ? kQuarterPi : maxAngle;

    // tan of an elevation through the target at minSpeed solves a t^2 - d t + (a + h) = 0.
    const float a = gravity * distance * distance / (2.0f * minSpeed * minSpeed);
    if (!(a > 0.0f))
    {
        // Zero distance or gravity: the roots divide by a and nothing is aimed.
        angle = fixedAngle;
        speed = maxSpeed;
        return false;
    }
    const float discriminant = distance * distance - 4.0f * a * (a + height);
    if (discriminant >= 0.0f)
    {
        angle = std::atan((distance - std::sqrt(discriminant)) / (2.0f * a));
        if (angle < minAngle)
            angle = minAngle;
        if (angle <= maxAngle)
            return true;
    }

    angle = fixedAngle;
    const float t = std::tan(angle);
    const float q = 2.0f * (distance * t - height);
    if (q != 0.0f)
    {
        const float speedSq = gravity * (1.0f + t * t) * distance * distance / q;
        if (speedSq >= 0.0f)
        {
            speed = std::sqrt(speedSq);
            if (speed < minSpeed)
                speed = minSpeed;
            if (speed <= maxSpeed)
                return true;
        }
    }
    speed = maxSpeed;
    return false;
}
