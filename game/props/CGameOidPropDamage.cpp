// A prop's health, collision damage, impact sounds, water and death.
#include <cmath>

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CTextureSelector.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/CParamBlockTransmog.h"
#include "game/props/CPropArchetype.h"
#include "game/props/CShield.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/CVibration.h"

#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Random.h"

namespace {

// Hit kinds that props ignore.
constexpr int32_t kPropIgnoredActionA = 4;
constexpr int32_t kPropIgnoredActionB = 12;
constexpr int kCollisionStunKind = 6;
constexpr int kDeathStunKind = 30;
// The selectable bonus that lets psychokinesis lift anything.
constexpr CInventoryManager::EUnlockable kUnlockablePKPickupAll = static_cast<CInventoryManager::EUnlockable>(2);

// One row per collision damage type: what the prop gives and takes.
struct SCollisionDamage
{
    // A pointer to a member, so one row can name a field and each prop's own block supplies the
    // value. It is null only in row 0, which CollisionDamageRow does not hand out.
    float CParamBlockProp::*given;
    EDamageType givenType;
    float CParamBlockProp::*taken;
    EDamageType takenType;
    // Two nulls are possible: the row may name no field, or the named field may be null in a given
    // block. _takeCollisionDamage tests both.
    const CParamBlockStunAndDamage* CParamBlockProp::*stun; // after taking; null none
    // When set, the damage is reported at the prop's mPosition instead of the hit position passed
    // in.
    bool takenAtOwnPosition;
    bool scaledBySpeed;
};

// The position of a row is its miCollisionDamageType, so new rows go at the end. Rows 5 and 8 to
// 11 share the mfPushDamage fields and the type given; they differ in the type taken, and 8 to 11
// open no stun zone.
const SCollisionDamage kCollisionDamage[] = {
    {nullptr, kDamageStandard, nullptr, kDamageStandard, nullptr, false, false},
    {&CParamBlockProp::mfPKCarryDamageGiven, kDamagePKSlam, &CParamBlockProp::mfPKCarryDamageTaken, kDamagePKSlam,
     &CParamBlockProp::mpSlamStunAndDamage, false, false},
    {&CParamBlockProp::mfTossDamageGiven, kDamageThrownObject, &CParamBlockProp::mfTossDamageTaken, kDamageThrownObject,
     &CParamBlockProp::mpPKTossStunAndDamage, false, false},
    {&CParamBlockProp::mfSlamDamageGiven, kDamagePKSlam, &CParamBlockProp::mfSlamDamageTaken, kDamagePKSlam,
     &CParamBlockProp::mpSlamStunAndDamage, false, false},
    {&CParamBlockProp::mfGQThrowDamageGiven, kDamageGorboThrow, &CParamBlockProp::mfGQThrowDamageTaken,
     kDamageGorboThrow, &CParamBlockProp::mpPKTossStunAndDamage, false, false},
    {&CParamBlockProp::mfPushDamageGiven, kDamageThrownObject, &CParamBlockProp::mfPushDamageTaken, kDamageThrownObject,
     &CParamBlockProp::mpPKTossStunAndDamage, false, false},
    {&CParamBlockProp::mfUFODropDamageGiven, kDamageThrownObject, &CParamBlockProp::mfUFODropDamageTaken,
     kDamageThrownObject, &CParamBlockProp::mpPKTossStunAndDamage, false, true},
    {&CParamBlockProp::mfUFOCarryDamageGiven, kDamagePKSlam, &CParamBlockProp::mfUFOCarryDamageTaken, kDamagePKSlam,
     &CParamBlockProp::mpSlamStunAndDamage, false, false},
    {&CParamBlockProp::mfPushDamageGiven, kDamageThrownObject, &CParamBlockProp::mfPushDamageTaken, kDamageIonDet,
     nullptr, true, false},
    {&CParamBlockProp::mfPushDamageGiven, kDamageThrownObject, &CParamBlockProp::mfPushDamageTaken,
     kDamageUfoElectroCone, nullptr, true, false},
    {&CParamBlockProp::mfPushDamageGiven, kDamageThrownObject, &CParamBlockProp::mfPushDamageTaken,
     kDamageUfoPhaseSplitter, nullptr, true, false},
    {&CParamBlockProp::mfPushDamageGiven, kDamageThrownObject, &CParamBlockProp::mfPushDamageTaken, kDamageUfoSonicBoom,
     nullptr, true, false},
};
constexpr int32_t kCollisionDamageTypes = static_cast<int32_t>(sizeof(kCollisionDamage) / sizeof(kCollisionDamage[0]));

// Gives null for 0, for negative values and for anything past the last row, 11; both damage
// methods take null as no damage.
const SCollisionDamage* CollisionDamageRow(int32_t type)
{
    return type > 0 && type < kCollisionDamageTypes ? &kCollisionDamage[type] : nullptr;
}

} // namespace

