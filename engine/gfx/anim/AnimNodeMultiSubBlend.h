#pragma once
// A base child with overlay sub-children, each blended in at its own weight.
// Child 0 is the base; sub-child j is child j + 1.
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

class AnimNodeMultiSubBlend : public AnimNode
{
public:
    static constexpr unsigned int kMaxChildren = 16;

    // Children beyond kMaxChildren are dropped; they belong to the tree.
    AnimNodeMultiSubBlend(unsigned int count, AnimNode** children);

    void ActivateSubChild(unsigned int sub, bool on);
    // Ignored for an index beyond the sub-children.
    void RequestSubBlend(unsigned int sub, float weight, float blendTime);
    unsigned int GetNumChildren() const { return muCount; } // base included
    float GetSubWeight(unsigned int sub) const;
    float GetSubTargetWeight(unsigned int sub) const;
    bool IsSubChildActive(unsigned int sub) const;

    void AddTime(float dt) override;
    void Update() override;
    // The base, then each sub-child above weight 0 layered over it; without a
    // free scratch pose the sub-children are left out.
    void Pose(AnimPose* pose) override;

private:
    struct SSub
    {
        float mfWeight;
        float mfTarget;
        float mfRate; // weight per second; 0 jumps
        bool mbActive;
    };

    AnimNode* mapChildren[kMaxChildren] = {};
    SSub maSubs[kMaxChildren] = {};
    unsigned int muCount = 0;
};

} // namespace Qorv
