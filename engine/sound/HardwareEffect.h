#pragma once
// Hardware effects: the one auxiliary effect the device runs at a time on the
// mixer's auxiliary bus A, a reverb from five presets or a delay (preset or
// with free controls). The device asks for one with Device::SetEffects; its
// next Flush applies the request through UpdateEffects, creating,
// re-configuring or deleting the effect object.
//
// Each object owns the effect library's parameter block and registers the
// library's callback for bus A exactly while it is initialised. Delay times
// are milliseconds; feedback and output are percent.
//
// Main thread (Flush); the library's callback then runs in the audio frame on
// the object's own block.
#include "engine/sound/Device.h"
#include "platform/audio/AuxEffects.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class HardwareEffect
{
public:
    virtual ~HardwareEffect() = default;

    // Objects come from the event token.
    static void* operator new(size_t size) noexcept; // null when the token has no room
    static void operator delete(void* block);

    // Non-zero (true) when the library took the settings; then its callback runs.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual void Settings() = 0;
    virtual void SetMix(float mix) = 0;

    bool IsInitialized() const { return mbInitialized != 0; }
    Device::EffectType GetType() const { return meType; }

    // Applies the requested effect where it differs from the current one; the
    // caller then makes the request current.
    static void UpdateEffects(const Device::EffectSettings& current, const Device::EffectSettings& requested);
    static HardwareEffect* GetCurrent() { return spCurrentEffect; }
    static void DeleteCurrent();

protected:
    explicit HardwareEffect(Device::EffectType type) : meType(type) {}

    uint8_t mbInitialized = 0;
    Device::EffectType meType;

private:
    static HardwareEffect* _create(const Device::EffectSettings& settings);

    static HardwareEffect* spCurrentEffect;
};

class CannedReverbEffect : public HardwareEffect
{
public:
    struct Preset
    {
        float mfColoration;
        float mfTime; // s
        float mfDamping;
        float mfPreDelay; // s
    };
    static const Preset mCannedParameters[5]; // reverb types 1 to 5

    explicit CannedReverbEffect(Device::EffectType type) : CannedReverbEffect(type, false) {}
    ~CannedReverbEffect() override;

    bool Init() override;
    void Shutdown() override;
    void Settings() override;
    void SetMix(float mix) override { mBlock.mfMix = mix; }
    // The mix, then the preset of the type.
    void SetControls(Device::EffectType type, float mix);

    const Audio::ReverbStd& GetBlock() const { return mBlock; }

protected:
    CannedReverbEffect(Device::EffectType type, bool surround) : HardwareEffect(type), mbSurround(surround) {}

private:
    Audio::ReverbStd mBlock;
    bool mbSurround;
};

// The surround speaker mode's variant of the same presets.
class CannedDpl2ReverbEffect : public CannedReverbEffect
{
public:
    explicit CannedDpl2ReverbEffect(Device::EffectType type) : CannedReverbEffect(type, true) {}
};

class DelayEffectBase : public HardwareEffect
{
public:
    ~DelayEffectBase() override;

    bool Init() override;
    void Shutdown() override;
    void Settings() override;
    void SetMix(float mix) override;

    const Audio::Delay& GetBlock() const { return mBlock; }

protected:
    explicit DelayEffectBase(Device::EffectType type) : HardwareEffect(type) {}
    void _set(uint32_t delayMs, uint32_t feedbackPercent, float mix);

    Audio::Delay mBlock;
};

class CannedDelayEffect : public DelayEffectBase
{
public:
    struct Preset
    {
        uint32_t muDelay; // ms
        float mfFeedback; // 0 to 1
    };
    static const Preset mCannedParameters[2]; // delay type 6, then any other

    explicit CannedDelayEffect(Device::EffectType type) : DelayEffectBase(type) {}
    void SetControls(Device::EffectType type, float mix);
};

class DelayEffect : public DelayEffectBase
{
public:
    explicit DelayEffect(Device::EffectType type) : DelayEffectBase(type) {}
    // Delay 0..1 (10 to 1000 ms), feedback 0..1 (0 to 100 %), mix 0..1.
    void SetControls(float delay, float feedback, float mix);
};

} // namespace Sound
} // namespace Qorv
