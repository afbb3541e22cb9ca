/*
 * Loads a level's tuning values and passes some of them on to other classes. InitPropertyList ties
 * each property label either to a field of the block or to a static in this file. Once the values
 * are read, _onPostStuff checks them and derives the squared distance and the ranges, and _onLink
 * hands the statics to the added hooks and to ProtoControls. GetCollisionSoundVolume depends on
 * the derived ranges and gives no sound while they are still zero. Hooks have to be added before a
 * block links, since _onLink runs only those already in the list.
 */
#include "game/state/CParamBlockWorld.h"

#include <cassert>
#include <cstddef>

#include "engine/core/math/Scalar.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWorld, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockWorld)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWorld)

CParamBlockWorld* CParamBlockWorld::spInstance = nullptr;
// The table and its count are constant-initialised, so a hook added by another file's static
// initialiser is not wiped when this file's own initialisers run.
CParamBlockWorld::AppliedHook CParamBlockWorld::sapAppliedHooks[kMaxAppliedHooks] = {};
// Slots below this count hold non-null hooks, which lets _onLink call them without a test.
unsigned int CParamBlockWorld::suAppliedHooks = 0;

namespace {

// Read straight into these and pushed to their classes at link; they outlive the block.
CParamBlockBehavior* spZombieCombatBehaviorParams = nullptr;
CParamBlockProp* spZombiePropParamBlock = nullptr;
CParamBlockAI_Base* spMaleZombieAIParamBlock = nullptr;
CParamBlockAI_Base* spFemaleZombieAIParamBlock = nullptr;
CParamBlockHumanSounds* spMaleZombieSounds = nullptr;
CParamBlockHumanSounds* spFemaleZombieSounds = nullptr;
// Slot 0 is filled by "Zombie Anim Object" and slot 1 by "Zombie Anim Object 2".
CAnimObjectArchetype* spZombieAnimObjects[2] = {};
CParamBlockStunAndDamage* spZombieExplodeStunAndDamage = nullptr;
CMeshArchetype* spMeshArchBodysnatchAlert = nullptr;
CSoundArchetype* spTransmogLoopingSound = nullptr;
// Nothing in this file resets these values between blocks, so a property that a later block leaves
// unread hands on the earlier value at link.
float sfTransmogDespawnTime = 0.0f;
// The two pointer ratios are not part of SApplied; _onLink passes them straight to ProtoControls.
float sfXPointerOffscreenRatio = 0.0f;
float sfYPointerOffscreenRatio = 0.0f;
float sfBasicHorizontalAZSize = 0.0f;
float sfBasicVerticalAZSize = 0.0f;
float sfAdvancedHorizontalAZSize = 0.0f;
float sfAdvancedVerticalAZSize = 0.0f;

constexpr uint32_t kRejected = 0xFFFFFFFFu;

} // namespace

CParamBlockWorld::CParamBlockWorld()
{
    spInstance = this;
}

CParamBlockWorld::~CParamBlockWorld()
{
    // A newer block may have taken over the pointer before this one is destroyed; without the
    // test, destroying the old block would clear the new one's entry. The pointer never goes back
    // to an older block: if the newest goes first, it becomes null.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CParamBlockWorld::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // NaN or infinite gravity stops the load here, before any field is changed.
    if (!Qorv::IsFinite(mfGravity))
    {
        Qorv::Log::Warning("CParamBlockWorld", "\"%s\": its gravity is not finite", GetName());
        return kRejected;
    }
    // Squared in place, so that users can compare it with a squared distance and need no square
    // root: 3 becomes 9. This must run once per load, as a second run would turn the 9 into 81.
    mfHumanInteractDistance *= mfHumanInteractDistance;
    // May be zero or negative, as nothing orders the two volumes; with the low volume above the
    // high one, faster collisions get quieter.
    mfVolumeRange = mfHighVolume - mfLowVolume;
    mfVelocityRange = mfHighVelocityThreshold - mfLowVelocityThreshold;
    // GetCollisionSoundVolume divides by this range, so equal thresholds are refused as well as
    // reversed ones. Both default to 0, so a block whose data sets neither is also rejected.
    if (mfVelocityRange <= 0.0f)
    {
        Qorv::Log::Warning("CParamBlockWorld", "\"%s\": the high velocity threshold %g is not above the low one %g",
                           GetName(), mfHighVelocityThreshold, mfLowVelocityThreshold);
        return kRejected;
    }
    return 0;
}

