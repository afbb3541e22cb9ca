/*
 * Creates rag-doll nodes through the tree that adopts them; without a tree none is made.
 */
#include "engine/gfx/anim/AnimNodeRagDoll.h"

#include "engine/gfx/anim/AnimTree.h"

namespace Qorv {

AnimNode* AnimNodeRagDoll::CreateRagDollNode(AnimTree* tree, GfxObject*, unsigned int)
{
    if (!tree)
        return nullptr;
    return tree->AdoptNode(new AnimNodeRagDoll());
}

} // namespace Qorv