// ---- health ----

void CGameOidProp::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3&,
                               EInflictorType inflictor)
{
    const CParamBlockProp* pb = mpParamBlock;
    // The order of these checks matters. A hit refused here or by the dead test below leaves no
    // trace, not even on the shield.
    if (pb && pb->HasFlagB(CParamBlockProp::kImmuneToNPCDamage) && !IsPlayerInflictor(inflictor))
        return;
    if ((muFlags & kFlagDead) || mfHealth <= 0.0f)
        return;
    // Stands before the action checks, so ignored actions and refused shrink hits still reach the
    // shield.
    if (mpShield)
        mpShield->TakeDamage(); // whatever follows
    if (action == kPropIgnoredActionA || action == kPropIgnoredActionB)
        return;
    if (action == kDamageActionShrink && pb && pb->HasFlagA(CParamBlockProp::kInvulnerableToShrinkDamage))
        return;
    // Recorded before health changes, because _modifyHealth may call Die, and _reportDeath passes
    // meLastDamageType to the script.
    meLastDamageAction = action;
    meLastDamageType = type;
    // This damage takes its own path: none of the credit, health, regeneration or vibration steps
    // below run for it.
    if (action == kDamageActionTransmogrify)
    {
        _takeTransmogrifyDamage(amount);
        return;
    }
    if (IsPlayerInflictor(inflictor) && amount > 0.0f)
    {
        // Credited even when the prop is invulnerable: the damage was dealt.
        const CInventoryManager::InventoryItemSpec dealt(CInventoryManager::kItemDamageDealt);
        // The cast drops the fraction of each hit: 12.7 adds 12, and 0.9 adds nothing.
        CInventoryManager::Instance()->AddToItemCount(dealt, static_cast<unsigned int>(amount));
    }
    // May end in Die, so the lines after it can run on a prop that is already dead.
    _modifyHealth(-amount, inflictor);
    if (pb && pb->mfHealthRegenRate != 0.0f)
        mfRegenerationDelay = pb->mfHealthRegenDelay; // each hit postpones the regeneration
    // The vibration needs a controller index; -1 means that none is set.
    if (type == kDamagePKSlam && miPKController != -1)
    {
        const CParamBlockWorld* world = CParamBlockWorld::spInstance;
        if (world && world->mpPropPKSlamVib)
            ProtoControls::PlayVibration(miPKController, *world->mpPropPKSlamVib);
    }
}

// Keeps health between zero and GetMaxHealth(). With 30 left of 100, a delta of -40 stores 0 and
// calls Die, while +90 stores 100. The invulnerable bit blocks gains as well as losses, and a dead
// prop can't be healed back.
void CGameOidProp::_modifyHealth(float delta, EInflictorType inflictor)
{
    if ((muFlags & kFlagDead) || (muStatusA & kStatusAInvulnerable))
        return;
    mfHealth += delta;
    const float max = GetMaxHealth();
    if (mfHealth > max)
        mfHealth = max;
    else if (mfHealth <= 0.0f)
    {
        mfHealth = 0.0f;
        Die(inflictor);
    }
}

// The bit acts in _modifyHealth, not at the entry of _takeDamage, so an ordinary hit on an
// invulnerable prop still reaches the shield, is recorded and is credited to the player.
void CGameOidProp::SetInvulnerable(bool on)
{
    muStatusA = static_cast<uint8_t>(on ? (muStatusA | kStatusAInvulnerable) : (muStatusA & ~kStatusAInvulnerable));
}

