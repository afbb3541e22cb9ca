/*
 * Implements the fake voice, stream and bank backends together with the fixture that runs the
 * sound engine on them. The fakes keep just enough state to answer the engine and write selected
 * calls to one log shared by all three, so a test can compare their order across backends. SetUp
 * installs the fakes before Init, and TearDown shuts the engine down before it removes them.
 * Between the two, tests create listeners and events through the helpers, drive the device with
 * Flush and read the calls with TakeLog.
 */
#include "tests/engine/sound/SoundEngineTestSupport.h"

#include "engine/sound/Category.h"
#include "engine/sound/Device.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/Listener.h"

using namespace Qorv::Sound;

namespace QorvTest {

void FakeVoices::ResetVoices()
{
    mLog.push_back("reset voices");
    for (int i = 0; i < kCount; ++i)
    {
        maStatus[i] = kVoiceFree;
        mabFreedByAX[i] = false;
    }
}

uint8_t FakeVoices::AcquireVoice(EventID, uint32_t)
{
    // miFree is a limit of its own: a test can lower it to make the voices run out while slots are
    // still free.
    if (miFree <= 0)
        return kNoVoice;
    // Taking the lowest free slot makes voice numbers predictable, so tests can expect entries
    // such as "volume 0".
    for (int i = 0; i < kCount; ++i)
    {
        if (maStatus[i] != kVoiceFree)
            continue;
        --miFree;
        maStatus[i] = kVoiceAcquired;
        mabFreedByAX[i] = false;
        return uint8_t(i);
    }
    return kNoVoice;
}

void FakeVoices::ReleaseVoice(uint8_t voice)
{
    // Releasing a free voice again must not raise miFree a second time.
    if (maStatus[voice] == kVoiceFree)
        return;
    maStatus[voice] = kVoiceFree;
    ++miFree;
}

bool FakeVoices::IsFreedByAX(uint8_t voice)
{
    mLog.push_back("freed? " + std::to_string(voice));
    return mabFreedByAX[voice];
}

void FakeVoices::SetVolPitch(uint8_t voice, float volume, float, float pitch)
{
    mLog.push_back("volume " + std::to_string(voice));
    mafVolume[voice] = volume;
    mafPitch[voice] = pitch;
}

bool FakeVoices::Enable(uint8_t voice)
{
    // Only a freshly acquired voice can be enabled. A stopped or paused one is refused.
    if (maStatus[voice] != kVoiceAcquired)
        return false;
    maStatus[voice] = kVoicePlaying;
    return true;
}

uint16_t FakeStreams::AcquireStream(EventID owner, uint32_t)
{
    if (mbHeld)
        return kNoStream;
    mbHeld = true;
    mOwner = owner;
    meStatus = kStreamAllocated;
    return 0;
}

void FakeStreams::ReleaseStream(uint16_t)
{
    meStatus = kStreamFree;
    mbHeld = false;
}

// The preload completes at once and makes the owner Ready, as the stream's
// completion does.
bool FakeStreams::PreLoad(uint16_t, StreamFileInfo*)
{
    // The stream is Ready before its owner is told, so both agree by the time the event changes
    // status.
    meStatus = kStreamReady;
    if (Event* owner = Event::GetEvent(mOwner))
        owner->SetStatus(kEventReady);
    return true;
}

void FakeStreams::Stop(uint16_t, int32_t arg)
{
    mLog.push_back("stop stream " + std::to_string(arg));
    // An argument of 0 or less stops at once, while 1 or more gives the gradual Stopping status.
    meStatus = arg < 1 ? kStreamStoppingNow : kStreamStopping;
}

void FakeBanks::ResetBanks()
{
    mLog.push_back("reset banks");
    for (bool& loaded : mabLoaded)
        loaded = false;
}

uint8_t FakeBanks::GetIndex(const Bank* bank)
{
    const char* address = reinterpret_cast<const char*>(bank);
    // Each byte of macBanks serves as the address of one bank, so Handle(3) maps back to 3 and an
    // address outside the array gives kNoBank.
    return address >= macBanks && address < macBanks + 8 ? uint8_t(address - macBanks) : kNoBank;
}

Bank* FakeBanks::Handle(uint8_t bank)
{
    return reinterpret_cast<Bank*>(&macBanks[bank]);
}

void SoundEngineTest::SetUp()
{
    VoiceBackend::Install(&mVoices);
    StreamBackend::Install(&mStreams);
    BankBackend::Install(&mBanks);
    mBanks.mabLoaded[0] = true;
    // Init already calls the backends, so they must be in place first. Its log entries are left
    // for the test to read or drop.
    SoundMgr::Init(GameSoundRecord());
}

void SoundEngineTest::TearDown()
{
    SoundMgr::Shutdown();
    VoiceBackend::Install(nullptr);
    StreamBackend::Install(nullptr);
    BankBackend::Install(nullptr);
}

Qorv::Sound::InitStruct GameSoundRecord()
{
    Qorv::Sound::InitStruct init;
    init.uNumStreamEvents = 16;
    init.uNumSFXEvents = 150;
    init.uNumEventsPerEmitter = 16;
    init.uNumEventsPerCategory = 150;
    init.uNumEmitters = 150;
    init.uNumListeners = 2;
    init.uNumBanks = 8;
    init.uNumStreams = 3;
    init.uNumCategories = 6;
    return init;
}

Listener* SoundEngineTest::AddListener(const Qorv::Vector3& position)
{
    Listener* listener = SoundMgr::ListenerAllocate();
    if (!listener)
        return nullptr;
    listener->mPosition = position;
    listener->mForward = Qorv::Vector3(0.0f, 0.0f, 1.0f);
    listener->Activate();
    return listener;
}

Event* SoundEngineTest::NewSFX(uint16_t flags, const Qorv::Vector3& position)
{
    Event* event = SoundMgr::EventSFXAllocate(0, flags, nullptr);
    if (!event)
        return nullptr;
    // The cast holds because the event came from the SFX allocation.
    static_cast<EventSFX*>(event)->SetSample(mBanks.Handle(0), 0);
    event->SetPos(position);
    event->SetFalloff(2.0f, 10.0f);
    return event;
}

void SoundEngineTest::Flush(float dt)
{
    DeviceMgr::mpDevice->Flush(dt);
}

CallLog SoundEngineTest::TakeLog()
{
    CallLog log;
    // Swapping empties mLog but keeps the same object, to which the fakes hold references.
    log.swap(mLog);
    return log;
}

} // namespace QorvTest
