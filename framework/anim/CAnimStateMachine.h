#pragma once
// Plays the reference animations of an anim object over an animation tree
// built once from its archetype's list: state animations are the children of
// one transition node (one state plays; a new one blends in), sub-animations
// are overlays of a multi-sub-blend node above it, each at its own weight.
// On top: a queue of 8 requested states, each taken when the one before
// ends; a done flag, set when the current state passes its end; and per
// animation an optional completion agent, run at each end.
//
// Indices are list-entry indices; one outside 0 to node count - 1 is ignored
// unless a method says otherwise. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/core/memory/Memory.h"
#include "framework/visual/CVisual.h"

namespace Qorv {
class Agent;
class AnimNode;
class AnimNodeMultiSubBlend;
class AnimNodeTransition;
class AnimTree;
class GfxObject;
struct AnimTransition;
} // namespace Qorv

class CAdditiveAnimList;

class CAnimStateMachine
{
public:
    static constexpr unsigned int kQueueSize = 8;
    enum : int
    {
        kKindState = -1,
        kKindRagDoll = -3,
        kKindSub = 1,
    };

    QORV_TOKEN_NEW(&CVisual::sMemToken)

    CAnimStateMachine() = default;
    ~CAnimStateMachine(); // deletes the tree and the agents it owns
    CAnimStateMachine(const CAnimStateMachine&) = delete;
    CAnimStateMachine& operator=(const CAnimStateMachine&) = delete;

    // Builds nothing for an object without LOD 0 or without a skeleton; the
    // machine then ignores every request. False when memory ran out.
    bool CreateTree(Qorv::GfxObject* object, const CAdditiveAnimList& list, const int* kinds);

    void Update(float dt);
    void Pose();

    void RequestAnimState(int state, float blendTime);
    void QueueRequestAnimState(int state, float blendTime);
    void ClearQueuedRequests() { muQueueCount = 0; }
    void RequestAnimBlend(int a, int b, float weight);
    void RequestSubAnimBlend(int index, float weight, float blendTime);
    void ClearSubAnimBlends();

    void SetAnimDuration(int index, float seconds);
    void SetAnimLooping(int index, int on);
    void SetAnimPause(int index, int on);
    void SetAnimTimeScale(int index, float scale);
    void SetAnimTimePercentage(int index, float fraction);
    float GetAnimDuration(int index) const;
    float GetAnimTimePercentage(int index) const;
    // The weight a sub-animation moves toward; 0 for anything else.
    float GetSubAnimBlendTarget(int index) const;
    // The second state's share of a blend held by RequestAnimBlend; 0 without one.
    float GetAnimBlendWeight() const;
    // Deletes the previous agent of the animation when it was owned.
    void SetAnimCompletionAgent(int index, Qorv::Agent* agent, bool owned);
    void SetPreComposeCallback(void (*callback)(Qorv::AnimTree*, void*), void* context);

    int GetCurAnim() const { return miCurrent; } // -1 before any request
    bool IsDone() const { return muDone == 1; }
    int GetNodeCount() const { return miNodeCount; }
    Qorv::AnimNode* GetNode(int index) const { return _valid(index) ? mppNodes[index] : nullptr; }
    Qorv::AnimTree* GetTree() const { return mpTree.get(); }
    unsigned int GetQueueCount() const { return muQueueCount; }
    int GetQueuedState(unsigned int i) const { return i < muQueueCount ? maQueue[i].miState : -1; }

private:
    struct SRequest
    {
        int miState = -1;
        float mfBlendTime = 0.0f;
    };
    struct SCompletion
    {
        Qorv::Agent* mpAgent;
        CAnimStateMachine* mpMachine;
        int miIndex;
        bool mbOwned;
    };

    static void AnimDoneCB(void* record);
    bool _valid(int index) const { return index >= 0 && index < miNodeCount; }
    // The node belongs to the tree (a state or a sub-animation of a built root).
    bool _inTree(int index) const;
    static bool IsStateKind(int kind) { return kind == kKindState || kind == kKindRagDoll; }
    void _requestAnimState(int state, float blendTime);
    bool _allocateArrays(int count);
    bool _buildNodes(Qorv::GfxObject* object, const CAdditiveAnimList& list, const int* kinds);
    bool _buildRoot();

    unsigned int muQueueCount = 0;
    SRequest maQueue[kQueueSize];
    uint32_t muDone = 0;
    int miNodeCount = 0;
    std::unique_ptr<Qorv::AnimTree> mpTree;
    Qorv::AnimNode** mppNodes = nullptr;
    Qorv::AnimNodeTransition* mpTransitionNode = nullptr;
    Qorv::AnimNodeMultiSubBlend* mpSubBlendNode = nullptr;
    Qorv::AnimTransition* mpTransition = nullptr;
    int* mpChildIndex = nullptr;
    int* mpKinds = nullptr;
    int miCurrent = -1;
    SCompletion* mpCompletions = nullptr;
};