void CGameOidProp::SetPKTargetable(bool on)
{
    muStatusB = static_cast<uint8_t>(on ? (muStatusB | kStatusBPKTargetable) : (muStatusB & ~kStatusBPKTargetable));
}

// One of two switches that IsCarryableBySaucer reads; kFlagNotSaucerCarryable in muFlags can still
// refuse a prop that is switched on here.
void CGameOidProp::SetSaucerCarryable(bool on)
{
    muStatusB =
        static_cast<uint8_t>(on ? (muStatusB | kStatusBSaucerCarryable) : (muStatusB & ~kStatusBSaucerCarryable));
}

// Asks for death as damage worth all the remaining health instead of calling Die, with no
// inflictor to credit. A disabled prop only has the wish noted in a bit.
void CGameOidProp::Kill()
{
    if (IsEnabled())
        TakeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, mPosition, kInflictorNone);
    else
        muStatusB |= kStatusBKillOnEnable;
}

// Neither the car nor the speed is used: a hit of any strength is worth the prop's whole health.
void CGameOidProp::HitByCar(CGameOidAICar*, float)
{
    Qorv::Vector3 at = mPosition; // the car's position, once cars are actors
    TakeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, at, kInflictorNone);
}

// ---- death ----

void CGameOidProp::Die(EInflictorType inflictor)
{
    // Stops a second death. Past the shared steps, a shrunk prop fades out, a fully transmogrified
    // one leaves only its zone, and others may swap to the destroyed model and then, if flagged,
    // explode.
    if (miState == kStateFadeOut || (muFlags & kFlagDead))
        return;
    CGameOid::Die(inflictor);
    // From here on _takeDamage and _modifyHealth return early, so damage from the prop's own
    // explosion zone can't start another death.
    muFlags |= kFlagDead;
    _reportDeath();
    _handleDyingLogic();
    muFlags &= ~kFlagHeld;
    JostleNearbyProps();
    const CParamBlockProp* pb = mpParamBlock;
    // Comes first among the endings, so a shrunk prop gets no destroyed model and no explosion,
    // whatever its param block says.
    if (IsShrunk())
    {
        _setPhase(PropManager::kPhaseShrinking, false);
        muStatusB = static_cast<uint8_t>((muStatusB & ~kStatusBShrinking) | kStatusBShrunk);
        if (miState != kStateFadeOut)
            ChangeState(kStateFadeOut);
        return;
    }
    // The second test is needed because a prop with no transmogrify health at all also has zero
    // left; only a positive maximum shows that it was used up.
    if (mfTransmogrifyHealth == 0.0f && pb && pb->mfMaxTransmogrifyHealth > 0.0f)
    {
        // Transmogrified to the end: only the final explosion; the model stays.
        if (const auto* zone = ObjectReferenceAs<CParamBlockStunAndDamage>(pb->mpFinalTransmogExplosion))
            StunZoneManager::AddStunZone(mPosition, mPosition, kDeathStunKind, this, true, zone, meThrower, nullptr);
        if (IsEnabled())
            _setPhysicsBodyState(kBodyRemoved);
        return;
    }
    // A prop that has entered a transmogrify stage keeps its stage model, and kFlagDestroyedModel
    // prevents a second swap.
    if (miTransmogrifyIndex < 0 && !(muFlags & kFlagDestroyedModel) && mpArchetype && mpArchetype->mpDestroyedArchetype)
    {
        CVisual* made = mpArchetype->mpDestroyedArchetype->MakeVisual();
        CAnimObject* destroyed = made ? static_cast<CAnimObject*>(made->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        // MakeVisual may return something other than a CAnimObject. That object is destroyed here,
        // as nothing else would hold it, and the prop keeps its present model.
        if (made && !destroyed)
            CVisual::DestroyObject(made);
        if (destroyed)
        {
            // The replacement is known to exist by now, so the old visual can go without leaving
            // the prop with no model.
            _deleteWeapons();
            CVisual::DestroyObject(mpVisual);
            mpVisual = destroyed;
            // Both pointers must move to the new object, since the old visual has just been
            // destroyed.
            mpMesh = destroyed;
            Qorv::Quat rot;
            GetProvidedRot(rot);
            destroyed->SetPosRot(mPosition, rot);
            destroyed->Enable();
            // The selector works on a graphics object, so it has to be pointed at the one of the
            // new model.
            if (mpTextureSelector)
                mpTextureSelector->UseNewGfxObject(destroyed->GetGfxObject());
            muFlags |= kFlagDestroyedModel;
        }
    }
    if (!pb || !pb->HasFlagA(CParamBlockProp::kExplodesOnDeath))
        return;
    if (pb->HasFlagA(CParamBlockProp::kFlyUpwardsOnExplode))
    {
        muStatusC |= kStatusCFlyingUp;
        // Asked after kFlagDead is set, since _dynamicsAllowed also depends on whether the prop is
        // dead. The flying bit above is set even when the answer is no.
        if (_dynamicsAllowed())
        {
            if (IsEnabled() && miState != kStateThrown)
                ChangeState(kStateThrown);
            Qorv::Vector3 spin;
            spin.z = Qorv::frand(6.0f) - 3.0f;
            spin.y = Qorv::frand(6.0f) - 3.0f;
            spin.x = Qorv::frand(6.0f) - 3.0f;
            if (IsBodyDynamicInWorld())
            {
                // mfExplosionForce is used directly as an upward velocity, so the prop's mass has
                // no say in the launch speed.
                mpPhysicsBody->SetVelocity(Qorv::Vector3(0.0f, pb->mfExplosionForce, 0.0f));
                mpPhysicsBody->SetAngularVelocity(spin);
            }
        }
    }
    if (miTransmogrifyIndex >= 0)
    {
        // A crushed prop opens only its stage's interrupt zone: no effect, no sound.
        const CParamBlockTransmog* stage = _getTransmogStage(miTransmogrifyIndex);
        if (const auto* zone =
                stage ? ObjectReferenceAs<CParamBlockStunAndDamage>(stage->mpDeathInterruptDamageZone) : nullptr)
            StunZoneManager::AddStunZone(mPosition, mPosition, kDeathStunKind, this, true, zone, meThrower, nullptr);
        return;
    }
    // A zone block that brings its own flash or bang shows it in place of the prop's: one of each.
    bool ownEffect = true;
    bool ownSound = true;
    if (const auto* zone = ObjectReferenceAs<CParamBlockStunAndDamage>(pb->mpExplosionDamageZone))
    {
        StunZoneManager::AddStunZone(mPosition, mPosition, kDeathStunKind, this, true, zone, meThrower, nullptr);
        // Each half is decided by itself: a zone block with an effect but no sound replaces the
        // prop's effect and leaves its sound to play.
        ownEffect = !zone->mpExplosionEffect;
        ownSound = !zone->mpExplosionSound;
    }
    if (const auto* archetype = ownEffect ? ObjectReferenceAs<CEffectArchetype>(pb->mpExplosionEffect) : nullptr)
    {
        if (CVisual* visual = archetype->MakeVisual())
        {
            visual->SetControlPos(mPosition);
            visual->Enable();
            // No pointer to the visual is kept, so it must end its own life. Effects are told
            // through SetFireAndForget, other visuals through DoFireAndForget.
            if (CEffect* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo)))
                effect->SetFireAndForget(true);
            else
                visual->DoFireAndForget();
        }
    }
    if (CSoundArchetype* sound = ownSound ? ObjectReferenceAs<CSoundArchetype>(pb->mpExplosionSound) : nullptr)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

