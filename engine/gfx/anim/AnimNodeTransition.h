#pragma once
// A state selector: exactly one child is the current state; going to another
// blends it in over the transition's time, starting it from its beginning.
// A forced blend holds two children at a fixed weight instead.
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

struct AnimTransition;

class AnimNodeTransition : public AnimNode
{
public:
    static constexpr unsigned int kMaxChildren = 64;

    // Children beyond kMaxChildren are dropped; they belong to the tree.
    AnimNodeTransition(unsigned int count, AnimNode** children);

    // Ignored for a child that does not exist.
    void GotoState(unsigned int child, const AnimTransition* transition);
    // weight, clamped to [0, 1], is b's share.
    void ForceBlend(unsigned int a, unsigned int b, float weight);
    unsigned int GetCurrentState() const { return muState; }
    unsigned int GetNumChildren() const { return muCount; }
    // Weight of the current state in a running blend (1 when none runs).
    float GetBlendWeight() const;

    void AddTime(float dt) override;
    void Update() override;
    // The outgoing (or forced second) state blended with the current one;
    // without a free scratch pose only the current state is posed.
    void Pose(AnimPose* pose) override;

private:
    AnimNode* mapChildren[kMaxChildren] = {};
    unsigned int muCount = 0;
    unsigned int muState = 0;
    int miPrevious = -1; // child blending out, or the forced partner
    float mfBlendTime = 0.0f;
    float mfBlendElapsed = 0.0f;
    float mfForcedWeight = -1.0f;
};

} // namespace Qorv
