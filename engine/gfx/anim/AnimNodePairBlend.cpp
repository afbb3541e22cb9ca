#include "engine/gfx/anim/AnimNodePairBlend.h"

#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "platform/Log.h"

namespace Qorv {

AnimNodePairBlend::AnimNodePairBlend(unsigned int count, AnimNode** children) : AnimNode(nullptr)
{
    muCount = count < kMaxChildren ? count : kMaxChildren;
    for (unsigned int i = 0; i < muCount; ++i)
        mapChildren[i] = children[i];
}

void AnimNodePairBlend::SetPairIndex(unsigned int index)
{
    if (index + 1 < muCount)
        muPair = index;
}

float AnimNodePairBlend::GetDuration() const
{
    AnimNode* leader = _leader();
    return leader ? leader->GetDuration() : 0.0f;
}

float AnimNodePairBlend::GetPercentage() const
{
    AnimNode* leader = _leader();
    return leader ? leader->GetPercentage() : 0.0f;
}

void AnimNodePairBlend::SetPercentage(float fraction)
{
    if (AnimNode* leader = _leader())
        leader->SetPercentage(fraction);
}

void AnimNodePairBlend::AddTime(float dt)
{
    AnimNode* leader = _leader();
    if (leader && !IsPaused())
        leader->AddTime(dt);
}

void AnimNodePairBlend::Update()
{
    AnimNode* leader = _leader();
    AnimNode* follower = _follower();
    if (!leader || !follower)
        return;
    follower->SetPercentage(leader->GetPercentage());
    leader->Update();
    follower->Update();
}

void AnimNodePairBlend::Pose(AnimPose* pose)
{
    AnimNode* leader = _leader();
    AnimNode* follower = _follower();
    if (!leader || !follower)
        return;
    leader->Pose(pose);
    if (mfWeight <= 0.0f)
        return;
    AnimPose* scratch = GetTree() ? GetTree()->AllocatePose() : nullptr;
    if (!scratch)
    {
        Log::Warning("AnimNodePairBlend", "no scratch pose left: the leader plays unblended");
        return;
    }
    follower->Pose(scratch);
    pose->Blend(scratch, mfWeight);
    GetTree()->DeallocatePose(scratch);
}

void AnimNodePairBlend::Activate(bool on)
{
    AnimNode::Activate(on);
    if (AnimNode* leader = _leader())
        leader->Activate(on);
    if (AnimNode* follower = _follower())
        follower->Activate(on);
}

} // namespace Qorv
