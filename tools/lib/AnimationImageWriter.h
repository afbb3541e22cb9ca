#pragma once
// Writes the keyframe image that an animation file carries (the layout the
// engine's AnimationImage decodes).
#include <cstdint>
#include <vector>

namespace Qorv {
namespace Tools {

struct SAnimKey
{
    float time = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// duration 0: the engine takes the last key time.
std::vector<uint8_t> WriteAnimationImage(const std::vector<std::vector<SAnimKey>>& tracks, float duration = 0.0f);

} // namespace Tools
} // namespace Qorv
