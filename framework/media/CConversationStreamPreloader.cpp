/*
 * Loads a conversation's streams one ahead of the line being played. AddStream fills the queue,
 * Init takes its first entry as current, and repeated Update calls load and start it, then prepare
 * a next one. A stream's completion agent calls back into the preloader, and Update reports the
 * end to the conversation manager; Advance moves next into current. The bits of muState carry the
 * progress between these calls, and Shutdown releases both streams and clears the state.
 */
#include "framework/media/CConversationStreamPreloader.h"

#include "engine/core/system/Agent.h"
#include "engine/sound/EventStream.h"
#include "framework/media/CConversation.h"
#include "framework/media/ConversationManager.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/SoundManager.h"

namespace {

// Holds the conversation's handle: a conversation gone before its stream ends is not called.
class CConvStreamCompleteAgent : public Qorv::Agent
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)
    explicit CConvStreamCompleteAgent(uint32_t handle) : muHandle(handle) {}
    void Do(void*) override
    {
        CGameObject* object = CGameObject::FromHandle(muHandle);
        auto* conversation = object ? static_cast<CConversation*>(object->GetAs(&CConversation::s_ClassInfo)) : nullptr;
        if (conversation && conversation->GetPreloader())
            conversation->GetPreloader()->StreamComplete();
    }

private:
    uint32_t muHandle;
};

} // namespace

CConversationStreamPreloader::~CConversationStreamPreloader()
{
    if (muState & kInitialised)
        Shutdown();
    _clearList();
}

bool CConversationStreamPreloader::AddStream(CAudioStream* stream)
{
    if (muStreamCount == muStreamCapacity)
    {
        // Capacity goes 0, 8, 16, 32; the old array stays in place until the new one exists, so a
        // failed allocation loses no entry.
        const unsigned int capacity = muStreamCapacity ? muStreamCapacity * 2 : 8;
        auto* grown = static_cast<CAudioStream**>(
            Qorv::Memory::Malloc(sizeof(CAudioStream*) * capacity, &Qorv::Memory::DefaultToken));
        if (!grown)
            return false;
        for (unsigned int i = 0; i < muStreamCount; ++i)
            grown[i] = mpStreams[i];
        Qorv::Memory::Free(mpStreams);
        mpStreams = grown;
        muStreamCapacity = capacity;
    }
    mpStreams[muStreamCount++] = stream;
    return true;
}

void CConversationStreamPreloader::_clearList()
{
    Qorv::Memory::Free(mpStreams);
    mpStreams = nullptr;
    muStreamCount = muStreamCapacity = muTaken = 0;
}

unsigned int CConversationStreamPreloader::GetQueuedCount() const
{
    return muStreamCount - muTaken;
}

void CConversationStreamPreloader::Init(CConversation* conversation)
{
    mpCurrent = _hasQueued() ? mpStreams[muTaken++] : nullptr;
    if (!mpCurrent)
        return;
    // Set before _prepare, which takes the handle and the start agent from it.
    mpConversation = conversation;
    _prepare(mpCurrent);
    muState |= kInitialised | kCurrentPreloading;
}

void CConversationStreamPreloader::_prepare(CAudioStream* stream)
{
    const uint32_t handle = mpConversation ? mpConversation->GetHandle() : 0;
    stream->SetCompletionAgent(new CConvStreamCompleteAgent(handle));
    if (mpConversation)
        stream->SetStartAgent(mpConversation->MakeSoundStartAgent());
    stream->muStreamFlags |= CAudioStream::kPreloadFlags;
    if (stream->GetSoundEvent())
        stream->GetSoundEvent()->muFlags |= Qorv::Sound::Event::kFlagHold;
    stream->GetStreamFileInfo()->muPosition = 0;
    stream->Enable();
}

void CConversationStreamPreloader::_reset(CAudioStream* stream)
{
    if (!stream)
        return;
    stream->muStreamFlags &= ~CAudioStream::kPreloadFlags;
    if (stream->GetSoundEvent())
        stream->GetSoundEvent()->muFlags &= static_cast<uint16_t>(~Qorv::Sound::Event::kFlagHold);
    // Released, not ended: its line is over already.
    stream->SetCompletionAgent(nullptr);
    stream->SetStartAgent(nullptr);
    stream->Disable();
}

// Lines without a stream have null entries; they are passed over.
CAudioStream* CConversationStreamPreloader::_takeNextFromList()
{
    while (_hasQueued())
    {
        if (CAudioStream* stream = mpStreams[muTaken++])
            return stream;
    }
    return nullptr;
}

void CConversationStreamPreloader::Update()
{
    if (muState & kStreamComplete)
    {
        // Cleared before the callback, so a bit set while it runs is kept; the tests below then
        // act on whatever state it leaves.
        muState &= ~kStreamComplete;
        if (mpConversation)
            ConversationManager::SoundEndedCallback(mpConversation);
    }
    if (muState & kCurrentPreloading)
    {
        if (SoundManager::PreloadStream(mpCurrent))
        {
            muState &= ~(kCurrentPreloading | kCurrentNotReady);
            Start();
        }
        else
        {
            muState |= kCurrentNotReady;
        }
        return;
    }
    // A refused start is retried on each Update; like the branch above, this returns early, so no
    // next stream is prepared until the current one has started.
    if (muState & kStartFailed)
    {
        Start();
        return;
    }
    if (!mpNext && _hasQueued())
    {
        mpNext = _takeNextFromList();
        if (mpNext)
        {
            _prepare(mpNext);
            muState |= kNextPreloading;
        }
    }
    if (mpNext && (muState & kNextPreloading))
    {
        if (SoundManager::PreloadStream(mpNext))
            muState &= ~(kNextPreloading | kNextNotReady);
        else
            muState |= kNextNotReady;
    }
}

void CConversationStreamPreloader::Start()
{
    if (SoundManager::StartStream(mpCurrent))
        muState &= ~kStartFailed;
    else
        muState |= kStartFailed;
}

void CConversationStreamPreloader::Advance()
{
    if (!mpNext)
        return;
    _reset(mpCurrent);
    mpCurrent = mpNext;
    mpNext = nullptr;
    // The next stream's progress is read before the bits are cleared, then becomes the current
    // one's. If next was still loading, kCurrentPreloading is set and Update starts it once
    // loaded; if it was ready, Start runs at the end of this method.
    const uint32_t nextBits = muState & (kNextPreloading | kNextNotReady);
    muState &= ~(kCurrentPreloading | kCurrentNotReady | kNextPreloading | kNextNotReady);
    if (nextBits & kNextPreloading)
        muState |= kCurrentPreloading;
    if (nextBits & kNextNotReady)
        muState |= kCurrentNotReady;
    // Without a sound event even a loaded stream goes back to preloading, so Update starts it
    // instead of this method.
    if (!mpCurrent->GetSoundEvent())
    {
        mpCurrent->Enable();
        muState |= kCurrentPreloading;
    }
    else if (!(muState & kCurrentPreloading))
    {
        Start();
    }
}

void CConversationStreamPreloader::SoundStartedCallback(const CConversation*)
{
    // A next stream that was already loaded is marked again, so the following Update calls
    // PreloadStream on it once more.
    if (mpNext)
        muState |= kNextPreloading;
}

void CConversationStreamPreloader::Shutdown()
{
    // Frees the pointer array only; the streams themselves are not deleted, and both are still
    // reached through mpCurrent and mpNext for their reset.
    _clearList();
    _reset(mpCurrent);
    _reset(mpNext);
    mpCurrent = nullptr;
    mpNext = nullptr;
    mpConversation = nullptr;
    muState = 0;
}
