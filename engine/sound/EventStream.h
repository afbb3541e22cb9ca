#pragma once
// An event that plays one disc stream. The stream file description belongs to
// the caller; the event keeps a pointer.
#include "engine/sound/Event.h"

namespace Qorv {
namespace Sound {

class Stream;
struct StreamFileInfo;

class EventStream : public Event
{
public:
    EventStream() = default;

    using Event::Create;

    // The stream event behind an event of the stream pool; null for others.
    static EventStream* FromEvent(Event* event);

    bool PreLoad() override; // false when no stream can be had or the preload fails
    void Start() override;
    void Stop() override;
    void KillNow() override;
    void Pause() override;
    void Resume() override;
    void Reset() override;
    void Create(uint8_t category, bool ownEmitter) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void PlayEvent() override;
    void MuteEvent() override;

    // play is handed to the stream's Play; stop to its Stop (below 1 ends at
    // once, else after a fade; both stop at the next audio frame).
    void SetStreamInfo(StreamFileInfo* info, int play, int stop);
    bool SwitchStream(StreamFileInfo* info, unsigned int position); // false without a stream
    uint16_t GetStreamIndex() const { return muStream; }
    Stream* GetStream() const;        // null without one
    uint32_t GetPlayPosition() const; // samples; 0 without a stream
    StreamFileInfo* GetStreamInfo() const { return mpStreamInfo; }

private:
    void _applyOutputs() override;

    uint16_t muStream = 0xFFFF;
    StreamFileInfo* mpStreamInfo = nullptr; // not owned
    int32_t miPlayArg = 0;
    int32_t miStopArg = 0;
};

} // namespace Sound
} // namespace Qorv
