#pragma once
// The input devices themselves, for the few callers outside the polling code:
// the loading screen's watch for the Home button, start-up's input script and
// the pad recalibration before the program ends.
namespace Qorv {
namespace Controls {

constexpr int kRemoteChannels = 4;

// The newest sample of the remote on channel 0-3 reads without error from a
// known device and holds Home.
bool IsRemoteHomeDown(int channel);

// Plays the input script at path instead of the host's devices. False (and
// the devices unchanged) on a missing or malformed file; InputScriptError says why.
bool LoadInputScript(const char* path);
const char* InputScriptError();

// Recalibrates the four pad ports one by one. Safe from any thread.
void RecalibratePads();

} // namespace Controls
} // namespace Qorv
