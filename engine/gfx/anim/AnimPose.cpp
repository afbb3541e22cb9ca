/*
 * Holds poses as arrays of keys, either full keyframes or single floats, and mixes them or writes
 * them to transforms. Create gets a pose from the factory, allocates its array and constructs the
 * keys. muCapacity is the size of the array, muCount the part in use, and muOffset says where the
 * results belong in a larger pose. Blend, Add and Copy cast the other pose unchecked, so both must
 * hold the same key type.
 */
#include "engine/gfx/anim/AnimPose.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/render/Transform.h"

#include <new>

namespace Qorv {

namespace {

void BlendResult(AnimKeyframe& into, const AnimKeyframe& other, float weight)
{
    // Positions mix linearly: 0 and 8 at a weight of 0.25 give 2. A weight of 0 keeps into, 1
    // takes other.
    into.mPosition = into.mPosition * (1.0f - weight) + other.mPosition * weight;
    into.mRotation = KeyframeUtil::InterpolateRotation(into.mRotation, other.mRotation, weight);
}

void BlendResult(AnimSingleFloatKeyframe& into, const AnimSingleFloatKeyframe& other, float weight)
{
    into.mfValue = into.mfValue + weight * (other.mfValue - into.mfValue);
}

void AddResult(AnimKeyframe& into, const AnimKeyframe& other)
{
    into.mPosition = into.mPosition + other.mPosition;
    const Quat& a = into.mRotation;
    const Quat& b = other.mRotation;
    // The quaternion product a * b; swapping the factors gives a different rotation. The result is
    // complete before it is assigned, so a, which refers to into, is not changed halfway.
    into.mRotation = Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

void AddResult(AnimSingleFloatKeyframe& into, const AnimSingleFloatKeyframe& other)
{
    into.mfValue += other.mfValue;
}

void Dispatch(const AnimKeyframe& key, Transform* transform)
{
    KeyframeToMatrix(key, transform->GetLocalMatrix()->m);
    transform->ClearFlags(Transform::kFlagIdentity | Transform::kFlagReserved);
}

void Dispatch(const AnimSingleFloatKeyframe&, Transform* transform)
{
    transform->ClearFlags(Transform::kFlagIdentity | Transform::kFlagReserved);
}

} // namespace

// Expects a unit quaternion. The translation is in m[12] to m[14], the layout for row vectors. A
// quarter turn about z (z = w = 0.7071) gives a first row of 0, 1, 0, so the x axis turns into y.
void KeyframeToMatrix(const AnimKeyframe& key, float* m)
{
    const float x = key.mRotation.x, y = key.mRotation.y, z = key.mRotation.z, w = key.mRotation.w;
    const float rows[16] = {1.0f - 2.0f * (y * y + z * z),
                            2.0f * (x * y + w * z),
                            2.0f * (x * z - w * y),
                            0.0f,
                            2.0f * (x * y - w * z),
                            1.0f - 2.0f * (x * x + z * z),
                            2.0f * (y * z + w * x),
                            0.0f,
                            2.0f * (x * z + w * y),
                            2.0f * (y * z - w * x),
                            1.0f - 2.0f * (x * x + y * y),
                            0.0f,
                            key.mPosition.x,
                            key.mPosition.y,
                            key.mPosition.z,
                            1.0f};
    for (int i = 0; i < 16; ++i)
        m[i] = rows[i];
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void* AnimPose::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &Animation::sAnimationToken, 16);
}

void AnimPose::operator delete(void* block)
{
    Memory::Free(block);
}

AnimPose* AnimPose::Create(unsigned int type)
{
    return AnimFactory::CreatePose(type);
}

AnimPose* AnimPose::Create(unsigned int type, unsigned int count)
{
    AnimPose* pose = Create(type);
    if (!pose)
        return nullptr;
    if (count > 0 && !pose->AllocateResults(count))
    {
        delete pose;
        return nullptr;
    }
    // The array is raw memory, so each key is constructed in place. Type 2 holds single floats,
    // the other types full keyframes; the choice must match what the factory builds for the type.
    if (type != 2)
        for (unsigned int i = 0; i < count; ++i)
            new (&pose->GetKeyframes()[i]) AnimKeyframe();
    else
        for (unsigned int i = 0; i < count; ++i)
            new (&static_cast<AnimSingleFloatKeyframe*>(pose->GetResults())[i]) AnimSingleFloatKeyframe();
    pose->muCount = count;
    return pose;
}

// Checks just the count against the storage. The offset is a place in another pose, so an offset
// of 10 with 4 results fits a capacity of 4.
bool AnimPose::SetRange(unsigned int offset, unsigned int count)
{
    if (count > muCapacity)
        return false;
    muOffset = offset;
    muCount = count;
    return true;
}

template <class K>
AnimPose* AnimPoseImpl<K>::CreatorCB()
{
    return new AnimPoseImpl<K>();
}

template <class K>
AnimPoseImpl<K>::~AnimPoseImpl()
{
    // No key destructors run, so a key type must not depend on its own.
    Memory::Free(mpResults);
    muCount = 0;
    muCapacity = 0;
}

template <class K>
bool AnimPoseImpl<K>::AllocateResults(unsigned int count)
{
    // A second allocation replaces the first instead of leaking it.
    Memory::Free(mpResults);
    // The new keys are not constructed here, and the old ones are gone even if this fails. A
    // larger array leaves muCount as it was; a smaller one cuts it down.
    mpResults = count ? static_cast<K*>(Memory::Malloc(sizeof(K) * count, &Animation::sAnimationToken, 16)) : nullptr;
    muCapacity = mpResults ? count : 0;
    if (muCount > muCapacity)
        muCount = muCapacity;
    return mpResults || count == 0;
}

template <class K>
void AnimPoseImpl<K>::DispatchHierarchy(Transform* root)
{
    if (!root)
        return;
    DepthFirstIterator it(root);
    unsigned int n = 0;
    do
    {
        // A subtree larger than the pose keeps its extra transforms.
        if (n >= muCount)
            break;
        // The root takes key 0, so the keys must be in the hierarchy's depth-first order.
        Dispatch(mpResults[n++], it.mpCurrent);
    } while (it.Next());
}

// The caller provides at least muCount transforms in a row from first.
template <class K>
void AnimPoseImpl<K>::DispatchArray(Transform* first)
{
    for (unsigned int i = 0; i < muCount; ++i)
        Dispatch(mpResults[i], &first[i]);
}

template <class K>
void AnimPoseImpl<K>::Blend(AnimPose* other, float weight)
{
    auto* from = static_cast<AnimPoseImpl<K>*>(other);
    // A differing offset places the other pose inside this one: with this offset 0 and the other
    // 10, its 4 results go to 10 to 13, and a capacity of 12 keeps just 10 and 11. Equal offsets
    // line up from index 0.
    const unsigned int shift = from->GetOffset() != muOffset ? from->GetOffset() : 0;
    for (unsigned int i = 0; i < from->GetNumResults() && i + shift < muCapacity; ++i)
        BlendResult(mpResults[i + shift], from->mpResults[i], weight);
}

template <class K>
void AnimPoseImpl<K>::Add(AnimPose* other)
{
    auto* from = static_cast<AnimPoseImpl<K>*>(other);
    // Placed as in Blend, but the other pose is added in full.
    const unsigned int shift = from->GetOffset() != muOffset ? from->GetOffset() : 0;
    for (unsigned int i = 0; i < from->GetNumResults() && i + shift < muCapacity; ++i)
        AddResult(mpResults[i + shift], from->mpResults[i]);
}

template <class K>
bool AnimPoseImpl<K>::Copy(AnimPose* other)
{
    auto* from = static_cast<AnimPoseImpl<K>*>(other);
    // Refused before anything changes, so a failed copy leaves this pose as it was.
    if (from->GetNumResults() > muCapacity)
        return false;
    muCount = from->GetNumResults();
    muOffset = from->GetOffset();
    for (unsigned int i = 0; i < muCount; ++i)
        mpResults[i] = from->mpResults[i];
    return true;
}

// The templates are defined in this source file, so each key type needs its instantiation here,
// along with its own BlendResult, AddResult and Dispatch.
template class AnimPoseImpl<AnimKeyframe>;
template class AnimPoseImpl<AnimSingleFloatKeyframe>;

} // namespace Qorv
