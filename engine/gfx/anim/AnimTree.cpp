#include "engine/gfx/anim/AnimTree.h"

#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"
#include "engine/gfx/anim/AnimNodeTransition.h"

namespace Qorv {

// Poses are not composed yet, so there is no pose pool to size.
AnimTree::AnimTree(GfxObject* object, unsigned int) : mpObject(object)
{}

AnimTree::~AnimTree() = default;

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
    if (mpPreCompose)
        mpPreCompose(this, mpPreComposeContext);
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

void AnimTree::SetPreComposeCallback(void (*callback)(AnimTree*, void*), void* context)
{
    mpPreCompose = callback;
    mpPreComposeContext = context;
}

} // namespace Qorv
