/*
 * Plays a conversation's queued streams in order, preloading the next while the current one is in
 * use. Init takes the first stream; Update polls its preload, starts it once ready and only in a
 * later call takes the next; Advance moves the next into the current place. The bits of muState
 * record which preload, start or completion is pending. Calls that touch hardware-like work are
 * retried from Update rather than waited for.
 */
#include "framework/CConversationStreamPreloader.h"

#include "engine/core/Agent.h"
#include "engine/sound/SoundEvent.h"
#include "engine/sound/SoundManager.h"
#include "framework/CAudioStream.h"
#include "framework/CConversation.h"
#include "framework/ConversationManager.h"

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
    // Without kInitialised no stream has been prepared by Init, so there is only the queue to
    // empty.
    if (muState & kInitialised)
        Shutdown();
    mStreams.Clear();
}

bool CConversationStreamPreloader::AddStream(CAudioStream* stream)
{
    return mStreams.PushBack(stream);
}

unsigned int CConversationStreamPreloader::GetQueuedCount() const
{
    unsigned int count = 0;
    for (auto* node = mStreams.GetHead(); node; node = Qorv::LinkedList<CAudioStream>::GetNext(node))
        ++count;
    return count;
}

void CConversationStreamPreloader::Init(CConversation* conversation)
{
    mpCurrent = mStreams.GetHead() ? mStreams.PopFront() : nullptr;
    if (!mpCurrent)
        return;
    // Must be set before _prepare, which puts this conversation's handle into the completion
    // agent.
    mpConversation = conversation;
    _prepare(mpCurrent);
    muState |= kInitialised | kCurrentPreloading;
}

void CConversationStreamPreloader::_prepare(CAudioStream* stream)
{
    const uint32_t handle = mpConversation ? mpConversation->GetHandle() : 0;
    stream->SetCompletionAgent(new CConvStreamCompleteAgent(handle));
    stream->muStreamFlags |= CAudioStream::kFlagPreload | CAudioStream::kFlagPreloadPending;
    if (stream->GetSoundEvent())
        stream->GetSoundEvent()->mbPreload = true;
    stream->GetFileInfo()->muStartOffset = 0;
    stream->Enable();
}

// Takes back the preload marks set by _prepare before disabling the stream. Null is accepted, so
// Shutdown can pass a current or next that is absent.
void CConversationStreamPreloader::_reset(CAudioStream* stream)
{
    if (!stream)
        return;
    stream->muStreamFlags &= ~(CAudioStream::kFlagPreload | CAudioStream::kFlagPreloadPending);
    if (stream->GetSoundEvent())
        stream->GetSoundEvent()->mbPreload = false;
    stream->Disable();
}

// Lines without a stream have null entries; they are passed over.
CAudioStream* CConversationStreamPreloader::_takeNextFromList()
{
    // The head is tested as well as the popped value, because a null from PopFront may be an empty
    // entry and not the end of the list.
    while (mStreams.GetHead()) {
        if (CAudioStream* stream = mStreams.PopFront())
            return stream;
    }
    return nullptr;
}

void CConversationStreamPreloader::Update()
{
    if (muState & kStreamComplete) {
        // Cleared before the callback, so that a completion raised during it is kept for the next
        // Update.
        muState &= ~kStreamComplete;
        if (mpConversation)
            ConversationManager::SoundEndedCallback(mpConversation);
    }
    if (muState & kCurrentPreloading) {
        // Polled once per Update until it succeeds. The return below keeps the next stream
        // untouched until the current one is ready.
        if (SoundManager::PreloadStream(mpCurrent)) {
            muState &= ~(kCurrentPreloading | kCurrentNotReady);
            Start();
        } else {
            muState |= kCurrentNotReady;
        }
        return;
    }
    // A failed start is tried again once per Update, and the next stream waits meanwhile.
    if (muState & kStartFailed) {
        Start();
        return;
    }
    if (!mpNext && mStreams.GetHead()) {
        mpNext = _takeNextFromList();
        if (mpNext) {
            _prepare(mpNext);
            muState |= kNextPreloading;
        }
    }
    // Also true in the same Update that took the stream, so its first poll follows at once.
    if (mpNext && (muState & kNextPreloading)) {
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
    // With nothing to move up, the current stream stays in place and is not reset.
    if (!mpNext)
        return;
    _reset(mpCurrent);
    mpCurrent = mpNext;
    mpNext = nullptr;
    // Saved before the clear, then moved to the current stream's bits. A next with kNextPreloading
    // and kNextNotReady becomes a current with kCurrentPreloading and kCurrentNotReady, and Update
    // goes on polling it; with neither bit set it starts below at once.
    const uint32_t nextBits = muState & (kNextPreloading | kNextNotReady);
    muState &= ~(kCurrentPreloading | kCurrentNotReady | kNextPreloading | kNextNotReady);
    if (nextBits & kNextPreloading)
        muState |= kCurrentPreloading;
    if (nextBits & kNextNotReady)
        muState |= kCurrentNotReady;
    // A stream without a sound event is not started here even if its preload had finished: it is
    // enabled again and goes back to Update's polling.
    if (!mpCurrent->GetSoundEvent()) {
        mpCurrent->Enable();
        muState |= kCurrentPreloading;
    } else if (!(muState & kCurrentPreloading)) {
        Start();
    }
}

void CConversationStreamPreloader::SoundStartedCallback(const CConversation*)
{
    // Makes Update poll the next stream again. With no next there is nothing to mark, as Update
    // sets the bit itself when it takes one.
    if (mpNext)
        muState |= kNextPreloading;
}

void CConversationStreamPreloader::Shutdown()
{
    // Streams still queued were never prepared, so they are dropped without a reset.
    mStreams.Clear();
    _reset(mpCurrent);
    _reset(mpNext);
    mpCurrent = nullptr;
    mpNext = nullptr;
    mpConversation = nullptr;
    muState = 0;
}
