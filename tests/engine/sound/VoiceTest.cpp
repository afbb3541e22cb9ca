/*
 * Checks how a sound event's voice drives a mixer voice: unit conversions, voice stealing, start
 * parameters, envelopes, pausing, dropping and rendered output. An event owns a Voice, the Voice
 * points to a VoiceInfo record while it sounds, and the record points to the mixer voice. Most
 * tests run against a recording mixer and step time by hand: Frames advances the records and their
 * envelopes, Flush lets events notice that their voice has ended. The order matters, since a
 * started voice runs from the next frame and a stopped one gives its mixer voice back on a later
 * frame. The last two tests install the platform mixer and measure the samples it renders.
 */
#include "engine/sound/Voice.h"

#include "engine/sound/Bank.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioOutput.h"
#include "tests/engine/sound/VoiceTestSupport.h"
#include "tools/lib/sound/BankWriter.h"

#include <cmath>
#include <vector>

using namespace Qorv::Sound;
namespace Audio = Qorv::Audio;
using QorvTest::RecordingMixer;
using QorvTest::VoiceTest;

namespace {

struct LevelCase
{
    float mfLevel;
    int16_t miDecibels;
};

struct PanCase
{
    float mfPan;
    int32_t miMix;
};

// Null both for an event without a voice and for a voice already detached from its record, so a
// null result after Stop does not mean that the mixer voice has been freed.
VoiceInfo* RecordOf(const EventSFX* event)
{
    const Voice* voice = event->GetVoice();
    return voice ? voice->GetHwVoice() : nullptr;
}

} // namespace

TEST(VoiceConversion, LevelsPanAndFramesFollowTheMixersScales)
{
    // The scale is tenths of a decibel: 0.001 is -60 dB and expects -599, 2.0 is +6.02 dB and
    // expects 60. Zero, negative levels and NaN share the floor of -1199, and infinity is held at
    // the int16_t maximum instead of wrapping.
    const LevelCase levels[] = {{1.0f, 0},      {0.5f, -59}, {0.000001f, -1199}, {0.0f, -1199},
                                {-3.0f, -1199}, {2.0f, 60},  {0.001f, -599}};
    for (const LevelCase& c : levels)
        EXPECT_EQ(c.miDecibels, LinearToDecibels(c.mfLevel)) << "level " << c.mfLevel;
    EXPECT_EQ(-1199, LinearToDecibels(std::nanf("")));
    EXPECT_EQ(32767, LinearToDecibels(INFINITY));

    // The expected values fit 64 + 64 * pan held to 0..127: 0.5 gives 96, and full right would
    // give 128 but stops at 127.
    const PanCase pans[] = {{-1.0f, 0}, {0.0f, 64}, {1.0f, 127}, {-2.0f, 0}, {3.0f, 127}, {0.5f, 96}};
    for (const PanCase& c : pans)
        EXPECT_EQ(c.miMix, PanToMix(c.mfPan)) << "pan " << c.mfPan;

    // An audio frame lasts 3 ms and the count is rounded to the nearest frame: 0.1 s is 33.3 and
    // gives 33, 0.8 s is 266.7 and gives 267. Negative times give 0 rather than wrapping to a huge
    // unsigned count.
    EXPECT_EQ(33u, SecondsToAudioFrames(0.1f));
    EXPECT_EQ(200u, SecondsToAudioFrames(0.6f));
    EXPECT_EQ(267u, SecondsToAudioFrames(0.8f));
    EXPECT_EQ(0u, SecondsToAudioFrames(-1.0f));
}

