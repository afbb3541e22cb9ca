#include "platform/audio/AudioOutput.h"

namespace Qorv {
namespace Audio {

bool StartAudioOutput(const AudioOutputConfig&)
{
    return true;
}
void StopAudioOutput()
{}
bool IsAudioOutputRunning()
{
    return false;
}
bool IsAudioOutputThreaded()
{
    return false;
}
void ServeAudioOutput()
{}
void SetAudioServeHook(void (*)())
{}
void PumpAudioFrames(uint32_t, int16_t*)
{}
uint64_t GetAudioFrameCount()
{
    return 0;
}
void AudioWaitMilliseconds(uint32_t)
{}

} // namespace Audio
} // namespace Qorv
