/*
 * Gives code outside the polling a narrow way to the platform's input layer: a raw read of a
 * remote, the input scripts and the pad recalibration. The functions keep no state here; what they
 * change lives in the platform layer.
 */
#include "engine/input/InputDevices.h"

#include "platform/PlatformInput.h"

#include <cstdint>

namespace Qorv {
namespace Controls {

// The header states its own count without including the platform's, so the build stops if the two
// differ.
static_assert(kRemoteChannels == PlatformInput::kRemoteChannels, "one channel per remote");

bool IsRemoteHomeDown(int channel)
{
    PlatformInput::SRemoteSample samples[PlatformInput::kMaxRemoteSamples];
    if (PlatformInput::ReadRemote(channel, samples, PlatformInput::kMaxRemoteSamples) <= 0)
        return false;
    const PlatformInput::SRemoteSample& newest = samples[0];
    const int32_t type = newest.miDeviceType;
    const bool knownType = (type >= 0 && type <= 2) || type == 251 || type == 252 || type == 255;
    // An error or an unlisted device type counts as Home not held, whatever the button bits say.
    return newest.miError == PlatformInput::kRemoteOk && knownType &&
           (newest.muButtons & PlatformInput::kRemoteHome) != 0;
}

bool LoadInputScript(const char* path)
{
    return PlatformInput::LoadScript(path);
}

const char* InputScriptError()
{
    return PlatformInput::LastScriptError();
}

bool LoadSceneInputScript(const char* path)
{
    return PlatformInput::LoadScript(path, PlatformInput::kScriptStrict | PlatformInput::kScriptHeld);
}

void StartInputScriptAtNextFrame()
{
    PlatformInput::ScriptStartAtNextPoll();
}

unsigned int InputScriptMarkCount()
{
    return PlatformInput::ScriptMarkCount();
}

const char* InputScriptMark(unsigned int index, unsigned int& frame)
{
    uint32_t at = 0;
    const char* name = PlatformInput::ScriptMark(index, at);
    // Written even when the name is null, whereas InputScriptRandomRestart leaves frame alone on
    // failure.
    frame = at;
    return name;
}

bool InputScriptRandomRestart(unsigned int index, unsigned int& frame, uint32_t& seed)
{
    uint32_t at = 0;
    if (!PlatformInput::ScriptRandomRestart(index, at, seed))
        return false;
    frame = at;
    return true;
}

void RecalibratePads()
{
    // One bit per port from the top down: port 0 is 0x80000000, port 1 is 0x40000000.
    for (int port = 0; port < PlatformInput::kPadPorts; ++port)
        PlatformInput::RecalibratePads(0x80000000u >> port);
}

} // namespace Controls
} // namespace Qorv
