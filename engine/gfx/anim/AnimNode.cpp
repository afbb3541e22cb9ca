#include "engine/gfx/anim/AnimNode.h"

#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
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

void AnimNode::Pose(AnimPose* pose)
{
    if (mpAnimation && pose)
        mpAnimation->EvaluateAnim(pose, mfPlayTime);
}

void AnimNode::SetPercentage(float fraction)
{
    mfTime = fraction * mfDuration;
}

void AnimNode::SetTime(float seconds)
{
    mfTime = seconds < 0.0f ? 0.0f : (seconds > mfDuration ? mfDuration : seconds);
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
    {
        _triggerEvents(before, mfTime);
        return;
    }
    if (!(muFlags & FLAG_LOOP))
    {
        // A one-shot node holds at its end and reports that end once.
        mfTime = mfDuration;
        _triggerEvents(before, mfTime);
        if (before < mfDuration && mpEndCallback)
            mpEndCallback(mpEndContext);
        return;
    }
    const float wraps = std::floor(mfTime / mfDuration);
    mfTime -= wraps * mfDuration;
    // Up to the end, then from the start; the windows leave out their lower
    // ends, so an event on a step's start fired on the step before.
    _triggerEvents(before, mfDuration);
    _triggerEvents(0.0f, mfTime);
    const unsigned int ends = wraps < kMaxEndsPerStep ? static_cast<unsigned int>(wraps) : kMaxEndsPerStep;
    for (unsigned int i = 0; i < ends && mpEndCallback; ++i)
        mpEndCallback(mpEndContext);
}

void AnimNode::_triggerEvents(float from, float to) const
{
    const AnimEventTrack* track = mpAnimation ? mpAnimation->GetEventTrack() : nullptr;
    if (!track || from >= to)
        return;
    const unsigned int id = mpTree ? static_cast<unsigned int>(mpTree->muInstanceId) : 0u;
    AnimEventType type;
    char* name = nullptr;
    int iterator = 0;
    while (track->CheckForEvent(from, to, type, name, iterator))
        AnimEventManager::Trigger(type, name, id);
}

} // namespace Qorv