TEST_F(VoiceTest, StealingTakesTheLowestIndexedVoiceOfLowerPriorityAndNeverFromTenThousand)
{
    struct Case
    {
        uint32_t muHeld;
        uint32_t muAsker;
        bool mbTakes;
    };
    // An asker needs a strictly higher priority, so 50 does not take from 50 but 51 does. A holder
    // at 10000 keeps its voice even against the largest uint32_t, while 9999 still loses it.
    const Case cases[] = {{50, 50, false}, {50, 51, true}, {10000, 0xFFFFFFFFu, false}, {9999, 0xFFFFFFFFu, true}};
    for (const Case& c : cases)
    {
        SoundMgr::Reset(false);
        Frames();
        std::vector<EventSFX*> holders;
        for (uint32_t i = 0; i < Voice::kNumSFXVoices; ++i)
        {
            holders.push_back(Play(kBlip, c.muHeld));
            // Voices are handed out from index 0 upward. This also proves that the previous case
            // left none occupied, without which the stealing result below would mean nothing.
            ASSERT_EQ(i, holders.back()->GetVoiceIndex());
        }
        EventSFX* asker = Play(kBlip, c.muAsker);
        if (c.mbTakes)
        {
            EXPECT_EQ(0u, asker->GetVoiceIndex()) << c.muHeld << " against " << c.muAsker;
            // The robbed event loses its voice and finishes at once, without waiting for a Flush.
            // An asker that finds nothing to steal is muted instead of finished.
            EXPECT_EQ(kNoVoice, holders[0]->GetVoiceIndex());
            EXPECT_EQ(kEventFinished, holders[0]->GetStatus());
            EXPECT_EQ(1u, holders[1]->GetVoiceIndex());
        }
        else
        {
            EXPECT_EQ(kNoVoice, asker->GetVoiceIndex()) << c.muHeld << " against " << c.muAsker;
            EXPECT_EQ(kEventMuted, asker->GetStatus());
        }
    }
}

// The envelope's release keeps the stopped voice's record fading, yet the Voice itself reads
// Stopped immediately and can be taken. Priority 1 could not steal from holders at 50, so getting
// index 7 shows that stopped voices are looked for first.
TEST_F(VoiceTest, StoppedVoiceIsReusedBeforeAnyStealingWhateverThePriority)
{
    SetEnvelope(0.1f, 0.1f, -1.0f, 0.1f, 1.0f);
    std::vector<EventSFX*> holders;
    for (uint32_t i = 0; i < Voice::kNumSFXVoices; ++i)
        holders.push_back(Play(kBlip, 50));
    Frames();
    ASSERT_EQ(0u, Voice::GetNumFreeVoices());

    holders[7]->Stop();
    EXPECT_EQ(kVoiceStopped, Voice::GetVoice(7)->GetStatus());
    EventSFX* low = Play(kBlip, 1);
    EXPECT_EQ(7u, low->GetVoiceIndex());
    EXPECT_EQ(kEventFinished, holders[7]->GetStatus());
}

