#pragma once
// A tree of animation nodes that poses the skeleton of a graphics object's
// LOD 0. The tree makes and owns every node; the root decides what plays.
// AddTime advances the nodes (end callbacks run inside it); Pose composes
// the pose and applies it, after the pre-compose callback.
#include <cstdint>
#include <memory>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Animation;
class AnimNode;
class AnimNodeMultiSubBlend;
class AnimNodeTransition;
class GfxObject;

class AnimTree
{
public:
    static constexpr unsigned int kMaxNodes = 96;

    QORV_TOKEN_NEW(&Memory::NewToken)

    AnimTree(GfxObject* object, unsigned int poses);
    virtual ~AnimTree(); // deletes its nodes
    AnimTree(const AnimTree&) = delete;
    AnimTree& operator=(const AnimTree&) = delete;

    void AddTime(float dt);
    // Updates the root node once.
    void Update();
    void Pose();
    void SetRootNode(AnimNode* node) { mpRoot = node; }
    AnimNode* GetRootNode() const { return mpRoot; }

    // Each returns null when the node table is full or memory runs out.
    AnimNode* CreateStandardLeafNode(const Animation* animation, unsigned int flags);
    AnimNodeTransition* CreateTransitionTreeNode(unsigned int count, AnimNode** children);
    AnimNodeMultiSubBlend* CreateMultiSubBlendTreeNode(unsigned int count, AnimNode** children);
    // Takes ownership of a node made elsewhere; deletes it and returns null when full.
    AnimNode* AdoptNode(AnimNode* node);

    void SetPreComposeCallback(void (*callback)(AnimTree*, void*), void* context);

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
};

} // namespace Qorv
