/*
 * Turns the particle properties of a record into a one-component particle system definition. All
 * of them are read into a static staging record shared by the particle archetypes, so _onPostStuff
 * has to check and copy them before the next one is read. After the base step it refuses a bad
 * emission setup or a missing texture, wraps the raster in a texture the archetype owns, and lets
 * _copyParticleParams translate the staged values. That translation changes units, packs switches
 * into flag bits and fills in unset directions.
 */
#include "framework/effect/CSimpleParticleArchetype.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CSimpleParticleArchetype, CSimpleEffectArchetype)
QORV_REGISTER_PROPERTY_LIST(CSimpleParticleArchetype)
CSimpleParticleArchetype::SStaging CSimpleParticleArchetype::sStaging;

namespace {
// Converts each component by itself: (180, 90, 0) becomes about (3.1416, 1.5708, 0).
Qorv::Vector3 Radians(const Qorv::Vector3& degrees)
{
    return Qorv::Vector3(degrees.x * Qorv::kRadiansPerDegree, degrees.y * Qorv::kRadiansPerDegree,
                         degrees.z * Qorv::kRadiansPerDegree);
}

// An unset direction points up.
void UpIfZero(Qorv::Vector3& direction)
{
    // Only an exact zero vector counts as unset. A very short direction is kept as it is, and
    // nothing is normalised here.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        direction = Qorv::Vector3(0.0f, 1.0f, 0.0f);
}

// Clears the bit as well as setting it, so the result does not depend on what the flag held
// before. With flags 5 and bit 4, off gives 1 and on gives 5. The cast is needed because the bit
// operations are done in int.
void SetFlag(uint8_t& flags, uint8_t bit, bool on)
{
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
}

} // namespace

// Every property goes to a fixed address in the staging record, so no field offsets are needed.
// The limits below are looked up by label and must come after the loop that adds the properties.
void CSimpleParticleArchetype::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::EnumProperty;
    using Qorv::FloatProperty;
    using Qorv::VectorProperty;
    // This class's own record, which hides the base's sStaging; the shared speed, lifetime and
    // curve values are in the other one.
    SStaging& s = sStaging;
    const struct
    {
        uint32_t type;
        const char* label;
        void* address;
        // Stays null in rows that name no asset kind. The loop below chooses the call by it, and
        // for an asset row it does not pass the type on.
        const char* assetType = nullptr;
    } properties[] = {
        {FloatProperty::kTypeId, "Emission Rate", &s.mfEmissionRate},
        {FloatProperty::kTypeId, "Emission Rate Range", &s.mfEmissionRateRange},
        {FloatProperty::kTypeId, "Emitter Lifespan", &s.mfEmitterLifespan},
        {FloatProperty::kTypeId, "Emitter Lifespan Range", &s.mfEmitterLifespanRange},
        {EnumProperty::kTypeId, "Emitter Type", &s.miEmitterType},
        {EnumProperty::kTypeId, "Emitter Shape", &s.miEmitterShape},
        {VectorProperty::kTypeId, "Emitter Direction", &s.mEmitterDirection},
        {BoolProperty::kTypeId, "Emitter Direction Is World Relative", &s.mbDirectionWorldRelative},
        {BoolProperty::kTypeId, "Enable Emitter Rotation", &s.mbEmitterRotation},
        {VectorProperty::kTypeId, "Emitter Initial Rotation", &s.mEmitterInitialRotation},
        {VectorProperty::kTypeId, "Emitter Rotation Range", &s.mEmitterRotationRange},
        {VectorProperty::kTypeId, "Emitter Rotation Rate", &s.mEmitterRotationRate},
        {VectorProperty::kTypeId, "Emitter Rotation Rate Range", &s.mEmitterRotationRateRange},
        {EnumProperty::kTypeId, "Particle Type", &s.miParticleType},
        {BoolProperty::kTypeId, "Color Accum", &s.mbColorAccumulate},
        {EnumProperty::kTypeId, "Blend Operation", &s.miBlendOperation},
        {Qorv::Game::AssetProperty::kTypeId, "Particle Texture", &s.mpParticleTexture, "TEXTUREREF"},
        {EnumProperty::kTypeId, "Streak Type", &s.miStreakType},
        {FloatProperty::kTypeId, "Streak Particle Width", &s.mfStreakWidth},
        {FloatProperty::kTypeId, "Streak Particle Tail Fade", &s.mfStreakTailFade},
        {BoolProperty::kTypeId, "Streak Stretch", &s.mbStreakStretch},
        {BoolProperty::kTypeId, "Test against depth buffer", &s.mbDepthTest},
        {EnumProperty::kTypeId, "Facing Mode", &s.miFacingMode},
        {BoolProperty::kTypeId, "Camera Facing", &s.mbCameraFacing},
        {EnumProperty::kTypeId, "Rotation Mode", &s.miRotationMode},
        {FloatProperty::kTypeId, "Speed Dampening Coefficient 0", &s.mafSpeedDampening[0]},
        {FloatProperty::kTypeId, "Speed Dampening Coefficient 1", &s.mafSpeedDampening[1]},
        {FloatProperty::kTypeId, "Speed Dampening Coefficient 2", &s.mafSpeedDampening[2]},
        {FloatProperty::kTypeId, "Speed Dampening Coefficient 3", &s.mafSpeedDampening[3]},
        {VectorProperty::kTypeId, "Force Direction", &s.mForceDirection},
        {FloatProperty::kTypeId, "Force Magnitude", &s.mfForceMagnitude},
        {FloatProperty::kTypeId, "Particle Spread", &s.mfParticleSpread},
        {VectorProperty::kTypeId, "Particle Velocity Scale", &s.mParticleVelocityScale},
        {VectorProperty::kTypeId, "Min Distances", &s.mMinDistances},
        {VectorProperty::kTypeId, "Max Distances", &s.mMaxDistances},
        {BoolProperty::kTypeId, "Keep Relative To Emitter", &s.mbKeepRelativeToEmitter},
    };
    for (const auto& p : properties)
        if (p.assetType)
            sPropertyList.AddNewAssetPropertyAt(p.label, p.address, p.assetType);
        else
            sPropertyList.AddNewPropertyAt(p.type, p.label, p.address);
    // Camera, velocity, world-up and emitter facing.
    // Another facing mode leaves the facing cleared.
    sPropertyList.SetRange("Facing Mode", 0, 3, Qorv::Property::kTakeOthers);
    // Type 1 two-sided, shape 1 the eight diagonals; sprite or streak particles; alpha, additive
    // by alpha or one-to-one; streak triangles or quads; rotation bit 0 a random start angle.
    // Any emitter type but 1 is one-sided, any shape but 1 random; another particle type builds
    // no system; the rotation mode is bits.
    sPropertyList.SetValues("Emitter Type", Qorv::PropertyValues::Range(0, 1), Qorv::Property::kTakeOthers);
    sPropertyList.SetValues("Emitter Shape", Qorv::PropertyValues::Range(0, 1), Qorv::Property::kTakeOthers);
    sPropertyList.SetValues("Particle Type", Qorv::PropertyValues::Range(0, 1), Qorv::Property::kTakeOthers);
    // Blend operation and streak type are limited without kTakeOthers, unlike the other properties
    // limited here.
    sPropertyList.SetValues("Blend Operation", Qorv::PropertyValues::Range(0, 2));
    sPropertyList.SetValues("Streak Type", Qorv::PropertyValues::Range(0, 1));
    sPropertyList.SetValues("Rotation Mode", Qorv::PropertyValues::Range(0, 1), Qorv::Property::kTakeOthers);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CSimpleParticleArchetype", "a property type is not registered or a name repeats; not "
                                                       "all properties are read");
}

