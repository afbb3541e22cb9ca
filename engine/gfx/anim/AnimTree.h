#pragma once
// A tree of animation nodes that poses the skeleton of a graphics object's
// LOD 0. The root belongs to the tree and every node to its parent; the
// factories make nodes bound to this tree. AddTime advances the nodes (end
// callbacks and events run inside it); Update settles them; Pose has the
// root write the output pose, writes it into the skeleton's local matrices,
// runs the pre-compose callback and composes the matrices. Blend nodes
// borrow scratch poses from a fixed pool.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Animation;
class AnimNode;
class AnimNodeMultiSubBlend;
class AnimNodePairBlend;
class AnimNodeStandardLeaf;
class AnimNodeTimeBased;
class AnimNodeTransition;
class AnimPose;
class GfxObject;
class TransformHierarchy;

class AnimTree
{
public:
    static constexpr unsigned int kMaxPoses = 32;

    QORV_TOKEN_NEW(&Memory::NewToken)

    // poses: the pool, at most kMaxPoses; the output pose is one of them.
    AnimTree(GfxObject* object, unsigned int poses);
    virtual ~AnimTree(); // deletes the root and through it every node
    AnimTree(const AnimTree&) = delete;
    AnimTree& operator=(const AnimTree&) = delete;

    void AddTime(float dt);
    void Update();
    // Without a root the skeleton keeps its local matrices.
    void Pose();
    // The old root is deactivated and handed back to its owner; the new one
    // is activated and updated.
    void SetRootNode(AnimNode* node);
    AnimNode* GetRootNode() const { return mpRoot; }

    // Each returns null when memory runs out.
    AnimNodeStandardLeaf* CreateStandardLeafNode(const Animation* animation, unsigned int flags);
    AnimNodeTransition* CreateTransitionTreeNode(unsigned int count, AnimNode** children);
    AnimNodeMultiSubBlend* CreateMultiSubBlendTreeNode(unsigned int count, AnimNode** children);
    AnimNodePairBlend* CreatePairBlendTreeNode(unsigned int count, AnimNodeTimeBased** children);

    void SetPreComposeCallback(void (*callback)(AnimTree*, void*), void* context);

    // The first free pool pose; null when all are lent out.
    AnimPose* AllocatePose();
    // A pose not from the pool is ignored.
    void DeallocatePose(AnimPose* pose);
    AnimPose* GetOutputPose() const { return mpOutput; }
    TransformHierarchy* GetHierarchy() const { return mpHierarchy; }
    unsigned int GetPoolSize() const { return muPoolSize; }
    uint32_t GetPoolMask() const { return muPoolMask; }

    GfxObject* GetGfxObject() const { return mpObject; }
    unsigned int GetPoseCount() const { return muPoses; }
    unsigned int GetUpdateCount() const { return muUpdates; }

    uintptr_t muInstanceId = 0; // the id under which animation events are reported

private:
    GfxObject* mpObject;
    AnimNode* mpRoot = nullptr;
    AnimPose* mpOutput = nullptr;
    AnimPose** mppPool = nullptr;
    TransformHierarchy* mpHierarchy = nullptr;
    uint32_t muPoolMask = 0;
    unsigned int muPoolSize = 0;
    void (*mpPreCompose)(AnimTree*, void*) = nullptr;
    void* mpPreComposeContext = nullptr;
    unsigned int muPoses = 0;
    unsigned int muUpdates = 0;
};

} // namespace Qorv
