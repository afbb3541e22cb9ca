#pragma once
// The streak sprite archetype: a one-component definition whose component is
// a streak sprite. Its properties pass through a staging record of the class
// that is never reset, the raster included: a record that omits "Sprite
// Texture" uses the one of the streak archetype read before it.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/effect/CSimpleEffectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Raster;
class Texture;
} // namespace Qorv

class CSimpleStreakSpriteArchetype : public CSimpleEffectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CSimpleStreakSpriteArchetype)
    ~CSimpleStreakSpriteArchetype() override;

    struct SStaging
    {
        Qorv::Raster* mpSpriteTexture = nullptr;
        int32_t miStreakSegments = 0;
        Qorv::Vector3 mStreakDirection;
        float mfFadeOutTime = 0.0f;
        float mfPulseFrequency = 0.0f;
        bool mbColorAccumulation = false;
        bool mbZTest = false;
    };
    static SStaging sStaging;

    QORV_CLASS_PROPERTY_LIST(CSimpleStreakSpriteArchetype)

    Qorv::Texture* GetTexture() const { return mpTexture; }

protected:
    // 0, or -1 when the common step fails or no raster is named.
    uint32_t _onPostStuff() override;

private:
    Qorv::Texture* mpTexture = nullptr; // owned: one reference, released by the destructor
};
