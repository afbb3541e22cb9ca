/*
 * Registers the projectile archetype classes, builds their projectile objects, resolves their
 * references, and checks and converts their data. InitPropertyList ties property names to field
 * offsets, so the fields start out holding the data's own units. _onPostStuff then tests them and
 * turns angles into radians in place, while _onLink tests references to other objects. Both hooks
 * call the parent's version first and pass on its nonzero result, so a derived check runs only on
 * data the parent accepted. Reference fields are untyped pointers that are read through the typed
 * getters.
 */
#include "game/weapons/projectiles/CProjectileArchetype.h"

#include <cstddef>
#include <initializer_list>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/weapons/projectiles/CMindBullet.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileBallLightning.h"
#include "game/weapons/projectiles/CProjectileCannonAmmo.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "game/weapons/projectiles/CProjectileGrenade.h"
#include "game/weapons/projectiles/CProjectileIonBolt.h"
#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"
#include "game/weapons/projectiles/CProjectileShrinkRay.h"
#include "game/weapons/projectiles/CProjectileZombieGun.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "platform/Log.h"

// The second name repeats the C++ parent declared in the header, so a class moved to another
// parent must change in both places. The kinds without a property list line, such as the grenade
// and the shrink ray, add no properties of their own.
QORV_REGISTER_PLACEABLE(CSimpleProjectileArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CSimpleProjectileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileArchetype, CSimpleProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CProjectileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileMissileArchetype, CProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CProjectileMissileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileGrenadeArchetype, CProjectileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileIonBoltArchetype, CProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CProjectileIonBoltArchetype)
QORV_REGISTER_PLACEABLE(CProjectileShrinkRayArchetype, CProjectileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileZombieGunArchetype, CProjectileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileDeepProbeArchetype, CProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CProjectileDeepProbeArchetype)
QORV_REGISTER_PLACEABLE(CProjectileBallLightningArch, CProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CProjectileBallLightningArch)
QORV_REGISTER_PLACEABLE(CProjectileSplitterArch, CProjectileArchetype)
QORV_REGISTER_PLACEABLE(CProjectileCannonAmmoArchetype, CProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CProjectileCannonAmmoArchetype)
QORV_REGISTER_PLACEABLE(CMindBulletArchetype, CSimpleProjectileArchetype)
QORV_REGISTER_PROPERTY_LIST(CMindBulletArchetype)

namespace {

// All bits set, which is -1 read as unsigned. The hooks here test results only for nonzero, so
// this value passes up through them unchanged.
constexpr uint32_t kProjectileArchetypeRejected = 0xFFFFFFFFu;

} // namespace

// These destructors delete nothing through the raw reference pointers: an archetype points at its
// blocks, sounds and visuals without owning them.
CSimpleProjectileArchetype::~CSimpleProjectileArchetype() = default;
CProjectileArchetype::~CProjectileArchetype() = default;
CProjectileMissileArchetype::~CProjectileMissileArchetype() = default;
CProjectileGrenadeArchetype::~CProjectileGrenadeArchetype() = default;
CProjectileIonBoltArchetype::~CProjectileIonBoltArchetype() = default;
CProjectileShrinkRayArchetype::~CProjectileShrinkRayArchetype() = default;
CProjectileZombieGunArchetype::~CProjectileZombieGunArchetype() = default;
CProjectileDeepProbeArchetype::~CProjectileDeepProbeArchetype() = default;
CProjectileBallLightningArch::~CProjectileBallLightningArch() = default;
CProjectileSplitterArch::~CProjectileSplitterArch() = default;
CProjectileCannonAmmoArchetype::~CProjectileCannonAmmoArchetype() = default;
CMindBulletArchetype::~CMindBulletArchetype() = default;

// ---- the projectile each kind makes

CGameObject* CProjectileArchetype::_makeObject()
{
    // No settings are handed over at construction. A projectile reads them later through its
    // archetype pointer, as the ball lightning does in its _onInit.
    return new CProjectile();
}