bool CParamBlockWorld::AddAppliedHook(AppliedHook hook)
{
    // Hooks are added by code at start-up: a full list is a programming error.
    assert(suAppliedHooks < kMaxAppliedHooks);
    // Repeats the assert's limit because assert disappears when NDEBUG is defined. Null is refused
    // here so that the loop in _onLink can call each slot directly.
    if (!hook || suAppliedHooks >= kMaxAppliedHooks)
        return false;
    // Duplicates are not looked for: a hook added twice takes two of the four slots and runs twice
    // per link.
    sapAppliedHooks[suAppliedHooks++] = hook;
    return true;
}

uint32_t CParamBlockWorld::_onLink()
{
    // The values are matched to SApplied's members by position, so both orders must change
    // together; two swapped floats would still compile. The struct lives on the stack, so a hook
    // has to copy what it wants to keep after it returns.
    const SApplied applied = {spZombieCombatBehaviorParams,
                              spZombiePropParamBlock,
                              {spMaleZombieAIParamBlock, spFemaleZombieAIParamBlock},
                              {spMaleZombieSounds, spFemaleZombieSounds},
                              {spZombieAnimObjects[0], spZombieAnimObjects[1]},
                              spZombieExplodeStunAndDamage,
                              spMeshArchBodysnatchAlert,
                              spTransmogLoopingSound,
                              sfTransmogDespawnTime,
                              sfBasicHorizontalAZSize,
                              sfBasicVerticalAZSize,
                              sfAdvancedHorizontalAZSize,
                              sfAdvancedVerticalAZSize};
    // Hooks run in the order they were added, and each sees the same read-only values.
    for (unsigned int i = 0; i < suAppliedHooks; ++i)
        sapAppliedHooks[i](applied);
    ProtoControls::SetPointerOffscreenRatio(sfXPointerOffscreenRatio, sfYPointerOffscreenRatio);
    return 0;
}