// Has its own bit, so the script call and the scare happen once per setting of that bit. The
// script gets the prop, its type and the name of the last damage type, which callers must store
// before Die.
void CGameOidProp::_reportDeath()
{
    if (muStatusC & kStatusCDeathReported)
        return;
    const SScriptArg args[] = {SScriptArg::Object(this), SScriptArg::String(GetType()),
                               SScriptArg::String(GetDamageTypeString(meLastDamageType))};
    CScriptCallSeam::Call("GBL_OnPropDeath", args, 3);
    muStatusC |= kStatusCDeathReported;
    if (const CParamBlockWorld* world = CParamBlockWorld::spInstance)
        _scareHumans(world->mfObjectDeath, world->mfObjectDeathDistMult);
}

// Does nothing until a hook has been installed in spScareHook.
void CGameOidProp::_scareHumans(float fear, float distMult)
{
    if (spScareHook)
        spScareHook(mPosition, fear, false, nullptr, distMult, false);
}

// Calls Die directly, so neither the remaining health nor the invulnerable bit holds it back. The
// water type is stored first for _reportDeath, and the death goes to meThrower.
void CGameOidProp::_drown()
{
    meLastDamageType = kDamageWater;
    Die(meThrower);
}

// Gives no push of its own; it only moves an idle prop to the thrown state. Props in other states
// are left alone, so repeated calls do no harm to a motion under way.
void CGameOidProp::Jostle()
{
    if (miState == kStateIdle && IsEnabled() && _dynamicsAllowed())
        ChangeState(kStateThrown);
}

