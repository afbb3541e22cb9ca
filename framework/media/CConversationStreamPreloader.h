#pragma once
// Preloads the audio streams of a conversation's lines one ahead of playback:
// the current stream plays (or is about to), the next one loads meanwhile, so
// only the first line ever waits on the disc. It owns none of the streams.
#include "engine/core/memory/Memory.h"

#include <cstdint>

class CAudioStream;
class CConversation;

class CConversationStreamPreloader
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    enum : uint32_t
    {
        kInitialised = 0x1,
        kStartFailed = 0x2,
        kStreamComplete = 0x4,
        kCurrentPreloading = 0x8,
        kCurrentNotReady = 0x10,
        kNextPreloading = 0x20,
        kNextNotReady = 0x40,
    };

    CConversationStreamPreloader() = default;
    ~CConversationStreamPreloader();
    CConversationStreamPreloader(const CConversationStreamPreloader&) = delete;
    CConversationStreamPreloader& operator=(const CConversationStreamPreloader&) = delete;

    // Lines in order; null for a line without a stream. False when no memory was left.
    bool AddStream(CAudioStream* stream);
    void Init(CConversation* conversation);
    void Update();
    void Start();
    void Advance();
    void SoundStartedCallback(const CConversation* conversation);
    void Shutdown();
    // The current stream reached its end (from its completion agent).
    void StreamComplete() { muState |= kStreamComplete; }

    bool IsCurrentReady() const { return (muState & (kCurrentNotReady | kCurrentPreloading)) == 0; }
    CAudioStream* GetCurrentStream() const { return mpCurrent; }
    CAudioStream* GetNextStream() const { return mpNext; }
    uint32_t GetState() const { return muState; }
    unsigned int GetQueuedCount() const;

private:
    void _prepare(CAudioStream* stream);
    static void _reset(CAudioStream* stream);
    CAudioStream* _takeNextFromList();
    bool _hasQueued() const { return muTaken < muStreamCount; }
    void _clearList();

    CConversation* mpConversation = nullptr;
    // The line streams still to preload, in line order, from muTaken on.
    CAudioStream** mpStreams = nullptr;
    unsigned int muStreamCount = 0;
    unsigned int muStreamCapacity = 0;
    unsigned int muTaken = 0;
    CAudioStream* mpCurrent = nullptr;
    CAudioStream* mpNext = nullptr;
    uint32_t muState = 0;
};
