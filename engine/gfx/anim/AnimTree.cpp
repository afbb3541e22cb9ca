#include "engine/gfx/anim/AnimTree.h"

#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"
#include "engine/gfx/anim/AnimNodePairBlend.h"
#include "engine/gfx/anim/AnimNodeTransition.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"

namespace Qorv {

AnimTree::AnimTree(GfxObject* object, unsigned int poses) : mpObject(object)
{
    RenderObject* model = object && object->GetNumLods() > 0 ? object->mapLods[0].get() : nullptr;
    mpHierarchy = model ? model->GetHierarchy() : nullptr;
    const unsigned int results = mpHierarchy ? mpHierarchy->GetNumTransforms() : 0;
    muPoolSize = poses < kMaxPoses ? poses : kMaxPoses;
    for (unsigned int i = 0; i < muPoolSize; ++i)
        mapPool[i] = AnimPose::Create(1, results);
    mpOutput = AllocatePose();
}

AnimTree::~AnimTree()
{
    // Nodes go first: they may hold pool poses.
    for (auto& node : mapNodes)
        node.reset();
    for (unsigned int i = 0; i < muPoolSize; ++i)
        delete mapPool[i];
}

void AnimTree::SetRootNode(AnimNode* node)
{
    mpRoot = node;
}

AnimPose* AnimTree::AllocatePose()
{
    for (unsigned int i = 0; i < muPoolSize; ++i)
        if (!(muPoolMask & (1u << i)) && mapPool[i])
        {
            muPoolMask |= 1u << i;
            return mapPool[i];
        }
    return nullptr;
}

void AnimTree::DeallocatePose(AnimPose* pose)
{
    for (unsigned int i = 0; i < muPoolSize; ++i)
        if (mapPool[i] == pose)
            muPoolMask &= ~(1u << i);
}

void AnimTree::AddTime(float dt)
{
    if (mpRoot)
        mpRoot->AddTime(dt);
}

void AnimTree::Update()
{
    ++muUpdates;
    if (mpRoot)
        mpRoot->Update();
}

void AnimTree::Pose()
{
    if (mpRoot && mpOutput)
    {
        mpRoot->Pose(mpOutput);
        if (mpHierarchy && mpHierarchy->GetNumTransforms() > 0)
        {
            // Never more results than the skeleton has transforms.
            if (mpOutput->GetNumResults() > mpHierarchy->GetNumTransforms())
                mpOutput->SetRange(mpOutput->GetOffset(), mpHierarchy->GetNumTransforms());
            mpOutput->DispatchArray(mpHierarchy->GetTransform(0));
        }
    }
    if (mpPreCompose)
        mpPreCompose(this, mpPreComposeContext);
    if (mpHierarchy)
        mpHierarchy->UpdateMatrices();
    ++muPoses;
}

AnimNode* AnimTree::AdoptNode(AnimNode* node)
{
    if (!node)
        return nullptr;
    if (muNodeCount >= kMaxNodes)
    {
        delete node;
        return nullptr;
    }
    mapNodes[muNodeCount++].reset(node);
    node->SetTree(this);
    return node;
}

AnimNode* AnimTree::CreateStandardLeafNode(const Animation* animation, unsigned int flags)
{
    AnimNode* node = muNodeCount < kMaxNodes ? new AnimNode(animation) : nullptr;
    if (node)
        node->SetFlags(flags);
    return AdoptNode(node);
}

AnimNodeTransition* AnimTree::CreateTransitionTreeNode(unsigned int count, AnimNode** children)
{
    AnimNodeTransition* node = muNodeCount < kMaxNodes ? new AnimNodeTransition(count, children) : nullptr;
    return static_cast<AnimNodeTransition*>(AdoptNode(node));
}

AnimNodeMultiSubBlend* AnimTree::CreateMultiSubBlendTreeNode(unsigned int count, AnimNode** children)
{
    AnimNodeMultiSubBlend* node = muNodeCount < kMaxNodes ? new AnimNodeMultiSubBlend(count, children) : nullptr;
    return static_cast<AnimNodeMultiSubBlend*>(AdoptNode(node));
}

AnimNodePairBlend* AnimTree::CreatePairBlendTreeNode(unsigned int count, AnimNode** children)
{
    AnimNodePairBlend* node = muNodeCount < kMaxNodes ? new AnimNodePairBlend(count, children) : nullptr;
    return static_cast<AnimNodePairBlend*>(AdoptNode(node));
}

void AnimTree::SetPreComposeCallback(void (*callback)(AnimTree*, void*), void* context)
{
    mpPreCompose = callback;
    mpPreComposeContext = context;
}

} // namespace Qorv