// Wakes props that lie higher than this one, which may have been resting on it. Objects derived
// from this class with another type tag skip the search.
void CGameOidProp::JostleNearbyProps()
{
    if (GetGameOidType() != kTagProp)
        return;
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid)
        return;
    Qorv::FixedArray<void*, 256> found;
    grid->FindObjects(found, CSpacialManager::kProp, mPosition, Qorv::Vector3(5.0f, 5.0f, 5.0f), nullptr, nullptr);
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        // The cast relies on a kProp search returning nothing but CGameOidProp pointers.
        CGameOidProp* other = static_cast<CGameOidProp*>(found[i]);
        if (!other || other == this)
            continue;
        Qorv::Vector3 d(other->mPosition.x - mPosition.x, other->mPosition.y - mPosition.y,
                        other->mPosition.z - mPosition.z);
        const float length = Qorv::VectorLength(d);
        // The ratio is the sine of the angle above the horizontal, so 0.3 is about 17 degrees. A
        // prop 1 up and 2 across gives 0.45 and is jostled; 1 up and 4 across gives 0.24 and is
        // not. The length test avoids dividing by zero for props at the same spot.
        if (length > 1e-6f && d.y / length > 0.3f)
            other->Jostle();
    }
}

// ---- collisions ----

bool CGameOidProp::OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3&, float impactSpeed, bool&)
{
    if (!other)
        return false;
    // Jostling and sound come before the speed tests, so a touch too slow for damage still has
    // both.
    other->Jostle();
    _doCollisionSounds(impactSpeed, mPosition);
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    const float propThreshold = world ? world->mfPropCollDamageSpeedThreshold : 0.0f;
    const float humanThreshold = world ? world->mfHumansDamageSpeedThreshold : 0.0f;
    // A hovering prop that meets a human is judged by the human threshold first. With thresholds
    // of 4 for humans and 10 for props, a speed of 6 counts against a human but not against a
    // crate. A miss here still goes on to the general test.
    bool counts = miState == kStatePKHover && other->GetGameOidType() == kTagAIHuman &&
                  GetGameOidType() != kTagAIHuman && impactSpeed > humanThreshold;
    if (!counts)
    {
        // A negative speed can't pass by speed; then only AlwaysDamageFromThrownObjects() on
        // either side makes the contact count.
        counts = (impactSpeed >= 0.0f && impactSpeed >= propThreshold) || AlwaysDamageFromThrownObjects() ||
                 other->AlwaysDamageFromThrownObjects();
        if (!counts)
            return false;
    }
    // Lasting contact would otherwise do damage on each report. With an interval of 500 ms and a
    // hit at 1000, the same actor is passed over at 1300 and counts again at 1500; a different
    // actor counts at once.
    if (other == mpLastCollidedActor && CGameTimer::GetMilliseconds() - muLastCollisionTime < muCollisionRepeatInterval)
        return true;
    // Giving comes first because taking may call Die, which can change state and velocity, and the
    // drop row scales its damage by velocity.
    _giveCollisionDamage(other);
    Qorv::Vector3 at;
    other->GetTrackingPos(at);
    _takeCollisionDamage(at);
    mpLastCollidedActor = other;
    muLastCollisionTime = CGameTimer::GetMilliseconds();
    return true;
}

