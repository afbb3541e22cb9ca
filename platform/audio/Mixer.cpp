#include "platform/audio/Mixer.h"

namespace Qorv {
namespace Audio {

void AIInit(void*)
{}
void AXInit()
{}
void MIXInit()
{}
void AXQuit()
{}
bool AXIsInitialized()
{
    return false;
}
AXFrameCallback AXRegisterCallback(AXFrameCallback)
{
    return nullptr;
}
AXExceedCallback AXRegisterExceedCallback(AXExceedCallback)
{
    return nullptr;
}
AXVPB* AXAcquireVoice(uint32_t, AXVoiceCallback, uintptr_t)
{
    return nullptr;
}
void AXFreeVoice(AXVPB*)
{}
void AXSetVoicePriority(AXVPB*, uint32_t)
{}
void AXSetVoiceState(AXVPB*, uint32_t)
{}
void AXSetVoiceType(AXVPB*, uint32_t)
{}
void AXSetVoiceAddr(AXVPB*, const VoiceAddr&)
{}
void AXSetVoiceLoopAddr(AXVPB*, uint32_t)
{}
void AXSetVoiceEndAddr(AXVPB*, uint32_t)
{}
void AXSetVoiceAdpcm(AXVPB*, const VoiceAdpcm&)
{}
void AXSetVoiceAdpcmLoop(AXVPB*, const VoiceAdpcmLoop&)
{}
void AXSetVoiceSrcType(AXVPB*, uint32_t)
{}
void AXSetVoiceSrc(AXVPB*, const VoiceSrc&)
{}
void AXSetVoiceSrcRatio(AXVPB*, float)
{}
void AXSetVoiceMix(AXVPB*, const VoiceMix&)
{}
void AXSetVoiceVe(AXVPB*, const VoiceVe&)
{}
uint32_t AXRateRatio(uint32_t sampleRate)
{
    return uint32_t(uint64_t(sampleRate) * 65536 / kOutputRate);
}
void MIXInitChannel(AXVPB*, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{}
void MIXReleaseChannel(AXVPB*)
{}
void MIXSetInput(AXVPB*, int32_t)
{}
void MIXSetFader(AXVPB*, int32_t)
{}
void MIXSetPan(AXVPB*, int32_t)
{}
void MIXSetAuxA(AXVPB*, int32_t)
{}
void MIXUpdateSettings()
{}
float MIXLevelToGain(int32_t)
{
    return 0.0f;
}

} // namespace Audio
} // namespace Qorv