CGameObject* CProjectileMissileArchetype::_makeObject()
{
    return new CMissile();
}

CGameObject* CProjectileGrenadeArchetype::_makeObject()
{
    return new CProjectileGrenade();
}

CGameObject* CProjectileIonBoltArchetype::_makeObject()
{
    return new CProjectileIonBolt();
}

CGameObject* CProjectileShrinkRayArchetype::_makeObject()
{
    return new CProjectileShrinkRay();
}

CGameObject* CProjectileZombieGunArchetype::_makeObject()
{
    return new CProjectileZombieGun();
}

CGameObject* CProjectileDeepProbeArchetype::_makeObject()
{
    return new CProjectileDeepProbe();
}

CGameObject* CProjectileBallLightningArch::_makeObject()
{
    // This pairing matters to the ball: its _onInit casts its archetype to
    // CProjectileBallLightningArch and falls back to zero radii, times and heights when the cast
    // gives null.
    return new CProjectileBallLightning();
}

CGameObject* CProjectileSplitterArch::_makeObject()
{
    return new CProjectilePhaseSplitter();
}

CGameObject* CProjectileCannonAmmoArchetype::_makeObject()
{
    return new CProjectileCannonAmmo();
}

CGameObject* CMindBulletArchetype::_makeObject()
{
    return new CMindBullet();
}

// ---- references

const CParamBlockStunAndDamage* CProjectileArchetype::GetHitStunAndDamage() const
{
    // The field is a void pointer because the property list fills it by offset, so the class is
    // settled here, on reading. Callers must be ready for null: only the grenade and the ion bolt
    // refuse to link without this block.
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mpHitStunAndDamage);
}

const CSoundArchetype* CProjectileIonBoltArchetype::GetPulseSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpPulseSound);
}

const CVisualArchetype* CProjectileBallLightningArch::GetTargetEffect() const
{
    // SetParams of the ball calls this once and makes one visual per arc record from it. Null is
    // accepted there and leaves the arcs without an effect at their targets.
    return ObjectReferenceAs<CVisualArchetype>(mpTargetEffect);
}

CParamBlockSimpleProjectileFX* CMindBulletArchetype::GetNormalBulletFX() const
{
    return ObjectReferenceAs<CParamBlockSimpleProjectileFX>(mpNormalBulletFX);
}

CParamBlockSimpleProjectileFX* CMindBulletArchetype::GetFinalBulletFX() const
{
    return ObjectReferenceAs<CParamBlockSimpleProjectileFX>(mpFinalBulletFX);
}

const CSoundArchetype* CMindBulletArchetype::GetFireSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpFireSound);
}

// ---- load and link checks

uint32_t CProjectileArchetype::_requireHitStunAndDamage() const
{
    // Returns 0 when the block resolves, so a caller can return this result directly as its own
    // link result.
    if (GetHitStunAndDamage())
        return 0;
    Qorv::Log::Error("Weapons", "%s: \"Hit Stun and Damage\" names no stun-and-damage block", GetName());
    return kProjectileArchetypeRejected;
}

uint32_t CProjectileGrenadeArchetype::_onLink()
{
    // The base kind links without a stun-and-damage block; the grenade adds the demand for it,
    // after the parent's own link has succeeded.
    if (const uint32_t result = CProjectileArchetype::_onLink())
        return result;
    return _requireHitStunAndDamage();
}

uint32_t CProjectileIonBoltArchetype::_onLink()
{
    if (const uint32_t result = CProjectileArchetype::_onLink())
        return result;
    if (const uint32_t result = _requireHitStunAndDamage())
        return result;
    // Overwrites whatever "Lifetime" the data gave, since 0 means no limit: a value of 8 seconds
    // would otherwise cut off a bolt whose delay and pulsing last 10 + 5 = 15 seconds.
    mfLifetime = 0.0f;
    return 0;
}

