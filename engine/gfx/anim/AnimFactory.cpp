/*
 * Maps a type number to the functions that create its animation and its pose. Init fills the table
 * with the built-in types, and both create calls look the type up by a linear search. Until Init
 * or a registration has run, each type is unknown and gives null.
 */
#include "engine/gfx/anim/AnimFactory.h"

#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/anim/SplitComponentAnimation.h"

namespace Qorv {

AnimFactoryEntry AnimFactory::mEntries[kMaxEntries];
unsigned int AnimFactory::mNumEntries = 0;
bool AnimFactory::mbInitialized = false;

void AnimFactory::Init(Status* status)
{
    mbInitialized = true;
    RegisterKeyframeType(1, AnimationImpl<AnimKeyframe>::CreatorCB, AnimPoseImpl<AnimKeyframe>::CreatorCB);
    RegisterKeyframeType(2, AnimationImpl<AnimSingleFloatKeyframe>::CreatorCB,
                         AnimPoseImpl<AnimSingleFloatKeyframe>::CreatorCB);
    // Split-component animations write to the same kind of pose as type 1.
    RegisterKeyframeType(3, SplitComponentAnimation::CreatorCB, AnimPoseImpl<AnimKeyframe>::CreatorCB);
    Status(Status::kSuccess, 0).CopyTo(status);
}

bool AnimFactory::RegisterKeyframeType(unsigned int type, Animation* (*createAnimation)(), AnimPose* (*createPose)())
{
    // A known type counts as success and keeps its entry, so a repeated Init adds nothing.
    if (_find(type))
        return true;
    if (mNumEntries >= kMaxEntries)
        return false;
    mEntries[mNumEntries++] = AnimFactoryEntry{type, createAnimation, createPose};
    return true;
}

const AnimFactoryEntry* AnimFactory::_find(unsigned int type)
{
    for (unsigned int i = 0; i < mNumEntries; ++i)
        if (mEntries[i].muType == type)
            return &mEntries[i];
    return nullptr;
}

Animation* AnimFactory::CreateAnimation(unsigned int type)
{
    const AnimFactoryEntry* entry = _find(type);
    // An entry may hold a null creator; the result is then null, as for an unknown type.
    return entry && entry->mpCreateAnimation ? entry->mpCreateAnimation() : nullptr;
}

AnimPose* AnimFactory::CreatePose(unsigned int type)
{
    const AnimFactoryEntry* entry = _find(type);
    return entry && entry->mpCreatePose ? entry->mpCreatePose() : nullptr;
}

} // namespace Qorv
