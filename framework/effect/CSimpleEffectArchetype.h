#pragma once
// The common base of the one-component effect archetypes (particle,
// geometry, streak sprite): the properties every component kind shares,
// written into the component's common parameters after the archetype is read.
// Most of them pass through a staging record of the class that is never
// reset, so a property a record omits keeps the value of the simple archetype
// of any kind read before it. Placed by itself it builds no component and is
// dropped after loading.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
enum EffectType : int32_t;
}

class CSimpleEffectArchetype : public CEffectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CSimpleEffectArchetype)
    ~CSimpleEffectArchetype() override;

    struct SStaging
    {
        float mfSpeed = 0.0f;                   // "Speed"
        float mfSpeedRandomness = 0.0f;         // "Speed Randomness"
        float mfRotationSpeed = 0.0f;           // "Rotation Speed"
        float mfRotationSpeedRandomness = 0.0f; // "Rotation Speed Randomness"
        float mfLifetime = 0.0f;                // "Lifetime"
        Qorv::Color maColorCurve[4] = {{255, 255, 255, 255},
                                       {255, 255, 255, 255},
                                       {255, 255, 255, 255},
                                       {255, 255, 255, 255}}; // "Color Curve 0" to "3"
        Qorv::Vector3 maScaleCurve[4];                        // "Scale Curve Coefficient 0" to "3"
    };
    static SStaging sStaging;

    QORV_CLASS_PROPERTY_LIST(CSimpleEffectArchetype)

protected:
    // Writes the shared properties into the first component's common
    // parameters; fails (-1) without a component, or with the visual
    // archetype's result.
    uint32_t _onPostStuff() override;
    // Gives the definition exactly one new component of the type; false when
    // it could not be made.
    bool _makeSingleComponent(Qorv::EffectType type);
    // Names the definition after the archetype and stores its id in the archetype and the component.
    void _nameDefinition();
};
