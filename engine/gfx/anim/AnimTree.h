#pragma once
// A tree of animation nodes that poses the skeleton of a graphics object's
// LOD 0. The tree makes and owns every node; the root decides what plays.
// AddTime advances the nodes (end callbacks and events run inside it);
// Update settles them; Pose has the root write the output pose, writes it
// into the skeleton's local matrices, runs the pre-compose callback and
// composes the matrices. Blend nodes borrow scratch poses from a fixed pool.
#include <cstdint>
#include <memory>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Animation;
class AnimNode;
class AnimNodeMultiSubBlend;
class AnimNodePairBlend;
class AnimPose;
class TransformHierarchy;
class AnimNodeTransition;
class GfxObject;

class AnimTree
{
public:
    static constexpr unsigned int kMaxNodes = 96;
    static constexpr unsigned int kMaxPoses = 32;

    QORV_TOKEN_NEW(&Memory::NewToken)

    // poses: the pool, at most kMaxPoses; the output pose is one of them.
    AnimTree(GfxObject* object, unsigned int poses);
    virtual ~AnimTree(); // deletes its nodes
    AnimTree(const AnimTree&) = delete;
    AnimTree& operator=(const AnimTree&) = delete;

    void AddTime(float dt);
    // Updates the root node once.
    void Update();
    void Pose();
    void SetRootNode(AnimNode* node);
    AnimNode* GetRootNode() const { return mpRoot; }

    // Each returns null when the node table is full or memory runs out.
    AnimNode* CreateStandardLeafNode(const Animation* animation, unsigned int flags);
    AnimNodeTransition* CreateTransitionTreeNode(unsigned int count, AnimNode** children);
    AnimNodeMultiSubBlend* CreateMultiSubBlendTreeNode(unsigned int count, AnimNode** children);
    AnimNodePairBlend* CreatePairBlendTreeNode(unsigned int count, AnimNode** children);
    // Takes ownership of a node made elsewhere; deletes it and returns null when full.
    AnimNode* AdoptNode(AnimNode* node);

    void SetPreComposeCallback(void (*callback)(AnimTree*, void*), void* context);

    // The first free pool pose; null when all are lent out.
    AnimPose* AllocatePose();
    // A pose not from the pool is ignored.
    void DeallocatePose(AnimPose* pose);
    AnimPose* GetOutputPose() const { return mpOutput; }
    TransformHierarchy* GetHierarchy() const { return mpHierarchy; }

    GfxObject* GetGfxObject() const { return mpObject; }
    unsigned int GetPoseCount() const { return muPoses; }
    unsigned int GetUpdateCount() const { return muUpdates; }

    uintptr_t muInstanceId = 0; // the id under which animation events are reported

private:
    GfxObject* mpObject;
    std::unique_ptr<AnimNode> mapNodes[kMaxNodes];
    unsigned int muNodeCount = 0;
    AnimNode* mpRoot = nullptr;
    void (*mpPreCompose)(AnimTree*, void*) = nullptr;
    void* mpPreComposeContext = nullptr;
    unsigned int muPoses = 0;
    unsigned int muUpdates = 0;
    TransformHierarchy* mpHierarchy = nullptr;
    AnimPose* mapPool[kMaxPoses] = {};
    unsigned int muPoolSize = 0;
    uint32_t muPoolMask = 0;
    AnimPose* mpOutput = nullptr;
};

} // namespace Qorv