TEST_F(VoiceTest, EnableHandsTheMixerTheSampleAtNibbleAddressesAndItsRate)
{
    // Built by hand because Play sets neither volume nor pitch, and both must be in place before
    // Start for the mixer to receive them with the voice.
    EventSFX* blip = static_cast<EventSFX*>(SoundMgr::EventSFXAllocate(0, 0, nullptr));
    blip->SetSample(mpBank, kBlip);
    blip->mfVolume = 0.5f;
    blip->mfPitch = 2.0f;
    blip->Start();
    ASSERT_EQ(kVoiceStarting, blip->GetVoice()->GetStatus());
    const RecordingMixer::MixerVoice* mixer = MixerVoiceOf(blip);
    ASSERT_NE(nullptr, mixer);

    SampleInfo info;
    ASSERT_TRUE(mpBank->GetSampleInfo(kBlip, info));
    ADPCMInfo adpcm;
    ASSERT_TRUE(mpBank->GetADPCMInfo(kBlip, adpcm));
    // ADPCM data is addressed in 4-bit nibbles, so the physical byte address is doubled before the
    // sample's own nibble offsets are added.
    const uint32_t base = Audio::GetPhysicalAddress(mpBank->GetSampleData(kBlip)) * 2;
    // The source ratio is 16.16 fixed point and leaves the pitch out: 22050 / 32000 * 65536 =
    // 45158.4, cut to 0xB066. The float ratio checked below includes the pitch of 2 and comes to
    // 1.378.
    EXPECT_EQ(0xB066u, mixer->mSrc.muRatio);
    EXPECT_EQ(Audio::kSrcLinear, mixer->muSrcType);
    EXPECT_FLOAT_EQ(2.0f * 22050.0f / 32000.0f, mixer->mfRatio);
    EXPECT_EQ(Audio::kVoiceTypeNormal, mixer->muType);
    EXPECT_FALSE(mixer->mAddr.mbLooping);
    EXPECT_EQ(Audio::kFormatAdpcm, mixer->mAddr.meFormat);
    EXPECT_EQ(base + info.muStart, mixer->mAddr.muCurrentAddress);
    EXPECT_EQ(base + info.muStart, mixer->mAddr.muLoopAddress);
    EXPECT_EQ(base + info.muEnd, mixer->mAddr.muEndAddress);
    EXPECT_EQ(adpcm.muPredScale, mixer->mAdpcm.muPredScale);
    EXPECT_EQ(adpcm.maCoefficients[3], mixer->mAdpcm.maCoefficients[3]);
    EXPECT_FALSE(mixer->mbLoopSet);
    // The event's level reaches the mixer with the voice, not a frame later.
    EXPECT_EQ(-59, mixer->miInput);
    EXPECT_EQ(Audio::kMixPanCentre, mixer->miPan);
    EXPECT_EQ(Audio::kMixSilent, mixer->miFader); // the default envelope fades in
    EXPECT_EQ(0u, mixer->mVpb.muState);           // the next audio frame runs it

    // A looping event on a sample with its own loop plays that loop; on a
    // one-shot sample it loops over the whole sample.
    EventSFX* hum = Play(kHum, 50, Event::kFlagLoop);
    const RecordingMixer::MixerVoice* humMixer = MixerVoiceOf(hum);
    ASSERT_NE(nullptr, humMixer);
    ASSERT_TRUE(mpBank->GetSampleInfo(kHum, info));
    ASSERT_TRUE(mpBank->GetADPCMInfo(kHum, adpcm));
    const uint32_t humBase = Audio::GetPhysicalAddress(mpBank->GetSampleData(kHum)) * 2;
    EXPECT_EQ(0x10000u, humMixer->mSrc.muRatio);
    EXPECT_TRUE(humMixer->mAddr.mbLooping);
    EXPECT_EQ(humBase + info.muLoopStart, humMixer->mAddr.muLoopAddress);
    EXPECT_EQ(humBase + info.muLoopEnd, humMixer->mAddr.muEndAddress);
    // Looping ADPCM needs the decoder state at the loop start as well as the address, so the loop
    // context must be set here, whereas the one-shot above must not have one.
    ASSERT_TRUE(humMixer->mbLoopSet);
    EXPECT_EQ(adpcm.muLoopPredScale, humMixer->mLoop.muPredScale);

    EventSFX* loopedBlip = Play(kBlip, 50, Event::kFlagLoop);
    const RecordingMixer::MixerVoice* loopedMixer = MixerVoiceOf(loopedBlip);
    ASSERT_NE(nullptr, loopedMixer);
    EXPECT_TRUE(loopedMixer->mAddr.mbLooping);
    EXPECT_EQ(loopedMixer->mAddr.muCurrentAddress, loopedMixer->mAddr.muLoopAddress);
    EXPECT_EQ(mixer->mAddr.muEndAddress, loopedMixer->mAddr.muEndAddress);
}

// The end is noticed in two stages. The audio frame sees the mixer voice stopped, frees it and its
// record and marks the Voice Stopped; the event finishes and gives the Voice back at the next
// Flush. The recording mixer plays nothing, so the test sets the stop state itself.
TEST_F(VoiceTest, OneShotIsTakenDownTheFrameAfterItsSampleEndsAndItsEventFinishes)
{
    EventSFX* blip = Play(kBlip);
    RecordingMixer::MixerVoice* mixer = MixerVoiceOf(blip);
    ASSERT_NE(nullptr, mixer);
    Frames();
    EXPECT_EQ(kVoicePlaying, blip->GetVoice()->GetStatus());
    EXPECT_EQ(Audio::kVoiceRun, mixer->mVpb.muState);
    EXPECT_EQ(kHwVoiceRunning, RecordOf(blip)->meState);

    mixer->mVpb.muState = Audio::kVoiceStop; // the mixer reached the sample's end
    Frames();
    EXPECT_FALSE(mixer->mbHeld);
    EXPECT_EQ(kVoiceStopped, blip->GetVoice()->GetStatus());
    EXPECT_EQ(nullptr, RecordOf(blip));
    EXPECT_EQ(kNumHwVoices, GetNumFreeHwVoices());

    Flush();
    EXPECT_EQ(kEventFinished, blip->GetStatus());
    EXPECT_EQ(Voice::kNumSFXVoices, Voice::GetNumFreeVoices());
}

