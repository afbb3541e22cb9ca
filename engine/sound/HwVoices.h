#pragma once
// The hardware-voice layer under the sound engine.
namespace Qorv {
namespace Sound {

void StopAllHwVoices(); // stops every voice at once

} // namespace Sound
} // namespace Qorv
