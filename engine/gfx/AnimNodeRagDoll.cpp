/*
 * Makes a node and returns what the tree's AdoptNode answers; without a tree nothing is allocated.
 */
#include "engine/gfx/AnimNodeRagDoll.h"

#include "engine/gfx/AnimTree.h"

namespace Qorv {

AnimNode* AnimNodeRagDoll::CreateRagDollNode(AnimTree* tree, GfxObject*, unsigned int)
{
    if (!tree)
        return nullptr;
    return tree->AdoptNode(new AnimNodeRagDoll());
}

} // namespace Qorv