// Gives back the reference held since _onPostStuff created the texture. It is null if loading
// failed before that point.
CSimpleParticleArchetype::~CSimpleParticleArchetype()
{
    if (mpTexture)
        mpTexture->RemoveRef();
}

// Judges the staged values, so a property the record omits is judged by the value an earlier
// particle archetype left.
bool CSimpleParticleArchetype::_emitterIsValid() const
{
    const SStaging& s = sStaging;
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(s.mfEmissionRate > 0.0f))
        return false;
    // The range has to stay below the rate, which keeps rate minus range above zero: rate 10 with
    // range 9 passes, rate 10 with range 10 does not.
    if (!(s.mfEmissionRateRange >= 0.0f && s.mfEmissionRateRange < s.mfEmissionRate))
        return false;
    if (s.mfEmitterLifespan == 0.0f)
        return false;
    // A positive lifespan follows the same rule as the rate: 2 with range 1.5 passes, 2 with range
    // 2 does not. A negative lifespan is accepted and its range is not looked at.
    if (s.mfEmitterLifespan > 0.0f &&
        !(s.mfEmitterLifespanRange >= 0.0f && s.mfEmitterLifespanRange < s.mfEmitterLifespan))
        return false;
    return true;
}

// The component must exist before the base step and before _copyParticleParams, which uses it
// unchecked. Each failure returns nonzero, and the particle parameters are filled only after every
// check has passed.
uint32_t CSimpleParticleArchetype::_onPostStuff()
{
    if (!_makeSingleComponent(Qorv::kEffectParticleSystem))
        return static_cast<uint32_t>(-1);
    const uint32_t result = CSimpleEffectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    _nameDefinition();
    if (!_emitterIsValid())
    {
        Qorv::Log::Warning("CSimpleParticleArchetype",
                           "\"%s\": emission rate %g (range %g) or lifespan %g (range %g) "
                           "is not valid",
                           GetName(), sStaging.mfEmissionRate, sStaging.mfEmissionRateRange, sStaging.mfEmitterLifespan,
                           sStaging.mfEmitterLifespanRange);
        return static_cast<uint32_t>(-1);
    }
    // The raster is staged as well, so a record that omits it uses the one left by the particle
    // archetype before; this refuses only when the record holds none.
    if (!sStaging.mpParticleTexture)
    {
        Qorv::Log::Warning("CSimpleParticleArchetype", "\"%s\": no \"Particle Texture\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // A texture already held is reused, so running this step again does not lose a reference. Only
    // its raster is replaced.
    if (!mpTexture)
        mpTexture = Qorv::Texture::Create();
    if (!mpTexture)
        return static_cast<uint32_t>(-1);
    mpTexture->SetRaster(sStaging.mpParticleTexture);
    _copyParticleParams();
    return 0;
}

// Requires component 0 to exist and mpTexture to be set, which _onPostStuff ensures. The staging
// reference is not const because the two unset directions are written back.
void CSimpleParticleArchetype::_copyParticleParams()
{
    SStaging& s = sStaging;
    Qorv::ParticleParams& p = mpEffectDefinition->GetComponent(0)->mParticle;
    p.mfEmissionRate = s.mfEmissionRate;
    p.mfEmissionRateRange = s.mfEmissionRateRange;
    p.mfEmitterLifespan = s.mfEmitterLifespan;
    p.mfEmitterLifespanRange = s.mfEmitterLifespanRange;
    // The casts to eight bits keep only the low byte of values outside the listed range: 257 would
    // arrive as 1.
    p.muEmitterType = static_cast<uint8_t>(s.miEmitterType);
    p.muEmitterShape = static_cast<uint8_t>(s.miEmitterShape);
    UpIfZero(s.mEmitterDirection); // written back: later archetypes that omit it inherit (0, 1, 0)
    p.mEmitterDirection = s.mEmitterDirection;
    p.mbDirectionWorldRelative = s.mbDirectionWorldRelative ? 1 : 0;
    p.miParticleType = s.miParticleType;
    SetFlag(p.muFlags, Qorv::ParticleParams::kFlagColorAccumulate, s.mbColorAccumulate);
    p.miBlendOperation = s.miBlendOperation;
    // The component receives the same pointer the archetype releases in its destructor; no
    // reference is added on this line.
    p.mpTexture = mpTexture;
    p.muStreakType = static_cast<uint8_t>(s.miStreakType);
    p.mfStreakLineWidth = s.mfStreakWidth;
    p.mfStreakTailFade = s.mfStreakTailFade;
    SetFlag(p.muFlags, Qorv::ParticleParams::kFlagStreakStretch, s.mbStreakStretch);
    SetFlag(p.muFlags, Qorv::ParticleParams::kFlagDepthTest, s.mbDepthTest);
    // Property modes 1, 2 and 3 become 0, 1 and 2. Mode 0 leaves the choice to "Camera Facing": 0
    // when it is on and 2 when it is off, so mode 0 with the switch off gives the same result as
    // mode 3.
    const int facing[4] = {s.mbCameraFacing ? 0 : 2, 0, 1, 2};
    if (s.miFacingMode >= 0 && s.miFacingMode < 4)
        p.muFacingMode = static_cast<uint8_t>(facing[s.miFacingMode]);
    p.muRotationMode = static_cast<uint8_t>(s.miRotationMode);
    for (int i = 0; i < 4; ++i)
        p.mafSpeedDampening[i] = s.mafSpeedDampening[i];
    // Also written back, so a later archetype that omits the force direction inherits (0, 1, 0)
    // rather than zero.
    UpIfZero(s.mForceDirection);
    p.mForceDirection = s.mForceDirection;
    // The offset comes from the archetype's own field, not from staging, so it is not inherited
    // from another archetype.
    p.mOffset = mOffset;
    p.mfForceMagnitude = s.mfForceMagnitude;
    p.mfParticleSpread = s.mfParticleSpread;
    p.mParticleVelocityScale = s.mParticleVelocityScale;
    p.mMinDistances = s.mMinDistances;
    p.mMaxDistances = s.mMaxDistances;
    SetFlag(p.muFlags, Qorv::ParticleParams::kFlagKeepRelativeToEmitter, s.mbKeepRelativeToEmitter);
    // The four rotation vectors are staged in degrees and converted only in the copy. Staging
    // keeps its degrees, so a value inherited by the next archetype is not converted twice.
    p.mEmitterInitialRotation = Radians(s.mEmitterInitialRotation);
    p.mEmitterRotationRange = Radians(s.mEmitterRotationRange);
    p.mEmitterRotationRate = Radians(s.mEmitterRotationRate);
    p.mEmitterRotationRateRange = Radians(s.mEmitterRotationRateRange);
    // The rotation vectors above are copied whether or not this switch is on; only the flag
    // records the choice.
    SetFlag(p.muFlags, Qorv::ParticleParams::kFlagEmitterRotation, s.mbEmitterRotation);
}
