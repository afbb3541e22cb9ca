// Events: the status hook, waiting for a bank, pausing before play, muting
// and un-muting with the emitter, volume products and list upkeep.
#include "engine/sound/Category.h"
#include "engine/sound/Device.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/EventStream.h"
#include "engine/sound/Listener.h"
#include "tests/engine/sound/SoundEngineTestSupport.h"

using namespace Qorv::Sound;
using namespace QorvTest;

namespace {

// One call of the hook, pairing the status the event still reported with the one announced, so a
// test can tell that the hook ran before the new status was stored.
struct HookCall
{
    EEventStatus meBefore; // the event's status when the hook ran
    EEventStatus meNew;
};

// Appends to the vector given to SetStatusHook as user. The cast is unchecked, so user must point
// to a std::vector<HookCall>.
void RecordHook(Event* event, EEventStatus status, void* user)
{
    static_cast<std::vector<HookCall>*>(user)->push_back({event->GetStatus(), status});
}

TEST_F(SoundEngineTest, TheHookSeesEachNewStatusBeforeItIsStoredAndOnlyOnAChange)
{
    AddListener();
    std::vector<HookCall> calls;
    Event* event = NewSFX();
    event->SetStatusHook(RecordHook, &calls);
    event->Start();
    // Start has already made the event Playing, so this repeat must not reach the hook. A fourth
    // entry in calls would mean that unchanged statuses are reported.
    event->SetStatus(kEventPlaying);
    event->Stop(); // the voice fades; the status stays
    mVoices.EndSample(0);
    Flush();

    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(kEventCreated, calls[0].meBefore);
    EXPECT_EQ(kEventReady, calls[0].meNew);
    EXPECT_EQ(kEventReady, calls[1].meBefore);
    EXPECT_EQ(kEventPlaying, calls[1].meNew);
    EXPECT_EQ(kEventPlaying, calls[2].meBefore);
    EXPECT_EQ(kEventFinished, calls[2].meNew);
}

TEST_F(SoundEngineTest, AnEventWaitsForItsBankAndAStartAfterTheLoadPlaysIt)
{
    AddListener();
    std::vector<HookCall> calls;
    mBanks.mabLoaded[0] = false;
    Event* event = NewSFX();
    event->SetStatusHook(RecordHook, &calls);
    event->Start();
    // Start goes straight from Created to WaitingForBank: a single call, with no Ready in between.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(kEventWaitingForBank, calls[0].meNew);
    mBanks.mabLoaded[0] = true;
    Flush();
    Flush();
    EXPECT_EQ(kEventWaitingForBank, event->GetStatus()); // nothing retries it on its own

    // The same event can be started again from WaitingForBank; it needs no new allocation once the
    // bank is in.
    event->Start();
    EXPECT_EQ(kEventPlaying, event->GetStatus());
}

TEST_F(SoundEngineTest, APauseBeforePlayHoldsStartUntilResume)
{
    AddListener();
    Event* event = NewSFX();
    // With no voice to pause yet, Pause only marks the event. The status stays Created, and the
    // Start below neither changes it nor takes a voice.
    event->Pause();
    EXPECT_TRUE(event->IsPausePending());
    event->Start();
    EXPECT_EQ(kEventCreated, event->GetStatus());
    EXPECT_EQ(FakeVoices::kCount, mVoices.miFree);

    event->Resume();
    EXPECT_FALSE(event->IsPausePending());
    event->Start();
    ASSERT_EQ(kEventPlaying, event->GetStatus());
    // Now that the event plays, the same call changes its status and also pauses voice 0.
    event->Pause();
    EXPECT_EQ(kEventPaused, event->GetStatus());
    EXPECT_EQ(kVoicePaused, mVoices.GetStatus(0));
    event->Resume();
    EXPECT_EQ(kEventPlaying, event->GetStatus());
}

TEST_F(SoundEngineTest, AnOutOfRangeEventIsMutedWithoutAVoiceAndPlaysWhenItComesInRange)
{
    AddListener();
    Event* event = NewSFX(Event::kFlagPositional, Qorv::Vector3(0.0f, 0.0f, 20.0f));
    // Being out of range does not make Start fail: the event goes to Muted, from where a later
    // flush can bring it in.
    event->Start();
    EXPECT_EQ(kEventMuted, event->GetStatus());
    EXPECT_EQ(FakeVoices::kCount, mVoices.miFree);
    Flush();
    EXPECT_EQ(kEventMuted, event->GetStatus());

    event->SetPos(Qorv::Vector3(0.0f, 0.0f, 3.0f));
    Flush();
    EXPECT_EQ(kEventPlaying, event->GetStatus());
    EXPECT_TRUE(event->IsAudible());

    event->SetPos(Qorv::Vector3(0.0f, 0.0f, 20.0f)); // out again: the voice goes back
    Flush();
    EXPECT_EQ(kEventMuted, event->GetStatus());
    EXPECT_EQ(FakeVoices::kCount, mVoices.miFree);
}

TEST_F(SoundEngineTest, WithoutAFreeVoiceAnEventIsMutedAndRetriedEachFrame)
{
    AddListener();
    mVoices.miFree = 0;
    Event* event = NewSFX();
    event->Start();
    EXPECT_EQ(kEventMuted, event->GetStatus());
    Flush();
    EXPECT_EQ(kEventMuted, event->GetStatus());
    // One voice comes free and the next flush takes it without another Start, unlike an event
    // waiting for its bank.
    mVoices.miFree = 1;
    Flush();
    EXPECT_EQ(kEventPlaying, event->GetStatus());
}

TEST_F(SoundEngineTest, WithoutNoiseTheOutputVolumeIsTheProductOfEventCategoryAndEmitter)
{
    AddListener();
    Event* event = NewSFX(Event::kFlagPositional, Qorv::Vector3(0.0f, 0.0f, 1.0f)); // inside the falloff start
    // The factors are set before Start because no flush follows to pick up later changes. Volume
    // comes to 0.5 * 0.8 * 0.25 = 0.1 and pitch to 2.0 * 0.5 = 1.0; the emitter scales only the
    // volume.
    event->mfVolume = 0.5f;
    event->mfPitch = 2.0f;
    Category::GetCategory(0)->mfVolume = 0.8f;
    Category::GetCategory(0)->mfPitch = 0.5f;
    Emitter::GetEmitter(event->GetEmitter())->mfVolumeScale = 0.25f;
    event->Start();
    // Exact comparison works because 0.5 and 0.25 are powers of two: multiplying by them adds no
    // rounding, so the order of the factors does not matter. Other values could need a tolerance.
    EXPECT_EQ(0.5f * 0.8f * 0.25f, event->GetOutputVolume());
    EXPECT_EQ(0.5f * 0.8f * 0.25f, event->GetOutputEffectVolume());
    EXPECT_EQ(1.0f, event->GetOutputPitch());
    EXPECT_EQ(0.5f * 0.8f * 0.25f, mVoices.mafVolume[0]);
}

TEST_F(SoundEngineTest, NoiseMakesTheVolumeWanderWithinItsAmplitude)
{
    AddListener();
    Event* event = NewSFX();
    // Around a volume of 1, an amplitude of 0.5 allows 1 - 0.5 = 0.5 up to 1 + 0.5 = 1.5, the
    // bounds checked in the loop.
    event->mfVolumeNoiseAmplitude = 0.5f;
    event->mfVolumeNoiseFrequency = 3.0f;
    event->Start();
    bool varied = false;
    for (int i = 0; i < 30; ++i)
    {
        Flush(0.1f);
        EXPECT_GE(event->GetOutputVolume(), 0.5f);
        EXPECT_LE(event->GetOutputVolume(), 1.5f);
        // A single frame may land on exactly 1, so one differing frame out of the thirty is
        // enough.
        varied = varied || event->GetOutputVolume() != 1.0f;
    }
    EXPECT_TRUE(varied);
}

TEST_F(SoundEngineTest, FreeingAnEventTakesItsIdOutOfItsListsInOrder)
{
    Emitter* shared = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
    Event* events[3];
    for (Event*& event : events)
        event = SoundMgr::EventSFXAllocate(2, 0, shared);
    // Freeing the middle event leaves a gap that both lists must close: the third event's ID moves
    // from index 2 to index 1.
    SoundMgr::EventFree(events[1]);

    const Category* category = Category::GetCategory(2);
    ASSERT_EQ(2, category->GetEventCount());
    EXPECT_EQ(events[0]->GetID(), category->GetEvent(0));
    EXPECT_EQ(events[2]->GetID(), category->GetEvent(1));
    ASSERT_EQ(2, shared->GetEventCount());
    EXPECT_EQ(events[0]->GetID(), shared->GetEvent(0));
    EXPECT_EQ(events[2]->GetID(), shared->GetEvent(1));
    // The freed event is still read through its old pointer, which relies on EventFree leaving the
    // object in place and only detaching it.
    EXPECT_EQ(kNoEmitter, events[1]->GetEmitter());
    // Two events are still held here, so this count depends on the pool's size and must change
    // with it.
    EXPECT_EQ(148, Event::GetNumFreeSFXEvents());
}

TEST_F(SoundEngineTest, EventsOnASharedEmitterAreNeverAutoCulled)
{
    Emitter* shared = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
    // Both events ask for auto-culling; on the shared emitter the request is dropped.
    Event* onShared = SoundMgr::EventSFXAllocate(0, Event::kFlagAutoCull, shared);
    Event* alone = SoundMgr::EventSFXAllocate(0, Event::kFlagAutoCull | Event::kFlagPositional, nullptr);
    EXPECT_FALSE(onShared->IsAutoCulled());
    EXPECT_TRUE(alone->IsAutoCulled());
}

TEST_F(SoundEngineTest, AnInaudiblePlayingStreamIsStoppedAndEndsFinished)
{
    AddListener();
    Event* event = SoundMgr::EventStreamAllocate(1, Event::kFlagPositional, nullptr);
    EventStream* stream = EventStream::FromEvent(event);
    ASSERT_NE(nullptr, stream);
    stream->SetPos(Qorv::Vector3(0.0f, 0.0f, 3.0f));
    // Full level ends at 2 and silence starts at 10, so the stream is audible at 3 and inaudible
    // at the 30 used below.
    stream->SetFalloff(2.0f, 10.0f);
    stream->SetStreamInfo(nullptr, 0, 1);
    ASSERT_TRUE(stream->PreLoad());
    stream->Start();
    ASSERT_EQ(kEventPlaying, stream->GetStatus());
    // Drops the entries logged by the preload and the start, so that index 2 below counts from the
    // move out of range.
    TakeLog();

    stream->SetPos(Qorv::Vector3(0.0f, 0.0f, 30.0f));
    Flush();
    EXPECT_EQ("stop stream 0", TakeLog()[2]);
    EXPECT_EQ(kEventPlaying, stream->GetStatus()); // stopped, not muted

    // The stream's teardown completes and hands the event back.
    mStreams.meStatus = kStreamFree;
    stream->CleanUp();
    EXPECT_EQ(kEventFinished, stream->GetStatus());
    EXPECT_EQ(nullptr, stream->GetStream());
    // Back inside the falloff, the kind of move that revives a muted SFX event.
    stream->SetPos(Qorv::Vector3(0.0f, 0.0f, 3.0f));
    Flush();
    EXPECT_EQ(kEventFinished, stream->GetStatus()); // it does not come back
}

TEST_F(SoundEngineTest, StreamEventsPauseAndResumeThroughTheirStatuses)
{
    Event* event = SoundMgr::EventStreamAllocate(1, 0, nullptr);
    EventStream* stream = EventStream::FromEvent(event);
    // Before PreLoad there is no stream behind the event, so these calls must cope without one:
    // the switch is refused and the position reads 0.
    EXPECT_FALSE(stream->SwitchStream(nullptr, 0)); // no stream yet
    EXPECT_EQ(0u, stream->GetPlayPosition());
    stream->Pause();
    EXPECT_TRUE(stream->IsPausePending());
    stream->Resume();
    EXPECT_FALSE(stream->IsPausePending());

    ASSERT_TRUE(stream->PreLoad());
    stream->Start();
    ASSERT_EQ(kEventPlaying, stream->GetStatus());
    stream->Pause();
    EXPECT_EQ(kEventPaused, stream->GetStatus());
    stream->Resume();
    EXPECT_EQ(kEventPlaying, stream->GetStatus());
    stream->Stop();
    // Unlike an SFX event, which keeps its status while its voice fades, a stream event shows
    // Stopping as soon as Stop is called.
    EXPECT_EQ(kEventStopping, stream->GetStatus());
}

} // namespace
