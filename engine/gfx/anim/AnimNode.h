#pragma once
// The nodes of an animation tree. The low 16 bits of a node's flags are the
// user's, the high bits its state. A branch owns its children; a time-based
// node keeps its own time in seconds of the owner's clock (the animation
// time is time x scale) and wraps, bounces or holds it at its ends; a
// standard leaf plays one animation and reports the events a step passed.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Animation;
class AnimPlayState;
class AnimPose;
class AnimTree;

extern Memory::Token gAnimTreeToken;

class AnimNode
{
public:
    static constexpr unsigned int FLAG_LOOP = 0x00000001;
    static constexpr unsigned int FLAG_AUTO_REVERSE = 0x00000002;
    static constexpr unsigned int FLAG_LOOPED = 0x08000000;
    static constexpr unsigned int FLAG_BOUNCED = 0x10000000;
    static constexpr unsigned int FLAG_REVERSE = 0x20000000;
    static constexpr unsigned int FLAG_PAUSE = 0x40000000;
    static constexpr unsigned int FLAG_ACTIVE = 0x80000000;
    static constexpr unsigned int MASK_CLEARED_ON_NORMALIZE = FLAG_LOOPED | FLAG_BOUNCED;

    QORV_TOKEN_NEW(&gAnimTreeToken)

    explicit AnimNode(AnimTree* tree) : mpTree(tree) {}
    virtual ~AnimNode() = default;
    AnimNode(const AnimNode&) = delete;
    AnimNode& operator=(const AnimNode&) = delete;

    virtual void Update() = 0;
    virtual void Pose(AnimPose* pose) = 0;
    virtual void Reset() {}
    virtual void AddTime(float) {}
    virtual void SetPercentage(float) {}
    virtual float GetPercentage() const { return 0.0f; }
    virtual void Activate(bool on) { muFlags = on ? (muFlags | FLAG_ACTIVE) : (muFlags & ~FLAG_ACTIVE); }
    virtual void DebugDump(unsigned int depth) const;
    virtual void SetAnimEndCallBack(void (*)(void*), void*) {}
    virtual float GetDuration() const { return 1.0f; }
    virtual void SetScale(float) {}
    virtual void SetScaleForDesiredDuration(float) {}

    void Pause(bool on) { muFlags = on ? (muFlags | FLAG_PAUSE) : (muFlags & ~FLAG_PAUSE); }
    bool IsPaused() const { return (muFlags & FLAG_PAUSE) != 0; }
    bool IsActive() const { return (muFlags & FLAG_ACTIVE) != 0; }
    // Replaces the user bits and keeps the state bits.
    void SetFlags(unsigned int flags) { muFlags = (muFlags & 0xFFFF0000u) | (flags & 0xFFFFu); }
    unsigned int GetFlags() const { return muFlags & 0xFFFFu; }
    unsigned int GetAllFlags() const { return muFlags; }
    AnimTree* GetTree() const { return mpTree; }

protected:
    // depth characters c (at most 31) for a DebugDump line.
    static const char* DumpIndent(char c, unsigned int depth, char (&buffer)[32]);

    AnimTree* mpTree;
    uint32_t muFlags = 0;
};

// Takes over `count` handed-over children (all null without `children`) in an
// array from the anim tree's heap and sets `adopted` to the count; when the
// array cannot be had the children are deleted at once. The array, or null.
template <class T>
T** AdoptAnimChildren(unsigned int count, T** children, unsigned int& adopted)
{
    if (count == 0)
        return nullptr;
    T** array = static_cast<T**>(Memory::Malloc(sizeof(T*) * count, &gAnimTreeToken, Memory::ObjectAlignment<T*>()));
    if (!array)
    {
        for (unsigned int i = 0; children && i < count; ++i)
            delete children[i];
        return nullptr;
    }
    adopted = count;
    for (unsigned int i = 0; i < count; ++i)
        array[i] = children ? children[i] : nullptr;
    return array;
}

// Deletes adopted children and their array.
template <class T>
void ReleaseAnimChildren(T** children, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        delete children[i];
    Memory::Free(children);
}

class AnimNodeBranch : public AnimNode
{
public:
    // Copies the child array and owns the children; a slot may be null.
    AnimNodeBranch(AnimTree* tree, unsigned int count, AnimNode** children);
    ~AnimNodeBranch() override;

    void Update() override;
    void AddTime(float dt) override;
    void Activate(bool on) override;

    unsigned int GetNumChildren() const { return muChildCount; }
    AnimNode* GetChild(unsigned int i) const { return i < muChildCount ? mppChildren[i] : nullptr; }

protected:
    AnimNode** mppChildren = nullptr;
    unsigned int muChildCount = 0;
};

class AnimNodeTimeBased : public AnimNode
{
public:
    explicit AnimNodeTimeBased(AnimTree* tree) : AnimNode(tree) {}

    void Reset() override { mfTime = 0.0f; }
    void AddTime(float dt) override;
    void SetPercentage(float fraction) override;
    float GetPercentage() const override;
    void SetAnimEndCallBack(void (*callback)(void*), void* data) override;
    float GetDuration() const override { return 0.0f; }
    void SetScale(float scale) override { mfScale = scale; }
    void SetScaleForDesiredDuration(float seconds) override;

    virtual float GetTime() const { return mfTime; }
    virtual void SetTime(float seconds);
    // Wraps (loop), reflects (auto-reverse) or holds the time at the ends of
    // [0, L]; the end callback runs when the time reaches an end from inside.
    virtual void NormalizeCurrentTime();

    float GetScale() const { return mfScale; }
    float GetPreviousTime() const { return mfPreviousTime; }

protected:
    void (*mpEndCallback)(void*) = nullptr;
    void* mpEndCallbackData = nullptr;
    float mfTime = 0.0f;
    float mfPreviousTime = 0.0f;
    float mfScale = 1.0f;
};

class AnimNodeStandardLeaf : public AnimNodeTimeBased
{
public:
    // flags becomes the whole flags word.
    AnimNodeStandardLeaf(AnimTree* tree, const Animation* animation, unsigned int flags);
    ~AnimNodeStandardLeaf() override;

    // The play state follows the node's time.
    void Update() override;
    // The animation at the time of the last Update.
    void Pose(AnimPose* pose) override;
    // Also triggers the animation events the step passed, each once.
    void AddTime(float dt) override;
    float GetDuration() const override;

    const Animation* GetAnimation() const { return mpAnimation; }
    const AnimPlayState* GetPlayState() const { return mpPlayState; }

private:
    void _triggerEvents(float lo, float hi) const;

    const Animation* mpAnimation;
    AnimPlayState* mpPlayState;
};

} // namespace Qorv