bool CGameOidProp::OnCollidedScenery(const Qorv::Vector3&, const Qorv::Vector3&, float impactSpeed)
{
    // Outside the thrown and hovering states a touch of the scenery makes no sound and does no
    // damage.
    if (miState != kStateThrown && miState != kStatePKHover)
        return true;
    _doCollisionSounds(impactSpeed, mPosition);
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (impactSpeed < 0.0f || impactSpeed < (world ? world->mfPropCollDamageSpeedThreshold : 0.0f))
        return false;
    // A null mpLastCollidedActor stands for scenery in the repeat test, so hitting an actor and
    // then a wall within the interval counts as two hits.
    if (!mpLastCollidedActor && CGameTimer::GetMilliseconds() - muLastCollisionTime < muCollisionRepeatInterval)
        return true;
    _takeCollisionDamage(mPosition);
    // Humans are scared by the first counted impact only, until the bit is cleared; later impacts
    // still damage the prop.
    if (!(muStatusC & kStatusCHitScenery))
    {
        muStatusC |= kStatusCHitScenery;
        if (world)
        {
            float distMult = 1.0f;
            // Carry classes 1 to 3 each have their own distance multiplier; with another class or
            // no param block it stays 1.
            switch (mpParamBlock ? mpParamBlock->GetCarryClass() : 0)
            {
                case 1:
                    distMult = world->mfImpactDistMultBase;
                    break;
                case 2:
                    distMult = world->mfImpactDistMultLevel1;
                    break;
                case 3:
                    distMult = world->mfImpactDistMultLevel2;
                    break;
                default:
                    break;
            }
            _scareHumans(world->mfThrownObjectImpact, distMult);
        }
    }
    mpLastCollidedActor = nullptr;
    muLastCollisionTime = CGameTimer::GetMilliseconds();
    return true;
}

// Damage comes from the row of the current miCollisionDamageType, with meThrower as inflictor. In
// the drop row it is multiplied by speed: a block value of 2 at speed 15 gives 30.
void CGameOidProp::_giveCollisionDamage(CGameOid* other)
{
    const SCollisionDamage* row = CollisionDamageRow(miCollisionDamageType);
    if (!row || !mpParamBlock || !other)
        return;
    // The arrow binds tighter than the member access, so row->given is read first and then applied
    // to this prop's block.
    float amount = mpParamBlock->*row->given;
    if (row->scaledBySpeed)
    {
        Qorv::Vector3 v;
        GetVelocity(v);
        amount *= Qorv::VectorLength(v);
    }
    other->TakeDamage(amount, kDamageActionCollision, row->givenType, mPosition, meThrower);
}

// The counterpart of _giveCollisionDamage for the prop itself, using the taken half of the same
// row. It reads the velocity afresh and may add a stun zone.
void CGameOidProp::_takeCollisionDamage(const Qorv::Vector3& hitPos)
{
    const SCollisionDamage* row = CollisionDamageRow(miCollisionDamageType);
    if (!row || !mpParamBlock)
        return;
    float amount = mpParamBlock->*row->taken;
    if (row->scaledBySpeed)
    {
        Qorv::Vector3 v;
        GetVelocity(v);
        amount *= Qorv::VectorLength(v);
    }
    const Qorv::Vector3 at = row->takenAtOwnPosition ? mPosition : hitPos;
    TakeDamage(amount, kDamageActionCollision, row->takenType, at, meThrower);
    // Runs after TakeDamage without asking whether the prop survived, so the zone opens on the
    // fatal hit too.
    if (row->stun)
    {
        if (const CParamBlockStunAndDamage* stun = mpParamBlock->*row->stun)
            StunZoneManager::AddStunZone(mPosition, mPosition, kCollisionStunKind, this, true, stun, meThrower,
                                         nullptr);
    }
}

// Limits how often impact sounds play. When GetCollisionSoundVolume refuses a speed, the time is
// not stored, so that touch does not silence a harder one right after it.
void CGameOidProp::_doCollisionSounds(float speed, const Qorv::Vector3& pos)
{
    if (CGameTimer::GetMilliseconds() - muLastCollisionSoundTime < muCollisionSoundInterval)
        return;
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    float volume = 0.0f;
    if (!world || !world->GetCollisionSoundVolume(speed, volume))
        return;
    if (mpParamBlock)
    {
        if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(mpParamBlock->mapPKSounds[2]))
            SoundManager::PlayFireAndForget(sound, pos, volume);
    }
    muLastCollisionSoundTime = CGameTimer::GetMilliseconds(); // stored even without a sound
}

