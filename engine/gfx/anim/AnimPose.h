#pragma once
// The result of evaluating an animation: per track a position and a rotation.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

class AnimPose
{
public:
    struct SResult
    {
        Vector3 mPosition;
        Quat mRotation;
    };

    QORV_TOKEN_NEW(&Memory::NewToken)

    // A pose with resultCount identity results; null when memory runs out.
    static AnimPose* Create(unsigned int flags, unsigned int resultCount);
    ~AnimPose();
    AnimPose(const AnimPose&) = delete;
    AnimPose& operator=(const AnimPose&) = delete;

    unsigned int GetNumResults() const { return muCount; }
    // Index of the first transform the results cover.
    unsigned int GetOffset() const { return muOffset; }
    // Covers count transforms from offset; false (nothing changed) when the
    // pose holds fewer than count results.
    bool SetRange(unsigned int offset, unsigned int count);
    SResult* GetResults() { return mpResults; }
    const SResult* GetResults() const { return mpResults; }

private:
    AnimPose() = default;

    SResult* mpResults = nullptr;
    unsigned int muCount = 0;
    unsigned int muCapacity = 0;
    unsigned int muOffset = 0;
};

// One transform's translation and rotation relative to its parent.
using AnimKeyframe = AnimPose::SResult;

} // namespace Qorv
