#pragma once
// The input devices themselves, for the few callers outside the polling code:
// the loading screen's watch for the Home button, start-up's input script and
// the pad recalibration before the program ends.
#include <cstdint>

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
// A scene's input script: its lines must come in frame order, and it applies
// nothing until StartInputScriptAtNextFrame makes the next frame its frame 0.
bool LoadSceneInputScript(const char* path);
void StartInputScriptAtNextFrame();
// The script's marks ("frame mark name"), in frame order: the name of mark
// index and its frame as the script counts it; null past the last.
unsigned int InputScriptMarkCount();
const char* InputScriptMark(unsigned int index, unsigned int& frame);
// The script's restarts of the game's random sources ("frame random restart
// seed"), in frame order: the frame of restart index as the script counts it
// and its seed; false past the last.
bool InputScriptRandomRestart(unsigned int index, unsigned int& frame, uint32_t& seed);

// Recalibrates the four pad ports one by one. Safe from any thread.
void RecalibratePads();

} // namespace Controls
} // namespace Qorv
