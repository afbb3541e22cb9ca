#pragma once
// The lights chosen for one draw (the static world or one object); each slot
// holds a reference.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {

class Light;

class LightList
{
public:
    static constexpr uint32_t kMaxLights = 8;

    QORV_TOKEN_NEW(&Memory::NewToken)

    LightList() = default;
    ~LightList() { Clear(); }
    LightList(const LightList&) = delete;
    LightList& operator=(const LightList&) = delete;

    void Clear();
    // The first empty slot takes the light. A full list replaces its last
    // light, so the first seven added always stay.
    void AddLight(Light* light);
    uint32_t GetCount() const { return muCount; }
    Light* GetLight(uint32_t slot) const { return slot < kMaxLights ? mapLights[slot] : nullptr; }

private:
    uint32_t muCount = 0;
    Light* mapLights[kMaxLights] = {};
};

} // namespace Qorv