uint32_t CProjectileDeepProbeArchetype::_onPostStuff()
{
    // The bounds are compared before any conversion, so the messages below print the degrees found
    // in the data, and a rejected archetype keeps its pitches in degrees.
    if (const uint32_t result = CProjectileArchetype::_onPostStuff())
        return result;
    // Written so that a NaN from corrupt data fails as well.
    if (!(mfMinCurvePitch <= mfMaxCurvePitch))
    {
        // Reached when the minimum is larger or either bound is NaN. Equal bounds pass: 10 and 10
        // is a valid range with a single pitch in it.
        Qorv::Log::Error("Weapons", "%s: \"Min Curve Pitch\" %g is above \"Max Curve Pitch\" %g", GetName(),
                         static_cast<double>(mfMinCurvePitch), static_cast<double>(mfMaxCurvePitch));
        return kProjectileArchetypeRejected;
    }
    // The same test for the distances, which are used as they stand and need no conversion
    // afterwards.
    if (!(mfMinCurveDist <= mfMaxCurveDist))
    {
        Qorv::Log::Error("Weapons", "%s: \"Min Curve Dist\" %g is above \"Max Curve Dist\" %g", GetName(),
                         static_cast<double>(mfMinCurveDist), static_cast<double>(mfMaxCurveDist));
        return kProjectileArchetypeRejected;
    }
    // Zero is accepted. The negated comparison again makes a NaN fail, which a plain "less than
    // zero" test would let through.
    if (!(mfReturnSpeed >= 0.0f))
    {
        Qorv::Log::Error("Weapons", "%s: \"Return Speed\" %g is negative", GetName(),
                         static_cast<double>(mfReturnSpeed));
        return kProjectileArchetypeRejected;
    }
    // Converted in place, so this must run once per load: 90 degrees becomes about 1.57, and a
    // second pass would shrink that to about 0.027.
    mfMinCurvePitch *= Qorv::kRadiansPerDegreeShort;
    mfMaxCurvePitch *= Qorv::kRadiansPerDegreeShort;
    return 0;
}

uint32_t CProjectileBallLightningArch::_onPostStuff()
{
    if (const uint32_t result = CProjectileArchetype::_onPostStuff())
        return result;
    // The ball multiplies this rate by the tick's seconds to limit its turn, and its yaw is in
    // radians. A rate of 180 in the data becomes about 3.14 per second.
    mfMaxTurnRate *= Qorv::kRadiansPerDegreeShort;
    // The two strings are the names InitPropertyList gives to muStrands and muSegments; rename
    // them in both places together.
    mZapParams.FixupParams(this, "Zap Num Strands", "Zap Num Segments");
    return 0;
}

uint32_t CMindBulletArchetype::_onLink()
{
    if (const uint32_t result = CSimpleProjectileArchetype::_onLink())
        return result;
    // Picks the first look that does not resolve, so with both absent only the normal bullet is
    // logged. The fire sound is not tested here: a mind bullet links without one.
    const char* missing = !GetNormalBulletFX()  ? "Simple Proj. FX- Normal Bullet"
                          : !GetFinalBulletFX() ? "Simple Proj. FX- Final Bullet"
                                                : nullptr;
    if (!missing)
        return 0;
    Qorv::Log::Error("Weapons", "%s: \"%s\" names no projectile looks block", GetName(), missing);
    return kProjectileArchetypeRejected;
}

// ---- property lists
// The classes have virtual functions but no virtual base: their field offsets are fixed.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSimpleProjectileArchetype::InitPropertyList()
{
    using A = CSimpleProjectileArchetype;
    using namespace Qorv;
    // The offsets below are counted from the start of A, so the alias must name the class that
    // owns both the fields and this list. An offset carries no type, so each property type has to
    // match its field's C++ type by hand.
    PropertyList& l = sPropertyList;
    l.AddNewProperty(kPropertyTypeFloat, "Lifetime", offsetof(A, mfLifetime));
    l.AddNewProperty(kPropertyTypeFloat, "Damage", offsetof(A, mfDamage));
    // An enum property also takes the set of values it may hold. An action added past
    // kDamageActionZombieMelee stays outside this range until the bound is moved.
    l.AddNewEnumProperty("Damage Action", offsetof(A, meDamageAction),
                         PropertyValues::Range(kDamageActionPlain, kDamageActionZombieMelee));
    l.AddNewEnumProperty("Damage Type", offsetof(A, meDamageType), PropertyValues::Count(kDamageTypeCount));
    l.AddNewProperty(kPropertyTypeBool, "Don't Damage Firer", offsetof(A, mbDontDamageFirer));
    l.AddNewProperty(kPropertyTypeBool, "Destroy when cutscene start", offsetof(A, mbDestroyWhenCutsceneStart));
}

