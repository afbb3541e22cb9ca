/*
 * Drives one skeleton from a tree of nodes and lends out poses from a pool tracked by a bit mask.
 * The constructor sizes the poses to the skeleton and takes the first free one as output, so the
 * nodes share what is left. AddTime and Update pass straight to the root, while Pose turns the
 * root's result into matrices and skips the steps whose root, output pose or hierarchy is missing.
 */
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
    // muPoolMask has one bit per pose, so the pool must not pass 32. With poses at 4, one becomes
    // the output and three remain for the nodes.
    const unsigned int size = poses < kMaxPoses ? poses : kMaxPoses;
    mppPool = size ? static_cast<AnimPose**>(Memory::Malloc(sizeof(AnimPose*) * size, &gAnimTreeToken, 16)) : nullptr;
    // The size stays 0 when the array could not be allocated, which turns each later loop over the
    // pool into a no-op.
    if (mppPool)
        muPoolSize = size;
    for (unsigned int i = 0; i < muPoolSize; ++i)
        mppPool[i] = AnimPose::Create(1, results);
    mpOutput = AllocatePose();
}

AnimTree::~AnimTree()
{
    // The nodes go first: they may hold pool poses.
    delete mpRoot;
    DeallocatePose(mpOutput);
    for (unsigned int i = 0; i < muPoolSize; ++i)
        delete mppPool[i];
    Memory::Free(mppPool);
}

void AnimTree::SetRootNode(AnimNode* node)
{
    if (node == mpRoot)
        return;
    if (mpRoot)
        mpRoot->Activate(false);
    mpRoot = node;
    if (mpRoot)
    {
        mpRoot->Activate(true);
        mpRoot->Update();
    }
}

AnimPose* AnimTree::AllocatePose()
{
    // A slot whose pose could not be created holds null and is passed over, so it is never lent.
    for (unsigned int i = 0; i < muPoolSize; ++i)
        if (!(muPoolMask & (1u << i)) && mppPool[i])
        {
            muPoolMask |= 1u << i;
            return mppPool[i];
        }
    return nullptr;
}

void AnimTree::DeallocatePose(AnimPose* pose)
{
    for (unsigned int i = 0; pose && i < muPoolSize; ++i)
        if (mppPool[i] == pose)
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
    // The callback runs after the local matrices are written and before they are composed, so
    // changes it makes to them still reach the final result.
    if (mpPreCompose)
        mpPreCompose(this, mpPreComposeContext);
    if (mpHierarchy)
        mpHierarchy->UpdateMatrices();
    ++muPoses;
}

AnimNodeStandardLeaf* AnimTree::CreateStandardLeafNode(const Animation* animation, unsigned int flags)
{
    // Nothing here keeps the new node; until it becomes the root or a child, the caller has to
    // hold it.
    return new AnimNodeStandardLeaf(this, animation, flags);
}

AnimNodeTransition* AnimTree::CreateTransitionTreeNode(unsigned int count, AnimNode** children)
{
    return new AnimNodeTransition(this, count, children);
}

AnimNodeMultiSubBlend* AnimTree::CreateMultiSubBlendTreeNode(unsigned int count, AnimNode** children)
{
    return new AnimNodeMultiSubBlend(this, count, children);
}

AnimNodePairBlend* AnimTree::CreatePairBlendTreeNode(unsigned int count, AnimNodeTimeBased** children)
{
    return new AnimNodePairBlend(this, count, children);
}

void AnimTree::SetPreComposeCallback(void (*callback)(AnimTree*, void*), void* context)
{
    mpPreCompose = callback;
    mpPreComposeContext = context;
}

} // namespace Qorv
