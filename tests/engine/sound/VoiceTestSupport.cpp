/*
 * Implements a mixer that plays nothing and records what it is told, and the fixture that runs the
 * sound engine on it. Each acquired voice is a slot in a fixed array, found again through the
 * index in its AXVPB, and the setters write their values into that slot for tests to read. SetUp
 * installs the mixer, starts the engine, writes a generated bank to a scratch disc and loads it;
 * TearDown shuts the engine down before removing the mixer. Since no sound is rendered, time moves
 * only when a test calls Frames or Flush, and a sample's end has to be simulated.
 */
#include "tests/engine/sound/VoiceTestSupport.h"

#include "tests/engine/sound/SoundEngineTestSupport.h"

#include "engine/sound/Bank.h"
#include "engine/sound/Device.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Voice.h"
#include "tools/lib/sound/BankSource.h"
#include "tools/lib/sound/BankWriter.h"

using namespace Qorv::Sound;
namespace Audio = Qorv::Audio;

namespace QorvTest {

// ---- the recording mixer

Audio::AXVPB* RecordingMixer::AcquireVoice(uint32_t priority, Audio::AXVoiceCallback dropped, uintptr_t context)
{
    // Checked apart from the slots, so a test can lower muAvailable to have the mixer refuse
    // voices while slots are still unheld.
    if (muAvailable == 0)
        return nullptr;
    for (uint32_t i = 0; i < kVoices; ++i)
    {
        if (maVoices[i].mbHeld)
            continue;
        --muAvailable;
        // Clears what the previous owner recorded. A pointer kept from before a reuse stays valid
        // but then shows the new owner's values.
        maVoices[i] = MixerVoice();
        maVoices[i].mbHeld = true;
        maVoices[i].mVpb.muIndex = i;
        maVoices[i].mVpb.muPriority = priority;
        maVoices[i].mVpb.muUserContext = context;
        // One callback is kept for the whole mixer, the latest one passed, so Drop is right only
        // while all voices are acquired with the same function.
        mpfDropped = dropped;
        return &maVoices[i].mVpb;
    }
    return nullptr;
}

void RecordingMixer::FreeVoice(Audio::AXVPB* voice)
{
    EXPECT_TRUE(Of(voice).mbHeld) << "voice " << voice->muIndex << " freed twice";
    Of(voice).mbHeld = false;
    voice->muState = Audio::kVoiceStop;
    ++muAvailable;
    ++muFreed;
}

void RecordingMixer::SetVoiceAddr(Audio::AXVPB* voice, const Audio::VoiceAddr& addr)
{
    Of(voice).mAddr = addr;
    voice->mAddr = addr;
}

void RecordingMixer::SetVoiceAdpcmLoop(Audio::AXVPB* voice, const Audio::VoiceAdpcmLoop& loop)
{
    Of(voice).mLoop = loop;
    Of(voice).mbLoopSet = true;
}

// The fader set here is not added to maFaders, which lists SetFader calls alone. Tests that count
// envelope steps rely on this.
void RecordingMixer::InitChannel(Audio::AXVPB* voice, int32_t input, int32_t aux, int32_t pan, int32_t, int32_t fader)
{
    MixerVoice& mixerVoice = Of(voice);
    mixerVoice.miInput = input;
    mixerVoice.miAux = aux;
    mixerVoice.miPan = pan;
    mixerVoice.miFader = fader;
}

void RecordingMixer::SetFader(Audio::AXVPB* voice, int32_t level)
{
    Of(voice).miFader = level;
    Of(voice).maFaders.push_back(level);
}

void RecordingMixer::SetPan(Audio::AXVPB* voice, int32_t pan)
{
    Of(voice).miPan = pan;
}

void RecordingMixer::RegisterAuxACallback(Audio::AXAuxCallback callback, void* context)
{
    mpfAuxCallback = callback;
    mpAuxContext = context;
    mEffectLog.push_back(callback ? "register" : "unregister");
}

// The call is logged even when it is refused, so a test can see the attempt and what followed it.
// A result of 0 means failure.
int RecordingMixer::ReverbInit(Audio::ReverbStd*, bool surround)
{
    mEffectLog.push_back(surround ? "reverb init dpl2" : "reverb init");
    return mbRefuseInit ? 0 : 1;
}

int RecordingMixer::ReverbShutdown(Audio::ReverbStd*, bool)
{
    mEffectLog.push_back("reverb shutdown");
    return 1;
}

int RecordingMixer::ReverbSettings(Audio::ReverbStd*, bool)
{
    mEffectLog.push_back("reverb settings");
    return 1;
}

int RecordingMixer::DelayInit(Audio::Delay* delay)
{
    mEffectLog.push_back("delay init");
    return !mbRefuseInit && delay->muDelay[0] != 0;
}

int RecordingMixer::DelayShutdown(Audio::Delay*)
{
    mEffectLog.push_back("delay shutdown");
    return 1;
}

int RecordingMixer::DelaySettings(Audio::Delay*)
{
    mEffectLog.push_back("delay settings");
    return 1;
}

uint32_t RecordingMixer::HeldCount() const
{
    uint32_t count = 0;
    for (const MixerVoice& voice : maVoices)
        count += voice.mbHeld ? 1 : 0;
    return count;
}

// Runs the callback while the slot is still marked held, then takes it back without raising
// muFreed, so tests can tell a drop from a free. The callback must not call FreeVoice, or the
// voice would be counted as available twice.
void RecordingMixer::Drop(Audio::AXVPB* voice)
{
    voice->muState = Audio::kVoiceStop;
    if (mpfDropped)
        mpfDropped(voice);
    Of(voice).mbHeld = false;
    ++muAvailable;
}

// ---- the fixture

namespace {

// The demo disc's bank source.
constexpr const char* kDemoBankSource = R"({ "samples": [
    { "name": "blip", "tone": 1000, "rate": 22050, "seconds": 0.15, "amplitude": 0.5, "fade": 0.005 },
    { "name": "hum", "tone": 220, "rate": 32000, "seconds": 1, "amplitude": 0.4, "loop": true } ] })";

} // namespace

