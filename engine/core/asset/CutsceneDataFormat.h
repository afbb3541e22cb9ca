#pragma once
// Asset records of type "CUTSCENEDATA", little-endian inside the big-endian
// stream: the name (u32 length and bytes), the u32 keyframe track, a u32
// string count and the strings (each a u32 length and bytes), then a u32 event
// count and per event the u32 string index, the u32 number and the f32 time.
#include <cstdint>

namespace Qorv {

constexpr char kCutsceneDataTypeName[] = "CUTSCENEDATA";
// The track whose keyframes are the skip points, when a source names none.
constexpr uint32_t kCutsceneDataDefaultKeyframeTrack = 1;

} // namespace Qorv
