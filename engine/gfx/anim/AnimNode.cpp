/*
 * Moves the clocks of an animation tree and evaluates its leaves. AddTime goes down from branches
 * to children; a time-based node moves its clock and brings it back into range, and a leaf then
 * triggers the events passed in that step. Update hands the clock to the play state, and Pose
 * evaluates the animation there, so a frame needs AddTime, Update and Pose in that order. Node
 * time is playback time; multiplied by mfScale it becomes time within the animation.
 */
#include "engine/gfx/anim/AnimNode.h"

#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace Qorv {

Memory::Token gAnimTreeToken(Memory::kScope, "AnimTree", Memory::kCategoryNone, 0);

const char* AnimNode::DumpIndent(char c, unsigned int depth, char (&buffer)[32])
{
    // At most 31 characters are filled, which leaves the last of the 32 for the terminator.
    const unsigned int n = depth < 31 ? depth : 31;
    std::fill(buffer, buffer + n, c);
    buffer[n] = '\0';
    return buffer;
}

void AnimNode::DebugDump(unsigned int depth) const
{
    char indent[32];
    Log::Info(nullptr, "%sUnknown", DumpIndent('\t', depth, indent));
}

AnimNodeBranch::AnimNodeBranch(AnimTree* tree, unsigned int count, AnimNode** children) : AnimNode(tree)
{
    mppChildren = AdoptAnimChildren(count, children, muChildCount);
}

AnimNodeBranch::~AnimNodeBranch()
{
    ReleaseAnimChildren(mppChildren, muChildCount);
}

void AnimNodeBranch::Update()
{
    // Child slots may be null, so each walk over the children skips them.
    for (unsigned int i = 0; i < muChildCount; ++i)
        if (mppChildren[i])
            mppChildren[i]->Update();
}

void AnimNodeBranch::AddTime(float dt)
{
    // A paused branch passes no time on, which halts everything below it without pausing the
    // children themselves.
    if (IsPaused())
        return;
    for (unsigned int i = 0; i < muChildCount; ++i)
        if (mppChildren[i])
            mppChildren[i]->AddTime(dt);
}

void AnimNodeBranch::Activate(bool on)
{
    AnimNode::Activate(on);
    for (unsigned int i = 0; i < muChildCount; ++i)
        if (mppChildren[i])
            mppChildren[i]->Activate(on);
}

void AnimNodeTimeBased::AddTime(float dt)
{
    if (IsPaused())
        return;
    mfPreviousTime = mfTime;
    mfTime = (muFlags & FLAG_REVERSE) ? mfTime - dt : mfTime + dt;
    NormalizeCurrentTime();
}

void AnimNodeTimeBased::SetTime(float seconds)
{
    mfPreviousTime = mfTime;
    mfTime = seconds;
    NormalizeCurrentTime();
}

void AnimNodeTimeBased::SetPercentage(float fraction)
{
    mfPreviousTime = mfTime;
    // The division turns animation time into playback time: with a duration of 4 and a scale of 2
    // the length is 2, so a fraction of 0.5 sets the time to 1.
    mfTime = fraction * (GetDuration() / mfScale);
    NormalizeCurrentTime();
}

float AnimNodeTimeBased::GetPercentage() const
{
    const float length = GetDuration() / mfScale;
    return length != 0.0f ? mfTime / length : 0.0f;
}

void AnimNodeTimeBased::SetAnimEndCallBack(void (*callback)(void*), void* data)
{
    mpEndCallback = callback;
    mpEndCallbackData = data;
}

void AnimNodeTimeBased::SetScaleForDesiredDuration(float seconds)
{
    // A duration of 0 would give an infinite scale.
    if (seconds > 0.0f)
        mfScale = GetDuration() / seconds;
}

// An exact 0 counts as an end, so a loop set to 0 stands at L (one full pass).
void AnimNodeTimeBased::NormalizeCurrentTime()
{
    const float length = GetDuration() / mfScale;
    muFlags &= ~MASK_CLEARED_ON_NORMALIZE;
    if (length == 0.0f)
    {
        mfTime = 0.0f;
        return;
    }
    // A scale of 0 stops the node where it stands: it has no end to reach.
    if (!std::isfinite(length))
        return;
    if (mfTime >= length)
    {
        // The previous time must lie before the end, so a node resting there does not call back on
        // each step. The callback runs before mfTime is brought back into range.
        if (mpEndCallback && mfPreviousTime < length)
            mpEndCallback(mpEndCallbackData);
        if (muFlags & FLAG_LOOP)
        {
            // The overshoot carries into the next pass: with length 2, a time of 2.5 becomes 0.5.
            mfTime = std::fmod(mfTime, length);
            muFlags |= FLAG_LOOPED;
        }
        else if (muFlags & FLAG_AUTO_REVERSE)
        {
            // The overshoot is reflected at the end: with length 2, a time of 2.5 becomes 1.5, and
            // the node now runs backwards.
            mfTime = length - std::fmod(mfTime, length);
            muFlags ^= FLAG_REVERSE;
            muFlags |= FLAG_BOUNCED;
        }
        else
        {
            mfTime = length;
        }
    }
    else if (mfTime <= 0.0f)
    {
        if (mpEndCallback && mfPreviousTime > 0.0f)
            mpEndCallback(mpEndCallbackData);
        if (muFlags & FLAG_LOOP)
        {
            // The remainder of a negative time is negative, so with length 2 a time of -0.5
            // becomes 1.5.
            mfTime = length + std::fmod(mfTime, length);
            muFlags |= FLAG_LOOPED;
        }
        else if (muFlags & FLAG_AUTO_REVERSE)
        {
            // Reflects at the start: -0.5 becomes 0.5, and the direction flips again.
            mfTime = -std::fmod(mfTime, length);
            muFlags ^= FLAG_REVERSE;
            muFlags |= FLAG_BOUNCED;
        }
        else
        {
            mfTime = 0.0f;
        }
    }
}

