// Stream files, the ring buffers, the disc read queue and the preload.
#include "engine/core/memory/Memory.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Stream.h"
#include "platform/HostTime.h"
#include "platform/Log.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Qorv {
namespace Sound {

namespace {

// One queued request: a clear, a disc read or both. With a null mpDest it is only a clear, so
// nothing goes to the disc and mpfDone is not called.
struct SStreamDataReadRequest
{
    DVDFileInfo* mpFile = nullptr;
    uint32_t muOffset = 0;
    uint8_t* mpDest = nullptr;
    uint32_t muSize = 0;
    uint8_t* mpClear = nullptr;
    uint32_t muClearSize = 0;
    void (*mpfDone)(long, DVDFileInfo*) = nullptr;
    // Zero marks a cancelled request. It keeps its slot and still counts as waiting until the
    // queue pops it.
    uint32_t muValid = 0;
};

uint8_t* spBufferBlock = nullptr;
uint8_t saBufferIndices[kNumStreamBuffers];
uint32_t suNumBufferIndices = 0;

SStreamDataReadRequest saStreamDataReadRequests[kNumStreamReadRequests];
uint32_t suNumStreamDataReadRequests = 0;

// index must be below kNumStreamBuffers. The block starts with 32 spare bytes and 32 more follow
// each ring, so ring 1 begins at 32 + 0x20020 = 0x20040.
uint8_t* BufferAt(uint8_t index)
{
    return spBufferBlock + 32 + uint32_t(index) * kStreamBufferStride;
}

uint8_t PopBuffer()
{
    return suNumBufferIndices ? saBufferIndices[--suNumBufferIndices] : kNoStreamBuffer;
}

void PushBuffer(uint8_t index)
{
    if (index != kNoStreamBuffer && suNumBufferIndices < kNumStreamBuffers)
        saBufferIndices[suNumBufferIndices++] = index;
}

uint32_t Physical(const void* p)
{
    return Audio::GetPhysicalAddress(p);
}

uint32_t ReadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t ReadBig16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// On the disc worker: a read of a stream file completed.
void OnDiscDone(long result, void* user)
{
    DVDCommand* command = static_cast<DVDCommand*>(user);
    DisableInterrupt guard;
    DVDFileInfo* file = command->mpFile;
    // A file closed (or closed and opened again) since the read was issued.
    if (!file || !file->IsOpen() || command->muGeneration != file->muGeneration || !command->mpfDone)
        return;
    if (result >= 0 && uint32_t(result) != command->muExpected)
        result = -1;
    command->mpfDone(result, file);
}

// The disc command queued, or null when the read failed at once (its
// completion has run) or the file is closed.
const Platform::SDiscCommand* IssueRead(DVDFileInfo* file, uint32_t offset, uint8_t* dest, uint32_t size,
                                        void (*done)(long, DVDFileInfo*))
{
    if (!file->IsOpen())
        return nullptr;
    DVDCommand* command = nullptr;
    for (DVDCommand& candidate : file->maCommands)
        if (!Platform::DiscCommandPending(&candidate.mCommand))
        {
            command = &candidate;
            break;
        }
    if (command)
    {
        command->mpFile = file;
        command->muExpected = size;
        command->muGeneration = file->muGeneration;
        command->mpfDone = done;
        command->mCommand.descriptor = file->miDescriptor;
        command->mCommand.destination = dest;
        command->mCommand.count = size;
        command->mCommand.offset = offset;
        command->mCommand.done = OnDiscDone;
        command->mCommand.user = command;
        if (Platform::DiscReadAsync(&command->mCommand))
            return &command->mCommand;
    }
    // Both blocks are busy or the read was refused: the failure is reported through done from
    // inside this call, in the caller's thread and under its guard.
    if (done)
        done(-1, file);
    return nullptr;
}

const Platform::SDiscCommand* PerformRequest(const SStreamDataReadRequest& request)
{
    // The clear comes before the read is issued because the two ranges may overlap: a mono preload
    // clears from the ring start and reads to the same place.
    if (request.mpClear && request.muClearSize)
        std::memset(request.mpClear, 0, request.muClearSize);
    if (request.mpDest && request.mpFile)
        return IssueRead(request.mpFile, request.muOffset, request.mpDest, request.muSize, request.mpfDone);
    return nullptr;
}

// Reads the decoder state from a DSP-ADPCM header, whose fields are big-endian. Coefficients and
// history samples are signed, hence the casts.
void CopyAdpcmState(const uint8_t* header, Audio::VoiceAdpcm& out)
{
    const uint8_t* p = header + 0x1C;
    for (uint32_t i = 0; i < Audio::kAdpcmCoefficientCount; ++i, p += 2)
        out.maCoefficients[i] = int16_t(ReadBig16(p));
    out.muGain = ReadBig16(p);
    out.muPredScale = ReadBig16(p + 2);
    out.miHistory1 = int16_t(ReadBig16(p + 4));
    out.miHistory2 = int16_t(ReadBig16(p + 6));
}

// The next file's record of a switching stream, or the current one.
Stream* OwnerOf(DVDFileInfo* file)
{
    return file && file->mpInfo ? file->mpInfo->mpStream : nullptr;
}

// Only raises a flag, as this can run on the disc worker; voices, rings and handle stay with the
// record until it is released.
void FailPreload(DVDFileInfo* file)
{
    if (Stream* stream = OwnerOf(file))
        stream->mbReadFailed = 1;
}

} // namespace

uint32_t STRMInfo::LeftPhysical() const
{
    return Physical(mpLeftBuffer);
}

// ADPCM packs 14 samples into 8 bytes, so 100 samples give 57 bytes, rounded down. The product is
// taken in 64 bits because samples * 8 can overflow 32.
uint32_t StreamSamplesToBytes(uint16_t format, uint32_t samples)
{
    if (format == kStreamFormatAdpcm)
        return uint32_t(uint64_t(samples) * 8 / 14);
    return uint32_t(uint64_t(samples) * 2);
}

uint32_t StreamBytesToSamples(uint16_t format, uint32_t bytes)
{
    if (format == kStreamFormatAdpcm)
        return uint32_t(uint64_t(bytes) * 14 / 8);
    return bytes / 2;
}

// ---- buffers

void Stream::PlatformInit()
{
    // The block is allocated once and kept. Each call still clears it, refills the free list and
    // drops the queued reads, so no stream may hold a ring at that time.
    if (!spBufferBlock)
    {
        spBufferBlock = static_cast<uint8_t*>(Memory::Malloc(kStreamBufferBlockSize, gpPersistentToken, 32));
        if (!spBufferBlock)
        {
            Log::Error("sound", "no memory for the stream buffers");
            return;
        }
    }
    std::memset(spBufferBlock, 0, kStreamBufferBlockSize);
    suNumBufferIndices = 0;
    for (uint8_t i = 0; i < kNumStreamBuffers; ++i)
        PushBuffer(i);
    suNumStreamDataReadRequests = 0;
}

uint32_t Stream::GetNumFreeBuffers()
{
    return spBufferBlock ? suNumBufferIndices : 0;
}

// ---- the read queue

void RequestStreamDataRead(DVDFileInfo* file, uint32_t offset, uint8_t* dest, uint32_t size, uint8_t* clear,
                           uint32_t clearSize, void (*done)(long, DVDFileInfo*))
{
    DisableInterrupt guard;
    SStreamDataReadRequest request;
    request.mpFile = file;
    request.muOffset = offset;
    request.mpDest = dest;
    request.muSize = size;
    request.mpClear = clear;
    request.muClearSize = clearSize;
    request.mpfDone = done;
    request.muValid = 1;
    if (suNumStreamDataReadRequests < kNumStreamReadRequests)
    {
        saStreamDataReadRequests[suNumStreamDataReadRequests++] = request;
        return;
    }
    PerformRequest(request);
}

// Marks the file's requests instead of closing up the array. A marked request loses its clear as
// well as its read, so it cannot zero a ring that has since gone to another record.
void CancelStreamDataReadRequest(DVDFileInfo* file)
{
    DisableInterrupt guard;
    for (uint32_t i = 0; i < suNumStreamDataReadRequests; ++i)
        if (saStreamDataReadRequests[i].mpFile == file)
            saStreamDataReadRequests[i].muValid = 0;
}

void HandleStreamDataReadRequests()
{
    // Completions queue the next read of a chain on the disc worker. Whether
    // it still made this call would depend on the worker's speed, and a
    // completion could land on either side of the game's next look at the
    // stream; under virtual time each read is therefore done, its completion
    // run, before the next request goes out, as asynchronous storage is
    // there.
    const bool settle = Platform::IsVirtualTime();
    for (;;)
    {
        const Platform::SDiscCommand* issued = nullptr;
        {
            DisableInterrupt guard;
            if (suNumStreamDataReadRequests == 0)
                return;
            // Copied before it is performed, because a completion that fails at once runs inside
            // PerformRequest and could queue a new request into the slot just freed.
            const SStreamDataReadRequest request = saStreamDataReadRequests[--suNumStreamDataReadRequests];
            if (request.muValid)
                issued = PerformRequest(request);
        }
        if (settle && issued)
        {
            // The completion takes the audio lock on the disc worker.
            const uint32_t holds = Platform::AudioLock::ReleaseAll();
            Platform::DiscWait(issued);
            Platform::AudioLock::Reacquire(holds);
        }
    }
}

uint32_t GetNumStreamDataReadRequests()
{
    return suNumStreamDataReadRequests;
}

void Stream::CompletePendingReads()
{
    if (!saStreams)
        return;
    // Each wait is followed by a fresh scan from the first stream, as the completion may have sent
    // another read. Requests still in the queue are not sent here.
    for (;;)
    {
        const Platform::SDiscCommand* pending = nullptr;
        for (uint16_t i = 0; i < suMaxStreams && !pending; ++i)
            for (STRMInfo& info : saStreams[i].maInfo)
                for (DVDCommand& command : info.mFile.maCommands)
                    if (!pending && Platform::DiscCommandPending(&command.mCommand))
                        pending = &command.mCommand;
        if (!pending)
            return;
        // The completion takes the audio lock on the disc worker.
        const uint32_t holds = Platform::AudioLock::ReleaseAll();
        Platform::DiscWait(pending);
        Platform::AudioLock::Reacquire(holds);
    }
}

// ---- per-file records

void Stream::ClearInfo(STRMInfo* info)
{
    // Frees nothing: voices, rings and handle must have been given back first, or they are lost.
    // mpStream and the file's generation are kept; without the latter a late completion for the
    // earlier file could pass the comparison in OnDiscDone.
    info->mpFileInfo = nullptr;
    info->mFile.miDescriptor = -1;
    info->mFile.muLength = 0;
    info->mFile.mpInfo = info;
    info->mAdpcm = Audio::VoiceAdpcm();
    info->mpLeft = info->mpRight = nullptr;
    info->muLeftBuffer = info->muRightBuffer = kNoStreamBuffer;
    info->mpLeftBuffer = info->mpRightBuffer = nullptr;
    info->muMid = info->muLast = info->muEnd = info->muCurrent = 0;
    info->muFormat = kStreamFormatAdpcm;
    info->mbStereo = false;
    info->muLength = info->muNextRead = info->muWriteOffset = 0;
    info->muReadSize = info->muPrevReadSize = info->muPreloadOffset = info->muStartOffset = 0;
    info->muPlayedBytes = info->muBaseline = 0;
    info->muJumpFrom = info->muJumpTo = 0;
    info->muFlags = 0;
    info->muLoopCountdown = 0;
    info->muStage = 0;
    info->mbRetiring = false;
}

void Stream::ReleaseStrmInfo(STRMInfo* info)
{
    DisableInterrupt guard;
    if (info->mFile.IsOpen())
    {
        Platform::DiscClose(info->mFile.miDescriptor);
        // Pending requests point at this handle and its rings, so they are dropped before either
        // can serve another file.
        CancelStreamDataReadRequest(&info->mFile);
        info->mFile.miDescriptor = -1;
        ++info->mFile.muGeneration;
    }
    // Released only while still acquired for this stream; a voice record that now belongs to
    // another owner is left alone.
    for (VoiceInfo* channel : {info->mpLeft, info->mpRight})
        if (channel && channel->mbAcquired && channel->mpOwner == info->mpStream)
            ReleaseHwVoice(channel);
    info->mpLeft = info->mpRight = nullptr;
    info->mpLeftBuffer = info->mpRightBuffer = nullptr;
    PushBuffer(info->muLeftBuffer);
    PushBuffer(info->muRightBuffer);
    info->muLeftBuffer = info->muRightBuffer = kNoStreamBuffer;
}

void Stream::ReleaseRetired(bool force)
{
    DisableInterrupt guard;
    STRMInfo* info = NextInfo();
    if (!info->mbRetiring)
        return;
    if (!force)
    {
        for (const VoiceInfo* channel : {info->mpLeft, info->mpRight})
            if (channel && channel->mpVoice && channel->mpVoice->muState != Audio::kVoiceStop)
                return;
        // A read still on the disc writes into the rings.
        for (const DVDCommand& command : info->mFile.maCommands)
            if (Platform::DiscCommandPending(&command.mCommand))
                return;
    }
    ReleaseStrmInfo(info);
    ClearInfo(info);
    info->mpStream = this;
}

// Picks the start, takes the rings and queues the first reads. The record must already have its
// stream, format, stereo flag and open file. The chain then runs PreLoadHeaderDone (ADPCM only),
// PreLoadLDone (stereo only) and PreLoadDone.
void Stream::InitStrmInfo(STRMInfo* info, StreamFileInfo* file)
{
    DisableInterrupt guard;
    const uint32_t header = info->HeaderSize();
    info->mpFileInfo = file;
    info->muLength = info->mFile.muLength;
    const uint32_t length = info->muLength;
    const bool looping = info->mpStream->IsLooping();

    // Rounds to the nearest multiple of 32 bytes. For ADPCM sample 100: 57 bytes, plus 15 is 72,
    // masked to 64, which is written back to the file as sample 112. More than 32 bytes must
    // follow, or the file plays from its beginning.
    uint32_t start = (StreamSamplesToBytes(info->muFormat, file->muPosition) + 15) & ~31u;
    if (!(start + 32 < length - header))
        start = 0;

    info->muLeftBuffer = PopBuffer();
    info->mpLeftBuffer = BufferAt(info->muLeftBuffer);
    uint32_t firstSize = 0;
    uint32_t remaining = 0; // channel bytes from the start
    if (info->mbStereo)
    {
        info->muRightBuffer = PopBuffer();
        info->mpRightBuffer = BufferAt(info->muRightBuffer);
        const uint32_t channelBytes = (length - header) / 2;
        // The test above counted both channels together; this one repeats it for a single channel.
        if (channelBytes < start + 32)
            start = 0;
        // Stereo files alternate 64 KB of left with 64 KB of right, so a channel's block n begins
        // n * 128 KB after the header. ADPCM from channel byte 0x12000: block 1, 0x2000 into it,
        // so the read is at 0x60 + 0x20000 + 0x2000 = 0x22060.
        const uint32_t base = start / kStreamHalfSize * kStreamHalfSize;
        const uint32_t inBlock = start % kStreamHalfSize;
        info->muNextRead = header + (start / kStreamHalfSize) * kStreamBufferSize + inBlock;
        firstSize = std::min<uint32_t>(kStreamHalfSize - inBlock, channelBytes - base - inBlock) & ~31u;
        // The chunk is placed to end exactly at the middle of the ring, where the second half goes
        // on. From channel byte 0x12000, 0xE000 bytes go to ring offset 0x2000.
        info->muPreloadOffset = kStreamHalfSize - firstSize;
        remaining = channelBytes - start;
    }
    else
    {
        info->muNextRead = start + header;
        if (length < info->muNextRead + 32)
        {
            info->muNextRead = header;
            start = 0;
        }
        // Mono has no interleave, so one read can fill the whole ring.
        firstSize = std::min<uint32_t>(kStreamBufferSize, length - info->muNextRead) & ~31u;
        info->muPreloadOffset = 0;
        remaining = length - info->muNextRead;
    }
    file->muPosition = StreamBytesToSamples(info->muFormat, start);
    info->muReadSize = firstSize;

    // Kept apart because PreLoadDone moves muPreloadOffset to the second half, while the voices
    // still have to start here.
    info->muStartOffset = info->muPreloadOffset;
    info->muPlayedBytes = start;
    info->muBaseline = 0;
    const uint32_t left = info->LeftPhysical();
    info->muMid = left + kStreamHalfSize;
    info->muLast = info->muCurrent = left + info->muStartOffset;
    // All the data from the start lies in the preloaded ring: its end is known
    // now. A looping file goes on from its start instead.
    info->muEnd = 0;
    if (!looping && info->muStartOffset + remaining <= kStreamBufferSize)
    {
        info->muEnd = left + info->muStartOffset + remaining;
        info->muFlags |= STRMInfo::kFlagEndArmed;
    }
    info->muStage = 0;
    info->muFlags &= uint8_t(~STRMInfo::kFlagEndLapAhead);

    if (info->muFormat == kStreamFormatPcm16)
    {
        RequestStreamDataRead(&info->mFile, info->muNextRead, info->mpLeftBuffer + info->muStartOffset, firstSize,
                              info->mpLeftBuffer, kStreamBufferSize, info->mbStereo ? PreLoadLDone : PreLoadDone);
        info->muNextRead += firstSize;
    }
    else
    {
        RequestStreamDataRead(&info->mFile, 0, info->mpLeftBuffer, kStreamAdpcmHeaderSize, nullptr, 0,
                              PreLoadHeaderDone);
    }
    // The queue is last in, first out, so these clears, though queued after the read, are done
    // before it. The order must stay: queued first, they could wipe what the read had brought in.
    RequestStreamDataRead(&info->mFile, 0, nullptr, 0, info->mpLeftBuffer, kStreamBufferSize, nullptr);
    if (info->mbStereo)
        RequestStreamDataRead(&info->mFile, 0, nullptr, 0, info->mpRightBuffer, kStreamBufferSize, nullptr);
}

void Stream::PreLoadHeaderDone(long result, DVDFileInfo* file)
{
    DisableInterrupt guard;
    STRMInfo* info = file->mpInfo;
    if (result < 0)
    {
        FailPreload(file);
        return;
    }
    // Taken out of the ring before the data is requested, as that request zeroes or overwrites the
    // header. Both channels later use this one ADPCM state.
    const uint8_t* header = info->mpLeftBuffer;
    if (info->mpFileInfo)
        info->mpFileInfo->mfSampleRate = float(ReadBig32(header + 8));
    CopyAdpcmState(header, info->mAdpcm);
    const uint32_t size = info->muReadSize;
    if (info->mbStereo)
        RequestStreamDataRead(file, info->muNextRead, info->mpLeftBuffer + info->muPreloadOffset, size,
                              info->mpLeftBuffer, kStreamHalfSize - size, PreLoadLDone);
    else
        RequestStreamDataRead(file, info->muNextRead, info->mpLeftBuffer + info->muPreloadOffset, size,
                              info->mpLeftBuffer, kStreamBufferSize - size, PreLoadDone);
    info->muNextRead += size;
}

void Stream::PreLoadLDone(long result, DVDFileInfo* file)
{
    DisableInterrupt guard;
    STRMInfo* info = file->mpInfo;
    if (result < 0)
    {
        FailPreload(file);
        return;
    }
    const uint32_t size = info->muReadSize;
    // Stage 0 fills the first half of the ring, stage 1 the second. The left chunk has just landed
    // and the right one of the same size follows.
    if (info->muStage == 0)
    {
        // muNextRead is just past the left chunk. A left chunk of 0xE000 bytes read from 0x22060
        // gives 0x30060 + 0x2000 = 0x32060, which is 64 KB after it and so the same place in the
        // right block.
        uint32_t offset = info->muNextRead + info->muPreloadOffset;
        // In a short last block the right data follows the left sooner than that, so the read is
        // pulled back to end with the file.
        if (offset + size > info->muLength)
            offset = info->muLength - size;
        RequestStreamDataRead(file, offset, info->mpRightBuffer + info->muPreloadOffset, size, info->mpRightBuffer,
                              kStreamHalfSize - size, PreLoadDone);
        info->muNextRead = offset + size;
    }
    else
    {
        // Second-half chunks start at a block's beginning, so the right one follows the left
        // directly. The rest of the half is zeroed.
        RequestStreamDataRead(file, info->muNextRead, info->mpRightBuffer + kStreamHalfSize, size,
                              info->mpRightBuffer + kStreamHalfSize + size, kStreamHalfSize - size, PreLoadDone);
        info->muNextRead += size;
    }
}

// Ends each stage of the preload. At stage 0 it may queue a chunk for the second half and return,
// to be called again at stage 1; otherwise it acquires the voices and raises mbPreloadDone or
// mbSwitchReady.
void Stream::PreLoadDone(long result, DVDFileInfo* file)
{
    DisableInterrupt guard;
    STRMInfo* info = file->mpInfo;
    Stream* stream = info->mpStream;
    if (result < 0)
    {
        FailPreload(file);
        return;
    }
    const uint32_t header = info->HeaderSize();
    const bool looping = stream->IsLooping();
    if (info->muStage == 0)
    {
        // What follows the first chunk in the second half: the file's next
        // data, or for a looping file that ends here already its start.
        uint32_t next = info->muNextRead;
        uint32_t left = next < info->muLength ? (info->muLength - next) / info->ChannelCount() & ~31u : 0;
        bool wraps = false;
        if (left < 32 && looping && (info->mbStereo || info->muReadSize <= kStreamHalfSize))
        {
            next = header;
            left = info->ChannelBytes() & ~31u;
            wraps = true;
        }
        // Mono comes here only to wrap, because its first read took as much as the ring holds.
        if (left >= 32 && (info->mbStereo || wraps))
        {
            const uint32_t size = std::min<uint32_t>(left, kStreamHalfSize);
            if (!info->mbStereo && info->muReadSize < kStreamHalfSize)
            {
                // Mono data that ends inside the first half: the voices jump
                // from its end to the middle, where the file starts again.
                info->muJumpFrom = info->LeftPhysical() + info->muReadSize;
                info->muJumpTo = info->muMid;
            }
            info->muNextRead = next;
            info->muReadSize = size;
            info->muPreloadOffset = kStreamHalfSize;
            // Stage 1 sends PreLoadLDone down its second-half path and keeps the next pass through
            // here from queuing another chunk.
            info->muStage = 1;
            RequestStreamDataRead(file, next, info->mpLeftBuffer + kStreamHalfSize, size,
                                  info->mpLeftBuffer + kStreamHalfSize + size, kStreamHalfSize - size,
                                  info->mbStereo ? PreLoadLDone : PreLoadDone);
            info->muNextRead += size;
            return;
        }
    }
    // Primed. A looping file whose data ended in the second half goes on
    // from its start like a refill's short last chunk does.
    info->muWriteOffset = 0;
    if (looping)
    {
        // Channel bytes of data in the second half. A mono first read of 0x18000 bytes leaves
        // 0x8000 there; stereo still at stage 0 has none.
        const uint32_t lastChunk = info->muStage == 1 ? info->muReadSize
                                   : info->mbStereo
                                       ? 0
                                       : (info->muReadSize > kStreamHalfSize ? info->muReadSize - kStreamHalfSize : 0);
        const bool endsHere = info->muNextRead + 32 * info->ChannelCount() > info->muLength ||
                              (info->muStage == 1 && lastChunk < kStreamHalfSize);
        if (lastChunk > 0 && lastChunk < kStreamHalfSize && endsHere)
        {
            // From here on only the part in the second half counts as the short chunk, so a mono
            // size of 0x18000 is cut to 0x8000.
            info->muReadSize = lastChunk;
            info->muLoopCountdown = 2;
            info->muFlags &= uint8_t(~STRMInfo::kFlagShortInFirstHalf);
            info->muNextRead = header;
        }
        else if (info->muJumpFrom)
        {
            // The jump into the second half is undone by the next refill.
            info->muLoopCountdown = 1;
            // Reached when the wrapped chunk fills its half: mono with 0x14000 data bytes started
            // at 0x10000 puts 0x4000 in the first half, jumps, and finds a full 0x10000 in the
            // second.
            info->muFlags |= STRMInfo::kFlagShortInFirstHalf;
        }
    }
    info->muStage = 2;
    if (info->muFormat == kStreamFormatAdpcm)
    {
        info->mpLeft = AcquireStreamVoiceADPCM(stream, info, info->mpLeftBuffer, info->muStartOffset);
        if (info->mbStereo)
            info->mpRight = AcquireStreamVoiceADPCM(stream, info, info->mpRightBuffer, info->muStartOffset);
    }
    else
    {
        info->mpLeft = AcquireStreamVoicePCM16(stream, info, info->mpLeftBuffer, info->muStartOffset);
        if (info->mbStereo)
            info->mpRight = AcquireStreamVoicePCM16(stream, info, info->mpRightBuffer, info->muStartOffset);
    }
    if (!info->mpLeft || (info->mbStereo && !info->mpRight))
    {
        Log::Warning("sound", "no hardware voice for a stream");
        FailPreload(file);
        return;
    }
    MixerBackend& mixer = MixerBackend::Get();
    if (info->mbStereo)
    {
        mixer.SetPan(info->mpLeft->mpVoice, 0);
        mixer.SetPan(info->mpRight->mpVoice, 127);
    }
    // The jump was noted at stage 0, but the voices that must make it exist only now.
    if (info->muJumpFrom)
        SetStreamLoop(info, info->muJumpTo - info->LeftPhysical(), info->muJumpFrom - info->LeftPhysical());
    // The same preload serves a file to switch to: its record is not the current one, so it
    // reports through mbSwitchReady and gets its input levels here.
    if (info != stream->CurrentInfo())
    {
        stream->mbSwitchReady = 1;
        stream->ApplyGains(info, 1.0f);
    }
    else
    {
        stream->mbPreloadDone = 1;
    }
}

// ---- voices

namespace {

// Sets a voice to loop over its whole ring, whether or not the file loops; SetStreamLoop narrows
// that where needed. Returns null, with nothing held, when a voice or a place in the active list
// cannot be had.
VoiceInfo* AcquireStreamVoice(Stream* stream, STRMInfo* info, uint8_t* buffer, uint32_t start, bool adpcm)
{
    DisableInterrupt guard;
    VoiceInfo* record = _acquireVoice(stream);
    if (!record)
        return nullptr;
    if (!AddActiveStreamHwVoice(record))
    {
        ReleaseHwVoice(record);
        return nullptr;
    }
    record->meState = kHwVoiceFree;
    const uint32_t physical = Physical(buffer);
    Audio::VoiceAddr addr;
    addr.mbLooping = true;
    MixerBackend& mixer = MixerBackend::Get();
    if (adpcm)
    {
        addr.meFormat = Audio::kFormatAdpcm;
        // ADPCM addresses count nibbles. The first byte of each 8-byte frame is its header, so
        // play begins two nibbles in: a start at ring offset 0x2000 becomes 0x4002 from the ring's
        // first nibble. Starts are multiples of 32, so they fall on a frame.
        addr.muLoopAddress = (physical + 1) * 2;
        // The last nibble of the ring, so that no sample is skipped at the wrap.
        addr.muEndAddress = (physical + kStreamBufferSize) * 2 - 1;
        addr.muCurrentAddress = (physical + start + 1) * 2;
        mixer.SetVoiceType(record->mpVoice, Audio::kVoiceTypeStream);
        mixer.SetVoiceAdpcm(record->mpVoice, info->mAdpcm);
    }
    else
    {
        addr.meFormat = Audio::kFormatPcm16;
        addr.muLoopAddress = physical / 2;
        // PCM addresses count 16-bit samples, and the end is the last one played: 0xFFFF after the
        // first.
        addr.muEndAddress = (physical + kStreamBufferSize - 1) / 2;
        addr.muCurrentAddress = (physical + start) / 2;
    }
    mixer.SetVoiceAddr(record->mpVoice, addr);
    mixer.SetVoiceSrcType(record->mpVoice, Audio::kSrcNone);
    mixer.SetVoicePriority(record->mpVoice, Audio::kVoicePriorityMax);
    record->mbAcquired = 1;
    return record;
}

} // namespace

VoiceInfo* AcquireStreamVoiceADPCM(Stream* stream, STRMInfo* info, uint8_t* buffer, uint32_t startOffset)
{
    return AcquireStreamVoice(stream, info, buffer, startOffset, true);
}

VoiceInfo* AcquireStreamVoicePCM16(Stream* stream, STRMInfo* info, uint8_t* buffer, uint32_t startOffset)
{
    return AcquireStreamVoice(stream, info, buffer, startOffset, false);
}

void SetStreamLoop(STRMInfo* info, uint32_t loopOffset, uint32_t endOffset)
{
    MixerBackend& mixer = MixerBackend::Get();
    const bool adpcm = info->muFormat == kStreamFormatAdpcm;
    VoiceInfo* channels[2] = {info->mpLeft, info->mpRight};
    uint8_t* buffers[2] = {info->mpLeftBuffer, info->mpRightBuffer};
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (!channels[i] || !channels[i]->mpVoice || !buffers[i])
            continue;
        const uint32_t physical = Physical(buffers[i]);
        // End addresses are the last address played: one nibble (or sample)
        // before the boundary.
        const uint32_t loop = adpcm ? (physical + loopOffset) * 2 + 1 : (physical + loopOffset) / 2;
        // With endOffset 0x8000 the last address is 0xFFFF nibbles after the ring start for ADPCM,
        // or 0x3FFF samples for PCM.
        const uint32_t endAddress = adpcm ? (physical + endOffset) * 2 - 1 : (physical + endOffset) / 2 - 1;
        Audio::AXVPB* voice = channels[i]->mpVoice;
        mixer.SetVoiceLoopAddr(voice, loop);
        mixer.SetVoiceEndAddr(voice, endAddress);
        // A chunk shorter than what a frame plays may be behind the voice
        // already; it would never meet its end and run on out of the ring.
        const uint32_t current = voice->mAddr.muCurrentAddress;
        // The half that the end closes. An end exactly at 0x10000 belongs to the first half, hence
        // the strict comparison.
        const uint32_t halfByte = physical + (endOffset > kStreamHalfSize ? kStreamHalfSize : 0);
        const uint32_t halfStart = adpcm ? halfByte * 2 : halfByte / 2;
        const uint32_t halfEnd = adpcm ? (halfByte + kStreamHalfSize) * 2 : (halfByte + kStreamHalfSize) / 2;
        // Moves only a voice that is past the end but in the same half. With an end at 0x8000, one
        // at 0x9000 goes on at the loop address; one at 0x12000 is left where it is.
        if (current > endAddress && current >= halfStart && current < halfEnd)
        {
            Audio::VoiceAddr addr = voice->mAddr;
            addr.muCurrentAddress = loop;
            mixer.SetVoiceAddr(voice, addr);
        }
    }
    const bool whole = loopOffset == 0 && endOffset == kStreamBufferSize;
    info->muJumpFrom = whole ? 0 : info->LeftPhysical() + endOffset;
    info->muJumpTo = whole ? 0 : info->LeftPhysical() + loopOffset;
}

} // namespace Sound
} // namespace Qorv
