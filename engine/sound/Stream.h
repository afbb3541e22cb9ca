#pragma once
// Disc streams: music and speech played from ".AUD" files on the disc through
// one or two hardware voices that loop over 128 KB rings while disc reads keep
// the rings filled. Three streams in a free list; a stream plays one file and
// can prepare a second one to switch to at a sample position or at the end.
//
// Disc completions (on the disc worker) and the audio frame only set flags and
// per-file state, under the interrupt guard; UpdateStreams on the main thread
// turns the flags into statuses and issues the queued reads.
#include "engine/sound/StreamBackend.h"
#include "platform/HostDisc.h"
#include "platform/audio/Mixer.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

struct VoiceInfo;
struct STRMInfo;

// A file to stream; owned by the caller, the stream keeps a pointer.
struct StreamFileInfo
{
    static constexpr uint32_t kPathSize = 64;

    char macPath[kPathSize] = {};
    // On entry the sample to start at (aligned by the preload and written
    // back); while playing, the play position within the file.
    uint32_t muPosition = 0;
    float mfSampleRate = 0.0f; // from the DSP-ADPCM header; playback is always 32 kHz
    // A hash of the path last reported unplayable: a queued stream retries
    // its preload every frame, and one warning per file is enough.
    uint32_t muReportedPath = 0;
};

// The console's disc file handle over a host descriptor. Reads of one file are
// chained (each completion queues the next), so two command blocks suffice:
// a completion may issue the next read before its own block settles.
struct DVDFileInfo;
struct DVDCommand
{
    Platform::SDiscCommand mCommand;
    DVDFileInfo* mpFile = nullptr;
    uint32_t muExpected = 0;   // a shorter read is a failed one
    uint32_t muGeneration = 0; // the file's generation when issued
    void (*mpfDone)(long result, DVDFileInfo* file) = nullptr;
};

struct DVDFileInfo
{
    int miDescriptor = -1;
    uint32_t muLength = 0;
    uint32_t muGeneration = 0; // bumped at every close: stale completions are dropped
    STRMInfo* mpInfo = nullptr;
    DVDCommand maCommands[2];

    bool IsOpen() const { return miDescriptor >= 0; }
};

constexpr uint8_t kNoStreamBuffer = 255;
constexpr uint32_t kStreamBufferSize = 0x20000;
constexpr uint32_t kStreamHalfSize = 0x10000;
constexpr uint32_t kNumStreamBuffers = 8;
constexpr uint32_t kStreamBufferStride = kStreamBufferSize + 32;
constexpr uint32_t kStreamBufferBlockSize = 32 + kNumStreamBuffers * kStreamBufferStride; // 0x100120
constexpr uint32_t kStreamAdpcmHeaderSize = 96;
constexpr uint16_t kStreamFormatAdpcm = 0;
constexpr uint16_t kStreamFormatPcm16 = 10;
constexpr uint32_t kNumStreamReadRequests = 16;

class Stream;

// The state of one file of a stream: its handle, rings, voices and positions.
// Positions and ends are physical byte addresses within the left ring.
struct STRMInfo
{
    enum : uint8_t
    {
        kFlagShortInFirstHalf = 0x02,
        kFlagWrapped = 0x08,
        kFlagEndLapAhead = 0x10,
        kFlagEndArmed = 0x20,
        kFlagReadInFlight = 0x40,
        kFlagStopRequested = 0x80,
    };

    Stream* mpStream = nullptr;
    StreamFileInfo* mpFileInfo = nullptr;
    DVDFileInfo mFile;
    Audio::VoiceAdpcm mAdpcm;
    VoiceInfo* mpLeft = nullptr;
    VoiceInfo* mpRight = nullptr;
    uint8_t muLeftBuffer = kNoStreamBuffer;
    uint8_t muRightBuffer = kNoStreamBuffer;
    uint8_t* mpLeftBuffer = nullptr;
    uint8_t* mpRightBuffer = nullptr;
    uint32_t muMid = 0;
    uint32_t muLast = 0;
    uint32_t muEnd = 0;
    uint32_t muCurrent = 0;
    uint16_t muFormat = kStreamFormatAdpcm;
    bool mbStereo = false;
    uint32_t muLength = 0;
    uint32_t muNextRead = 0;
    uint32_t muWriteOffset = 0;
    uint32_t muReadSize = 0;
    uint32_t muPrevReadSize = 0;
    uint32_t muPreloadOffset = 0;
    uint32_t muStartOffset = 0;
    uint32_t muPlayedBytes = 0;
    uint32_t muBaseline = 0;
    // While the voices jump over the unused tail of a half after a short last
    // chunk: where the data ends and where the voices go on (0 when none).
    uint32_t muJumpFrom = 0;
    uint32_t muJumpTo = 0;
    uint8_t muFlags = 0;
    uint8_t muLoopCountdown = 0;
    uint32_t muStage = 0;
    // The previous file's record after a switch: its voices play up to the
    // switch point in the frame of the hand-over and its reads settle before
    // its voices and rings are released.
    bool mbRetiring = false;

