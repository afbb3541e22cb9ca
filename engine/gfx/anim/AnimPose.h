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
    SResult* GetResults() { return mpResults; }
    const SResult* GetResults() const { return mpResults; }

private:
    AnimPose() = default;

    SResult* mpResults = nullptr;
    unsigned int muCount = 0;
};

} // namespace Qorv
