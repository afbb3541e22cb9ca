#pragma once
// The bones of a model: one transform per bone, each known by its bone id.
#include <cstddef>
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class TransformHierarchy
{
public:
    static constexpr unsigned int kMaxTransforms = 64;

    // Ids beyond kMaxTransforms are dropped.
    TransformHierarchy(const int* boneIds, unsigned int count);
    TransformHierarchy(const TransformHierarchy&) = default;
    TransformHierarchy& operator=(const TransformHierarchy&) = default;

    QORV_TOKEN_NEW(&Memory::NewToken)

    unsigned int GetNumTransforms() const { return muCount; }
    // The transform index of the bone id; negative when the id is not there.
    int LookupTransformIndex(int boneId) const;

private:
    unsigned int muCount = 0;
    int maiBoneIds[kMaxTransforms];
};

} // namespace Qorv