    uint32_t HeaderSize() const { return muFormat == kStreamFormatAdpcm ? kStreamAdpcmHeaderSize : 0; }
    uint32_t ChannelCount() const { return mbStereo ? 2 : 1; }
    uint32_t ChannelBytes() const { return (muLength - HeaderSize()) / ChannelCount(); }
    uint32_t LeftPhysical() const;
};

class Stream
{
public:
    using StatusHook = void (*)(Stream* stream, EStreamStatus status, void* user);

    static void InitStreams(uint16_t count);
    static void ResetStreams();
    static void ShutdownStreams();
    static uint16_t AcquireStream(EventID owner, uint32_t priority);
    static void ReleaseStream(uint16_t index);
    static void UpdateStreams(float dt);
    static Stream* GetStream(uint16_t index); // null out of range
    static uint16_t GetNumFreeStreams() { return suNumFreeStreams; }
    static uint16_t GetMaxStreams() { return suMaxStreams; }
    static void PlatformInit(); // the ring buffers, once
    static uint32_t GetNumFreeBuffers();
    // Waits, with the audio lock let go, until no stream read is on the disc
    // worker: the offline pump and headless runs call it before each frame.
    static void CompletePendingReads();

    bool PreLoad(StreamFileInfo* file);
    bool Switch(StreamFileInfo* file, uint32_t position);
    void Play(int32_t arg, bool keepPosition);
    void Stop(int32_t arg);
    void Pause();
    void Resume();
    void SetVolume(float volume);
    void SetPan(float pan) { mfPan = pan; }
    void SetStatus(EStreamStatus status);
    void SetStatusHook(StatusHook hook, void* user);
    uint32_t GetPlayPosition() const;
    bool IsFreedByAX() const;
    void VoiceStopped();

    EStreamStatus GetStatus() const { return meStatus; }
    EventID GetOwner() const { return mOwner; }
    uint16_t GetIndex() const { return muIndex; }
    float GetVolume() const { return mfVolume; }
    float GetPan() const { return mfPan; }
    StreamFileInfo* GetCurrentFile() const { return mpCurrentFile; }
    StreamFileInfo* GetNextFile() const { return mpNextFile; }
    STRMInfo* CurrentInfo() { return &maInfo[muCurrentInfo]; }
    STRMInfo* NextInfo() { return &maInfo[muCurrentInfo ^ 1]; }
    const STRMInfo* CurrentInfo() const { return &maInfo[muCurrentInfo]; }
    bool IsLooping() const;

    // Per-file machinery (stream files and the playback service).
    static void InitStrmInfo(STRMInfo* info, StreamFileInfo* file);
    static void ClearInfo(STRMInfo* info); // forgets everything but the handle's command blocks
    static void ReleaseStrmInfo(STRMInfo* info);
    static void PreLoadHeaderDone(long result, DVDFileInfo* file);
    static void PreLoadLDone(long result, DVDFileInfo* file);
    static void PreLoadDone(long result, DVDFileInfo* file);
    static void LoadStreamDataL(VoiceInfo* record);
    static void LoadStreamDataR(long result, DVDFileInfo* file);
    static void LoadStreamDataDone(long result, DVDFileInfo* file);
    // Hands the current file's voices over to the next file's after samples
    // more output samples; the current record retires.
    static void SwitchStreams(VoiceInfo* record, uint32_t samples);
    // Releases a retired record once its voices have stopped and no read of
    // its file is on the disc; with force at once.
    void ReleaseRetired(bool force);
    static bool ServeStreamVoice(VoiceInfo* record);
    void UpdateVolumeAndBalance(float scale);
    // Input levels of a record's voices from the stream's volume and pan.
    void ApplyGains(STRMInfo* info, float scale);