TEST_F(VoiceTest, TwentySecondSFXAcquisitionFailsWhileStreamRecordsRemainFree)
{
    SetEnvelope(0.1f, 0.1f, -1.0f, 0.1f, 1.0f);
    std::vector<EventSFX*> holders;
    for (uint32_t i = 0; i < Voice::kNumSFXVoices; ++i)
        holders.push_back(Play(kBlip));
    Frames();
    holders[3]->Stop(); // its record fades out and stays active meanwhile

    EventSFX* next = Play(kBlip);
    EXPECT_EQ(3u, next->GetVoiceIndex());
    // The Voice was free to reuse, but the fading record of the old holder still counts against
    // the SFX limit. The new voice therefore ends as Done without a mixer voice, even though
    // records outside that limit are free.
    EXPECT_EQ(kVoiceDone, next->GetVoice()->GetStatus());
    EXPECT_EQ(kNumSFXHwVoices, GetNumActiveSFXHwVoices());
    EXPECT_EQ(kNumHwVoices - kNumSFXHwVoices, GetNumFreeHwVoices());
    EXPECT_EQ(kNumSFXHwVoices, mMixer.HeldCount());

    Frames(35); // the release, scheduled from the attack's first frame, ends and its record goes
    EXPECT_EQ(kNumSFXHwVoices - 1, GetNumActiveSFXHwVoices());
    Flush(); // the event whose voice found no record ends, and tries again later
    EXPECT_EQ(kEventFinished, next->GetStatus());
    EventSFX* last = Play(kBlip);
    EXPECT_EQ(kVoiceStarting, last->GetVoice()->GetStatus());
}

TEST_F(VoiceTest, DefaultEnvelopeFadesInOver33FramesHoldsAndFadesOutOver33AfterStop)
{
    SetEnvelope(0.1f, 0.1f, -1.0f, 0.1f, 1.0f);
    EventSFX* event = Play(kHum, 50, Event::kFlagLoop);
    RecordingMixer::MixerVoice* mixer = MixerVoiceOf(event);
    ASSERT_NE(nullptr, mixer);
    ASSERT_EQ((std::vector<int32_t>{Audio::kMixSilent}), mixer->maFaders);
    Frames(40);
    // One silent write at the start plus 33 attack steps. The first of the 40 frames only starts
    // the mixer voice, and a level that no longer changes causes no further fader writes.
    ASSERT_EQ(34u, mixer->maFaders.size()); // nothing after the attack: the envelope rests
    EXPECT_EQ(LinearToDecibels(1.0f / 33.0f), mixer->maFaders[1]);
    EXPECT_EQ(LinearToDecibels(32.0f / 33.0f), mixer->maFaders[32]);
    EXPECT_EQ(0, mixer->maFaders[33]);

    event->Stop();
    EXPECT_EQ(kVoiceStopped, event->GetVoice()->GetStatus());
    // Stop detaches the record from the Voice, and the record then finishes its fade alone. That
    // is why the test watches the fade through the mixer voice pointer it fetched earlier: 33
    // frames still hold it and the 34th frees it.
    EXPECT_EQ(nullptr, event->GetVoice()->GetHwVoice());
    Frames(33);
    EXPECT_TRUE(mixer->mbHeld);
    EXPECT_LE(mixer->miFader, -900);
    EXPECT_GT(mixer->maFaders[34], mixer->maFaders[50]);
    Frames();
    EXPECT_FALSE(mixer->mbHeld);
}

