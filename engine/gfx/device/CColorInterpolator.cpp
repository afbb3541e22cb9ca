/*
 * Moves a colour from one value to another over time. Start stores both ends and turns the
 * duration into a rate, Update adds rate times dt to the progress and remixes the current colour
 * from those ends, and reaching 1 ends the blend. The changed bit raised by Init or Start lasts
 * until the next Update, so it has to be read before that call.
 */
#include "engine/gfx/device/CColorInterpolator.h"

namespace {

float clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

Qorv::FloatColor clamped(const Qorv::FloatColor& c)
{
    return Qorv::FloatColor(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a));
}

float mix(float a, float b, float t)
{
    return a * (1.0f - t) + b * t;
}

} // namespace

CColorInterpolator& CColorInterpolator::operator=(const CColorInterpolator& other)
{
    mCurrent = clamped(other.mCurrent);
    mStart = clamped(other.mStart);
    mTarget = clamped(other.mTarget);
    mfProgress = other.mfProgress;
    mfRate = other.mfRate;
    muActive = other.muActive;
    return *this;
}

Qorv::FloatColor CColorInterpolator::ToFloat(const Qorv::Color& c)
{
    return Qorv::FloatColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void CColorInterpolator::Init(const Qorv::FloatColor& colour)
{
    mCurrent = clamped(colour);
    mfProgress = 1.0f;
    muActive = 0;
    muFlags = kFlagChanged;
}

void CColorInterpolator::Start(const Qorv::FloatColor& from, const Qorv::FloatColor& to, float duration)
{
    muFlags |= kFlagChanged;
    // Leaves before the division below, so a zero duration never becomes a rate. The old rate and
    // progress stay, but Update does not read them while inactive.
    if (duration <= 0.0f)
    {
        mCurrent = clamped(to);
        mTarget = mCurrent;
        muActive = 0;
        return;
    }
    mCurrent = mStart = clamped(from);
    mTarget = clamped(to);
    mfProgress = 0.0f;
    mfRate = 1.0f / duration;
    muActive = 1;
}

void CColorInterpolator::Start(const Qorv::Color& from, const Qorv::Color& to, float duration)
{
    Start(ToFloat(from), ToFloat(to), duration);
}

void CColorInterpolator::Fade(const Qorv::Color& to, float duration)
{
    Start(mCurrent, ToFloat(to), duration);
}

void CColorInterpolator::Update(float dt)
{
    muFlags &= ~kFlagChanged;
    if (!muActive)
        return;
    mfProgress += mfRate * dt;
    muFlags |= kFlagChanged;
    if (mfProgress < 1.0f)
    {
        // With a duration of 2 the rate is 0.5, so an Update of 0.5 brings a channel going from 0
        // to 1 to 0.25.
        const float t = mfProgress;
        mCurrent = Qorv::FloatColor(mix(mStart.r, mTarget.r, t), mix(mStart.g, mTarget.g, t),
                                    mix(mStart.b, mTarget.b, t), mix(mStart.a, mTarget.a, t));
        return;
    }
    // Takes the target itself, so a step that lands past 1 cannot overshoot.
    mCurrent = mTarget;
    muActive = 0;
    mfProgress = -1.0f;
}

void CColorInterpolator::GetCurrentAsInt(Qorv::Color& out) const
{
    const auto byte = [](float channel) { return static_cast<uint8_t>(clamp01(channel) * 255.0f); };
    out = Qorv::Color(byte(mCurrent.r), byte(mCurrent.g), byte(mCurrent.b), byte(mCurrent.a));
}
