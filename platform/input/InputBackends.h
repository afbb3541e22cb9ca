#pragma once
// Internal seams between the device state and its backends.
#include <cstdint>

namespace Qorv {
namespace PlatformInput {

// Host backend (SDL): per-poll work and the motors of game controllers.
void HostReset();
void HostBeginPoll(uint32_t frame);
void HostControlMotor(int channel, bool on);

// Scripted backend: applies every input of the frame.
void ScriptApplyFrame(uint32_t frame);
void ScriptReset();

} // namespace PlatformInput
} // namespace Qorv
