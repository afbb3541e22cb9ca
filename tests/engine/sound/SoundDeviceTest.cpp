// The device and the pools: start-up, the order of a flush, the clean-up of
// ended events, full pools and the level reset.
#include "engine/sound/Category.h"
#include "engine/sound/Device.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/Listener.h"
#include "tests/engine/sound/SoundEngineTestSupport.h"

#include <algorithm>

using namespace Qorv::Sound;
using namespace QorvTest;

namespace {

// Looks for an exact entry anywhere in the log, for checks where the position does not matter.
bool Contains(const CallLog& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST_F(SoundEngineTest, StartUpBuildsEveryPoolAndItsFlushStopsAfterTheBanks)
{
    EXPECT_EQ(150, Event::GetNumSFXEvents());
    EXPECT_EQ(16, Event::GetNumStreamEvents());
    EXPECT_EQ(150, Emitter::GetNumEmitters());
    EXPECT_EQ(16, Emitter::GetEventsPerEmitter());
    EXPECT_EQ(6, Category::GetNumCategories());
    EXPECT_EQ(150, Category::GetEventsPerCategory());
    EXPECT_EQ(2, Listener::GetNumListeners());
    EXPECT_EQ(8, DeviceMgr::mpDevice->muNumBanks);
    EXPECT_EQ(3, DeviceMgr::mpDevice->muNumStreams);
    // The fixture has already run Init, so the single frame counted here is the start-up flush.
    EXPECT_EQ(1u, Device::sFrames);
    // The start-up flush: effects and banks, no streams and no clean-up.
    EXPECT_EQ((CallLog{"effects", "banks"}), TakeLog());
}

TEST_F(SoundEngineTest, FlushRunsEffectsBanksEmittersEventsStreamsThenCleanUp)
{
    // The positional event gets a private emitter, and the listener must be active or the flush
    // would leave out the volume step.
    AddListener();
    Event* event = NewSFX(Event::kFlagPositional, Qorv::Vector3(5.0f, 0.0f, 0.0f));
    event->Start();
    const float startVolume = mVoices.mafVolume[0];
    // Gain falls with the squared distance, so moving from 5 to 3 raises it from 1 - 21/96 to 1 -
    // 5/96, about 0.78 to 0.95.
    event->SetPos(Qorv::Vector3(3.0f, 0.0f, 0.0f));
    // Drops what allocation and Start logged, so that the comparison below covers the flush alone.
    TakeLog();

    Flush();
    // The event's new volume comes from the emitter updated in the same flush.
    EXPECT_EQ((CallLog{"effects", "banks", "volume 0", "streams", "freed? 0"}), TakeLog());
    EXPECT_GT(mVoices.mafVolume[0], startVolume);
}

TEST_F(SoundEngineTest, WithoutAnActiveListenerFlushSkipsEmittersAndEventsButNotStreamsOrCleanUp)
{
    Listener* listener = AddListener();
    Event* event = NewSFX();
    event->Start();
    // Deactivating after Start leaves a playing event with no active listener. The missing "volume
    // 0" entry below shows that its update was skipped.
    listener->Deactivate();
    TakeLog();

    Flush();
    EXPECT_EQ((CallLog{"effects", "banks", "streams", "freed? 0"}), TakeLog());
}

TEST_F(SoundEngineTest, TheEventPoolsRefuseOneEventTooMany)
{
    for (int i = 0; i < 150; ++i)
        ASSERT_NE(nullptr, SoundMgr::EventSFXAllocate(0, 0, nullptr)) << i;
    EXPECT_EQ(nullptr, SoundMgr::EventSFXAllocate(0, 0, nullptr));
    EXPECT_EQ(0, Event::GetNumFreeSFXEvents());

    // Slot 70 is now the only free one, so the next allocation has to find it in the middle of a
    // full pool.
    SoundMgr::EventFree(Event::GetEvent(EventID::Make(false, 70)));
    Event* again = SoundMgr::EventSFXAllocate(0, 0, nullptr);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(70, again->GetID().GetIndex()); // the first free slot in index order

    // The SFX pool is full at this point, yet all 16 stream events can still be allocated, because
    // the two pools have separate limits.
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(nullptr, SoundMgr::EventStreamAllocate(0, 0, nullptr)) << i;
    EXPECT_EQ(nullptr, SoundMgr::EventStreamAllocate(0, 0, nullptr));
}

TEST_F(SoundEngineTest, AnEventJoinsTheGivenEmitterAndGetsAPrivateOneOnlyWithoutIt)
{
    // The shared emitter takes slot 0, the first free one, which is why a private emitter would
    // show up in slot 1.
    Emitter* shared = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
    ASSERT_NE(nullptr, shared);
    Event* joined = SoundMgr::EventSFXAllocate(1, Event::kFlagPositional, shared);
    ASSERT_NE(nullptr, joined);
    EXPECT_EQ(shared->GetIndex(), joined->GetEmitter());
    EXPECT_EQ(1, shared->GetEventCount());
    EXPECT_EQ(kEmitterFree, Emitter::GetEmitter(1)->GetStatus()); // no private emitter taken

    // With the positional flag and no emitter given, the event takes emitter 1. Without the flag
    // it gets none at all.
    Event* own = SoundMgr::EventSFXAllocate(1, Event::kFlagPositional, nullptr);
    Event* plain = SoundMgr::EventSFXAllocate(1, 0, nullptr);
    EXPECT_EQ(1, own->GetEmitter());
    EXPECT_EQ(kNoEmitter, plain->GetEmitter());
    // Joining the category does not depend on the emitter: joined, own and plain are all listed in
    // category 1.
    EXPECT_EQ(3, Category::GetCategory(1)->GetEventCount());

    SoundMgr::EventFree(own); // its private emitter goes with its last event
    EXPECT_EQ(kEmitterFree, Emitter::GetEmitter(1)->GetStatus());
    SoundMgr::EventFree(joined); // a shared one stays
    EXPECT_EQ(kEmitterAllocated, shared->GetStatus());
}

TEST_F(SoundEngineTest, AOneShotEventFinishesAtTheFlushAfterItsVoiceWentDown)
{
    AddListener();
    Event* kept = NewSFX();
    Event* culled = NewSFX(Event::kFlagAutoCull);
    // The fake hands out the lowest free voice, so kept plays on voice 0 and culled on voice 1.
    // The EndSample calls below depend on this order.
    kept->Start();
    culled->Start();
    ASSERT_EQ(kEventPlaying, kept->GetStatus());
    ASSERT_EQ(kEventPlaying, culled->GetStatus());

    // Neither voice has gone down yet, so this flush must leave both events playing.
    Flush();
    EXPECT_EQ(kEventPlaying, kept->GetStatus());
    // EndSample only sets a flag. The events change when the clean-up of the next flush asks
    // IsFreedByAX.
    mVoices.EndSample(0);
    mVoices.EndSample(1);
    Flush();
    // Without the auto-cull flag the event stays allocated as Finished and keeps its place in the
    // category. With the flag it is freed and leaves the list.
    EXPECT_EQ(kEventFinished, kept->GetStatus());
    EXPECT_EQ(kEventFree, culled->GetStatus());
    EXPECT_EQ(1, Category::GetCategory(0)->GetEventCount());
    // Both voices are back, including that of the finished event which is still allocated.
    EXPECT_EQ(FakeVoices::kCount, mVoices.miFree);
}

TEST_F(SoundEngineTest, CleanUpWalksTheLiveListSoTheEntryMovedUpWaitsForTheNextFlush)
{
    AddListener();
    // Positional, out of range: inaudible, so auto-culled at the clean-up.
    Event* first = NewSFX(Event::kFlagAutoCull | Event::kFlagPositional, Qorv::Vector3(0.0f, 0.0f, 50.0f));
    Event* second = NewSFX(Event::kFlagAutoCull | Event::kFlagPositional, Qorv::Vector3(0.0f, 0.0f, 50.0f));
    first->Start();
    second->Start();

    // The walk frees first at position 0, which moves second down to position 0. The walk then
    // goes on to position 1, now past the end, so second is not looked at in this flush.
    Flush();
    EXPECT_EQ(kEventFree, first->GetStatus());
    EXPECT_EQ(kEventMuted, second->GetStatus());
    EXPECT_TRUE(Category::IsActive(0));
    Flush();
    EXPECT_EQ(kEventFree, second->GetStatus());
    EXPECT_FALSE(Category::IsActive(0));
}

TEST_F(SoundEngineTest, ResetKeepsBanksUnlessAskedAndReturnsEveryElementToItsResetState)
{
    Listener* listener = AddListener();
    Event* event = NewSFX(Event::kFlagPositional, Qorv::Vector3(1.0f, 0.0f, 0.0f));
    event->Start();
    TakeLog();

    // Streams and voices are reset before the flush that follows, which begins with effects and
    // banks like the one at start-up.
    SoundMgr::Reset(false);
    const CallLog log = TakeLog();
    // Only the first five entries are compared, so later ones do not affect this check.
    EXPECT_EQ((CallLog{"reset streams", "reset voices", "stop hw voices", "effects", "banks"}),
              CallLog(log.begin(), log.begin() + 5));
    EXPECT_FALSE(Contains(log, "reset banks"));
    // The pointers taken before the reset can still be read, because the elements stay in their
    // pools and only their state goes back.
    EXPECT_EQ(kEventFree, event->GetStatus());
    EXPECT_EQ(150, Event::GetNumFreeSFXEvents());
    EXPECT_EQ(kEmitterFree, Emitter::GetEmitter(0)->GetStatus());
    EXPECT_EQ(kCategoryFree, Category::GetCategory(0)->GetStatus());
    EXPECT_FALSE(listener->IsAllocated());
    EXPECT_EQ(0, Listener::GetNumActiveListeners());
    // SetUp marked bank 0 as loaded, and Reset(false) must leave that mark alone.
    EXPECT_TRUE(mBanks.mabLoaded[0]);

    SoundMgr::Reset(true);
    EXPECT_TRUE(Contains(TakeLog(), "reset banks"));
    EXPECT_FALSE(mBanks.mabLoaded[0]);
}

TEST_F(SoundEngineTest, FullPoolsOfCategoriesAndListenersGiveNull)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(nullptr, SoundMgr::CategoryAllocate(uint8_t(i)));
    EXPECT_EQ(nullptr, SoundMgr::CategoryAllocate(0));
    // Category 4 is the only free slot. It comes back with kind 9, which shows that the kind is
    // stored apart from the index.
    SoundMgr::CategoryFree(Category::GetCategory(4));
    EXPECT_EQ(Category::GetCategory(4), SoundMgr::CategoryAllocate(9));
    EXPECT_EQ(9, Category::GetCategory(4)->GetKind());

    Listener* a = SoundMgr::ListenerAllocate();
    ASSERT_NE(nullptr, SoundMgr::ListenerAllocate());
    EXPECT_EQ(nullptr, SoundMgr::ListenerAllocate());
    // The listener is active when it is freed, so ListenerFree also has to lower the active count.
    a->Activate();
    SoundMgr::ListenerFree(a);
    EXPECT_EQ(0, Listener::GetNumActiveListeners());
    EXPECT_EQ(a, SoundMgr::ListenerAllocate());
}

TEST_F(SoundEngineTest, EffectRequestsAreClampedAndAppliedAtTheNextFlush)
{
    Device* device = DeviceMgr::mpDevice;
    // The mix of 1.5 is cut to 1 and the second control of -2 is raised to 0, while 0.005 passes
    // unchanged. Until the flush, the current effect is still None.
    device->SetEffects(1.5f, Device::kEffectDelay, 0.005f, -2.0f, 1.0f);
    EXPECT_EQ(Device::kEffectNone, device->mCurrentEffect.meType);
    Flush();
    EXPECT_EQ(Device::kEffectDelay, device->mCurrentEffect.meType);
    EXPECT_FLOAT_EQ(1.0f, device->mCurrentEffect.mfMix);
    EXPECT_FLOAT_EQ(0.005f, device->mCurrentEffect.mfControl1);
    EXPECT_FLOAT_EQ(0.0f, device->mCurrentEffect.mfControl2);

    // Asking for no effect forces the mix to 0, whatever mix was passed.
    device->SetEffects(0.7f, Device::kEffectNone, 0.0f, 0.0f, 0.0f);
    Flush();
    EXPECT_FLOAT_EQ(0.0f, device->mCurrentEffect.mfMix);
}

TEST_F(SoundEngineTest, ASecondStartUpResetsThePoolsInPlace)
{
    Event* event = NewSFX();
    ASSERT_NE(nullptr, event);
    // Init runs a second time without Shutdown. The event held slot 0, so getting the same address
    // from the next allocation shows that the pool was kept.
    SoundMgr::Init(GameSoundRecord());
    EXPECT_EQ(kEventFree, event->GetStatus());
    EXPECT_EQ(event, Event::GetEvent(Event::EventSFXAllocate())); // the same pool
}

} // namespace
