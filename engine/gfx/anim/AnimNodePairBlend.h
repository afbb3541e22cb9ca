#pragma once
// Two time-based children played in lock step: the leader runs, the follower
// takes the leader's percentage each update and is blended over it by a
// weight (0 at the start, so the leader's pose shows).
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

class AnimNodePairBlend : public AnimNodeTimeBased
{
public:
    // Owns the children.
    AnimNodePairBlend(AnimTree* tree, unsigned int count, AnimNodeTimeBased** children);
    ~AnimNodePairBlend() override;

    // The follower's share, clamped to [0, 1].
    void SetWeight(float weight);
    float GetWeight() const { return mfWeight; }
    // The pair is child index (leader) and index + 1 (follower); ignored when
    // the follower would not exist.
    void SetPairIndex(unsigned int index);

    float GetDuration() const override;
    void SetTime(float seconds) override;
    void AddTime(float dt) override;
    void Update() override;
    // Without a free scratch pose only the leader is posed.
    void Pose(AnimPose* pose) override;
    void Activate(bool on) override;

private:
    AnimNodeTimeBased* _leader() const { return muPair + 1 < muChildCount ? mppChildren[muPair] : nullptr; }
    AnimNodeTimeBased* _follower() const { return muPair + 1 < muChildCount ? mppChildren[muPair + 1] : nullptr; }

    unsigned int muChildCount = 0;
    AnimNodeTimeBased** mppChildren = nullptr;
    float mfWeight = 0.0f;
    unsigned int muPair = 0;
};

} // namespace Qorv
