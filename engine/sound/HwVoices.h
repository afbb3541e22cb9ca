#pragma once
// Hardware voices: the 29 records through which the engine drives the mixer's
// voices, up to 21 playing SFX samples for voices (Voice.h) and up to 8
// playing disc-stream channels.
//
// The audio-frame callback, run by the mixer once per 3 ms frame holding the
// audio lock, is the only place where mixer voices start, SFX envelopes
// advance and finished or stopped records are taken down. The main thread
// only asks for those transitions by writing a record's state inside the
// interrupt guard. A mixer voice the mixer takes away (its drop callback) is
// never touched again; the next frame releases its record.
//
// Addresses given to the mixer are DSP nibble addresses in the audio arena:
// twice the sample data's physical address plus the sample's own nibbles.
#include "engine/sound/Bank.h"

#include <cstdint>

namespace Qorv {
namespace Audio {
struct AXVPB;
}

namespace Sound {

class Voice;

enum EHwVoiceState : uint32_t
{
    kHwVoiceFree = 0,
    kHwVoiceStartRequested = 1,
    kHwVoiceRunning = 2,
    kHwVoiceStopRequested = 3,
    kHwVoicePaused = 4,
};

enum EEnvelopePhase : uint32_t
{
    kEnvelopeNone = 0,
    kEnvelopeAttack = 1,
    kEnvelopeDecay = 2,
    kEnvelopeSustain = 3,
    kEnvelopeRelease = 4,
    kEnvelopeEnd = 5,
};

enum EHwVoiceKind : uint32_t
{
    kHwVoiceSFX = 0,
    kHwVoiceStream = 1,
};

struct VoiceInfo
{
    static constexpr uint8_t kFlagEnvelopeActive = 0x80;

    Audio::AXVPB* mpVoice = nullptr; // null when none (or dropped by the mixer)
    EHwVoiceState meState = kHwVoiceFree;
    uint32_t muFrame = 0; // audio frames since the envelope was (re)started
    uint32_t muAttackEnd = 0;
    uint32_t muDecayEnd = 0;
    uint32_t muSustainEnd = 0;
    uint32_t muReleaseEnd = 0;
    float mfAttackStep = 0.0f;
    float mfDecayStep = 0.0f;
    float mfReleaseStep = 0.0f;
    float mfLevel = 0.0f; // 0 to 1
    EEnvelopePhase mePhase = kEnvelopeNone;
    uint8_t muFlags = 0;
    EHwVoiceKind meKind = kHwVoiceSFX;
    void* mpOwner = nullptr; // the Voice (SFX) or the stream; null once detached
    uint8_t mbAcquired = 0;

    bool IsEnvelopeActive() const { return (muFlags & kFlagEnvelopeActive) != 0; }
};

constexpr uint32_t kNumHwVoices = 29;
constexpr uint32_t kNumSFXHwVoices = 21;
constexpr uint32_t kNumStreamHwVoices = 8;
constexpr uint32_t kHwVoicePriority = 15;

// What the stream code does with its channel records; without hooks a stream
// record keeps playing, and stops or is dropped on its own.
struct StreamVoiceHooks
{
    bool (*mpfServe)(VoiceInfo* record) = nullptr;   // each frame while running: whether it must stop
    void (*mpfStopped)(VoiceInfo* record) = nullptr; // stop the owning stream's channels
    void (*mpfDropped)(VoiceInfo* record) = nullptr; // the mixer took the record's voice away
};
void SetStreamVoiceHooks(const StreamVoiceHooks& hooks);

// Builds the records and registers the frame callbacks with the mixer; again
// after ShutdownHwVoice only.
void InitHwVoice();
void ShutdownHwVoice(); // frees every mixer voice and the records
bool IsHwVoiceInitialized();

// A free record with a fresh mixer voice and channel, owned by owner; null when
// none is left or the mixer has no voice. Guarded.
VoiceInfo* _acquireVoice(void* owner);
// An SFX record set up to play the sample at data (inside the audio arena,
// which the sample's nibbles must not leave), looping when the owning event
// loops; it starts in the next audio frame. Null when 21 SFX records are
// active, no record or mixer voice is left, or the sample lies outside the
// arena. Guarded.
VoiceInfo* AcquireSFXVoiceADPCM(Voice* voice, const Bank::IndexTableEntry& entry, const SampleInfo& info,
                                const ADPCMInfo& adpcm, const void* data);
// For stream channels: lists a record from _acquireVoice among the active
// stream records (kind stream); false when 8 are listed already. Guarded.
bool AddActiveStreamHwVoice(VoiceInfo* record);
void ReleaseHwVoice(VoiceInfo* record);
// Asks every active record to stop, then lets the audio thread run for 5 ms
// (releasing the audio lock) so that it takes them down.
void StopAllHwVoices();

// Called by the mixer.
void AudioFrameCallback();
void AudioFrameExceedCallback(uint32_t microseconds);
void VoiceDroppedCallback(void* mixerVoice);
// One frame of a running SFX record's envelope; whether it must stop.
bool ServeSFXVoice(VoiceInfo* record);

// Inspection.
VoiceInfo* GetHwVoice(uint32_t index); // null out of range or before InitHwVoice
uint32_t GetNumFreeHwVoices();
uint32_t GetNumActiveSFXHwVoices();
uint32_t GetNumActiveStreamHwVoices();
uint32_t GetAudioFrameOverruns();

} // namespace Sound
} // namespace Qorv
