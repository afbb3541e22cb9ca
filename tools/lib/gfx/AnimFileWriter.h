#pragma once
// Writes "ANIM" files (header, type byte, body) from readable keyframe
// sources.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SAnimKey
{
    float time = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f}; // type 2: position[0] is the value
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct SAnimSourceTrack
{
    uint32_t target = 0;
    std::vector<SAnimKey> keys;
    // Type 3 only: keys carries the position channel, these the rotations.
    std::vector<SAnimKey> rotationKeys;
};

struct SAnimSource
{
    uint8_t type = 1;
    float duration = -1.0f; // below 0: the last key time
    uint32_t reserved = 0;
    uint32_t poseOffset = 0;
    std::vector<SAnimSourceTrack> tracks;
};

std::vector<uint8_t> WriteAnimFile(const SAnimSource& source);
// Type 1, track i targets result i.
std::vector<uint8_t> WriteAnimFile(const std::vector<std::vector<SAnimKey>>& tracks, float duration = -1.0f);

} // namespace Tools
} // namespace Qorv