TEST_F(VoiceTest, SustainedEnvelopeReachesItsEndsOnTheFramesItsTimesGive)
{
    SetEnvelope(0.1f, 0.0f, 0.5f, 0.2f, 0.8f);
    EventSFX* event = Play(kHum, 50, Event::kFlagLoop);
    const VoiceInfo* record = RecordOf(event);
    ASSERT_NE(nullptr, record);
    // The ends come from summed times, not from summed frame counts: 0.1 + 0 + 0.5 s is 200 frames
    // and 0.8 s is 267, while rounding each part would give 201 and 268. A decay of zero still
    // takes one frame, hence 34. The release falls by 0.8 over 267 - 200 = 67 frames.
    EXPECT_EQ(33u, record->muAttackEnd);
    EXPECT_EQ(34u, record->muDecayEnd);
    EXPECT_EQ(200u, record->muSustainEnd);
    EXPECT_EQ(267u, record->muReleaseEnd);
    EXPECT_FLOAT_EQ(-0.8f / 67.0f, record->mfReleaseStep);

    Frames(); // starts the mixer voice; the envelope counts from the next frame
    Frames(32);
    EXPECT_NEAR(32.0f / 33.0f, record->mfLevel, 1e-5f);
    Frames();
    // On frame 33 the one-frame decay step of -0.2 replaces the last attack step, so the level
    // goes from 0.970 to 0.770. The next frame sets the sustain level exactly.
    EXPECT_NEAR(32.0f / 33.0f - 0.2f, record->mfLevel, 1e-5f);
    Frames();
    EXPECT_FLOAT_EQ(0.8f, record->mfLevel);
    EXPECT_EQ(kEnvelopeSustain, record->mePhase);
    Frames(200 - 34);
    EXPECT_EQ(kEnvelopeRelease, record->mePhase);
    // The first release step falls on frame 200 itself. Frame 266 is the 67th step and the voice
    // still counts as playing; frame 267 takes it down.
    EXPECT_NEAR(0.8f - 0.8f / 67.0f, record->mfLevel, 1e-5f);
    Frames(266 - 200);
    EXPECT_EQ(kVoicePlaying, event->GetVoice()->GetStatus());
    Frames();
    EXPECT_EQ(kVoiceStopped, event->GetVoice()->GetStatus());
    EXPECT_EQ(0u, mMixer.HeldCount());
}

// The fixture's default times are all zero with an endless sustain at level 1, which counts as no
// envelope. The fader starts at 0, full level, and the frame after Stop frees the mixer voice with
// no fade.
TEST_F(VoiceTest, WithoutEnvelopeTheVoiceSoundsAtOnceAndStopsAtOnceWithoutRelease)
{
    EventSFX* event = Play(kHum, 50, Event::kFlagLoop);
    RecordingMixer::MixerVoice* mixer = MixerVoiceOf(event);
    ASSERT_NE(nullptr, mixer);
    EXPECT_FALSE(RecordOf(event)->IsEnvelopeActive());
    EXPECT_EQ(0, mixer->miFader);
    Frames(3);
    EXPECT_EQ(0, mixer->miFader);
    event->Stop();
    Frames();
    EXPECT_FALSE(mixer->mbHeld);
}

TEST_F(VoiceTest, VolumeAndPitchChangesOfTheThresholdApplyButPanNeedsMore)
{
    EventSFX* event = static_cast<EventSFX*>(SoundMgr::EventSFXAllocate(0, 0, nullptr));
    event->SetSample(mpBank, kBlip);
    // Starting from 0 makes the later change to 0.001f exactly the threshold, with no rounding
    // from the subtraction.
    event->mfVolume = 0.0f;
    event->Start();
    Voice* voice = event->GetVoice();
    RecordingMixer::MixerVoice* mixer = MixerVoiceOf(event);
    ASSERT_NE(nullptr, mixer);
    EXPECT_EQ(-1199, mixer->miInput);

    voice->SetVolPitch(0.001f, 1.0f, 1.001f);
    EXPECT_EQ(-599, mixer->miInput);
    EXPECT_FLOAT_EQ(1.001f * 22050.0f / 32000.0f, mixer->mfRatio);
    // For pan, a change equal to the threshold is ignored and the stored value stays 0, unlike the
    // volume change above.
    voice->SetPan(0.001f);
    EXPECT_EQ(0.0f, voice->GetPan());
    voice->SetPan(1.0f);
    EXPECT_EQ(127, mixer->miPan);
}