void CProjectileArchetype::InitPropertyList()
{
    // The name is spelled twice in this method, here and in the table below, and the two must stay
    // equal for the class to apply to this property.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Hit Stun and Damage",
                                 offsetof(CProjectileArchetype, mpHitStunAndDamage));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Hit Stun and Damage", "CParamBlockStunAndDamage"},
    };
    // A reference dropped for its class looks the same as one never set. GetHitStunAndDamage then
    // gives null, and the kinds that require the block fail to link.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CProjectileArchetype", takes);
}

void CProjectileMissileArchetype::InitPropertyList()
{
    using A = CProjectileMissileArchetype;
    using namespace Qorv;
    // Adds only the missile's own settings; lifetime, damage and the stun-and-damage reference
    // belong to the parents' lists.
    PropertyList& l = sPropertyList;
    l.AddNewProperty(kPropertyTypeFloat, "Max Speed", offsetof(A, mfMaxSpeed));
    l.AddNewProperty(kPropertyTypeFloat, "Max Acceleration", offsetof(A, mfMaxAcceleration));
    l.AddNewProperty(kPropertyTypeFloat, "Turn Rate", offsetof(A, mfTurnRate));
    l.AddNewProperty(kPropertyTypeFloat, "Swerve", offsetof(A, mfSwerve));
}

void CProjectileIonBoltArchetype::InitPropertyList()
{
    using A = CProjectileIonBoltArchetype;
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewProperty(kPropertyTypeFloat, "Pulsing Start Delay (sec)", offsetof(A, mfPulsingStartDelay));
    l.AddNewProperty(kPropertyTypeFloat, "Pulsing Duration (sec)", offsetof(A, mfPulsingDuration));
    l.AddNewProperty(kPropertyTypeFloat, "Pulse Frequency Start (Hz)", offsetof(A, mfPulseFrequencyStart));
    l.AddNewProperty(kPropertyTypeFloat, "Pulse Frequency End (Hz)", offsetof(A, mfPulseFrequencyEnd));
    // Nothing in _onLink asks for this sound, so a bolt without it still links.
    l.AddNewProperty(kPropertyTypeInstance, "Pulse Sound Ref", offsetof(A, mpPulseSound));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Pulse Sound Ref", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CProjectileIonBoltArchetype", takes);
}

void CProjectileDeepProbeArchetype::InitPropertyList()
{
    using A = CProjectileDeepProbeArchetype;
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // Both pitches arrive here in degrees. _onPostStuff turns them into radians, so code that runs
    // before it must not pass them to trigonometry.
    l.AddNewProperty(kPropertyTypeFloat, "Min Curve Pitch", offsetof(A, mfMinCurvePitch));
    l.AddNewProperty(kPropertyTypeFloat, "Max Curve Pitch", offsetof(A, mfMaxCurvePitch));
    l.AddNewProperty(kPropertyTypeFloat, "Min Curve Dist", offsetof(A, mfMinCurveDist));
    l.AddNewProperty(kPropertyTypeFloat, "Max Curve Dist", offsetof(A, mfMaxCurveDist));
    // Left out of the refusal loop below. _onPostStuff tests this field on its own and rejects a
    // negative value or a NaN that reached it.
    l.AddNewProperty(kPropertyTypeFloat, "Return Speed", offsetof(A, mfReturnSpeed));
    l.AddNewProperty(kPropertyTypeVector, "Return Offset", offsetof(A, mReturnOffset));
    // The curve's bounds are checked against each other: one that is not finite refuses the archetype.
    for (const char* name : {"Min Curve Pitch", "Max Curve Pitch", "Min Curve Dist", "Max Curve Dist"})
        if (Property* property = l.FindProperty(name))
            property->SetRefusal(Property::kFailObject);
}

