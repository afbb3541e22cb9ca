#pragma once
// The particle effect archetype: a one-component definition whose component
// is a particle system, built from the emitter and particle properties after
// the archetype is read. The properties pass through a staging record of the
// class that is never reset (an omitted property keeps the previous
// archetype's value). Invalid emitter settings or a missing particle raster
// drop the archetype after loading.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/effect/CSimpleEffectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Raster;
class Texture;
}

class CSimpleParticleArchetype : public CSimpleEffectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CSimpleParticleArchetype)
    ~CSimpleParticleArchetype() override;

    struct SStaging
    {
        float mfEmissionRate = 0.0f;
        float mfEmissionRateRange = 0.0f;
        float mfEmitterLifespan = 0.0f;
        float mfEmitterLifespanRange = 0.0f;
        int32_t miEmitterType = 0;
        int32_t miEmitterShape = 0;
        Qorv::Vector3 mEmitterDirection;
        bool mbDirectionWorldRelative = false;
        bool mbEmitterRotation = false;
        Qorv::Vector3 mEmitterInitialRotation; // degrees
        Qorv::Vector3 mEmitterRotationRange;
        Qorv::Vector3 mEmitterRotationRate;
        Qorv::Vector3 mEmitterRotationRateRange;
        int32_t miParticleType = 0;
        bool mbColorAccumulate = false;
        int32_t miBlendOperation = 0;
        Qorv::Raster* mpParticleTexture = nullptr;
        int32_t miStreakType = 0;
        float mfStreakWidth = 0.0f;
        float mfStreakTailFade = 0.0f;
        bool mbStreakStretch = false;
        bool mbDepthTest = false;
        int32_t miFacingMode = 0;
        bool mbCameraFacing = false;
        int32_t miRotationMode = 0;
        float mafSpeedDampening[4] = {};
        Qorv::Vector3 mForceDirection;
        float mfForceMagnitude = 0.0f;
        float mfParticleSpread = 0.0f;
        Qorv::Vector3 mParticleVelocityScale;
        Qorv::Vector3 mMinDistances;
        Qorv::Vector3 mMaxDistances;
        bool mbKeepRelativeToEmitter = false;
    };
    static SStaging sStaging;

    QORV_CLASS_PROPERTY_LIST(CSimpleParticleArchetype)

    // Made when the archetype is read; null until then.
    Qorv::Texture* GetTexture() const { return mpTexture; }

protected:
    // 0, or -1 when the emitter settings are invalid or the raster is missing.
    uint32_t _onPostStuff() override;

private:
    bool _emitterIsValid() const;
    void _copyParticleParams();

    // Bound to the particle raster; the systems built from the archetype
    // reference it, so none makes a texture of its own.
    Qorv::Texture* mpTexture = nullptr;
};
