#pragma once
// The dynamic lights chosen for one object this frame.
#include "engine/core/memory/Memory.h"

namespace Qorv {

class LightList
{
public:
    static constexpr unsigned int kMaxLights = 8;

    QORV_TOKEN_NEW(&Memory::NewToken)

    void Clear() { muCount = 0; }
    // False when the list is full.
    bool Add(const void* light)
    {
        if (muCount >= kMaxLights)
            return false;
        mapLights[muCount++] = light;
        return true;
    }
    unsigned int GetCount() const { return muCount; }

private:
    const void* mapLights[kMaxLights] = {};
    unsigned int muCount = 0;
};

} // namespace Qorv
