#pragma once
// The result of evaluating an animation: a flat array of results, one per
// transform (kinds 1 and 3: position and rotation) or per animated scalar
// (kind 2). The offset places the results inside a full pose.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/Animation.h"

namespace Qorv {

class Transform;

class AnimPose
{
public:
    // Null for a type the factory does not know.
    static AnimPose* Create(unsigned int type);
    // A pose of type with count results, transform results set to identity;
    // null when memory runs out.
    static AnimPose* Create(unsigned int type, unsigned int count);

    // Results are left unset; an earlier array is released.
    virtual bool AllocateResults(unsigned int count) = 0;
    virtual void* GetResults() const = 0;
    // Writes results into the subtree's transforms in pre-order.
    virtual void DispatchHierarchy(Transform* root) = 0;
    // Result i into transform i of the array from first.
    virtual void DispatchArray(Transform* first) = 0;
    virtual unsigned int GetOffset() const { return muOffset; }
    // Results of other land at other's offset when the offsets differ;
    // combinations beyond this pose's capacity are dropped.
    virtual void Blend(AnimPose* other, float weight) = 0;
    virtual void Add(AnimPose* other) = 0;
    // Takes other's offset and count; false when they exceed the capacity.
    virtual bool Copy(AnimPose* other) = 0;
    virtual ~AnimPose() = default;

    unsigned int GetNumResults() const { return muCount; }
    unsigned int GetCapacity() const { return muCapacity; }
    // Covers count results from offset; false (nothing changed) beyond the
    // capacity.
    bool SetRange(unsigned int offset, unsigned int count);
    // Kinds 1 and 3 only.
    AnimKeyframe* GetKeyframes() const { return static_cast<AnimKeyframe*>(GetResults()); }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

protected:
    AnimPose() = default;

    unsigned int muOffset = 0;
    unsigned int muCount = 0;
    unsigned int muCapacity = 0;
};

template <class K>
class AnimPoseImpl : public AnimPose
{
public:
    static AnimPose* CreatorCB();
    ~AnimPoseImpl() override;

    bool AllocateResults(unsigned int count) override;
    void* GetResults() const override { return mpResults; }
    void DispatchHierarchy(Transform* root) override;
    void DispatchArray(Transform* first) override;
    void Blend(AnimPose* other, float weight) override;
    void Add(AnimPose* other) override;
    bool Copy(AnimPose* other) override;

    K* Results() const { return mpResults; }
    // Evaluation sets the range the animation covered (never past the
    // results that exist).
    void SetEvaluated(unsigned int offset, unsigned int count)
    {
        muOffset = offset;
        muCount = count < muCapacity ? count : muCapacity;
    }

private:
    K* mpResults = nullptr;
};

// Row-vector local matrix of a position and an unnormalised rotation.
void KeyframeToMatrix(const AnimKeyframe& key, float* m);

} // namespace Qorv
