#pragma once
// The keyframe image inside an animation file, big-endian like every disc
// file:
//   u32 track count (at most Animation::kMaxTracks), f32 duration (0: the
//   last key time), then per track a u32 key count and per key f32 time,
//   f32 x, y, z position and f32 x, y, z, w rotation.
// Every count is checked against the bytes left before anything is read.
#include <cstdint>

namespace Qorv {

class Animation;

class AnimationImage
{
public:
    static constexpr uint32_t kKeySize = 32;

    // Fills an empty animation; false (the animation may hold some tracks)
    // when the image is cut short, has too many tracks or falling key times.
    static bool Decode(const uint8_t* bytes, uint32_t size, Animation& animation);
};

} // namespace Qorv
