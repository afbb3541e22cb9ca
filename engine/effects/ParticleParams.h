#pragma once
// The parameters of a particle-system component: its emitter and the kind of
// particle it makes. Angles in radians, times in seconds.
#include <cstdint>

#include "engine/core/math/Vector3.h"

namespace Qorv {

class Texture;

struct ParticleParams
{
    enum EParticleType
    {
        kParticleSprite = 0,
        kParticleStreak = 1,
        kParticleAlternative = 2, // set when an alternative particle is named
    };
    enum : uint8_t
    {
        kFlagColorAccumulate = 0x80, // additive colour accumulation
        kFlagStreakStretch = 0x40,
        kFlagDepthTest = 0x10,
        kFlagKeepRelativeToEmitter = 0x08,
        kFlagEmitterRotation = 0x04,
    };

    // The values of a fresh component (see each field).
    void Clear();

    Vector3 mEmitterDirection; // (0, 1, 0)
    Vector3 mForceDirection;   // (0, -1, 0)
    Vector3 mOffset;           // emitter offset in emitter space
    Vector3 mMaxDistances;
    Vector3 mMinDistances;
    float mafSpeedDampening[4];
    Vector3 mEmitterInitialRotation; // Euler x, y, z
    Vector3 mEmitterRotationRange;
    Vector3 mEmitterRotationRate;
    Vector3 mEmitterRotationRateRange;
    Vector3 mParticleVelocityScale; // (1, 1, 1)
    float mfEmissionRate;           // particles per second; 1
    float mfEmissionRateRange;
    float mfEmitterLifespan; // -1: endless
    float mfEmitterLifespanRange;
    float mfForceMagnitude;
    float mfSeed;            // negative: an automatic seed
    float mfStreakLineWidth; // 1
    float mfStreakTailFade;
    float mfParticleSpread;         // 1
    Texture* mpTexture;             // the particles' texture (the archetype's; each system references it)
    uint32_t muAlternativeParticle; // non-zero: the particle type becomes 2 when an instance is added
    float mfFlickerRate;            // -1: off
    int32_t miParticleType;
    uint8_t mbDirectionWorldRelative;
    uint8_t muEmitterType;  // 1: two-sided
    uint8_t muEmitterShape; // 1: the eight diagonals
    uint8_t muStreakType;
    uint8_t muFacingMode;
    uint8_t muRotationMode;   // bit 0: random initial angle
    int32_t miBlendOperation; // 0 alpha, 1 additive by alpha, 2 one-to-one additive
    uint8_t muFlags;          // streak stretch and depth test
};

} // namespace Qorv