void CProjectileBallLightningArch::InitPropertyList()
{
    using A = CProjectileBallLightningArch;
    using namespace Qorv;
    // The zap settings sit in a nested struct, so their offsets are the sum of the struct's place
    // in the archetype and the field's place in the struct. With the struct at byte 200 and a
    // field at byte 8 inside it, the property is registered at 208.
    constexpr size_t kZap = offsetof(A, mZapParams);
    PropertyList& l = sPropertyList;
    l.AddNewProperty(kPropertyTypeFloat, "Target Search Radius", offsetof(A, mfTargetSearchRadius));
    l.AddNewProperty(kPropertyTypeFloat, "Change Target Time", offsetof(A, mfChangeTargetTime));
    // Degrees per second in the data; _onPostStuff converts it for the ball's steering.
    l.AddNewProperty(kPropertyTypeFloat, "Max Turn Rate", offsetof(A, mfMaxTurnRate));
    l.AddNewProperty(kPropertyTypeFloat, "Zap Radius", offsetof(A, mfZapRadius));
    l.AddNewProperty(kPropertyTypeFloat, "Slow Dist From First Target", offsetof(A, mfSlowDistFromFirstTarget));
    l.AddNewProperty(kPropertyTypeFloat, "Fast Travel Dist if No Target", offsetof(A, mfFastTravelDistIfNoTarget));
    l.AddNewProperty(kPropertyTypeFloat, "Death Delay when zapping no AI", offsetof(A, mfDeathDelayWhenZappingNoAI));
    l.AddNewAssetProperty("Zap Effect Texture", kZap + offsetof(SEffectZapParams, mpTexture), "TEXTUREREF");
    l.AddNewProperty(kPropertyTypeColor, "Zap Color", kZap + offsetof(SEffectZapParams, mColor));
    // This name and the next are passed as text to FixupParams in _onPostStuff, so all the
    // spellings must agree.
    l.AddNewProperty(kPropertyTypeInt, "Zap Num Strands", kZap + offsetof(SEffectZapParams, muStrands));
    l.AddNewProperty(kPropertyTypeInt, "Zap Num Segments", kZap + offsetof(SEffectZapParams, muSegments));
    l.AddNewProperty(kPropertyTypeFloat, "Zap Motion Spread", kZap + offsetof(SEffectZapParams, mfMotionSpread));
    l.AddNewProperty(kPropertyTypeFloat, "Zap Motion Speed", kZap + offsetof(SEffectZapParams, mfMotionSpeed));
    l.AddNewProperty(kPropertyTypeFloat, "Zap Initial Segment Scale",
                     kZap + offsetof(SEffectZapParams, mfInitialSegmentScale));
    l.AddNewProperty(kPropertyTypeFloat, "Zap 2nd Segment Scale",
                     kZap + offsetof(SEffectZapParams, mfSecondSegmentScale));
    l.AddNewProperty(kPropertyTypeFloat, "Zap 2nd-To-Last Segment Scale",
                     kZap + offsetof(SEffectZapParams, mfSecondToLastSegmentScale));
    l.AddNewProperty(kPropertyTypeFloat, "Zap Last Segment Scale",
                     kZap + offsetof(SEffectZapParams, mfLastSegmentScale));
    l.AddNewProperty(kPropertyTypeFloat, "Zap Texture Velocity", kZap + offsetof(SEffectZapParams, mfTextureVelocity));
    l.AddNewProperty(kPropertyTypeFloat, "Zap TextureV per UnitDist",
                     kZap + offsetof(SEffectZapParams, mfTextureVPerUnitDistance));
    l.AddNewProperty(kPropertyTypeInstance, "Target Effect", offsetof(A, mpTargetEffect));
    // Heights above the ground found under the ball. The ball picks random heights between the
    // two, and its ground probe reaches 2 units further than the maximum.
    l.AddNewProperty(kPropertyTypeFloat, "Min Height (from raycast down)", offsetof(A, mfMinHeight));
    l.AddNewProperty(kPropertyTypeFloat, "Max Height (from raycast down)", offsetof(A, mfMaxHeight));
    l.AddNewProperty(kPropertyTypeFloat, "Avg. Fluctuation Velocity", offsetof(A, mfAvgFluctuationVelocity));
    // Fractions of the target's collision height, not distances: ratios of 0.5 and 1 on a target 2
    // units tall let the arc end move between 1 and 2 units above the target's position.
    l.AddNewProperty(kPropertyTypeFloat, "Min Zap Height Ratio", offsetof(A, mfMinZapHeightRatio));
    l.AddNewProperty(kPropertyTypeFloat, "Max Zap Height Ratio", offsetof(A, mfMaxZapHeightRatio));
    l.AddNewProperty(kPropertyTypeFloat, "Avg. Zap Fluctuation Velocity", offsetof(A, mfAvgZapFluctuationVelocity));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Target Effect", "CVisualArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CProjectileBallLightningArch", takes);
}

