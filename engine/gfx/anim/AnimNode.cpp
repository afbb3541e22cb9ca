#include "engine/gfx/anim/AnimNode.h"

#include "engine/gfx/anim/Animation.h"

#include <cmath>

namespace Qorv {

namespace {

// A long step of a short looping animation reports this many ends at most.
constexpr unsigned int kMaxEndsPerStep = 8;

} // namespace

AnimNode::AnimNode(const Animation* animation)
    : mpAnimation(animation), mfDuration(animation ? animation->GetDuration() : 0.0f)
{}

void AnimNode::SetPercentage(float fraction)
{
    mfTime = fraction * mfDuration;
}

float AnimNode::GetPercentage() const
{
    return mfDuration > 0.0f ? mfTime / mfDuration : 0.0f;
}

void AnimNode::SetAnimEndCallBack(void (*callback)(void*), void* context)
{
    mpEndCallback = callback;
    mpEndContext = context;
}

void AnimNode::SetScaleForDesiredDuration(float seconds)
{
    if (seconds > 0.0f)
        mfScale = mfDuration / seconds;
}

void AnimNode::AddTime(float dt)
{
    if (mbPaused || mfDuration <= 0.0f)
        return;
    const float before = mfTime;
    mfTime += dt * mfScale;
    if (mfTime < mfDuration)
        return;
    if (!(muFlags & FLAG_LOOP))
    {
        // A one-shot node holds at its end and reports that end once.
        mfTime = mfDuration;
        if (before < mfDuration && mpEndCallback)
            mpEndCallback(mpEndContext);
        return;
    }
    const float wraps = std::floor(mfTime / mfDuration);
    mfTime -= wraps * mfDuration;
    const unsigned int ends = wraps < kMaxEndsPerStep ? static_cast<unsigned int>(wraps) : kMaxEndsPerStep;
    for (unsigned int i = 0; i < ends && mpEndCallback; ++i)
        mpEndCallback(mpEndContext);
}

} // namespace Qorv
