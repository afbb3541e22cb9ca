/*
 * Layers weighted sub-children over a base child. RequestSubBlend only records a target; AddTime
 * moves each weight towards it, switches faded children off and advances the active ones. Pose
 * then layers every sub-child with a weight above 0 over the base in index order. The three
 * per-sub arrays are valid only up to muSubCount, which the loops and accessors rely on.
 */
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"

#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "platform/Log.h"

#include <algorithm>

namespace Qorv {

AnimNodeMultiSubBlend::AnimNodeMultiSubBlend(AnimTree* tree, unsigned int count, AnimNode** children)
    : AnimNodeBranch(tree, count, children)
{
    // Also keeps the subtraction below from wrapping when there are no children.
    if (muChildCount < 2)
        return;
    const unsigned int subs = muChildCount - 1;
    // One block for the three arrays.
    mpfWeight = static_cast<float*>(
        Memory::Malloc(sizeof(float) * 3 * subs, &gAnimTreeToken, Memory::ObjectAlignment<float>()));
    if (!mpfWeight)
        return; // the sub-children are never shown
    // Set only once the block exists, so a failed allocation leaves 0 and no array is touched.
    muSubCount = subs;
    // With 3 sub-children the weights are floats 0 to 2, the targets 3 to 5 and the blend times 6
    // to 8.
    mpfTarget = mpfWeight + subs;
    mpfBlendTime = mpfTarget + subs;
    std::fill(mpfWeight, mpfWeight + 3 * subs, 0.0f);
}

AnimNodeMultiSubBlend::~AnimNodeMultiSubBlend()
{
    // The targets and blend times lie in the same block, so this one call frees them too.
    Memory::Free(mpfWeight);
}

// Does not activate the child; ActivateSubChild has to be called for it to advance.
void AnimNodeMultiSubBlend::RequestSubBlend(unsigned int sub, float targetWeight, float blendTime)
{
    if (sub >= muSubCount)
        return;
    mpfTarget[sub] = targetWeight;
    mpfBlendTime[sub] = blendTime;
}

void AnimNodeMultiSubBlend::ActivateSubChild(unsigned int sub, bool on)
{
    if (sub < muSubCount && mppChildren[sub + 1])
        mppChildren[sub + 1]->Activate(on);
}

bool AnimNodeMultiSubBlend::IsSubChildActive(unsigned int sub) const
{
    return sub < muSubCount && mppChildren[sub + 1] && mppChildren[sub + 1]->IsActive();
}

void AnimNodeMultiSubBlend::AddTime(float dt)
{
    // A pause freezes the weights as well as the children's time.
    if (IsPaused())
        return;
    if (muChildCount > 0 && mppChildren[0])
        mppChildren[0]->AddTime(dt);
    for (unsigned int i = 0; i < muSubCount; ++i)
    {
        AnimNode* child = mppChildren[i + 1];
        if (!child)
            continue;
        float& weight = mpfWeight[i];
        const float target = mpfTarget[i];
        // The first case also avoids dividing by 0. From 0.2 towards 1 with a blend time of 0.5, a
        // dt of 0.1 adds 0.2 and gives 0.4; min and max stop the step at the target.
        if (mpfBlendTime[i] <= 0.0f)
            weight = target;
        else if (weight < target)
            weight = std::min(weight + dt / mpfBlendTime[i], target);
        else
            weight = std::max(weight - dt / mpfBlendTime[i], target);
        // A child activated while its weight and target are both 0 is switched off again here, so
        // request the blend before the next AddTime.
        if (weight <= 0.0f)
            child->Activate(false);
        if (child->IsActive())
            child->AddTime(dt);
    }
}

void AnimNodeMultiSubBlend::Update()
{
    if (muChildCount > 0 && mppChildren[0])
        mppChildren[0]->Update();
    for (unsigned int i = 1; i < muChildCount; ++i)
        if (mppChildren[i] && mppChildren[i]->IsActive())
            mppChildren[i]->Update();
}

void AnimNodeMultiSubBlend::Pose(AnimPose* pose)
{
    if (muChildCount == 0 || !mppChildren[0])
        return;
    mppChildren[0]->Pose(pose);
    AnimPose* scratch = nullptr;
    for (unsigned int i = 0; i < muSubCount; ++i)
    {
        if (mpfWeight[i] <= 0.0f || !mppChildren[i + 1])
            continue;
        // Taken at the first visible sub-child and reused for the rest. On failure nothing has
        // been taken, so the return leaves nothing to give back.
        if (!scratch && !(scratch = mpTree ? mpTree->AllocatePose() : nullptr))
        {
            Log::Warning("AnimNodeMultiSubBlend", "no scratch pose left: the overlays are not shown");
            return;
        }
        mppChildren[i + 1]->Pose(scratch);
        // Each blend covers the result so far: two weights of 0.5 leave positions with 0.25 base,
        // 0.25 first and 0.5 second.
        pose->Blend(scratch, mpfWeight[i]);
    }
    if (scratch)
        mpTree->DeallocatePose(scratch);
}

// Only the base follows the node; sub-children keep their own switch.
void AnimNodeMultiSubBlend::Activate(bool on)
{
    AnimNode::Activate(on);
    if (muChildCount > 0 && mppChildren[0])
        mppChildren[0]->Activate(on);
}

void AnimNodeMultiSubBlend::DebugDump(unsigned int depth) const
{
    char indent[32];
    Log::Info(nullptr, "%s+MultiSubBlend", DumpIndent('|', depth, indent));
    if (muChildCount > 0 && mppChildren[0])
        mppChildren[0]->DebugDump(depth + 1);
    for (unsigned int i = 0; i < muSubCount; ++i)
    {
        Log::Info(nullptr, "%s+Sub Blend: %0.2f", DumpIndent('|', depth + 1, indent), mpfWeight[i]);
        if (mppChildren[i + 1])
            mppChildren[i + 1]->DebugDump(depth + 1);
    }
}

} // namespace Qorv
