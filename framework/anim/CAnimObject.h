#pragma once
// The animated mesh: a mesh whose skeleton is driven by an animation state
// machine built from its archetype's reference animations. Animations are
// addressed by reference name, matched ignoring case. Without a state
// machine (an archetype with no animation) every request is ignored.
#include <cstdint>
#include <memory>

#include "framework/object/PlaceableClass.h"
#include "framework/visual/CMesh.h"

namespace Qorv {
class Agent;
class AnimNode;
class AnimTree;
} // namespace Qorv

class CAnimEventListener;
class CAnimObjectArchetype;
class CAnimStateMachine;

class CAnimObject : public CMesh
{
public:
    enum : uint32_t
    {
        kOptionPoseOnlyWhenVisible = 0x1, // pose only when visible in some view last frame
    };

    CAnimObject();
    ~CAnimObject() override;
    QORV_RUNTIME_CLASS(CAnimObject)

    // CMesh::Init, then the state machine; 0, or the mesh's failure.
    uint32_t Init(const CAnimObjectArchetype& archetype);
    void RecreateAnimStateMachine(const CAnimObjectArchetype& archetype);

    // The first index whose reference name equals name ignoring case; -1 when none.
    int GetAnimNum(const char* name, bool unused = false) const;
    // A name that is not found plays (or queues) the default animation.
    void RequestAnim(const char* name, float blendTime);
    void QueueAnim(const char* name, float blendTime);
    void RequestAnimBlend(const char* a, const char* b, float weight);
    void RequestSubAnimBlend(const char* name, float weight, float blendTime);
    void ClearSubAnimBlends();
    void SetAnimDuration(const char* name, float seconds);
    void SetAnimLooping(const char* name, int on);
    void SetAnimPause(const char* name, int on);
    void SetAnimPause(int index, int on);
    void SetAnimTimeScale(const char* name, float scale);
    void SetAnimTimePercentage(const char* name, float fraction);
    float GetAnimDuration(const char* name);
    float GetAnimTimePercentage(const char* name) const;
    // The weight the named sub-animation moves toward; 0 when it is none.
    float GetSubAnimBlendWeight(const char* name) const;
    // The second animation's share of the blend RequestAnimBlend holds; 0 without one.
    float GetAnimBlendWeight() const;
    // The object owns the agent when owned is true (even when it refuses it).
    void SetCompletionAgent(const char* name, Qorv::Agent* agent, bool owned);
    void SetPreComposeCallback(void (*callback)(Qorv::AnimTree*, void*), void* context);
    void HandleAnimNotificationEvent(char* text);
    // Updates the machine by 0 seconds and poses at once.
    void ForcePose();

    const char* GetAnimName(int index) const;
    bool AnimIsStateAnim(int index) const;
    bool HasAnimOfName(const char* name) const;
    bool GetAnimIsDone() const;
    int GetCurAnim() const;
    const char* GetCurAnimRefName() const;
    Qorv::AnimNode* GetAnimNode(int index) const;

    void EarlyUpdate(float dt) override;
    void PreRenderUpdate(float dt) override { CMesh::PreRenderUpdate(dt); }

    CAnimStateMachine* GetStateMachine() const { return mpStateMachine.get(); }
    int GetAnimCount() const { return miAnimCount; }

    uint32_t muOptions = 0;
    CAnimEventListener* mpListener = nullptr; // not owned

protected:
    // The id under which its animation events are queued: a handle, so a
    // record that outlives the object finds nothing.
    virtual uintptr_t _generateInstanceId();

private:
    void _createAnimStateMachine(const CAnimObjectArchetype& archetype);
    void _destroyAnimStateMachine();
    bool _inRange(int index) const { return index >= 0 && index < miAnimCount; }

    std::unique_ptr<CAnimStateMachine> mpStateMachine;
    const CAnimObjectArchetype* mpAnimArchetype = nullptr;
    int miAnimCount = 0;
    uint32_t muEventInstanceId = 0;
};
