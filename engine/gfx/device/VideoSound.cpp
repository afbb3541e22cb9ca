/*
 * Plays a movie's 16-bit sound through looping mixer voices, one for each channel, over a ring
 * buffer that Write keeps filling ahead of them. Start allocates the ring and sets the voices
 * running on silence; Write measures how far they have played, adds samples behind those still
 * waiting and silences what was played. Positions are absolute frame counts since Start, taken
 * modulo kRingFrames only to reach the ring. The ring, voices and counters are touched under the
 * audio lock once voices run, and Stop gives everything back.
 */
#include "engine/gfx/device/VideoSound.h"

#include "engine/core/memory/Memory.h"
#include "platform/Log.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cstring>

namespace Qorv {

namespace {

Memory::Token* soundToken()
{
    static Memory::Token token(Memory::kScope, "Video Sound", Memory::kCategoryGraphics, 0);
    return &token;
}

Audio::AXVPB* voiceOf(void* voice)
{
    return static_cast<Audio::AXVPB*>(voice);
}

class ScopedAudioLock
{
public:
    ScopedAudioLock() { Platform::AudioLock::Lock(); }
    ~ScopedAudioLock() { Platform::AudioLock::Unlock(); }
};

} // namespace

bool VideoSoundVoices::Start(int rate, int channels, float volume)
{
    Stop();
    if (channels < 1 || channels > static_cast<int>(kMaxChannels) || rate < 1000 || rate > 192000 ||
        !Audio::AXIsInitialized())
        return false;
    // Two bytes a sample; each channel has its own run of kRingFrames samples, one after the
    // other, not interleaved.
    const uint32_t bytes = kRingFrames * 2u * static_cast<uint32_t>(channels);
    mpRing = static_cast<uint8_t*>(Memory::Malloc(bytes, soundToken(), 32));
    const uint32_t physical = mpRing ? Audio::GetPhysicalAddress(mpRing) : Audio::kNoPhysicalAddress;
    if (physical == Audio::kNoPhysicalAddress || !Audio::GetArenaPointer(physical, bytes))
    {
        Log::Error("VideoPlayer", "no audio memory for the movie's sound: it plays silent");
        Memory::Free(mpRing);
        mpRing = nullptr;
        return false;
    }
    std::memset(mpRing, 0, bytes);
    // Voice addresses count 16-bit samples, not bytes, hence the half.
    muRingAddress = physical / 2;
    // The lead is a twentieth of a second, at most a quarter of the ring: at 48000 Hz that is 2400
    // frames if the ring holds at least 9600. Writing starts there, so the voices play silence
    // first while sound arrives.
    muLead = std::min<uint32_t>(static_cast<uint32_t>(rate) / 20, kRingFrames / 4);
    muWritten = muLead;
    muPlayed = 0;
    muCleared = kRingFrames; // the memset
    muLastPosition = 0;
    mbPaused = false;

    ScopedAudioLock lock;
    const float level = std::clamp(volume, 0.0f, 1.0f);
    for (int c = 0; c < channels; ++c)
    {
        Audio::AXVPB* voice = Audio::AXAcquireVoice(Audio::kVoicePriorityMax, nullptr, 0);
        if (!voice)
        {
            // Stop walks the voice slots, so the channels acquired before this one are released
            // too.
            miChannels = c;
            Stop();
            Log::Error("VideoPlayer", "no mixer voice for the movie's sound: it plays silent");
            return false;
        }
        mapVoices[c] = voice;
        Audio::VoiceAddr addr;
        addr.mbLooping = true;
        addr.meFormat = Audio::kFormatPcm16;
        addr.muLoopAddress = muRingAddress + c * kRingFrames;
        // The end address is the last sample itself, not one past it.
        addr.muEndAddress = addr.muLoopAddress + kRingFrames - 1;
        addr.muCurrentAddress = addr.muLoopAddress;
        Audio::AXSetVoiceAddr(voice, addr);
        Audio::AXSetVoiceSrcType(voice, Audio::kSrcLinear);
        Audio::AXSetVoiceSrcRatio(voice, static_cast<float>(rate) / static_cast<float>(Audio::kOutputRate));
        Audio::VoiceVe ve;
        ve.muVolume = static_cast<uint16_t>(level * 0x8000);
        Audio::AXSetVoiceVe(voice, ve);
        const int32_t pan = channels == 1 ? Audio::kMixPanCentre : c == 0 ? 0 : 127;
        Audio::MIXInitChannel(voice, 0, 0, Audio::kMixSilent, Audio::kMixSilent, Audio::kMixSilent, pan, 127, 0);
    }
    miChannels = channels;
    // Every channel starts in the same audio frame.
    for (int c = 0; c < channels; ++c)
        Audio::AXSetVoiceState(voiceOf(mapVoices[c]), Audio::kVoiceRun);
    Audio::MIXUpdateSettings();
    return true;
}

// Adds the distance the first voice moved since the last call to muPlayed; the modulo covers a
// wrap: from 10 frames before the ring's end to position 5 gives 15. A whole lap between calls
// would go unnoticed. It returns the position in the ring, not the total.
uint32_t VideoSoundVoices::_playedSinceStart()
{
    const uint32_t position = voiceOf(mapVoices[0])->mAddr.muCurrentAddress - muRingAddress;
    muPlayed += (position + kRingFrames - muLastPosition) % kRingFrames;
    muLastPosition = position % kRingFrames;
    return muLastPosition;
}

// Silence over frames of the ring from an absolute frame on.
void VideoSoundVoices::_clear(uint64_t from, uint32_t frames)
{
    for (int c = 0; c < miChannels; ++c)
    {
        int16_t* ring = reinterpret_cast<int16_t*>(mpRing) + c * kRingFrames;
        for (uint32_t i = 0; i < frames; ++i)
            ring[(from + i) % kRingFrames] = 0;
    }
}

void VideoSoundVoices::Write(const int16_t* interleaved, int frames)
{
    if (miChannels == 0 || frames <= 0 || !interleaved)
        return;
    ScopedAudioLock lock;
    _playedSinceStart();
    // Behind the voice: start again a lead ahead of it, over silence.
    if (muWritten < muPlayed + 1)
    {
        _clear(muPlayed, muLead);
        muWritten = muPlayed + muLead;
        muCleared = std::max(muCleared, muWritten);
    }
    // Never over what the voice has yet to play; a writer that far ahead loses the excess.
    const uint64_t room = muPlayed + kRingFrames - 1 - muWritten;
    // Room stops one frame short of a full lap: with 1000 frames waiting, kRingFrames - 1001 more
    // fit.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(frames), room));
    for (int c = 0; c < miChannels; ++c)
    {
        uint8_t* ring = mpRing + static_cast<size_t>(c) * kRingFrames * 2;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint16_t sample = static_cast<uint16_t>(interleaved[static_cast<size_t>(i) * miChannels + c]);
            uint8_t* p = ring + ((muWritten + i) % kRingFrames) * 2;
            p[0] = static_cast<uint8_t>(sample >> 8); // the mixer reads big-endian
            p[1] = static_cast<uint8_t>(sample);
        }
    }
    muWritten += count;
    // Silence over what the voice freed since the last Write.
    const uint64_t from = std::max(muWritten, muCleared);
    // One lap past the played position is the slot just played, so an underrun meets silence
    // instead of old sound. After 100 frames, slots 0 to 99 are cleared.
    const uint64_t to = muPlayed + kRingFrames;
    if (to > from)
        _clear(from, static_cast<uint32_t>(to - from));
    muCleared = std::max(muCleared, to);
}

void VideoSoundVoices::Pause(bool paused)
{
    if (miChannels == 0 || paused == mbPaused)
        return;
    mbPaused = paused;
    ScopedAudioLock lock;
    for (int c = 0; c < miChannels; ++c)
        Audio::AXSetVoiceState(voiceOf(mapVoices[c]), paused ? Audio::kVoiceStop : Audio::kVoiceRun);
    Audio::MIXUpdateSettings();
}

void VideoSoundVoices::Stop()
{
    {
        ScopedAudioLock lock;
        for (uint32_t c = 0; c < kMaxChannels; ++c)
        {
            if (!mapVoices[c])
                continue;
            Audio::AXSetVoiceState(voiceOf(mapVoices[c]), Audio::kVoiceStop);
            Audio::MIXReleaseChannel(voiceOf(mapVoices[c]));
            Audio::AXFreeVoice(voiceOf(mapVoices[c]));
            mapVoices[c] = nullptr;
        }
    }
    // The mixer reads the ring only under the lock, and no voice reads it now.
    Memory::Free(mpRing);
    mpRing = nullptr;
    // Zero channels makes Write and Pause return early until the next Start.
    miChannels = 0;
}

} // namespace Qorv
