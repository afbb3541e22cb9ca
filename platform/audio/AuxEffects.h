#pragma once
// The auxiliary-effect library standing in for AXFX: a stereo reverb and a
// delay that run on aux bus A. The caller owns the parameter block, fills in
// its settings, calls Init (non-zero on success) and registers the effect's
// callback with AXRegisterAuxACallback, the block as context. Each frame the
// mixer hands the callback the bus (the voices' aux A sends), which it
// replaces with the effect's output; that is added to the main mix.
//
// Effect memory comes from the hooks of AXFXSetHooks (the host heap without
// them). Settings and Shutdown are called holding the audio lock.
#include <cstdint>

namespace Qorv {
namespace Audio {

struct AuxBus
{
    float* mpLeft;
    float* mpRight;
    uint32_t muSamples; // per channel
};

using AXAuxCallback = void (*)(AuxBus& bus, void* context);
using AXFXAllocFunc = void* (*)(uint32_t bytes);
using AXFXFreeFunc = void (*)(void* memory);

void AXFXSetHooks(AXFXAllocFunc alloc, AXFXFreeFunc free); // null, null: the host heap
// Null unregisters; the callback then no longer runs, and aux A is dropped.
void AXRegisterAuxACallback(AXAuxCallback callback, void* context);

struct EffectState; // the library's own

// Stereo comb-and-allpass reverb with pre-delay. Time sets the comb feedback
// (the decay time to -60 dB), damping a low-pass in the combs, coloration the
// allpass gain; mix is the level of the reverb's output.
struct ReverbStd
{
    float mfColoration = 0.6f; // 0..1
    float mfMix = 0.0f;        // 0..1
    float mfTime = 1.0f;       // seconds, 0.01..10
    float mfDamping = 0.4f;    // 0..1
    float mfPreDelay = 0.02f;  // seconds, 0..0.1
    EffectState* mpState = nullptr;
};

int AXFXReverbStdInit(ReverbStd* reverb);
int AXFXReverbStdShutdown(ReverbStd* reverb);
int AXFXReverbStdSettings(ReverbStd* reverb); // keeps the tail
void AXFXReverbStdCallback(AuxBus& bus, void* context);

// The surround variant: on a stereo host the same reverb.
int AXFXReverbStdInitDpl2(ReverbStd* reverb);
int AXFXReverbStdShutdownDpl2(ReverbStd* reverb);
int AXFXReverbStdSettingsDpl2(ReverbStd* reverb);
void AXFXReverbStdCallbackDpl2(AuxBus& bus, void* context);

// One delay line per channel (left, right, surround; surround is dropped on a
// stereo host). Init refuses a delay of 0 ms.
struct Delay
{
    uint32_t muDelay[3] = {};    // ms, 1..5000
    uint32_t muFeedback[3] = {}; // percent, 0..100 (more is taken as 100)
    uint32_t muOutput[3] = {};   // percent, 0..100
    EffectState* mpState = nullptr;
};

int AXFXDelayInit(Delay* delay);
int AXFXDelayShutdown(Delay* delay);
int AXFXDelaySettings(Delay* delay); // a new length restarts the lines; 0 fails
void AXFXDelayCallback(AuxBus& bus, void* context);

} // namespace Audio
} // namespace Qorv
