// The stream playback service: run from the audio frame for each stream's
// left channel record, and the disc completions of its refills.
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/Event.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/Stream.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/DspAdpcm.h"
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Qorv {
namespace Sound {

namespace {

// The record a refill's completion belongs to: only a current file refills.
STRMInfo* RefillingInfo(DVDFileInfo* file)
{
    STRMInfo* info = file ? file->mpInfo : nullptr;
    return info && info->mpStream && info == info->mpStream->CurrentInfo() ? info : nullptr;
}

void FailRefill(STRMInfo* info)
{
    if (info->mpLeft)
        info->mpLeft->meState = kHwVoiceStopRequested;
    else
        info->muFlags |= STRMInfo::kFlagStopRequested;
    info->muFlags &= uint8_t(~STRMInfo::kFlagReadInFlight);
}

void ZeroHalf(STRMInfo* info, uint32_t offset)
{
    std::memset(info->mpLeftBuffer + offset, 0, kStreamHalfSize);
    if (info->mpRightBuffer)
        std::memset(info->mpRightBuffer + offset, 0, kStreamHalfSize);
}

// Samples of the file played so far: whole DSP-ADPCM frames from the bytes
// counted, the rest from the voice's nibble within its frame (the data of
// every file and every ring half starts on a frame).
uint32_t PlayedSamples(const STRMInfo* info, uint32_t address)
{
    if (info->muFormat != kStreamFormatAdpcm)
        return info->muPlayedBytes / 2;
    return info->muPlayedBytes / Audio::kAdpcmFrameBytes * Audio::kAdpcmFrameSamples +
           Audio::AdpcmSampleOfNibble(address % Audio::kAdpcmFrameNibbles);
}

void RunLoopCountdown(STRMInfo* info)
{
    const bool shortInFirst = (info->muFlags & STRMInfo::kFlagShortInFirstHalf) != 0;
    if (info->muLoopCountdown == 2)
    {
        info->muLoopCountdown = 1;
        if (info->muWriteOffset == 0 && !shortInFirst)
            SetStreamLoop(info, 0, kStreamHalfSize + info->muPrevReadSize);
        else if (info->muWriteOffset == kStreamHalfSize && shortInFirst)
            SetStreamLoop(info, kStreamHalfSize, info->muPrevReadSize);
    }
    else if (info->muLoopCountdown == 1)
    {
        if (shortInFirst && info->muCurrent < info->muMid)
            return;
        SetStreamLoop(info, 0, kStreamBufferSize);
        info->muFlags &= uint8_t(~STRMInfo::kFlagShortInFirstHalf);
        info->muLoopCountdown = 0;
    }
}

} // namespace

void Stream::LoadStreamDataL(VoiceInfo* record)
{
    Stream* stream = static_cast<Stream*>(record->mpOwner);
    STRMInfo* info = stream->CurrentInfo();
    const uint32_t header = info->HeaderSize();
    const uint32_t channels = info->ChannelCount();
    auto sizeFrom = [&](uint32_t offset) {
        const uint32_t left = offset < info->muLength ? (info->muLength - offset) / channels : 0;
        return std::min<uint32_t>(left, kStreamHalfSize) & ~31u;
    };
    uint32_t size = sizeFrom(info->muNextRead);
    bool reading = true;
    if (size < 32)
    {
        info->muNextRead = header;
        if (stream->IsLooping())
        {
            size = sizeFrom(header);
        }
        else
        {
            // The data ends where this half starts; a short last read has
            // armed the end already and never gets here.
            reading = false;
            info->muFlags |= STRMInfo::kFlagEndArmed;
            info->muEnd = info->muWriteOffset == kStreamHalfSize ? info->muMid : info->LeftPhysical();
            if (info->muWriteOffset == 0)
                info->muFlags |= STRMInfo::kFlagEndLapAhead;
        }
    }
    info->muPrevReadSize = info->muReadSize;
    info->muReadSize = size;
    if (!reading)
        return;
    RunLoopCountdown(info);
    if (size < kStreamHalfSize)
    {
        info->muLoopCountdown = 2;
        if (info->muWriteOffset == 0)
            info->muFlags |= STRMInfo::kFlagShortInFirstHalf;
        else
            info->muFlags &= uint8_t(~STRMInfo::kFlagShortInFirstHalf);
    }
    uint8_t* dest = info->mpLeftBuffer + info->muWriteOffset;
    RequestStreamDataRead(&info->mFile, info->muNextRead, dest, size, dest + size, kStreamHalfSize - size,
                          info->mbStereo ? LoadStreamDataR : LoadStreamDataDone);
    info->muFlags |= STRMInfo::kFlagReadInFlight;
    info->muNextRead += size;
}

void Stream::LoadStreamDataR(long result, DVDFileInfo* file)
{
    DisableInterrupt guard;
    STRMInfo* info = RefillingInfo(file);
    if (!info)
        return;
    if (result < 0)
    {
        FailRefill(info);
        return;
    }
    uint8_t* dest = info->mpRightBuffer + info->muWriteOffset;
    RequestStreamDataRead(file, info->muNextRead, dest, info->muReadSize, dest + info->muReadSize,
                          kStreamHalfSize - info->muReadSize, LoadStreamDataDone);
    info->muNextRead += info->muReadSize;
}

void Stream::LoadStreamDataDone(long result, DVDFileInfo* file)
{
    DisableInterrupt guard;
    STRMInfo* info = RefillingInfo(file);
    if (!info)
        return;
    if (result < 0)
    {
        FailRefill(info);
        return;
    }
    if (info->muReadSize < kStreamHalfSize)
    {
        info->muNextRead = info->HeaderSize();
        if (!info->mpStream->IsLooping())
        {
            if (info->muWriteOffset == kStreamHalfSize)
            {
                info->muEnd = info->muMid + info->muReadSize;
            }
            else
            {
                info->muEnd = info->LeftPhysical() + info->muReadSize;
                info->muFlags |= STRMInfo::kFlagEndLapAhead;
            }
            info->muFlags |= STRMInfo::kFlagEndArmed;
        }
    }
    info->muFlags &= uint8_t(~STRMInfo::kFlagReadInFlight);
}

void Stream::SwitchStreams(VoiceInfo* record, uint32_t samples)
{
    Stream* stream = static_cast<Stream*>(record->mpOwner);
    STRMInfo* info = stream->CurrentInfo();
    STRMInfo* next = stream->NextInfo();

    // The next file's voices take over sample for sample inside the frame
    // about to be mixed, at the stream's level of the moment; the current
    // file's voices stop there and no longer belong to the frame service.
    stream->ApplyGains(next, 1.0f);
    MixerBackend& mixer = MixerBackend::Get();
    const VoiceInfo* from[2] = {info->mpLeft, info->mpRight};
    VoiceInfo* to[2] = {next->mpLeft, next->mpRight};
    for (int i = 0; i < 2; ++i)
    {
        Audio::AXVPB* oldVoice = from[i] ? from[i]->mpVoice : nullptr;
        Audio::AXVPB* newVoice = to[i] ? to[i]->mpVoice : nullptr;
        if (oldVoice || newVoice)
            mixer.HandOverVoice(oldVoice, newVoice, samples);
        if (to[i])
            to[i]->meState = kHwVoiceRunning;
    }
    for (VoiceInfo* channel : {info->mpLeft, info->mpRight})
        if (channel)
            channel->meState = kHwVoiceFree;
    CancelStreamDataReadRequest(&info->mFile);
    info->mbRetiring = true;
    stream->muCurrentInfo ^= 1;

    if (stream->mpCurrentFile)
        stream->mpCurrentFile->muPosition = stream->muSwitchPosition;
    stream->mpCurrentFile = stream->mpNextFile;
    stream->mpNextFile = nullptr;
    stream->mbSwitchReady = 0;

    Event* owner = Event::GetEvent(stream->mOwner);
    if (owner)
        owner->SetStatus(kEventSwitching);
    stream->SetStatus(kStreamPlaying);
    if (owner)
        owner->SetStatus(kEventPlaying);
}

bool Stream::ServeStreamVoice(VoiceInfo* record)
{
    Stream* stream = static_cast<Stream*>(record->mpOwner);
    if (!stream)
        return true;
    STRMInfo* info = stream->CurrentInfo();
    if (record != info->mpLeft)
        return false;
    if (!stream->mpCurrentFile || !record->mpVoice)
        return true;
    stream->ReleaseRetired(false);

    // 1. Where the voice is, in bytes of the left ring.
    const Audio::VoiceAddr& addr = record->mpVoice->mAddr;
    const uint32_t position =
        info->muFormat == kStreamFormatAdpcm ? addr.muCurrentAddress / 2 : addr.muCurrentAddress * 2;
    info->muCurrent = position;
    const uint32_t start = info->LeftPhysical();
    const uint32_t end = start + kStreamBufferSize;
    if (position < start || position > end)
        return true; // never play on outside the ring

    // 2. Movement around the ring; a jump over the unused tail of a half
    // after a short chunk does not count as played.
    uint32_t advance = 0;
    bool crossed = false;
    bool lastMoved = false;
    const uint32_t last = info->muLast;
    if (position < last)
    {
        info->muFlags |= STRMInfo::kFlagWrapped;
        info->muWriteOffset = kStreamHalfSize;
        const uint32_t from =
            info->muJumpFrom && info->muJumpTo == start && last <= info->muJumpFrom ? info->muJumpFrom : end;
        advance = (from > last ? from - last : 0) + (position - start);
        crossed = true;
    }
    else if (last < info->muMid && info->muMid <= position)
    {
        if (info->muJumpFrom && info->muJumpTo == info->muMid && last <= info->muJumpFrom)
            advance = (info->muJumpFrom - last) + (position - info->muMid);
        else
            advance = position - last;
        info->muWriteOffset = 0;
        crossed = true;
    }
    else
    {
        advance = position - last;
        info->muLast = position;
        lastMoved = true;
    }

    // 3. The file position.
    const uint32_t newBytes = advance > info->muBaseline ? advance - info->muBaseline : 0;
    info->muBaseline = advance;
    const uint32_t channelBytes = info->ChannelBytes();
    info->muPlayedBytes += newBytes;
    if (channelBytes)
        while (info->muPlayedBytes >= channelBytes)
            info->muPlayedBytes -= channelBytes;
    const uint32_t filePosition = StreamBytesToSamples(info->muFormat, info->muPlayedBytes);
    stream->mpCurrentFile->muPosition = filePosition;

    // 4. Whether the switch point comes within the frame about to be mixed:
    // the next file then starts right after its last sample. A point already
    // passed switches at once.
    bool switchNow = false;
    uint32_t toSwitch = 0;
    if (!(info->muFlags & STRMInfo::kFlagStopRequested) && stream->mbSwitchReady)
    {
        const uint32_t played = PlayedSamples(info, addr.muCurrentAddress);
        const uint32_t at = stream->muSwitchPosition != 0 ? stream->muSwitchPosition
                                                          : StreamBytesToSamples(info->muFormat, channelBytes);
        toSwitch = at > played ? at - played : 0;
        switchNow = toSwitch <= Audio::kFrameSamples;
    }

    // 5. Refill the half just played, or silence it after the end.
    if (crossed)
    {
        if ((info->muFlags & STRMInfo::kFlagEndArmed) || switchNow)
        {
            ZeroHalf(info, info->muWriteOffset);
        }
        else if (!(info->muFlags & STRMInfo::kFlagReadInFlight))
        {
            LoadStreamDataL(record);
            info->muLast = position;
            lastMoved = true;
        }
    }

    // 6.
    if (lastMoved)
        info->muBaseline = 0;
    if (switchNow)
    {
        SwitchStreams(record, toSwitch);
        return false;
    }

    // 7. The end.
    bool stop = false;
    if (info->muFlags & STRMInfo::kFlagEndArmed)
    {
        if (!(info->muFlags & STRMInfo::kFlagEndLapAhead))
            stop = position >= info->muEnd;
        else if (info->muFlags & STRMInfo::kFlagWrapped)
            info->muFlags &= uint8_t(~STRMInfo::kFlagEndLapAhead);
    }
    info->muFlags &= uint8_t(~STRMInfo::kFlagWrapped);
    return stop || (info->muFlags & STRMInfo::kFlagStopRequested) != 0;
}

} // namespace Sound
} // namespace Qorv
