#pragma once
// Blends a colour linearly from a start to a target over a time, one step per
// Update, and tells whether the last step changed it. Every colour taken in is
// clamped to 0..1 per channel; 8-bit colours are taken as value / 255.
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FloatColor.h"

class CColorInterpolator
{
public:
    CColorInterpolator() = default;
    CColorInterpolator(const CColorInterpolator& other) { *this = other; }
    // Copies the colours, progress, rate and blend state; keeps this one's changed bit.
    CColorInterpolator& operator=(const CColorInterpolator& other);

    // Sets the colour at once, without a blend.
    void Init(const Qorv::FloatColor& colour);
    // A duration of 0 or less sets the target at once.
    void Start(const Qorv::FloatColor& from, const Qorv::FloatColor& to, float duration);
    void Start(const Qorv::Color& from, const Qorv::Color& to, float duration);
    // Blends from the current colour.
    void Fade(const Qorv::FloatColor& to, float duration) { Start(mCurrent, to, duration); }
    void Fade(const Qorv::Color& to, float duration);
    void Update(float dt);

    bool IsActive() const { return muActive != 0; }
    bool IsChanged() const { return (muFlags & kFlagChanged) != 0; }
    const Qorv::FloatColor& GetCurrent() const { return mCurrent; }
    const Qorv::FloatColor& GetTarget() const { return mTarget; }
    // Each channel times 255, truncated.
    void GetCurrentAsInt(Qorv::Color& out) const;

    static Qorv::FloatColor ToFloat(const Qorv::Color& colour);

private:
    static constexpr unsigned int kFlagChanged = 0x1;

    Qorv::FloatColor mCurrent{1.0f, 1.0f, 1.0f, 1.0f};
    Qorv::FloatColor mStart{1.0f, 1.0f, 1.0f, 1.0f};
    Qorv::FloatColor mTarget{1.0f, 1.0f, 1.0f, 1.0f};
    float mfProgress = -1.0f;
    float mfRate = 0.0f;
    unsigned int muActive = 0;
    unsigned int muFlags = 0;
};