bool CParamBlockWorld::GetCollisionSoundVolume(float speed, float& volume) const
{
    // The comparisons are negated so that NaN in the speed, the threshold or the range also ends
    // here. On false the caller's volume is left untouched.
    if (!(speed > mfLowVelocityThreshold) || !(mfVelocityRange > 0.0f))
        return false;
    // With thresholds 2 and 10 and volumes 0.2 and 1.0, speed 6 gives share 0.5 and volume 0.2 +
    // 0.5 * 0.8 = 0.6.
    float share = (speed - mfLowVelocityThreshold) / mfVelocityRange;
    // Speeds above the high threshold stay at the high volume: in that example speed 20 gives
    // 2.25, cut to 1. No lower limit is needed, since the speed is already above the low
    // threshold.
    if (share > 1.0f)
        share = 1.0f;
    volume = mfLowVolume + share * mfVolumeRange;
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWorld::InitPropertyList()
{
    using Qorv::ColorProperty;
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    auto floatAt = [](const char* name, unsigned int offset) {
        sPropertyList.AddNewProperty(FloatProperty::kTypeId, name, offset);
    };
    // The address is untyped, so the compiler cannot check that the static's pointer type fits the
    // property; the class named for the label in the table below has to match it.
    auto instanceAt = [](const char* name, void* address) {
        sPropertyList.AddNewPropertyAt(InstanceProperty::kTypeId, name, address);
    };
    floatAt("Dynamics (Havok) Gravity", offsetof(CParamBlockWorld, mfGravity));
    floatAt("Prop Hover Angular Damping", offsetof(CParamBlockWorld, mfPropHoverAngularDamping));
    floatAt("Prop Hover Friction", offsetof(CParamBlockWorld, mfPropHoverFriction));
    floatAt("Prop Coll. Damage Speed Threshold", offsetof(CParamBlockWorld, mfPropCollDamageSpeedThreshold));
    floatAt("Humans Damage Speed Threshold", offsetof(CParamBlockWorld, mfHumansDamageSpeedThreshold));
    floatAt("Default Player Respawn Time", offsetof(CParamBlockWorld, mfDefaultPlayerRespawnTime));
    floatAt("Zeth Death Time- Default", offsetof(CParamBlockWorld, mfZethDeathTime));
    floatAt("Saucer Death Time- Default", offsetof(CParamBlockWorld, mfSaucerDeathTime));
    l.AddNewProperty(ColorProperty::kTypeId, "Death FadeOut Color", offsetof(CParamBlockWorld, mDeathFadeOutColor));
    floatAt("Respawn FadeOut Time", offsetof(CParamBlockWorld, mfRespawnFadeOutTime));
    floatAt("Respawn FadeIn Time", offsetof(CParamBlockWorld, mfRespawnFadeInTime));
    l.AddNewProperty(ColorProperty::kTypeId, "Zombie Color Control", offsetof(CParamBlockWorld, mZombieColorControl));
    l.AddNewProperty(ColorProperty::kTypeId, "Base Radioactive Zombie Color",
                     offsetof(CParamBlockWorld, mBaseRadioactiveZombieColor));
    floatAt("Radioactive Cycle Time", offsetof(CParamBlockWorld, mfRadioactiveCycleTime));
    instanceAt("Zombie Combat Behavior", &spZombieCombatBehaviorParams);
    instanceAt("Zombie Prop Params", &spZombiePropParamBlock);
    instanceAt("Male Zombie AI Params", &spMaleZombieAIParamBlock);
    instanceAt("Female Zombie AI Params", &spFemaleZombieAIParamBlock);
    instanceAt("Male Zombie AI Sounds", &spMaleZombieSounds);
    instanceAt("Female Zombie AI Sounds", &spFemaleZombieSounds);
    instanceAt("Zombie Anim Object", &spZombieAnimObjects[0]);
    instanceAt("Zombie Anim Object 2", &spZombieAnimObjects[1]);
    instanceAt("Zombie Explode Stun and Damage", &spZombieExplodeStunAndDamage);
    l.AddNewProperty(InstanceProperty::kTypeId, "Zombie Transition Effect",
                     offsetof(CParamBlockWorld, mpZombieTransitionEffect));
    // Refers to the property by its label, so the text must equal the one just added.
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Zombie Transition Effect",
                                                 CEffectArchetype::s_ClassInfo.GetName());
    instanceAt("Transmogrify Looping Sound", &spTransmogLoopingSound);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Transmogrify Despawn Time", &sfTransmogDespawnTime);
    instanceAt("Bodysnatch Alert Mesh Arch", &spMeshArchBodysnatchAlert);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "X Offscreen Ratio", &sfXPointerOffscreenRatio);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Y Offscreen Ratio", &sfYPointerOffscreenRatio);
    floatAt("Exit Bodysnatch", offsetof(CParamBlockWorld, mfExitBodysnatch));
    floatAt("Zeth PK Hovering", offsetof(CParamBlockWorld, mfZethPKHovering));
    floatAt("Zeth Fire Weapon Fear", offsetof(CParamBlockWorld, mfZethFireWeaponFear));
    floatAt("Zeth Fire Weapon Fear Dist Mult", offsetof(CParamBlockWorld, mfZethFireWeaponFearDistMult));
    floatAt("Saucer Fire Weapon Fear", offsetof(CParamBlockWorld, mfSaucerFireWeaponFear));
    floatAt("Saucer Fire Weapon Fear Dist Mult", offsetof(CParamBlockWorld, mfSaucerFireWeaponFearDistMult));
    floatAt("Object Death", offsetof(CParamBlockWorld, mfObjectDeath));
    floatAt("Object Death Dist Mult", offsetof(CParamBlockWorld, mfObjectDeathDistMult));
    floatAt("Thrown Object Impact", offsetof(CParamBlockWorld, mfThrownObjectImpact));
    floatAt("Impact Dist Mult Base", offsetof(CParamBlockWorld, mfImpactDistMultBase));
    floatAt("Impact Dist Mult Level 1", offsetof(CParamBlockWorld, mfImpactDistMultLevel1));
    floatAt("Impact Dist Mult Level 2", offsetof(CParamBlockWorld, mfImpactDistMultLevel2));
    floatAt("Building on fire", offsetof(CParamBlockWorld, mfBuildingOnFire));
    floatAt("Per damage taken fear", offsetof(CParamBlockWorld, mfPerDamageTakenFear));
    floatAt("dead body fear", offsetof(CParamBlockWorld, mfDeadBodyFear));
    floatAt("fleeing NPC fear", offsetof(CParamBlockWorld, mfFleeingNPCFear));
    // Level data gives the plain distance; _onPostStuff replaces it with its square.
    floatAt("Human Interact Distance", offsetof(CParamBlockWorld, mfHumanInteractDistance));
    floatAt("Civilian Car Flee Chance", offsetof(CParamBlockWorld, mfCivilianCarFleeChance));
    // The high threshold must be greater than this one or _onPostStuff rejects the block.
    floatAt("Low Velocity Threshold", offsetof(CParamBlockWorld, mfLowVelocityThreshold));
    floatAt("High Velocity Threshold", offsetof(CParamBlockWorld, mfHighVelocityThreshold));
    floatAt("Low Volume", offsetof(CParamBlockWorld, mfLowVolume));
    floatAt("High Volume", offsetof(CParamBlockWorld, mfHighVolume));
    l.AddNewProperty(InstanceProperty::kTypeId, "Missile Warning Effect",
                     offsetof(CParamBlockWorld, mpMissileWarningEffect));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Missile Warning Effect", CEffectArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(InstanceProperty::kTypeId, "Missile Warning Sound",
                     offsetof(CParamBlockWorld, mpMissileWarningSound));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Missile Warning Sound", CSoundArchetype::s_ClassInfo.GetName());
    floatAt("Warning Sound Duration", offsetof(CParamBlockWorld, mfWarningSoundDuration));
    l.AddNewProperty(InstanceProperty::kTypeId, "Prop PK Slam Vib.", offsetof(CParamBlockWorld, mpPropPKSlamVib));
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Basic Horizontal AZ Size", &sfBasicHorizontalAZSize);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Basic Vertical AZ Size", &sfBasicVerticalAZSize);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Advanced Horizontal AZ Size", &sfAdvancedHorizontalAZSize);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Advanced Vertical AZ Size", &sfAdvancedVerticalAZSize);
    // Tested after the last addition so that it covers the whole list. A failure is only logged,
    // and the set-up goes on.
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockWorld", "a property type is not registered or a name repeats; not all "
                                               "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Zombie Combat Behavior", "CParamBlockBehavior"},
        {"Zombie Prop Params", "CParamBlockProp"},
        {"Male Zombie AI Params", "CParamBlockAI_Base"},
        {"Female Zombie AI Params", "CParamBlockAI_Base"},
        {"Male Zombie AI Sounds", "CParamBlockHumanSounds"},
        {"Female Zombie AI Sounds", "CParamBlockHumanSounds"},
        {"Zombie Anim Object", "CAnimObjectArchetype"},
        {"Zombie Anim Object 2", "CAnimObjectArchetype"},
        {"Zombie Explode Stun and Damage", "CParamBlockStunAndDamage"},
        {"Transmogrify Looping Sound", "CSoundArchetype"},
        {"Bodysnatch Alert Mesh Arch", "CMeshArchetype"},
        {"Prop PK Slam Vib.", "CVibration"},
    };
    // Covers the references not given a class one by one above, so a new instance property needs
    // either an entry here or its own SetObjectClass call.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWorld", takes);
}
#pragma GCC diagnostic pop
