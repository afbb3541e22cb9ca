#include "engine/gfx/anim/AnimNodeTransition.h"

#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTransition.h"
#include "engine/gfx/anim/AnimTree.h"
#include "platform/Log.h"

namespace Qorv {

AnimNodeTransition::AnimNodeTransition(unsigned int count, AnimNode** children) : AnimNode(nullptr)
{
    muCount = count < kMaxChildren ? count : kMaxChildren;
    for (unsigned int i = 0; i < muCount; ++i)
        mapChildren[i] = children[i];
}

void AnimNodeTransition::GotoState(unsigned int child, const AnimTransition* transition)
{
    if (child >= muCount || !mapChildren[child])
        return;
    miPrevious = child != muState ? static_cast<int>(muState) : -1;
    muState = child;
    mfForcedWeight = -1.0f;
    mfBlendTime = transition ? transition->mfBlendTime : 0.0f;
    mfBlendElapsed = 0.0f;
    mapChildren[child]->Reset();
}

void AnimNodeTransition::ForceBlend(unsigned int a, unsigned int b, float weight)
{
    if (a >= muCount || b >= muCount)
        return;
    muState = a;
    miPrevious = static_cast<int>(b);
    mfForcedWeight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
}

float AnimNodeTransition::GetBlendWeight() const
{
    if (mfForcedWeight >= 0.0f)
        return mfForcedWeight;
    if (miPrevious < 0 || mfBlendTime <= 0.0f)
        return 1.0f;
    return mfBlendElapsed < mfBlendTime ? mfBlendElapsed / mfBlendTime : 1.0f;
}

void AnimNodeTransition::AddTime(float dt)
{
    if (muCount == 0)
        return;
    if (miPrevious >= 0 && mfForcedWeight < 0.0f)
    {
        mfBlendElapsed += dt;
        if (mfBlendElapsed >= mfBlendTime)
            miPrevious = -1;
    }
    // The state blending out may end in this step too; its callback sees the
    // new current state.
    if (miPrevious >= 0 && mapChildren[miPrevious])
        mapChildren[miPrevious]->AddTime(dt);
    if (mapChildren[muState])
        mapChildren[muState]->AddTime(dt);
}

void AnimNodeTransition::Update()
{
    if (miPrevious >= 0 && mapChildren[miPrevious])
        mapChildren[miPrevious]->Update();
    if (muCount > 0 && mapChildren[muState])
        mapChildren[muState]->Update();
}

void AnimNodeTransition::Pose(AnimPose* pose)
{
    if (muCount == 0 || !mapChildren[muState])
        return;
    AnimNode* other = miPrevious >= 0 ? mapChildren[miPrevious] : nullptr;
    const bool forced = mfForcedWeight >= 0.0f;
    if (!other)
    {
        mapChildren[muState]->Pose(pose);
        return;
    }
    AnimPose* scratch = GetTree() ? GetTree()->AllocatePose() : nullptr;
    if (!scratch)
    {
        Log::Warning("AnimNodeTransition", "no scratch pose left: the current state plays unblended");
        mapChildren[muState]->Pose(pose);
        return;
    }
    if (forced)
    {
        mapChildren[muState]->Pose(pose);
        other->Pose(scratch);
        pose->Blend(scratch, mfForcedWeight);
    }
    else
    {
        other->Pose(pose);
        mapChildren[muState]->Pose(scratch);
        pose->Blend(scratch, GetBlendWeight());
    }
    GetTree()->DeallocatePose(scratch);
}

} // namespace Qorv
