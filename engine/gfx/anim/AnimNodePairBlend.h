#pragma once
// Two children played in lock step: the follower takes the leader's
// percentage each update and is blended over the leader by a weight.
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

class AnimNodePairBlend : public AnimNode
{
public:
    static constexpr unsigned int kMaxChildren = 16;

    // Children beyond kMaxChildren are dropped; they belong to the tree.
    AnimNodePairBlend(unsigned int count, AnimNode** children);

    // The follower's share, clamped to [0, 1]; 0 (the start) shows the leader.
    void SetWeight(float weight) { mfWeight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight); }
    float GetWeight() const { return mfWeight; }
    // The pair is child index (leader) and index + 1 (follower); ignored when
    // the follower would not exist.
    void SetPairIndex(unsigned int index);

    float GetDuration() const override;
    float GetPercentage() const override;
    void SetPercentage(float fraction) override;
    void AddTime(float dt) override;
    void Update() override;
    void Pose(AnimPose* pose) override;
    void Activate(bool on) override;

private:
    AnimNode* _leader() const { return muPair + 1 < muCount ? mapChildren[muPair] : nullptr; }
    AnimNode* _follower() const { return muPair + 1 < muCount ? mapChildren[muPair + 1] : nullptr; }

    AnimNode* mapChildren[kMaxChildren] = {};
    unsigned int muCount = 0;
    unsigned int muPair = 0;
    float mfWeight = 0.0f;
};

} // namespace Qorv
