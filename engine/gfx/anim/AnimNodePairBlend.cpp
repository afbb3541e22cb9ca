/*
 * Runs a leader and keeps a follower at the same relative position. AddTime advances the leader
 * alone and mirrors its time in mfTime, Update passes the leader's percentage on, and Pose mixes
 * the two. Update therefore belongs between AddTime and Pose, or the follower is posed at an old
 * position.
 */
#include "engine/gfx/anim/AnimNodePairBlend.h"

#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "platform/Log.h"

#include <algorithm>

namespace Qorv {

AnimNodePairBlend::AnimNodePairBlend(AnimTree* tree, unsigned int count, AnimNodeTimeBased** children)
    : AnimNodeTimeBased(tree)
{
    // If the array cannot be had, the count stays 0, so there is no pair and the methods do
    // nothing.
    mppChildren = AdoptAnimChildren(count, children, muChildCount);
}

AnimNodePairBlend::~AnimNodePairBlend()
{
    ReleaseAnimChildren(mppChildren, muChildCount);
}

void AnimNodePairBlend::SetWeight(float weight)
{
    mfWeight = std::clamp(weight, 0.0f, 1.0f);
}

// Changes the index only: no child is activated, deactivated or moved in time.
void AnimNodePairBlend::SetPairIndex(unsigned int index)
{
    if (index + 1 < muChildCount)
        muPair = index;
}

float AnimNodePairBlend::GetDuration() const
{
    AnimNodeTimeBased* leader = _leader();
    return leader ? leader->GetDuration() : 0.0f;
}

void AnimNodePairBlend::SetTime(float seconds)
{
    if (AnimNodeTimeBased* leader = _leader())
    {
        leader->SetTime(seconds);
        // Read back so that mfTime holds what the leader made of the request.
        mfTime = leader->GetTime();
    }
}

void AnimNodePairBlend::AddTime(float dt)
{
    AnimNodeTimeBased* leader = _leader();
    if (!leader)
        return;
    if (!IsPaused())
        leader->AddTime(dt);
    // Copied even when paused, so mfTime still follows a leader moved from elsewhere.
    mfTime = leader->GetTime();
}

void AnimNodePairBlend::Update()
{
    AnimNodeTimeBased* leader = _leader();
    AnimNodeTimeBased* follower = _follower();
    if (!leader || !follower)
        return;
    // Set before the follower's Update so that it works from the matched position: a leader a
    // quarter through puts the follower a quarter through, whatever their lengths.
    follower->SetPercentage(leader->GetPercentage());
    leader->Update();
    follower->Update();
}

void AnimNodePairBlend::Pose(AnimPose* pose)
{
    AnimNodeTimeBased* leader = _leader();
    AnimNodeTimeBased* follower = _follower();
    if (!leader || !follower)
        return;
    leader->Pose(pose);
    // A weight of 0 leaves the leader's pose as it is.
    if (mfWeight <= 0.0f)
        return;
    AnimPose* scratch = mpTree ? mpTree->AllocatePose() : nullptr;
    if (!scratch)
    {
        Log::Warning("AnimNodePairBlend", "no scratch pose left: the leader plays unblended");
        return;
    }
    follower->Pose(scratch);
    // At a weight of 0.3, positions are 70% leader and 30% follower.
    pose->Blend(scratch, mfWeight);
    mpTree->DeallocatePose(scratch);
}

void AnimNodePairBlend::Activate(bool on)
{
    AnimNode::Activate(on);
    if (AnimNodeTimeBased* leader = _leader())
        leader->Activate(on);
    if (AnimNodeTimeBased* follower = _follower())
        follower->Activate(on);
}

} // namespace Qorv
