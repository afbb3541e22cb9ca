#pragma once
// The seam between the sound engine and its disc streams. Stream events and
// the device reach streams only through the backend installed here, by stream
// index (kNoStream = none); the stream code installs the real one, tests
// install fakes. With none installed the stream pool (Stream.h) answers.
#include "engine/sound/EventID.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class Stream;
struct StreamFileInfo;

enum EStreamStatus : uint32_t
{
    kStreamFree = 0,
    kStreamAllocated = 1,
    kStreamPreloading = 2,
    kStreamReady = 3,
    kStreamPlaying = 4,
    kStreamStopping = 5, // stop argument 1 or more
    kStreamPaused = 6,
    kStreamStoppingNow = 7, // stop argument below 1
    kStreamFinished = 8,
    kStreamSwitching = 9,
};

constexpr uint16_t kNoStream = 0xFFFF;

class StreamBackend
{
public:
    virtual ~StreamBackend() = default;

    // Not owned; null returns to the null backend.
    static void Install(StreamBackend* backend);
    static StreamBackend& Get();

    virtual void InitStreams(uint16_t) {}
    virtual void ResetStreams() {}
    virtual void ShutdownStreams() {} // host teardown
    virtual void UpdateStreams(float) {}

    // kNoStream when none is free (streams are never stolen).
    virtual uint16_t AcquireStream(EventID, uint32_t) { return kNoStream; }
    virtual void ReleaseStream(uint16_t) {}
    virtual Stream* GetStream(uint16_t) { return nullptr; }
    virtual EStreamStatus GetStatus(uint16_t) { return kStreamFree; }
    virtual bool IsFreedByAX(uint16_t) { return true; }

    virtual bool PreLoad(uint16_t, StreamFileInfo*) { return false; }
    virtual bool Switch(uint16_t, StreamFileInfo*, uint32_t) { return false; }
    virtual void Play(uint16_t, int32_t, bool) {}
    virtual void Stop(uint16_t, int32_t) {}
    virtual void Pause(uint16_t) {}
    virtual void Resume(uint16_t) {}
    virtual void SetPan(uint16_t, float) {}
    virtual void SetVolume(uint16_t, float) {}
    virtual uint32_t GetPlayPosition(uint16_t) { return 0; } // samples; 0 unless playing
};

} // namespace Sound
} // namespace Qorv
