#pragma once
// The mixer's frame, for the outputs of platform/audio only.
#include "platform/audio/AuxEffects.h"

#include <cstdint>

namespace Qorv {
namespace Audio {

// Takes the audio lock, runs the frame callback, mixes one frame into out
// (2 x kFrameSamples interleaved, may be null) and counts it.
void RenderAudioFrame(int16_t* out);
uint64_t GetRenderedFrames();
// The aux A callback's slot (AXRegisterAuxACallback).
void SetAuxACallback(AXAuxCallback callback, void* context);

} // namespace Audio
} // namespace Qorv
