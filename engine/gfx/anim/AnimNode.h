#pragma once
// A node of an animation tree. The base node plays one animation: its time
// runs from 0 to the animation's duration at its scale, wrapping when it
// loops and holding at the end when it does not; a step reports the
// animation events it passed with the tree's instance id.
// Blend nodes derive from it and drive their children instead.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Animation;
class AnimPose;
class AnimTree;

class AnimNode
{
public:
    static constexpr unsigned int FLAG_LOOP = 0x1;
    static constexpr unsigned int FLAG_ACTIVE = 0x80000000; // state: set by Activate

    QORV_TOKEN_NEW(&Memory::NewToken)

    // animation may be null (a node that poses nothing and never ends).
    explicit AnimNode(const Animation* animation);
    virtual ~AnimNode() = default;
    AnimNode(const AnimNode&) = delete;
    AnimNode& operator=(const AnimNode&) = delete;

    // Replaces the low 16 user-flag bits.
    void SetFlags(unsigned int flags) { muFlags = (muFlags & ~0xFFFFu) | (flags & 0xFFFFu); }
    unsigned int GetFlags() const { return muFlags & 0xFFFFu; }
    void Pause(bool on) { mbPaused = on; }
    bool IsPaused() const { return mbPaused; }

    virtual void SetPercentage(float fraction);
    // Once per tree update: the pose follows the time the node has now.
    virtual void Update() { mfPlayTime = mfTime; }
    // Writes the node's pose (the animation at the time of the last Update).
    virtual void Pose(AnimPose* pose);
    // Back to time 0 (flags unchanged).
    virtual void Reset() { mfTime = 0.0f; }
    virtual void Activate(bool on) { muFlags = on ? (muFlags | FLAG_ACTIVE) : (muFlags & ~FLAG_ACTIVE); }
    bool IsActive() const { return (muFlags & FLAG_ACTIVE) != 0; }
    virtual void DebugDump() const {}
    virtual float GetPercentage() const;
    // Called each time the node's time passes the end of its animation, also
    // at every wrap of a looping node.
    virtual void SetAnimEndCallBack(void (*callback)(void*), void* context);
    virtual float GetDuration() const { return mfDuration; }
    virtual void SetScale(float scale) { mfScale = scale; }
    float GetScale() const { return mfScale; }
    // Ignored for a duration of 0 or less.
    virtual void SetScaleForDesiredDuration(float seconds);
    // Advances the node's own time by dt times its scale and triggers the
    // animation events the step passed, each once.
    virtual void AddTime(float dt);
    // Animation seconds, held within [0, duration].
    void SetTime(float seconds);

    float GetTime() const { return mfTime; }
    const Animation* GetAnimation() const { return mpAnimation; }
    // Set when the tree takes the node.
    void SetTree(AnimTree* tree) { mpTree = tree; }
    AnimTree* GetTree() const { return mpTree; }

private:
    void _triggerEvents(float from, float to) const;

    AnimTree* mpTree = nullptr;
    const Animation* mpAnimation;
    float mfDuration;
    float mfTime = 0.0f;
    float mfPlayTime = 0.0f;
    float mfScale = 1.0f;
    unsigned int muFlags = 0;
    bool mbPaused = false;
    void (*mpEndCallback)(void*) = nullptr;
    void* mpEndContext = nullptr;
};

} // namespace Qorv
