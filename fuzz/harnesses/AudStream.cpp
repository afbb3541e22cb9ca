// Preloads and plays random streamed audio files through the offline pump.
// The first input byte picks the event's flags (bit 0 stereo, bit 1 looping,
// bit 2 PCM16) and the start sample (the rest, times 997); the second how
// many times the remaining bytes repeat to make the file (1 to 64), so that
// short inputs still reach refills and loops. Nothing may crash or leak, no
// voice may play outside its ring, and the pool must be as whole afterwards
// as it was before.
#include "engine/sound/Device.h"
#include "engine/sound/Event.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Stream.h"
#include "fuzz/Harnesses.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/sound/AudWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Qorv::Sound;

constexpr int kPreloadTicks = 12;
constexpr int kPlayTicks = 60;
constexpr uint32_t kTickFrames = 11;

// The voice's play address, in bytes, lies inside its own ring (or the
// zeroed gap after it).
void CheckInsideRing(const STRMInfo& info, const VoiceInfo* channel, const uint8_t* buffer)
{
    if (!channel || !channel->mpVoice || !buffer)
        return;
    const Qorv::Audio::VoiceAddr& addr = channel->mpVoice->mAddr;
    const uint64_t byte =
        info.muFormat == kStreamFormatAdpcm ? addr.muCurrentAddress / 2 : uint64_t(addr.muCurrentAddress) * 2;
    const uint64_t start = Qorv::Audio::GetPhysicalAddress(buffer);
    if (byte < start || byte >= start + kStreamBufferStride)
        std::abort();
}

void CheckStreams()
{
    for (uint16_t i = 0; i < Stream::GetMaxStreams(); ++i)
    {
        Stream* stream = Stream::GetStream(i);
        const STRMInfo& info = *stream->CurrentInfo();
        CheckInsideRing(info, info.mpLeft, info.mpLeftBuffer);
        CheckInsideRing(info, info.mpRight, info.mpRightBuffer);
    }
}

void Tick(Device* device)
{
    device->Flush(1.0f / 30.0f);
    for (uint32_t i = 0; i < kTickFrames; ++i)
    {
        Qorv::Audio::PumpAudioFrames(1, nullptr);
        CheckStreams();
    }
}

} // namespace

namespace QorvFuzz {

bool AudStream(const uint8_t* data, size_t size)
{
    if (size < 3)
        return false;
    const uint8_t control = data[0];
    const uint32_t repeat = 1 + data[1] % 64;
    std::vector<uint8_t> file;
    for (uint32_t r = 0; r < repeat; ++r)
        file.insert(file.end(), data + 2, data + size);
    const std::string& root = ScratchDirectory("aud_stream");
    if (!Qorv::Tools::WriteDiscFile(root, "AUDIO/BGM/Fuzz.AUD", file))
        std::abort();
    DiscScope disc(root);

    InitStruct record;
    record.uNumSFXEvents = 4;
    record.uNumStreamEvents = 4;
    record.uNumEventsPerCategory = 8;
    record.uNumEventsPerEmitter = 4;
    record.uNumEmitters = 4;
    record.uNumListeners = 1;
    record.uNumBanks = 1;
    record.uNumStreams = 3;
    record.uNumCategories = 1;
    const bool ownDevice = !SoundMgr::IsInitialized();
    if (ownDevice)
        SoundMgr::Init(record);
    const uint16_t freeStreams = Qorv::Sound::Stream::GetNumFreeStreams();
    const uint32_t freeBuffers = Qorv::Sound::Stream::GetNumFreeBuffers();
    // A sound system another test left behind may have had its mixer stopped,
    // which forgets the frame callback.
    const bool ownMixer = !Qorv::Audio::AXIsInitialized();
    if (ownMixer)
        Qorv::Audio::AXInit();
    const Qorv::Audio::AXFrameCallback previous = Qorv::Audio::AXRegisterCallback(AudioFrameCallback);
    Device* device = DeviceMgr::mpDevice;
    device->Flush(0.0f);

    const EventID owner = Event::EventStreamAllocate();
    Event* event = Event::GetEvent(owner);
    Qorv::Sound::Stream* stream = Qorv::Sound::Stream::GetStream(Qorv::Sound::Stream::AcquireStream(owner, 0));
    if (!event || !stream)
    {
        // A sound system this harness made has room for one stream. One that
        // the game left behind in a test program may have every stream event
        // taken: the seed cannot run there, which says nothing about it.
        if (ownDevice)
            std::abort();
        if (stream)
            Qorv::Sound::Stream::ReleaseStream(stream->GetIndex());
        if (event)
            event->Destroy();
        Qorv::Audio::AXRegisterCallback(previous);
        if (ownMixer)
            Qorv::Audio::AXQuit();
        return true;
    }
    event->muFlags = uint16_t(((control & 1) ? Event::kFlagStereo : 0) | ((control & 2) ? Event::kFlagLoop : 0));
    event->muStreamFormat = (control & 4) ? 1 : 0;

    StreamFileInfo info;
    std::strcpy(info.macPath, "AUDIO/BGM/Fuzz.AUD");
    info.muPosition = uint32_t(control >> 3) * 997;
    bool played = false;
    if (stream->PreLoad(&info))
    {
        for (int i = 0; i < kPreloadTicks && stream->GetStatus() == kStreamPreloading; ++i)
            Tick(device);
        if (stream->GetStatus() == kStreamReady)
        {
            stream->SetVolume(1.0f);
            stream->Play(0, true);
            played = true;
            for (int i = 0; i < kPlayTicks && stream->GetStatus() != kStreamFree; ++i)
                Tick(device);
        }
    }
    Qorv::Sound::Stream::ReleaseStream(stream->GetIndex());
    for (int i = 0; i < 3 && Qorv::Sound::Stream::GetNumFreeStreams() != freeStreams; ++i)
        Tick(device);
    if (Qorv::Sound::Stream::GetNumFreeStreams() != freeStreams ||
        Qorv::Sound::Stream::GetNumFreeBuffers() != freeBuffers)
        std::abort();
    Qorv::Audio::AXRegisterCallback(previous);
    if (ownDevice)
        SoundMgr::Shutdown();
    else if (ownMixer)
        Qorv::Audio::AXQuit();
    return played;
}

std::vector<SSeed> AudStreamSeeds()
{
    std::vector<int16_t> tone(3000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(8000.0 * std::sin(double(i) * 0.1));
    std::vector<SSeed> seeds;
    struct
    {
        const char* name;
        uint8_t control;
        Qorv::Tools::EAudFormat format;
        bool stereo;
    } kinds[] = {{"adpcm_mono_loop", 2, Qorv::Tools::EAudFormat::kAdpcm, false},
                 {"adpcm_stereo", 1, Qorv::Tools::EAudFormat::kAdpcm, true},
                 {"pcm_stereo_loop", 7, Qorv::Tools::EAudFormat::kPcm16, true},
                 {"pcm_mono", 4, Qorv::Tools::EAudFormat::kPcm16, false}};
    for (const auto& kind : kinds)
    {
        std::vector<uint8_t> file;
        Qorv::Tools::AudWriter::Write(kind.format, tone, kind.stereo ? tone : std::vector<int16_t>(), file);
        std::vector<uint8_t> bytes = {kind.control, 0};
        bytes.insert(bytes.end(), file.begin(), file.end());
        seeds.push_back({kind.name, bytes});
    }
    return seeds;
}

} // namespace QorvFuzz