// A voice that has not run yet has nothing to hold, so Pause stops it and the next frame frees its
// mixer voice. A running one keeps its record: its mixer state is Stop, just as at a sample's end,
// and only the Paused record state keeps the frames from taking it down. Resume sets it running
// without waiting for a frame.
TEST_F(VoiceTest, PauseStopsAStartingVoiceAndHoldsARunningOne)
{
    EventSFX* starting = Play(kBlip);
    RecordingMixer::MixerVoice* startingMixer = MixerVoiceOf(starting);
    ASSERT_NE(nullptr, startingMixer);
    starting->Pause();
    EXPECT_EQ(kVoiceStopped, starting->GetVoice()->GetStatus());

    EventSFX* running = Play(kBlip);
    Frames();
    EXPECT_FALSE(startingMixer->mbHeld);
    RecordingMixer::MixerVoice* mixer = MixerVoiceOf(running);
    ASSERT_NE(nullptr, mixer);
    running->Pause();
    EXPECT_EQ(kVoicePaused, running->GetVoice()->GetStatus());
    EXPECT_EQ(kHwVoicePaused, RecordOf(running)->meState);
    EXPECT_EQ(Audio::kVoiceStop, mixer->mVpb.muState);
    Frames(5);
    EXPECT_TRUE(mixer->mbHeld);
    running->Resume();
    EXPECT_EQ(kVoicePlaying, running->GetVoice()->GetStatus());
    EXPECT_EQ(Audio::kVoiceRun, mixer->mVpb.muState);
}

TEST_F(VoiceTest, VoiceTheMixerDropsIsDetachedAndItsRecordFreedWithoutTouchingIt)
{
    EventSFX* event = Play(kBlip);
    Frames();
    RecordingMixer::MixerVoice* mixer = MixerVoiceOf(event);
    ASSERT_NE(nullptr, mixer);
    mMixer.Drop(&mixer->mVpb);
    EXPECT_EQ(kVoiceStopped, event->GetVoice()->GetStatus());
    Frames();
    // The mixer has already taken this voice back, so the record must be released without a
    // FreeVoice call, which could hit a voice now owned by someone else.
    EXPECT_EQ(0u, mMixer.muFreed);
    EXPECT_EQ(kNumHwVoices, GetNumFreeHwVoices());
}

TEST_F(VoiceTest, SampleOutsideTheBankTableOrTheAudioArenaNeverStarts)
{
    EventSFX* missing = Play(kMissing);
    EXPECT_EQ(kVoiceDone, missing->GetVoice()->GetStatus());
    EXPECT_EQ(0u, mMixer.HeldCount());
    Flush();
    EXPECT_EQ(kEventFinished, missing->GetStatus());

    static uint8_t sOtherBlock[4096];
    // The bank's samples do not lie in this block, so with it as the arena their address is out of
    // range and the voice is refused before a mixer voice is acquired.
    Audio::SetAudioArena(sOtherBlock, sizeof(sOtherBlock));
    EventSFX* outside = Play(kBlip);
    Audio::SetAudioArena(nullptr, 0);
    EXPECT_EQ(kVoiceDone, outside->GetVoice()->GetStatus());
    EXPECT_EQ(0u, mMixer.HeldCount());
}

// The call only marks the records, so the three mixer voices are still held until the next frame.
// That single frame frees them despite the 0.1 s release, which would otherwise take 33 frames.
TEST_F(VoiceTest, StopAllHwVoicesHasTheNextFrameTakeEveryRecordDown)
{
    SetEnvelope(0.1f, 0.1f, -1.0f, 0.1f, 1.0f);
    for (int i = 0; i < 3; ++i)
        Play(kHum, 50, Event::kFlagLoop);
    Frames();
    StopAllHwVoices();
    EXPECT_EQ(3u, mMixer.HeldCount());
    Frames();
    EXPECT_EQ(0u, mMixer.HeldCount());
    EXPECT_EQ(kNumHwVoices, GetNumFreeHwVoices());
}

