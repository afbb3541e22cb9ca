#include "engine/sound/VoiceBackend.h"

namespace Qorv {
namespace Sound {

namespace {

VoiceBackend* spInstalled = nullptr;

} // namespace

void VoiceBackend::Install(VoiceBackend* backend)
{
    spInstalled = backend;
}

VoiceBackend& VoiceBackend::Get()
{
    static VoiceBackend sNull;
    return spInstalled ? *spInstalled : sNull;
}

void StopAllHwVoices()
{
    VoiceBackend::Get().StopAllHwVoices();
}

} // namespace Sound
} // namespace Qorv
