#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"

#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "platform/Log.h"

#include <cmath>

namespace Qorv {

AnimNodeMultiSubBlend::AnimNodeMultiSubBlend(unsigned int count, AnimNode** children) : AnimNode(nullptr)
{
    muCount = count < kMaxChildren ? count : kMaxChildren;
    for (unsigned int i = 0; i < muCount; ++i)
        mapChildren[i] = children[i];
}

void AnimNodeMultiSubBlend::ActivateSubChild(unsigned int sub, bool on)
{
    if (sub + 1 < muCount)
        maSubs[sub].mbActive = on;
}

void AnimNodeMultiSubBlend::RequestSubBlend(unsigned int sub, float weight, float blendTime)
{
    if (sub + 1 >= muCount)
        return;
    SSub& entry = maSubs[sub];
    entry.mfTarget = weight;
    if (blendTime <= 0.0f)
    {
        entry.mfWeight = weight;
        entry.mfRate = 0.0f;
    }
    else
    {
        entry.mfRate = std::fabs(weight - entry.mfWeight) / blendTime;
    }
}

float AnimNodeMultiSubBlend::GetSubWeight(unsigned int sub) const
{
    return sub + 1 < muCount ? maSubs[sub].mfWeight : 0.0f;
}

float AnimNodeMultiSubBlend::GetSubTargetWeight(unsigned int sub) const
{
    return sub + 1 < muCount ? maSubs[sub].mfTarget : 0.0f;
}

bool AnimNodeMultiSubBlend::IsSubChildActive(unsigned int sub) const
{
    return sub + 1 < muCount && maSubs[sub].mbActive;
}

void AnimNodeMultiSubBlend::AddTime(float dt)
{
    if (muCount > 0 && mapChildren[0])
        mapChildren[0]->AddTime(dt);
    for (unsigned int j = 0; j + 1 < muCount; ++j)
    {
        SSub& entry = maSubs[j];
        const float step = entry.mfRate * dt;
        if (entry.mfRate <= 0.0f || std::fabs(entry.mfTarget - entry.mfWeight) <= step)
            entry.mfWeight = entry.mfTarget;
        else
            entry.mfWeight += entry.mfTarget > entry.mfWeight ? step : -step;
        if (entry.mbActive && mapChildren[j + 1])
            mapChildren[j + 1]->AddTime(dt);
    }
}

void AnimNodeMultiSubBlend::Update()
{
    if (muCount > 0 && mapChildren[0])
        mapChildren[0]->Update();
    for (unsigned int j = 0; j + 1 < muCount; ++j)
        if (maSubs[j].mbActive && mapChildren[j + 1])
            mapChildren[j + 1]->Update();
}

void AnimNodeMultiSubBlend::Pose(AnimPose* pose)
{
    if (muCount == 0 || !mapChildren[0])
        return;
    mapChildren[0]->Pose(pose);
    AnimPose* scratch = nullptr;
    for (unsigned int j = 0; j + 1 < muCount; ++j)
    {
        if (maSubs[j].mfWeight <= 0.0f || !mapChildren[j + 1])
            continue;
        if (!scratch && !(scratch = GetTree() ? GetTree()->AllocatePose() : nullptr))
        {
            Log::Warning("AnimNodeMultiSubBlend", "no scratch pose left: the overlays are not shown");
            return;
        }
        mapChildren[j + 1]->Pose(scratch);
        pose->Blend(scratch, maSubs[j].mfWeight);
    }
    if (scratch)
        GetTree()->DeallocatePose(scratch);
}

} // namespace Qorv