    // Shared with the audio frame and the disc worker; guarded.
    uint8_t mbSwitchReady = 0;
    uint8_t mbVoiceStopped = 0;
    uint8_t mbPreloadDone = 0;
    uint8_t mbReadFailed = 0; // a preload read failed: UpdateStreams stops the stream
    uint32_t muSwitchPosition = 0;

private:
    void Reset();
    void PauseHwVoice();
    void ResumeHwVoice();
    // Opens the file into the record; false (handle closed) when it cannot be
    // opened or is too short to hold any data.
    bool OpenFile(STRMInfo* info, StreamFileInfo* file);
    static void PushFree(Stream* stream);

    uint16_t muIndex = 0;
    EventID mOwner = EVENT_ID_NONE;
    EStreamStatus meStatus = kStreamFree;
    uint16_t muNextFree = kNoStream;
    StatusHook mpfHook = nullptr;
    void* mpHookUser = nullptr;
    StreamFileInfo* mpCurrentFile = nullptr;
    StreamFileInfo* mpNextFile = nullptr;
    int32_t miStopArg = 0;
    float mfPan = 0.0f;
    float mfVolume = 1.0f;
    STRMInfo maInfo[2];
    uint8_t muCurrentInfo = 0; // which record is the current file's; a switch flips it

    static Stream* saStreams;
    static uint16_t suMaxStreams;
    static uint16_t suNumFreeStreams;
    static uint16_t sFirstFreeStream;
};

// The read queue: last in, first out; a request made while 16 wait is
// performed at once. Under virtual time HandleStreamDataReadRequests returns
// with every read it sent done, including those their completions queued.
void RequestStreamDataRead(DVDFileInfo* file, uint32_t offset, uint8_t* dest, uint32_t size, uint8_t* clear,
                           uint32_t clearSize, void (*done)(long, DVDFileInfo*));
void CancelStreamDataReadRequest(DVDFileInfo* file);
void HandleStreamDataReadRequests();
uint32_t GetNumStreamDataReadRequests();

// Stream voices over a ring, not started (Play runs them). Null when no record is left.
VoiceInfo* AcquireStreamVoiceADPCM(Stream* stream, STRMInfo* info, uint8_t* buffer, uint32_t startOffset);
VoiceInfo* AcquireStreamVoicePCM16(Stream* stream, STRMInfo* info, uint8_t* buffer, uint32_t startOffset);

// Points both voices' loop and end at offsets into their rings (end
// exclusive) and notes the jump it makes; (0, ring size) restores the ring.
void SetStreamLoop(STRMInfo* info, uint32_t loopOffset, uint32_t endOffset);

// Conversions between samples and channel bytes.
uint32_t StreamSamplesToBytes(uint16_t format, uint32_t samples);
uint32_t StreamBytesToSamples(uint16_t format, uint32_t bytes);

// The stream pool behind the stream seam (the seam's default).
class StreamPoolBackend final : public StreamBackend
{
public:
    void InitStreams(uint16_t count) override { Stream::InitStreams(count); }
    void ResetStreams() override { Stream::ResetStreams(); }
    void ShutdownStreams() override { Stream::ShutdownStreams(); }
    void UpdateStreams(float dt) override { Stream::UpdateStreams(dt); }
    uint16_t AcquireStream(EventID owner, uint32_t priority) override;
    void ReleaseStream(uint16_t index) override { Stream::ReleaseStream(index); }
    Stream* GetStream(uint16_t index) override { return Stream::GetStream(index); }
    EStreamStatus GetStatus(uint16_t index) override;
    bool IsFreedByAX(uint16_t index) override;
    bool PreLoad(uint16_t index, StreamFileInfo* file) override;
    bool Switch(uint16_t index, StreamFileInfo* file, uint32_t position) override;
    void Play(uint16_t index, int32_t arg, bool keepPosition) override;
    void Stop(uint16_t index, int32_t arg) override;
    void Pause(uint16_t index) override;
    void Resume(uint16_t index) override;
    void SetPan(uint16_t index, float pan) override;
    void SetVolume(uint16_t index, float volume) override;
    uint32_t GetPlayPosition(uint16_t index) override;
};

} // namespace Sound
} // namespace Qorv