AnimNodeStandardLeaf::AnimNodeStandardLeaf(AnimTree* tree, const Animation* animation, unsigned int flags)
    : AnimNodeTimeBased(tree), mpAnimation(animation), mpPlayState(AnimPlayState::Create())
{
    // This replaces the whole flag set. The play state may be null, so the methods that use it
    // check first.
    muFlags = flags;
    if (mpPlayState)
        mpPlayState->InitAnimation(animation, 0);
}

AnimNodeStandardLeaf::~AnimNodeStandardLeaf()
{
    AnimPlayState::Delete(mpPlayState);
}

float AnimNodeStandardLeaf::GetDuration() const
{
    return mpAnimation ? mpAnimation->GetDuration() : 0.0f;
}

void AnimNodeStandardLeaf::Update()
{
    if (mpPlayState)
        mpPlayState->SetTime(mfTime * mfScale);
}

void AnimNodeStandardLeaf::Pose(AnimPose* pose)
{
    // The time comes from the play state, not from mfTime, so a pose follows AddTime only after
    // Update has run.
    if (mpAnimation && mpPlayState && pose)
        mpAnimation->EvaluateAnim(pose, mpPlayState->mfTime);
}

void AnimNodeStandardLeaf::AddTime(float dt)
{
    // Taken before the step, since the base call overwrites mfTime; a and b are both in animation
    // time.
    const float a = mfTime * mfScale;
    AnimNodeTimeBased::AddTime(dt);
    const float b = mfTime * mfScale;
    // A paused node was not normalized, so its loop and bounce flags may be left from an earlier
    // step and must not trigger events again.
    if (IsPaused() || !mpAnimation || !mpAnimation->GetEventTrack())
        return;
    const float d = mpAnimation->GetDuration();
    const bool reverse = (muFlags & FLAG_REVERSE) != 0;
    // A loop passes two stretches. Forwards with d = 3, a = 2.5 and b = 0.5, they are (2.5, 3] and
    // (0, 0.5]; backwards from 0.5 to 2.5, the same two come in the other order.
    if (muFlags & FLAG_LOOPED)
    {
        if (reverse)
        {
            _triggerEvents(std::min(a, 0.0f), std::max(a, 0.0f));
            _triggerEvents(std::min(b, d), std::max(b, d));
        }
        else
        {
            _triggerEvents(std::min(a, d), std::max(a, d));
            _triggerEvents(std::min(0.0f, b), std::max(0.0f, b));
        }
    }
    else if (muFlags & FLAG_BOUNCED)
    {
        // The direction has already flipped, so reverse means the bounce was at the end. With d =
        // 3, going from 2.5 to 3.2 gives b = 2.8, and the window (2.5, 3] triggers each event once
        // although part of it was crossed twice.
        if (reverse)
            _triggerEvents(std::min(std::min(a, b), d), std::max(std::min(a, b), d));
        else
            _triggerEvents(std::min(0.0f, std::max(a, b)), std::max(0.0f, std::max(a, b)));
    }
    else
    {
        _triggerEvents(std::min(a, b), std::max(a, b));
    }
}

void AnimNodeStandardLeaf::_triggerEvents(float lo, float hi) const
{
    // Skips an empty window, and the negated form also stops on NaN.
    if (!(lo < hi))
        return;
    const AnimEventTrack* track = mpAnimation->GetEventTrack();
    // A leaf without a tree reports instance 0.
    const unsigned int id = mpTree ? static_cast<unsigned int>(mpTree->muInstanceId) : 0u;
    AnimEventType type;
    char* name = nullptr;
    int iterator = 0;
    // The iterator moves past each event found, so several events in one window trigger once each,
    // in track order.
    while (track->CheckForEvent(lo, hi, type, name, iterator))
        AnimEventManager::Trigger(type, name, id);
}

} // namespace Qorv
