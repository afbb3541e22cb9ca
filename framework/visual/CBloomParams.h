#pragma once
// The level's bloom settings: placed once in a level, they reach the bloom
// pass when the object initialises. Nothing undoes them when it goes away; the
// next level flush turns bloom off.
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class PropertyList;
}

class CBloomParams : public CGameObject
{
public:
    CBloomParams() = default;
    ~CBloomParams() override = default;

    QORV_PLACEABLE_CLASS(CBloomParams)
    QORV_CLASS_PROPERTY_LIST(CBloomParams)

    // Pass p spreads the glow p texels; past the quarter-size buffer of a
    // 640-wide frame every tap misses it, so further passes only cost time.
    static constexpr int32_t kMaxBlurPasses = 160;

    bool mbEnabled = false;
    int32_t miTechnique = 0;
    float mfIntensity = 1.0f;
    int32_t miBlurPasses = 0;
    Qorv::Vector3 mvLuminanceCoefficients = {0.299f, 0.587f, 0.114f};
    int32_t miLowThreshold = 0;
    int32_t miHighThreshold = 255;
    Qorv::Color mSubtractColor = Qorv::Color(255, 255, 255, 255);

protected:
    uint32_t _onInit() override;
};
