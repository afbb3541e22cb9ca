#pragma once
// The software mixer standing in for the console's audio interface (AI), voice
// mixer (AX) and its mixer-channel layer (MIX).
//
// Sound is made in audio frames of 96 stereo samples at 32 kHz (3 ms), mixed in
// float and saturated to 16 bits on output. Once per frame, on the output's
// thread and holding the audio lock (platform/audio/AudioLock), the mixer calls
// the registered frame callback and then renders the frame: every running voice
// reads DSP-ADPCM or big-endian PCM16 from the audio arena, is resampled by
// its 16.16 ratio with linear interpolation, and is mixed through its MIX
// channel (input level x fader, pan, aux A send); aux bus A goes through the
// registered aux callback and back into the mix.
//
// Every call below is made holding the audio lock (the sound engine's
// interrupt guard), or from inside the frame callback, which holds it.
#include "platform/audio/DspAdpcm.h"

#include <cstdint>

namespace Qorv {
namespace Audio {

constexpr uint32_t kOutputRate = 32000;
constexpr uint32_t kFrameSamples = 96; // per channel
constexpr uint32_t kMaxVoices = 64;

// MIX levels are tenths of a decibel: gain 10^(level / 200); kMixSilent and below are silent.
constexpr int32_t kMixSilent = -904;
constexpr int32_t kMixPanCentre = 64; // 0 left .. 127 right, constant power

// AXVPB::muState
constexpr uint32_t kVoiceStop = 0;
constexpr uint32_t kVoiceRun = 1;

// AXSetVoiceType
constexpr uint32_t kVoiceTypeNormal = 0; // a loop reloads the loop predictor and history
constexpr uint32_t kVoiceTypeStream = 1; // a loop keeps the history; predictor and scale from the frame header

// AXSetVoiceSrcType
constexpr uint32_t kSrcNone = 0;   // one sample per output sample
constexpr uint32_t kSrcLinear = 1; // 16.16 ratio, linear interpolation

// Priorities of AXAcquireVoice: a voice is taken from a running one of lower priority when none is free.
constexpr uint32_t kVoicePriorityMax = 31;

enum ESampleFormat : uint32_t
{
    kFormatAdpcm = 0, // addresses in nibbles
    kFormatPcm16 = 1, // big-endian; addresses in samples
};

struct VoiceAddr
{
    bool mbLooping = false;
    ESampleFormat meFormat = kFormatAdpcm;
    uint32_t muLoopAddress = 0;
    uint32_t muEndAddress = 0; // last address played, inclusive
    uint32_t muCurrentAddress = 0;
};

struct VoiceAdpcm
{
    int16_t maCoefficients[kAdpcmCoefficientCount] = {};
    uint16_t muGain = 0;
    uint16_t muPredScale = 0;
    int16_t miHistory1 = 0;
    int16_t miHistory2 = 0;
};

struct VoiceAdpcmLoop
{
    uint16_t muPredScale = 0;
    int16_t miHistory1 = 0;
    int16_t miHistory2 = 0;
};

struct VoiceSrc
{
    uint32_t muRatio = 0x10000; // 16.16 input samples per output sample
    uint16_t muCurrentFraction = 0;
    int16_t maHistory[4] = {};
};

// Voice-level gains before the MIX channel, 0x8000 = 1.0.
struct VoiceMix
{
    uint16_t muLeft = 0x8000;
    uint16_t muRight = 0x8000;
    uint16_t muAuxALeft = 0;
    uint16_t muAuxARight = 0;
};

struct VoiceVe
{
    uint16_t muVolume = 0x8000;
    int16_t miDelta = 0;
};

// A mixer voice. The running flag and the play address are read directly
// (holding the audio lock); everything else is set through the calls below.
struct AXVPB
{
    uint32_t muState = kVoiceStop; // kVoiceRun while playing; the mixer clears it at a one-shot's end
    VoiceAddr mAddr;               // muCurrentAddress advances as the hardware's does
    uint32_t muPriority = 0;       // 0: free
    uintptr_t muUserContext = 0;
    uint32_t muIndex = 0; // slot, 0 .. kMaxVoices - 1
};

using AXFrameCallback = void (*)();
using AXExceedCallback = void (*)(uint32_t microseconds);
using AXVoiceCallback = void (*)(void* voice); // the mixer took the voice away

// ---- start-up

void AIInit(void* stack); // the stack is ignored
void AXInit();
void MIXInit();
// Stops and frees every voice and channel, forgets the callbacks and the aux
// effect: a later AXInit starts anew (level resets, tests).
void AXQuit();
bool AXIsInitialized();

// ---- frame callbacks; each returns the one it replaces

AXFrameCallback AXRegisterCallback(AXFrameCallback callback);
// Called after a frame whose callback and rendering took longer than the frame.
AXExceedCallback AXRegisterExceedCallback(AXExceedCallback callback);

// ---- voices

// A free voice at priority (1 .. kVoicePriorityMax), or one taken from the
// lowest-priority running voice below it (its drop callback is called first);
// null when neither. The voice starts stopped, normal, ADPCM, with no
// converter, full voice mix and envelope.
AXVPB* AXAcquireVoice(uint32_t priority, AXVoiceCallback dropped, uintptr_t userContext);
void AXFreeVoice(AXVPB* voice);
void AXSetVoicePriority(AXVPB* voice, uint32_t priority);

void AXSetVoiceState(AXVPB* voice, uint32_t state); // kVoiceStop or kVoiceRun
void AXSetVoiceType(AXVPB* voice, uint32_t type);   // kVoiceTypeNormal or kVoiceTypeStream
// Hands the sound of one voice over to another inside the frame rendered
// next: from plays samples more output samples (at most a frame) and stops;
// to, stopped until then, runs from the very next output sample on, at its
// level at once instead of rising from silence. A stream continues into its
// next file this way without a gap. Either voice may be null.
void AXHandOverVoice(AXVPB* from, AXVPB* to, uint32_t samples);
void AXSetVoiceAddr(AXVPB* voice, const VoiceAddr& addr);
void AXSetVoiceLoopAddr(AXVPB* voice, uint32_t address);
void AXSetVoiceEndAddr(AXVPB* voice, uint32_t address);
void AXSetVoiceAdpcm(AXVPB* voice, const VoiceAdpcm& adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* voice, const VoiceAdpcmLoop& loop);
void AXSetVoiceSrcType(AXVPB* voice, uint32_t type); // kSrcNone or kSrcLinear
void AXSetVoiceSrc(AXVPB* voice, const VoiceSrc& src);
void AXSetVoiceSrcRatio(AXVPB* voice, float ratio); // input samples per output sample
void AXSetVoiceMix(AXVPB* voice, const VoiceMix& mix);
void AXSetVoiceVe(AXVPB* voice, const VoiceVe& ve);

// 16.16 ratio that plays a sample of this rate at its own pitch (22050 Hz -> 0xB066).
uint32_t AXRateRatio(uint32_t sampleRate);

// ---- MIX channels, one per voice; levels in tenths of a decibel

void MIXInitChannel(AXVPB* voice, uint32_t mode, int32_t input, int32_t auxA, int32_t auxB, int32_t auxC, int32_t pan,
                    int32_t surroundPan, int32_t fader);
void MIXReleaseChannel(AXVPB* voice);
void MIXSetInput(AXVPB* voice, int32_t level);
void MIXSetFader(AXVPB* voice, int32_t level);
void MIXSetPan(AXVPB* voice, int32_t pan);
void MIXSetAuxA(AXVPB* voice, int32_t level); // the send to aux bus A (post-fader)
// Settings take effect in the frame rendered next; this marks the end of a
// batch of changes and needs no lock of its own.
void MIXUpdateSettings();

// Linear gain of a MIX level (0 at kMixSilent and below).
float MIXLevelToGain(int32_t level);

} // namespace Audio
} // namespace Qorv
