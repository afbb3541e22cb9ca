#pragma once
// A node that poses the skeleton from a rag-doll simulation. Until the
// rag-doll physics drives it, it holds the pose and never ends.
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

class AnimTree;
class GfxObject;

class AnimNodeRagDoll : public AnimNode
{
public:
    // A node owned by the tree; null when the tree is full or memory runs out.
    static AnimNode* CreateRagDollNode(AnimTree* tree, GfxObject* object, unsigned int options);

private:
    AnimNodeRagDoll() : AnimNode(nullptr) {}
};

} // namespace Qorv
