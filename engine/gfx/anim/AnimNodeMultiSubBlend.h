#pragma once
// A base child (child 0) with sub-children blended over it, each at a weight
// that moves towards a requested target at a requested speed. Sub-child i is
// child i + 1; one whose weight falls to 0 is deactivated and then neither
// advances nor poses until it is activated again.
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

class AnimNodeMultiSubBlend : public AnimNodeBranch
{
public:
    // count includes the base; owns the children.
    AnimNodeMultiSubBlend(AnimTree* tree, unsigned int count, AnimNode** children);
    ~AnimNodeMultiSubBlend() override;

    // blendTime: seconds for a weight change of 1; 0 or less jumps at the
    // next AddTime. Ignored for an index beyond the sub-children.
    void RequestSubBlend(unsigned int sub, float targetWeight, float blendTime);
    void ActivateSubChild(unsigned int sub, bool on);

    unsigned int GetNumSubChildren() const { return muSubCount; }
    float GetSubWeight(unsigned int sub) const { return sub < muSubCount ? mpfWeight[sub] : 0.0f; }
    float GetSubTargetWeight(unsigned int sub) const { return sub < muSubCount ? mpfTarget[sub] : 0.0f; }
    bool IsSubChildActive(unsigned int sub) const;

    void AddTime(float dt) override;
    void Update() override;
    // Without a free scratch pose the sub-children are left out.
    void Pose(AnimPose* pose) override;
    void Activate(bool on) override;
    void DebugDump(unsigned int depth) const override;

private:
    unsigned int muSubCount = 0;
    float* mpfWeight = nullptr;
    float* mpfTarget = nullptr;
    float* mpfBlendTime = nullptr;
};

} // namespace Qorv
