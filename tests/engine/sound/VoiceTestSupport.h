#pragma once
// A mixer that records what hardware voices and effects ask of it, and a
// fixture that starts the sound engine on it with the real voices and a
// loaded bank, so that tests step audio frames by calling the frame callback.
#include "engine/sound/MixerBackend.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Qorv {
namespace Sound {
class Bank;
class EventSFX;
} // namespace Sound
} // namespace Qorv

namespace Qorv {
namespace Tools {
class BankWriter;
}
} // namespace Qorv

namespace QorvTest {

class RecordingMixer : public Qorv::Sound::MixerBackend
{
public:
    struct MixerVoice
    {
        Qorv::Audio::AXVPB mVpb;
        bool mbHeld = false;
        uint32_t muType = 0;
        Qorv::Audio::VoiceAddr mAddr;
        Qorv::Audio::VoiceAdpcm mAdpcm;
        Qorv::Audio::VoiceAdpcmLoop mLoop;
        bool mbLoopSet = false;
        uint32_t muSrcType = 0;
        Qorv::Audio::VoiceSrc mSrc;
        float mfRatio = 0.0f; // the last SetVoiceSrcRatio
        int32_t miInput = 0, miFader = 0, miPan = 0, miAux = 0;
        std::vector<int32_t> maFaders; // every SetFader, in order
    };
    static constexpr uint32_t kVoices = 64;

    Qorv::Audio::AXVPB* AcquireVoice(uint32_t priority, Qorv::Audio::AXVoiceCallback dropped,
                                     uintptr_t context) override;
    void FreeVoice(Qorv::Audio::AXVPB* voice) override;
    void SetVoiceState(Qorv::Audio::AXVPB* voice, uint32_t state) override { voice->muState = state; }
    void SetVoiceType(Qorv::Audio::AXVPB* voice, uint32_t type) override { Of(voice).muType = type; }
    void SetVoiceAddr(Qorv::Audio::AXVPB* voice, const Qorv::Audio::VoiceAddr& addr) override;
    void SetVoiceAdpcm(Qorv::Audio::AXVPB* voice, const Qorv::Audio::VoiceAdpcm& adpcm) override
    {
        Of(voice).mAdpcm = adpcm;
    }
    void SetVoiceAdpcmLoop(Qorv::Audio::AXVPB* voice, const Qorv::Audio::VoiceAdpcmLoop& loop) override;
    void SetVoiceSrcType(Qorv::Audio::AXVPB* voice, uint32_t type) override { Of(voice).muSrcType = type; }
    void SetVoiceSrc(Qorv::Audio::AXVPB* voice, const Qorv::Audio::VoiceSrc& src) override { Of(voice).mSrc = src; }
    void SetVoiceSrcRatio(Qorv::Audio::AXVPB* voice, float ratio) override { Of(voice).mfRatio = ratio; }
    void SetVoiceMix(Qorv::Audio::AXVPB*, const Qorv::Audio::VoiceMix&) override {}
    void SetVoiceVe(Qorv::Audio::AXVPB*, const Qorv::Audio::VoiceVe&) override {}
    void InitChannel(Qorv::Audio::AXVPB* voice, int32_t input, int32_t aux, int32_t pan, int32_t,
                     int32_t fader) override;
    void ReleaseChannel(Qorv::Audio::AXVPB*) override {}
    void SetInput(Qorv::Audio::AXVPB* voice, int32_t level) override { Of(voice).miInput = level; }
    void SetFader(Qorv::Audio::AXVPB* voice, int32_t level) override;
    void SetPan(Qorv::Audio::AXVPB* voice, int32_t pan) override;
    void SetAuxA(Qorv::Audio::AXVPB* voice, int32_t level) override { Of(voice).miAux = level; }
    void UpdateSettings() override {}

    // Effects: a log of calls; Init succeeds unless told otherwise, and a delay
    // of 0 ms is refused as the library does.
    void RegisterAuxACallback(Qorv::Audio::AXAuxCallback callback, void* context) override;
    int ReverbInit(Qorv::Audio::ReverbStd* reverb, bool surround) override;
    int ReverbShutdown(Qorv::Audio::ReverbStd*, bool) override;
    int ReverbSettings(Qorv::Audio::ReverbStd*, bool) override;
    int DelayInit(Qorv::Audio::Delay* delay) override;
    int DelayShutdown(Qorv::Audio::Delay*) override;
    int DelaySettings(Qorv::Audio::Delay*) override;

    MixerVoice& Of(const Qorv::Audio::AXVPB* voice) { return maVoices[voice->muIndex]; }
    uint32_t HeldCount() const;
    // The mixer takes the voice away, as it does for a voice of higher priority.
    void Drop(Qorv::Audio::AXVPB* voice);

    MixerVoice maVoices[kVoices];
    uint32_t muAvailable = kVoices; // voices the mixer will still hand out
    uint32_t muFreed = 0;
    bool mbRefuseInit = false;
    std::vector<std::string> mEffectLog;
    Qorv::Audio::AXAuxCallback mpfAuxCallback = nullptr;
    void* mpAuxContext = nullptr;

private:
    Qorv::Audio::AXVoiceCallback mpfDropped = nullptr;
};

class VoiceTest : public testing::Test
{
protected:
    enum ESample : int
    {
        kBlip = 0,    // 1 kHz at 22,050 Hz, 0.15 s, one-shot
        kHum = 1,     // 220 Hz at 32,000 Hz, 1 s, its own loop
        kMissing = 5, // past the bank's table
    };

    // Where the fixture's bank lies on the scratch disc (without ".vbk").
    static constexpr const char* kDemoBankPath = "AUDIO/VBK/ENG/Demo";

    void SetUp() override;
    void TearDown() override;
    // The demo disc's bank, as the data tools build it.
    static const Qorv::Tools::BankWriter& DemoBank();

    // An SFX event on the bank, started: it holds a voice and, unless the
    // sample cannot play or no hardware voice is left, a Starting one.
    Qorv::Sound::EventSFX* Play(int sample, uint32_t priority = 50, uint16_t flags = 0);
    // The envelope every later Play gives its event.
    void SetEnvelope(float attack, float decay, float sustainTime, float release, float sustainLevel);
    void Frames(uint32_t count = 1);
    void Flush();
    // The mixer voice behind an event's voice (null without one).
    RecordingMixer::MixerVoice* MixerVoiceOf(const Qorv::Sound::EventSFX* event);

    RecordingMixer mMixer;
    DiscScratch mDisc;
    Qorv::Sound::Bank* mpBank = nullptr;
    float mafEnvelope[5] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f}; // no envelope
};

} // namespace QorvTest