void VoiceTest::SetUp()
{
    // Must precede Init, so that the engine finds the recording mixer from its first call on.
    MixerBackend::Install(&mMixer);
    SoundMgr::Init(GameSoundRecord());

    const Qorv::Tools::BankWriter& writer = DemoBank();
    // The kBlip and kHum indices follow the order of the samples in the bank source, and kMissing
    // relies on there being far fewer than six.
    ASSERT_EQ(2u, writer.GetSampleCount());
    static const std::vector<uint8_t> sImage = writer.BuildImage();
    mDisc.Write(std::string(kDemoBankPath) + kBankFileExtension, sImage);
    mDisc.Mount();
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    mpBank = SoundMgr::BankAllocate();
    ASSERT_NE(nullptr, mpBank);
    ASSERT_TRUE(mpBank->Load(kDemoBankPath, table.data(), uint32_t(table.size()), 0, false));
}

const Qorv::Tools::BankWriter& VoiceTest::DemoBank()
{
    // Encoding is slow under the sanitizers: once for every test.
    static const Qorv::Tools::BankWriter sWriter = [] {
        Qorv::Tools::BankWriter writer;
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda
        // returns the writer.
        EXPECT_TRUE(Qorv::Tools::BankSource::Build(kDemoBankSource, "", writer, error)) << error;
        return writer;
    }();
    return sWriter;
}

void VoiceTest::TearDown()
{
    // The engine goes down while mMixer is still installed, so voices it gives back reach the
    // mixer that handed them out.
    SoundMgr::Shutdown();
    MixerBackend::Install(nullptr);
}

// Priority, sample and envelope are set before Start, since Start is where the voice is chosen and
// the mixer voice set up. Returns null when no event can be allocated.
EventSFX* VoiceTest::Play(int sample, uint32_t priority, uint16_t flags)
{
    EventSFX* event = static_cast<EventSFX*>(SoundMgr::EventSFXAllocate(0, flags, nullptr));
    if (!event)
        return nullptr;
    event->SetSample(mpBank, sample);
    event->muPriority = priority;
    event->SetADSR(mafEnvelope[0], mafEnvelope[1], mafEnvelope[2], mafEnvelope[3], mafEnvelope[4]);
    event->Start();
    return event;
}

// Affects later Play calls, not events already started. A negative sustain time holds the level
// until Stop.
void VoiceTest::SetEnvelope(float attack, float decay, float sustainTime, float release, float sustainLevel)
{
    mafEnvelope[0] = attack;
    mafEnvelope[1] = decay;
    mafEnvelope[2] = sustainTime;
    mafEnvelope[3] = release;
    mafEnvelope[4] = sustainLevel;
}

void VoiceTest::Frames(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        AudioFrameCallback();
}

// Updates the engine's events by a thirtieth of a second but runs no audio frame, so a test needs
// both Frames and Flush to see a sound through to its finished event.
void VoiceTest::Flush()
{
    DeviceMgr::mpDevice->Flush(1.0f / 30.0f);
}

// The slot lives as long as the fixture, so tests can fetch it before a Stop and go on reading it
// once the voice has let go of its record. Meaningful only while mMixer is the installed backend.
RecordingMixer::MixerVoice* VoiceTest::MixerVoiceOf(const EventSFX* event)
{
    const Voice* voice = event ? event->GetVoice() : nullptr;
    const VoiceInfo* record = voice ? voice->GetHwVoice() : nullptr;
    return record && record->mpVoice ? &mMixer.Of(record->mpVoice) : nullptr;
}

} // namespace QorvTest