// ---- water ----

void CGameOidProp::_doBuoyancy(float dt)
{
    const CParamBlockProp* pb = mpParamBlock;
    // How far the buoyancy centre lies below the surface: with water at 10, the prop at 8.5 and
    // the centre at 0.5, the depth is 1.
    const float depth = mGroundState.mfWaterHeight - (mPosition.y + (pb ? pb->mfBuoyancyCenter : 0.0f));
    // Written as a negated test so that a NaN depth also counts as dry. The clean-up on this path
    // undoes the damping set under water.
    if (!(depth > 0.0f) || !pb)
    {
        _cleanupBuoyancy();
        return;
    }
    if (!mpPhysicsBody)
        return;
    mpPhysicsBody->SetAngularDamping(1.0f);
    mpPhysicsBody->SetLinearDamping(pb->mfWaterDrag);
    Qorv::Quat rot;
    mpPhysicsBody->GetRot(rot);
    const Qorv::Vector3 offset = mpPhysicsParams ? mpPhysicsParams->mOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    Qorv::Vector3 arm;
    // The point lies one unit above the shape's offset in the prop's own space and turns with it.
    // When the prop tilts, the point moves sideways, so the upward push there tends to right it.
    Qorv::QuatRotateVector(arm, rot, Qorv::Vector3(offset.x, 1.0f + offset.y, offset.z));
    const Qorv::Vector3 point(mPosition.x + arm.x, mPosition.y + arm.y, mPosition.z + arm.z);
    // Multiplying by mass makes the lift independent of weight: a buoyancy of 12 at depth 0.5
    // accelerates light and heavy props alike by 6. The push grows with depth.
    mpPhysicsBody->ApplyForce(Qorv::Vector3(0.0f, pb->mfBuoyancy * depth * GetMass(), 0.0f), point, dt);
}

// Puts angular damping back to the value in the physics params, or zero without them, and linear
// damping to zero. It can be called repeatedly.
void CGameOidProp::_cleanupBuoyancy()
{
    if (!mpPhysicsBody)
        return;
    mpPhysicsBody->SetAngularDamping(mpPhysicsParams ? mpPhysicsParams->mfAngularDamping : 0.0f);
    mpPhysicsBody->SetLinearDamping(0.0f);
}

// ---- capabilities ----

float CGameOidProp::GetCollisionHeight() const
{
    // Only a box with a shifted centre reports its own height; other shapes, and boxes without an
    // offset, use mfTorsoHeight.
    if (mpPhysicsParams && mpPhysicsParams->muShapeKind == CPhysicsParams::kShapeBox &&
        !(mpPhysicsParams->mOffset == Qorv::Vector3(0.0f, 0.0f, 0.0f)))
        return mpPhysicsParams->mDimensions.y;
    return mfTorsoHeight;
}

// No param block means no restriction. kDisableDynamics holds for good, while
// kDisableDynamicsUntilDead gives way once the prop is dead.
bool CGameOidProp::_dynamicsAllowed() const
{
    const CParamBlockProp* pb = mpParamBlock;
    if (!pb)
        return true;
    if (pb->HasFlagA(CParamBlockProp::kDisableDynamics))
        return false;
    return IsDead() || !pb->HasFlagA(CParamBlockProp::kDisableDynamicsUntilDead);
}

namespace {

// Unlike _dynamicsAllowed it does not ask whether the prop is dead, so death does not change its
// answer. Callers must check pb for null first.
bool EitherDynamicsSwitch(const CParamBlockProp* pb)
{
    return pb->HasFlagA(CParamBlockProp::kDisableDynamics | CParamBlockProp::kDisableDynamicsUntilDead);
}

} // namespace

