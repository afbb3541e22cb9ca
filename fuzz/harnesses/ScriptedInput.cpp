// Loads arbitrary bytes as a scripted input file, then plays every input it
// holds onto the devices and reads them back as the game's poll does.
#include "fuzz/Harnesses.h"
#include "platform/PlatformInput.h"
#include "platform/input/InputBackends.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/text/InputScriptWriter.h"

#include <cstdlib>

namespace QorvFuzz {

bool ScriptedInput(const uint8_t* data, size_t size)
{
    namespace Input = Qorv::PlatformInput;
    const std::string& directory = ScratchDirectory("scripted_input");
    if (!Qorv::Tools::WriteDiscFile(directory, "fuzz.input", data, size))
        std::abort();
    const Input::EBackend previous = Input::GetBackend();
    const bool accepted = Input::LoadScript((directory + "/fuzz.input").c_str());
    if (accepted)
    {
        for (int frame = 0; frame < 4; ++frame)
            Input::BeginPoll();
        Input::ScriptApplyFrame(UINT32_MAX); // whatever frames the rest are timed for
        Input::SRemoteSample samples[16];
        for (int channel = 0; channel < 4; ++channel)
            Input::ReadRemote(channel, samples, 16);
        Input::SPadStatus pads[Input::kPadPorts];
        Input::ReadPads(pads);
    }
    Input::ScriptReset();
    Input::SelectBackend(previous);
    return accepted;
}

std::vector<SSeed> ScriptedInputSeeds()
{
    Qorv::Tools::InputScriptWriter script;
    script.Comment("press A on the remote, then tilt and point");
    script.Add(0, "remote0", "a", 1);
    script.Add(2, "remote0", "accel.x", 0.5f);
    script.Add(2, "remote0", "pointer.x", -0.25f);
    script.Add(2, "remote0", "pointer.valid", 1);
    script.Add(3, "remote1", "connect", 1);
    script.Add(3, "remote1", "stick.y", -1);
    script.Add(5, "pad0", "connect", 1);
    script.Add(5, "pad0", "start", 1);
    script.Add(6, "pad0", "stick.x", 40);
    script.Add(9, "remote0", "a", 0);
    return {{"remote-and-pad.input", TextBytes(script.Text())}};
}

} // namespace QorvFuzz
