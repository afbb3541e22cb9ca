// Plays random DSP-ADPCM and PCM16 data under random voice headers through the
// offline pump, with the reverb on aux A. The input is a header (below) and
// the sample data, which is placed in a small audio arena of its own; the
// addresses may point anywhere. Nothing may crash, read outside the arena or
// hang, and the mix stays finite.
#include "platform/audio/Mixer.h"
#include "fuzz/Harnesses.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AuxEffects.h"
#include "tools/lib/sound/AdpcmEncoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace Qorv::Audio;

// flags: bit 0 PCM16, bit 1 looping, bit 2 stream type, bit 3 linear converter;
// then predictor/scale, loop predictor/scale, ratio (16.16, 4 bytes),
// current, loop and end addresses (4 bytes each, relative to the data's
// first nibble or sample; the high bit makes them absolute), 16 coefficients.
constexpr size_t kHeaderBytes = 1 + 1 + 1 + 4 + 12 + 32;
constexpr uint32_t kFrames = 24;
constexpr uint32_t kDataAt = 64;

uint32_t Big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

namespace QorvFuzz {

bool Mixer(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes)
        return false;
    // The harness needs the mixer to itself, and quitting it at the end
    // forgets every voice and callback: in a test program where a game's
    // sound system left the mixer running, a run would pull it from under
    // that system. The seed cannot run there, which says nothing about it.
    if (AXIsInitialized())
        return true;
    const uint8_t flags = data[0];
    std::vector<uint8_t> arena(kDataAt + (size - kHeaderBytes) + 64, 0);
    std::memcpy(arena.data() + kDataAt, data + kHeaderBytes, size - kHeaderBytes);
    SetAudioArena(arena.data(), uint32_t(arena.size()));
    AXQuit();
    AXInit();
    ReverbStd reverb;
    reverb.mfMix = 1.0f;
    AXFXReverbStdInit(&reverb);
    AXRegisterAuxACallback(AXFXReverbStdCallback, &reverb);

    Qorv::Platform::AudioLock::Lock();
    AXVPB* voice = AXAcquireVoice(15, nullptr, 0);
    const bool pcm = flags & 1;
    const uint32_t base = pcm ? kDataAt / 2 : kDataAt * 2;
    auto address = [&](const uint8_t* p) {
        const uint32_t value = Big32(p);
        return (value & 0x80000000u) ? value & 0x7FFFFFFFu : base + value;
    };
    VoiceAddr addr;
    addr.meFormat = pcm ? kFormatPcm16 : kFormatAdpcm;
    addr.mbLooping = flags & 2;
    addr.muCurrentAddress = address(data + 7);
    addr.muLoopAddress = address(data + 11);
    addr.muEndAddress = address(data + 15);
    AXSetVoiceAddr(voice, addr);
    AXSetVoiceType(voice, (flags & 4) ? kVoiceTypeStream : kVoiceTypeNormal);
    VoiceAdpcm adpcm;
    for (int i = 0; i < 16; ++i)
        adpcm.maCoefficients[i] = int16_t(data[19 + i * 2] << 8 | data[20 + i * 2]);
    adpcm.muPredScale = data[1];
    AXSetVoiceAdpcm(voice, adpcm);
    VoiceAdpcmLoop loop;
    loop.muPredScale = data[2];
    AXSetVoiceAdpcmLoop(voice, loop);
    AXSetVoiceSrcType(voice, (flags & 8) ? kSrcLinear : kSrcNone);
    VoiceSrc src;
    src.muRatio = Big32(data + 3);
    AXSetVoiceSrc(voice, src);
    MIXInitChannel(voice, 0, 0, 0, kMixSilent, kMixSilent, kMixPanCentre, 127, 0);
    AXSetVoiceState(voice, kVoiceRun);
    Qorv::Platform::AudioLock::Unlock();

    std::vector<int16_t> out(size_t(kFrames) * kFrameSamples * 2);
    PumpAudioFrames(kFrames, out.data());

    AXFXReverbStdShutdown(&reverb);
    AXQuit();
    SetAudioArena(nullptr, 0);
    return true;
}

std::vector<SSeed> MixerSeeds()
{
    std::vector<int16_t> pcm(700);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000.0 * std::sin(double(i) * 0.2));
    const auto encoding = Qorv::Tools::EncodeAdpcm(pcm, 140);
    auto header = [&](uint8_t flags, uint32_t ratio, uint32_t loop, uint32_t end) {
        std::vector<uint8_t> bytes = {flags, uint8_t(encoding.muPredScale), uint8_t(encoding.muLoopPredScale)};
        PutBig32(bytes, ratio);
        PutBig32(bytes, 2);
        PutBig32(bytes, loop);
        PutBig32(bytes, end);
        for (int i = 0; i < 16; ++i)
        {
            bytes.push_back(uint8_t(uint16_t(Qorv::Tools::AdpcmCoefficients()[i]) >> 8));
            bytes.push_back(uint8_t(Qorv::Tools::AdpcmCoefficients()[i]));
        }
        return bytes;
    };
    std::vector<uint8_t> oneShot = header(8, 0xB066, 2, AdpcmNibbleOfSample(699));
    oneShot.insert(oneShot.end(), encoding.data.begin(), encoding.data.end());
    std::vector<uint8_t> looping = header(2 | 4 | 8, 0x18000, AdpcmNibbleOfSample(140), AdpcmNibbleOfSample(699));
    looping.insert(looping.end(), encoding.data.begin(), encoding.data.end());
    std::vector<uint8_t> pcm16 = header(1 | 2, 0x10000, 0, 699);
    pcm16[10] = 0; // current address: the first sample
    for (int16_t s : pcm)
    {
        pcm16.push_back(uint8_t(uint16_t(s) >> 8));
        pcm16.push_back(uint8_t(s));
    }
    return {{"adpcm_one_shot", oneShot}, {"adpcm_stream_loop", looping}, {"pcm16_loop", pcm16}};
}

} // namespace QorvFuzz
