#pragma once

namespace Qorv {

// Clamps to [0, 1].
inline float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace Qorv
