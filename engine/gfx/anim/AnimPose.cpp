#include "engine/gfx/anim/AnimPose.h"

#include "engine/core/memory/Memory.h"

#include <new>

namespace Qorv {

AnimPose* AnimPose::Create(unsigned int, unsigned int resultCount)
{
    AnimPose* pose = new AnimPose();
    if (!pose || resultCount == 0)
        return pose;
    pose->mpResults = static_cast<SResult*>(Memory::Malloc(sizeof(SResult) * resultCount, &Memory::NewToken, 16));
    if (!pose->mpResults)
    {
        delete pose;
        return nullptr;
    }
    for (unsigned int i = 0; i < resultCount; ++i)
        new (&pose->mpResults[i]) SResult();
    pose->muCount = resultCount;
    pose->muCapacity = resultCount;
    return pose;
}

bool AnimPose::SetRange(unsigned int offset, unsigned int count)
{
    if (count > muCapacity)
        return false;
    muOffset = offset;
    muCount = count;
    return true;
}

AnimPose::~AnimPose()
{
    Memory::Free(mpResults);
}

} // namespace Qorv
