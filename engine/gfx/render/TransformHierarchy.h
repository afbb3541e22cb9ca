#pragma once
// The reference-counted transforms of one model in one array (element 0 is
// the root), with tags that map bone and attachment ids to transform indices.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/io/SerialData.h"
#include "engine/gfx/render/Transform.h"

#include <cstdint>

namespace Qorv {

struct TransformTag
{
    int32_t miId;
    int32_t miTransformIndex;
};

class TransformHierarchy
{
public:
    static GrowableArraySegmented<TransformHierarchy*> LoadingManager;

    // Reference count 1, fresh unlinked transforms and zeroed tags; null when
    // memory runs out.
    static TransformHierarchy* Create(unsigned int transforms, unsigned int tags);
    // An independent copy with recomputed composed matrices.
    static TransformHierarchy* Clone(TransformHierarchy* source);

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    unsigned int GetNumTransforms() const { return muTransformCount; }
    unsigned int GetNumTags() const { return muTagCount; }
    Transform* GetTransform(unsigned int index) const
    {
        return index < muTransformCount ? &mpTransforms[index] : nullptr;
    }
    TransformTag* GetTag(unsigned int index) const { return index < muTagCount ? &mpTags[index] : nullptr; }
    // The transform index of the first tag with this id; -1 when none has it.
    int LookupTransformIndex(int id) const;
    void UpdateMatrices();

    // The transforms and tags of a hierarchy created with the record's
    // counts. False (and a failure status) on a short record, a parent not
    // read before its child or a tag naming a transform outside the hierarchy.
    bool Read(SerialData* stream, Status* status);

private:
    TransformHierarchy() = default;
    ~TransformHierarchy() = default;

    uint32_t muRefCount = 1;
    Transform* mpTransforms = nullptr;
    uint32_t muTransformCount = 0;
    TransformTag* mpTags = nullptr;
    uint32_t muTagCount = 0;
};

} // namespace Qorv