// Each level includes the classes below it: 0 lifts class 1, 1 adds class 2 and 2 adds class 3.
// Any other level is treated as 0. The bonus raises the level to 2 but can't lift a prop with
// dynamics switched off.
bool CGameOidProp::IsCarryableByPK(unsigned short level) const
{
    const CParamBlockProp* pb = mpParamBlock;
    if (!pb || EitherDynamicsSwitch(pb))
        return false;
    if (CInventoryManager::Instance()->IsUnlockableSelected(kUnlockablePKPickupAll))
        level = 2;
    const uint32_t classes = pb->muFlagsA;
    if (level == 2)
        return (classes &
                (CParamBlockProp::kCarryClass1 | CParamBlockProp::kCarryClass2 | CParamBlockProp::kCarryClass3)) != 0;
    if (level == 1)
        return (classes & (CParamBlockProp::kCarryClass1 | CParamBlockProp::kCarryClass2)) != 0;
    return (classes & CParamBlockProp::kCarryClass1) != 0;
}

// Four conditions must agree besides the param block, and entering any transmogrify stage ends it,
// since the index is then no longer negative.
bool CGameOidProp::IsCarryableBySaucer() const
{
    const CParamBlockProp* pb = mpParamBlock;
    return pb && !EitherDynamicsSwitch(pb) && !(muFlags & kFlagNotSaucerCarryable) &&
           (muStatusB & kStatusBSaucerCarryable) && miTransmogrifyIndex < 0;
}

bool CGameOidProp::IsCarryableByBigGorbo() const
{
    const CParamBlockProp* pb = mpParamBlock;
    return pb && !EitherDynamicsSwitch(pb) && pb->HasFlagA(CParamBlockProp::kCarryableByBigGorbo) &&
           miTransmogrifyIndex < 0;
}

bool CGameOidProp::IsSpecialHighGQCarryTarget() const
{
    return mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kImportantGQCarryTarget);
}

bool CGameOidProp::IsSpecialHighGQThrowTarget() const
{
    return mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kImportantGQThrowTarget);
}

bool CGameOidProp::IsBigGorboClubObject() const
{
    return mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kBigGorboClubObject);
}

bool CGameOidProp::IsCrushableByBigGorbo() const
{
    return mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kCrushableByBigGorbo);
}

bool CGameOidProp::IsImmuneToSpew() const
{
    return mpParamBlock && mpParamBlock->HasFlagB(CParamBlockProp::kImmuneToSpew);
}

// Says nothing about weight: a prop can be targetable here and still be refused by
// IsCarryableByPK.
bool CGameOidProp::IsPKTargetable() const
{
    return mpParamBlock && (muStatusB & kStatusBPKTargetable) && !IsShrunk();
}

// Reads a different flag from _takeDamage, which tests kInvulnerableToShrinkDamage, so the two
// answers can differ for one prop.
bool CGameOidProp::CanShrink() const
{
    return !IsShrunk() && !IsDead() &&
           !(mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kAIInvulnerableToShrink));
}

bool CGameOidProp::IsTransmogrifyable() const
{
    return !IsShrunk() && !IsDead() &&
           !(mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kInvalidTransmogTarget));
}

bool CGameOidProp::CanBeZapperInitialTarget() const
{
    return !IsBeingCarried() && !(mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kInvalidZapperInitialTarget));
}

// Stricter than the test for the first target: the prop must also be alive, have health left and
// carry kOidFlagProp.
bool CGameOidProp::CanBeZapperChainTarget() const
{
    return !IsDead() && !IsBeingCarried() && mfHealth != 0.0f && (GetGameOidFlags() & kOidFlagProp) &&
           !(mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kInvalidZapperChainTarget));
}

// The kInvalid flags are vetoes, so a prop without a param block remains a valid target.
bool CGameOidProp::CanBeBallLightingZapTarget() const
{
    return !(mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kInvalidBallLightningTarget));
}

bool CGameOidProp::CanBeElectroConeTarget() const
{
    return !(mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kInvalidElectroConeTarget));
}

// Here the flag grants something, so a missing param block means no, the reverse of the veto tests
// above.
bool CGameOidProp::CollidesWithCamera() const
{
    return mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kCollideWithCamera);
}

bool CGameOidProp::ShouldWarnIfTooHeavy() const
{
    return mpParamBlock && mpParamBlock->HasFlagC(CParamBlockProp::kWarnIfTooHeavy);
}