void CProjectileCannonAmmoArchetype::InitPropertyList()
{
    using A = CProjectileCannonAmmoArchetype;
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // Only the two extra settings are listed. That cannon ammo falls is fixed in code by its
    // IsProjectileUsingGravity override and cannot be set from the data.
    l.AddNewProperty(kPropertyTypeFloat, "Proximity Explosion Range", offsetof(A, mfProximityExplosionRange));
    l.AddNewProperty(kPropertyTypeBool, "Use Missile Warning", offsetof(A, mbUseMissileWarning));
}

void CMindBulletArchetype::InitPropertyList()
{
    using A = CMindBulletArchetype;
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewProperty(kPropertyTypeFloat, "Mind Bullet Maximum Range", offsetof(A, mfMaximumRange));
    l.AddNewProperty(kPropertyTypeFloat, "Mind Bullet Speed", offsetof(A, mfSpeed));
    l.AddNewProperty(kPropertyTypeFloat, "Mind Bullet Holding Launch Freq (Hz)", offsetof(A, mfHoldingLaunchFreq));
    l.AddNewProperty(kPropertyTypeFloat, "Mind Bullet Maximum Launch Freq (Hz)", offsetof(A, mfMaximumLaunchFreq));
    l.AddNewProperty(kPropertyTypeFloat, "Mind Bullet Rotation Freq (Hz)", offsetof(A, mfRotationFreq));
    // Stays in degrees: this class has no _onPostStuff to convert it, unlike the deep probe with
    // its pitches, so a reader of the field must convert it before using trigonometry.
    l.AddNewProperty(kPropertyTypeFloat, "Mind Bullet Rotation Offset (Deg)", offsetof(A, mfRotationOffset));
    // The names of the two looks appear three times: here, in the class table below and in the
    // message of _onLink. The message is useful only while it matches what the data calls the
    // property.
    l.AddNewProperty(kPropertyTypeInstance, "Simple Proj. FX- Normal Bullet", offsetof(A, mpNormalBulletFX));
    l.AddNewProperty(kPropertyTypeInstance, "Simple Proj. FX- Final Bullet", offsetof(A, mpFinalBulletFX));
    l.AddNewProperty(kPropertyTypeInstance, "Mind Bullet Fire Sound Ref", offsetof(A, mpFireSound));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Mind Bullet Fire Sound Ref", "CSoundArchetype"},
        {"Simple Proj. FX- Normal Bullet", "CParamBlockSimpleProjectileFX"},
        {"Simple Proj. FX- Final Bullet", "CParamBlockSimpleProjectileFX"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CMindBulletArchetype", takes);
}
#pragma GCC diagnostic pop