namespace {

// Reads the left samples of an interleaved buffer, which must hold at least block + 1 frames. The
// result is in 16-bit sample units.
double BlockRms(const std::vector<int16_t>& stereo, uint32_t block)
{
    double sum = 0.0;
    for (uint32_t i = 0; i < Audio::kFrameSamples; ++i)
    {
        const double left = stereo[2 * (block * Audio::kFrameSamples + i)];
        sum += left * left;
    }
    return std::sqrt(sum / Audio::kFrameSamples);
}

// Power of the left channel at one frequency over [from, to) (Goertzel).
double ToneEnergy(const std::vector<int16_t>& stereo, double hz, uint32_t from, uint32_t to)
{
    // The result is not divided by the length, so energies are comparable only over the same range
    // of samples.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / Audio::kOutputRate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (uint32_t i = from; i < to; ++i)
    {
        const double s = stereo[2 * i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

} // namespace

// The demo bank's blip (1 kHz at 22,050 Hz for 0.15 s) through the mixer
// itself: at its own pitch, for its own length, then silence.
TEST_F(VoiceTest, BlipPlaysThroughTheMixerAtItsOwnPitchAndLength)
{
    // The backend must be replaced before Play, because the voice is acquired from whichever mixer
    // is installed at that moment.
    MixerBackend::Install(nullptr);
    if (!Audio::AXIsInitialized())
        GTEST_SKIP() << "the platform mixer does not render";
    EventSFX* blip = Play(kBlip);
    ASSERT_EQ(kVoiceStarting, blip->GetVoice()->GetStatus());
    constexpr uint32_t kFrames = 60;
    std::vector<int16_t> out(2 * Audio::kFrameSamples * kFrames);
    Audio::PumpAudioFrames(kFrames, out.data());

    // 0.15 s is 4,800 samples, 50 frames; its last 5 ms fade out.
    for (uint32_t block = 1; block < 47; ++block)
        EXPECT_GT(BlockRms(out, block), 3000.0) << "frame " << block;
    for (uint32_t block = 52; block < kFrames; ++block)
        EXPECT_LT(BlockRms(out, block), 1.0) << "frame " << block;
    const double tone = ToneEnergy(out, 1000.0, 480, 4320);
    // 1000 * 32000 / 22050 is 1451 Hz and 1000 * 22050 / 32000 is 689 Hz. Samples 480 to 4320 are
    // frames 5 to 45, which keeps the start and the closing fade out of the measurement.
    EXPECT_GT(tone, 100.0 * ToneEnergy(out, 1451.0, 480, 4320)); // the rate left unconverted
    EXPECT_GT(tone, 100.0 * ToneEnergy(out, 689.0, 480, 4320));  // converted twice
    Flush();
    EXPECT_EQ(kEventFinished, blip->GetStatus());
}

// A bank whose table ends in half an entry loads its two whole entries, and
// the last of them plays: the hum's 220 Hz from its own loop.
TEST_F(VoiceTest, BankWithAHalfEntryAtItsTableEndPlaysItsLastWholeEntry)
{
    MixerBackend::Install(nullptr);
    if (!Audio::AXIsInitialized())
        GTEST_SKIP() << "the platform mixer does not render";
    const std::vector<uint8_t> table = DemoBank().BuildIndexTable(8);
    // Two entries of 16 bytes and 8 bytes of a third.
    ASSERT_EQ(40u, table.size());
    // Play uses mpBank, so the bank loaded here replaces the fixture's for the rest of the test.
    mpBank = SoundMgr::BankAllocate();
    ASSERT_NE(nullptr, mpBank);
    ASSERT_TRUE(mpBank->Load(kDemoBankPath, table.data(), uint32_t(table.size()), 0, false));
    EXPECT_EQ(2u, mpBank->GetEntryCount());
    EXPECT_EQ(kVoiceDone, Play(2)->GetVoice()->GetStatus()) << "no third entry";

    EventSFX* hum = Play(kHum, 50, Event::kFlagLoop);
    ASSERT_NE(nullptr, hum);
    ASSERT_EQ(kVoiceStarting, hum->GetVoice()->GetStatus());
    constexpr uint32_t kFrames = 400; // 1.2 s: past the end of the sample, into its loop
    std::vector<int16_t> out(2 * Audio::kFrameSamples * kFrames);
    Audio::PumpAudioFrames(kFrames, out.data());
    // A frame of 96 samples holds about two thirds of a 220 Hz cycle, so its RMS shifts with the
    // phase and the floor is set low. A gap at the loop point, near frame 333, would fall below
    // it.
    for (uint32_t block = 1; block < kFrames; ++block)
        EXPECT_GT(BlockRms(out, block), 1000.0) << "frame " << block;
    const uint32_t end = kFrames * Audio::kFrameSamples;
    const double tone = ToneEnergy(out, 220.0, 960, end);
    EXPECT_GT(tone, 100.0 * ToneEnergy(out, 1000.0, 960, end));
    EXPECT_GT(tone, 100.0 * ToneEnergy(out, 330.0, 960, end));
}
