#include "engine/gfx/render/TransformHierarchy.h"

namespace Qorv {

TransformHierarchy::TransformHierarchy(const int* boneIds, unsigned int count)
{
    muCount = count < kMaxTransforms ? count : kMaxTransforms;
    for (unsigned int i = 0; i < muCount; ++i)
        maiBoneIds[i] = boneIds ? boneIds[i] : static_cast<int>(i);
}

int TransformHierarchy::LookupTransformIndex(int boneId) const
{
    for (unsigned int i = 0; i < muCount; ++i)
        if (maiBoneIds[i] == boneId)
            return static_cast<int>(i);
    return -1;
}

} // namespace Qorv
