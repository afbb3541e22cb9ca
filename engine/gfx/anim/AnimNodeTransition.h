#pragma once
// A state machine over its children: one state plays; GotoState blends to
// another over a given time (freezing the blended output when it interrupts
// a running blend), SetState switches at once, ForceBlend holds a fixed
// blend of two states. The node's own time does not run.
#include "engine/gfx/anim/AnimNode.h"

namespace Qorv {

struct AnimTransition;

class AnimNodeTransition : public AnimNodeTimeBased
{
public:
    static constexpr unsigned int kNone = 0xFFFFFFFFu;

    // Owns the states.
    AnimNodeTransition(AnimTree* tree, unsigned int count, AnimNode** states);
    ~AnimNodeTransition() override;

    // mode: the AnimTransition mode bits (0x2 phase match, 0x4 restart).
    // A state index beyond the states is ignored by all three.
    void SetState(unsigned int state, unsigned int mode);
    void GotoState(unsigned int state, const AnimTransition* transition);
    // weight (clamped to [0, 1]) is b's share.
    void ForceBlend(unsigned int a, unsigned int b, float weight);

    void Update() override;
    // Without a free scratch pose only the source of the blend is posed.
    void Pose(AnimPose* pose) override;
    void AddTime(float dt) override;
    void Activate(bool on) override;
    void DebugDump(unsigned int depth) const override;

    unsigned int GetCurrentState() const { return muCurrent; }
    unsigned int GetTargetState() const { return muTarget; }
    unsigned int GetNumStates() const { return muStateCount; }
    AnimNode* GetState(unsigned int i) const { return i < muStateCount ? mppStates[i] : nullptr; }
    bool IsTransitioning() const { return mbTransitioning; }
    bool IsForced() const { return mbForced; }
    float GetForcedWeight() const { return mfForcedWeight; } // b's share of a forced blend
    float GetElapsed() const { return mfElapsed; }
    bool HasSnapshot() const { return mpSnapshot != nullptr; }

private:
    AnimNode* _state(unsigned int i) const { return i < muStateCount ? mppStates[i] : nullptr; }
    void _releaseSnapshot();

    AnimPose* mpSnapshot = nullptr;
    unsigned int muCurrent = 0;
    unsigned int muTarget = kNone;
    unsigned int muStateCount = 0;
    AnimNode** mppStates = nullptr;
    unsigned int muMode = 0;
    float mfBlendDuration = 0.0f;
    float mfTargetDelay = 0.0f;
    bool mbTransitioning = false;
    bool mbForced = false;
    float mfElapsed = 0.0f;
    float mfForcedWeight = 0.0f;
};

} // namespace Qorv
