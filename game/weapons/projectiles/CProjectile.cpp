/*
 * Flies a projectile as a physics body and decides how it ends. During the physics step contacts
 * are only ranked and the best one is kept; UpdateCollidedObject then consumes it, or sweeps the
 * path of the step when there is none, moves the projectile to the surface, damages a prop and
 * sets the dead flag. The next Update turns that flag into death effects and returns false, as it
 * also does for lifetime, range and water. Until that update mPosition trails the body by one
 * step, and both the sweep and the contact point are worked out from this gap.
 */
#include "game/weapons/projectiles/CProjectile.h"

#include <cstddef>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/actors/CGameOid.h"
#include "game/props/CGameOidProp.h"
#include "game/props/StunZoneManager.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockProjectileFX, CParamBlockSimpleProjectileFX)
QORV_REGISTER_PROPERTY_LIST(CParamBlockProjectileFX)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockProjectileFX::InitPropertyList()
{
    using P = CParamBlockProjectileFX;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(InstanceProperty::kTypeId, "Physics Param Block", offsetof(P, mpPhysicsParams));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Collision Radius", offsetof(P, mfCollisionRadius));
    // -1 none; 0 to 2 the material's small ballistic, large ballistic and energy impact sounds.
    // A surface has no impact sound of another type.
    l.AddNewEnumProperty("Material SFX Type", offsetof(P, miMaterialSfxType), Qorv::PropertyValues::Range(-1, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(InstanceProperty::kTypeId, "Valid Target Hit Effect", offsetof(P, mpValidHitEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Valid Target Hit Sound", offsetof(P, mpValidHitSound));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Do StunAndDamage on Valid Hit", offsetof(P, mbStunOnValidHit));
    l.AddNewProperty(InstanceProperty::kTypeId, "Invalid Target Hit Effect", offsetof(P, mpInvalidHitEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Invalid Target Hit Sound", offsetof(P, mpInvalidHitSound));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Do StunAndDamage on Invalid Hit", offsetof(P, mbStunOnInvalidHit));
    l.AddNewProperty(InstanceProperty::kTypeId, "Out Of Range Effect", offsetof(P, mpOutOfRangeEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Out Of Range Sound", offsetof(P, mpOutOfRangeSound));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Do StunAndDamage on Out of Range", offsetof(P, mbStunOnOutOfRange));
    l.AddNewProperty(InstanceProperty::kTypeId, "Life Time Exceeded Effect", offsetof(P, mpLifetimeEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Life Time Exceeded Sound", offsetof(P, mpLifetimeSound));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Do StunAndDamage on Life Time Exceeded",
                     offsetof(P, mbStunOnLifetime));
    l.AddNewProperty(InstanceProperty::kTypeId, "Water Hit Effect", offsetof(P, mpWaterHitEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Water Hit Sound", offsetof(P, mpWaterHitSound));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Do StunAndDamage on Water Hit", offsetof(P, mbStunOnWaterHit));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Physics Param Block", "CPhysicsParams"},
        {"Out Of Range Effect", "CEffectArchetype"},
        {"Valid Target Hit Effect", "CEffectArchetype"},
        {"Valid Target Hit Sound", "CSoundArchetype"},
        {"Invalid Target Hit Effect", "CEffectArchetype"},
        {"Invalid Target Hit Sound", "CSoundArchetype"},
        {"Out Of Range Sound", "CSoundArchetype"},
        {"Life Time Exceeded Effect", "CEffectArchetype"},
        {"Life Time Exceeded Sound", "CSoundArchetype"},
        {"Water Hit Effect", "CEffectArchetype"},
        {"Water Hit Sound", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockProjectileFX", takes);
}
#pragma GCC diagnostic pop

// Picks the untyped references and the stun flag by cause, then converts both references in one
// place at the end. A cause without a case leaves them null and the flag at its default.
CSimpleProjectile::DeathEffects CParamBlockProjectileFX::GetDeathEffects(CSimpleProjectile::EDeath death) const
{
    CSimpleProjectile::DeathEffects effects;
    void* effect = nullptr;
    void* sound = nullptr;
    switch (death)
    {
        case CSimpleProjectile::kDeathValidTarget:
            effect = mpValidHitEffect;
            sound = mpValidHitSound;
            effects.mbStunZone = mbStunOnValidHit;
            break;
        case CSimpleProjectile::kDeathInvalidTarget:
            effect = mpInvalidHitEffect;
            sound = mpInvalidHitSound;
            effects.mbStunZone = mbStunOnInvalidHit;
            break;
        case CSimpleProjectile::kDeathLifetime:
            effect = mpLifetimeEffect;
            sound = mpLifetimeSound;
            effects.mbStunZone = mbStunOnLifetime;
            break;
        case CSimpleProjectile::kDeathOutOfRange:
            effect = mpOutOfRangeEffect;
            sound = mpOutOfRangeSound;
            effects.mbStunZone = mbStunOnOutOfRange;
            break;
        case CSimpleProjectile::kDeathWater:
            effect = mpWaterHitEffect;
            sound = mpWaterHitSound;
            effects.mbStunZone = mbStunOnWaterHit;
            break;
        default:
            break;
    }
    effects.mpEffect = ObjectReferenceAs<CEffectArchetype>(effect);
    effects.mpSound = ObjectReferenceAs<CSoundArchetype>(sound);
    return effects;
}

const CPhysicsParams* CParamBlockProjectileFX::GetPhysicsParams() const
{
    return ObjectReferenceAs<CPhysicsParams>(mpPhysicsParams);
}

QORV_DEFINE_RUNTIME_CLASS(CProjectile)
QORV_DEFINE_GETAS(CProjectile, CSimpleProjectile)

CProjectile::~CProjectile() = default;

uint32_t CProjectile::_onInit()
{
    const uint32_t result = CSimpleProjectile::_onInit();
    if (result != 0)
        return result;
    // GetAs gives null for an archetype of another class, so the stun block below is then null too
    // and the death makes no stun zone.
    mpProjectileArchetype =
        mpArchetype ? static_cast<const CProjectileArchetype*>(mpArchetype->GetAs(&CProjectileArchetype::s_ClassInfo))
                    : nullptr;
    // This replaces a block handed to SetStunAndDamage earlier; an override has to be set after
    // init.
    mpStunAndDamage = mpProjectileArchetype ? mpProjectileArchetype->GetHitStunAndDamage() : nullptr;
    // The ranks are copied into members so that a derived class can rank its contacts differently.
    // It must do so after calling this method, which resets them.
    miPriorityAIHuman = kPriorityAIHuman;
    miPriorityAI = kPriorityAI;
    miPriorityProp = kPriorityProp;
    miPriorityOther = kPriorityOther;
    return 0;
}

void CProjectile::_initialize()
{
    mpProjectileFX =
        mpEffectsBlock
            ? static_cast<const CParamBlockProjectileFX*>(mpEffectsBlock->GetAs(&CParamBlockProjectileFX::s_ClassInfo))
            : nullptr;
    if (!mpProjectileFX)
        Qorv::Log::Warning("Weapons", "%s: a physics projectile without a CParamBlockProjectileFX flies as a point",
                           GetDebugName());
    // The effects block has to be resolved before this call, which reads the body parameters and
    // the radius from it. The velocity comes last because it belongs to the body just made.
    _setupPhysicsBody();
    mBody.SetVelocity(Qorv::Vector3(mDirection.x * mfSpeed, mDirection.y * mfSpeed, mDirection.z * mfSpeed));
}

void CProjectile::_setupPhysicsBody()
{
    // Initialize may run again: the new body takes the old one's place in the world.
    const bool wasAdded = mBody.IsAdded();
    // Whether the body was in the world has to be read before this line, since the body that knew
    // it is gone afterwards.
    mBody.DestroyPhysicsBody();

    const CPhysicsParams* params = mpProjectileFX ? mpProjectileFX->GetPhysicsParams() : nullptr;
    uint32_t motion = CPhysicsBody::kOptionKeyframedOnly;
    // Declared outside the branch below because params may point at it until SetupPhysicsBody has
    // returned.
    CPhysicsParams sphere;
    if (!params)
    {
        // A trigger that reports what it touches; only a falling shot is simulated.
        sphere.muShapeKind = CPhysicsParams::kShapeSphere;
        // Level data: a negative or NaN radius is a point.
        const float radius = mpProjectileFX ? mpProjectileFX->mfCollisionRadius : 0.0f;
        sphere.mDimensions = Qorv::Vector3(radius > 0.0f ? radius : 0.0f, 0.0f, 0.0f);
        sphere.muFlags &= ~CPhysicsParams::kFlagSolid;
        if (UsesGravity())
        {
            sphere.muMotionType = CPhysicsParams::kMotionDynamic;
            motion = 0;
        }
        else
            sphere.muMotionType = CPhysicsParams::kMotionKeyframed2;
        params = &sphere;
    }
    // Each setup asks for a fresh group, cut to the 16 bits of the field: 0x12345 becomes 0x2345.
    // The rays cast for the sweep and for the contact point carry the same layer and group, so
    // they are filtered with the body's own values.
    muSystemGroup =
        PhysicsManager::gpFilter ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup() & 0xFFFFu) : 0;
    if (!mBody.SetupPhysicsBody(params, kCollisionLayer, muSystemGroup, this, motion))
    {
        Qorv::Log::Error("Weapons", "%s: the projectile's body could not be made", GetDebugName());
        return;
    }
    mBody.SetPos(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    if (wasAdded)
        mBody.Add();
}

void CProjectile::_onEnable()
{
    CSimpleProjectile::_onEnable();
    _addPhysics();
}

// Mirrors _onEnable: the body leaves the world before the base class is disabled, as it entered
// only after the base was enabled.
void CProjectile::_onDisable()
{
    _removePhysics();
    CSimpleProjectile::_onDisable();
}

void CProjectile::_addPhysics()
{
    mBody.Add();
    mbPhysicsRemoved = false;
}

void CProjectile::_removePhysics()
{
    // The flag starts out true, so a disable before the first enable, or a second one in a row,
    // leaves the body alone.
    if (mbPhysicsRemoved)
        return;
    mBody.Remove();
    mbPhysicsRemoved = true;
}

// Keeps the object and its body together. When Update calls it with the position just read from
// the body, the body simply gets its own position back.
void CProjectile::SetPos(const Qorv::Vector3& pos, float dt)
{
    CSimpleProjectile::SetPos(pos, dt);
    mBody.SetPos(pos);
}

void CProjectile::SetRot(const Qorv::Quat& rot)
{
    CSimpleProjectile::SetRot(rot);
    mBody.SetRot(rot);
}

void CProjectile::GetVel(Qorv::Vector3& out)
{
    out = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mBody.GetVelocity(out);
}

bool CProjectile::OnOutsideCollisionWorld(CGameRigidBody*)
{
    _setProjectileFlags(kFlagProjectileDead);
    return false;
}

// Inside the physics step: nothing here may act on the world or on the other
// party; the manager's pass after the step does.
void CProjectile::OnBodyEnter(SBodyEnterData* data)
{
    if (!data || IsProjectileDead() || _ignoresContact(*data))
        return;
    _prioritizeCollision(data);
}

// Shared by the contacts of the physics step and the hits of the sweep, so that both agree on what
// a shot can strike.
bool CProjectile::_ignoresContact(const SBodyEnterData& data) const
{
    if (CRigidBodyOwner* owner = data.mpBody ? data.mpBody->GetOwner() : nullptr)
    {
        // The owner is converted to CGameOid before the comparison: with several base classes, the
        // owner part and the CGameOid part of one object can have different addresses.
        if (mpFirer && owner->GetAs(&CGameOid::s_ClassInfo) == static_cast<const void*>(mpFirer))
            return true;
        // Trigger and sound zones are volumes, not things a shot can hit.
        const int type = owner->GetRigidBodyOwnerType();
        if (type == kRigidBodyOwnerTriggerZone || type == kRigidBodyOwnerDSPTriggerZone)
            return true;
    }
    const CCollisionMaterial* material = data.GetCollisionMaterial();
    const auto* params = material && material->GetParams()
                             ? static_cast<const CQexCollisionMaterialParams*>(
                                   material->GetParams()->GetAs(&CQexCollisionMaterialParams::s_ClassInfo))
                             : nullptr;
    // A surface without material parameters of this class stops the shot.
    return params && params->ProjectilesPassThrough();
}

void CProjectile::_prioritizeCollision(SBodyEnterData* data)
{
    // A contact without a body or an owner keeps this rank, as does an owner that is neither an AI
    // nor a prop. The human test comes before the AI test, so an object of both kinds gets the
    // better rank.
    int32_t priority = miPriorityOther;
    if (CRigidBodyOwner* owner = data->mpBody ? data->mpBody->GetOwner() : nullptr)
    {
        const CGameOid* oid = CGameOid::FromBodyOwner(owner);
        if (oid && oid->IsKind(CGameOid::kKindAIHuman))
            priority = miPriorityAIHuman;
        else if (oid && oid->IsKind(CGameOid::kKindAI))
            priority = miPriorityAI;
        else if (owner->GetAs(&CGameOidProp::s_ClassInfo))
            priority = miPriorityProp;
    }
    // A tie keeps the earlier contact.
    if (miKeptPriority == kPriorityNone || priority < miKeptPriority)
    {
        // The empty mark is -1, below every rank, so it needs its own test above. With the default
        // ranks, a prop (2) followed by a human (0) and an AI (1) leaves the human kept. The data
        // is copied because it is read only after the step.
        mKeptContact = *data;
        miKeptPriority = priority;
    }
}

namespace {

// The nearest hit along the step that the projectile would have kept as a contact.
class CStepHitCollector final : public ISectRayHitCollector
{
public:
    // The filter comes in as a member pointer because it is protected: CProjectile may name it,
    // this class may not.
    CStepHitCollector(const CProjectile& projectile, bool (CProjectile::*ignores)(const SBodyEnterData&) const)
        : mProjectile(projectile), mIgnores(ignores)
    {}
    // Hits may come in any order: 0.6, 0.3, 0.8 leaves 0.3. An ignored hit returns the old
    // fraction unchanged, so a surface that shots pass through at 0.2 does not hide a wall at 0.5.
    float AddRayHit(const ISectRayHit& hit) override
    {
        if (hit.mfFraction >= mfFraction)
            return mfFraction;
        const auto* kitBody = static_cast<const Qorv::PhysicsKit::Body*>(hit.mpKitBody);
        SBodyEnterData data{hit.mpBody, kitBody ? kitBody->GetShape() : nullptr, hit.muShapeKey};
        if ((mProjectile.*mIgnores)(data))
            return mfFraction;
        mfFraction = hit.mfFraction;
        mData = data;
        return mfFraction;
    }

    float mfFraction = 1.0f;
    SBodyEnterData mData;

private:
    const CProjectile& mProjectile;
    bool (CProjectile::*mIgnores)(const SBodyEnterData&) const;
};

} // namespace

void CProjectile::_sweepStep()
{
    // A discrete step only sees what the body overlaps where it ends: a fast
    // shot steps clean over a thin wall or a mesh's triangles. The segment it
    // flew finds what it passed through.
    Qorv::Vector3 bodyPos = mPosition;
    mBody.GetPos(bodyPos);
    const Qorv::Vector3 step(bodyPos.x - mPosition.x, bodyPos.y - mPosition.y, bodyPos.z - mPosition.z);
    // A body that has not moved leaves no segment to cast. Written as a negated test, it also
    // turns away a NaN length.
    if (!(Qorv::Dot(step, step) > 0.0f))
        return;
    CStepHitCollector collector(*this, &CProjectile::_ignoresContact);
    if (!ISect::CastRayCollect(mPosition, bodyPos, CollisionShapes::FilterInfo(kCollisionLayer, muSystemGroup),
                               nullptr, collector) ||
        collector.mfFraction >= 1.0f)
        return;
    _prioritizeCollision(&collector.mData);
}

void CProjectile::UpdateCollidedObject()
{
    // The sweep is only a fallback: a contact reported by the step wins, and a dead projectile or
    // one whose body is out of the world has no flight to search.
    if (miKeptPriority == kPriorityNone && !IsProjectileDead() && mBody.IsAdded())
        _sweepStep();
    if (miKeptPriority == kPriorityNone)
        return;
    SBodyEnterData contact = mKeptContact;
    // Emptied before acting, so the contact is handled once and the slot is free for the next
    // step. The local copy carries it on.
    mKeptContact = SBodyEnterData();
    miKeptPriority = kPriorityNone;
    // The move has to come first: the impact sound and the damage below are both placed at
    // mPosition.
    _moveToBodyEnterPoint();
    _onBodyEnter(&contact);
}

void CProjectile::_moveToBodyEnterPoint()
{
    // The body is a step ahead of the projectile: look along that step (five
    // times over) for the surface it crossed.
    Qorv::Vector3 bodyPos = mPosition;
    mBody.GetPos(bodyPos);
    const Qorv::Vector3 step(bodyPos.x - mPosition.x, bodyPos.y - mPosition.y, bodyPos.z - mPosition.z);
    const Qorv::Vector3 from = mPosition;
    // A body with a radius touches a wall while its centre is still short of it, so the bare step
    // could miss the surface. From z 10 with the body at z 12, the ray runs to z 20 and finds a
    // wall at 12.5.
    const Qorv::Vector3 to(from.x + 5.0f * step.x, from.y + 5.0f * step.y, from.z + 5.0f * step.z);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    // With nothing on the ray the projectile stays where the last update left it, and the contact
    // still counts.
    if (!ISect::DoRayISect(from, to, hit, normal, nullptr, CollisionShapes::FilterInfo(kCollisionLayer, muSystemGroup)))
        return;
    if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
    {
        Qorv::Vector3 clamped;
        if (water->ClampLineAtWater(clamped, from, hit))
            hit = clamped;
    }
    // Only the projectile is moved, not the body. Since the dead flag is set right after this,
    // Update no longer copies the body's position over it, and the death effects play at the
    // surface.
    mPosition = hit;
}

// Runs no death effects itself: it sets the flags, and the next Update reads them to choose
// between a valid and an invalid hit. Only a prop counts as valid and takes damage here; a wall or
// an object without an owner does not.
void CProjectile::_onBodyEnter(SBodyEnterData* data)
{
    _playCollisionSound(data);
    _setProjectileFlags(kFlagProjectileDead);
    CRigidBodyOwner* owner = data && data->mpBody ? data->mpBody->GetOwner() : nullptr;
    if (auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr)
    {
        mbHitAProp = true;
        _giveDamage(prop);
    }
}

void CProjectile::_playCollisionSound(SBodyEnterData* data)
{
    if (!data || !mpProjectileFX || mpProjectileFX->miMaterialSfxType == -1)
        return;
    const CCollisionMaterial* material = data->GetCollisionMaterial();
    const auto* params = material && material->GetParams()
                             ? static_cast<const CQexCollisionMaterialParams*>(
                                   material->GetParams()->GetAs(&CQexCollisionMaterialParams::s_ClassInfo))
                             : nullptr;
    if (!params)
        return;
    CSoundArchetype* sound = nullptr;
    switch (mpProjectileFX->miMaterialSfxType)
    {
        case 0:
            sound = params->mpBallisticSmall;
            break;
        case 1:
            sound = params->mpBallisticLarge;
            break;
        case 2:
            sound = params->mpEnergy;
            break;
        default:
            break;
    }
    // A surface may lack a sound for the chosen type; the impact is then silent.
    if (sound)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

// Without an archetype the damage goes out as plain, standard damage. The position passed is the
// contact point, as UpdateCollidedObject has moved the projectile by then.
void CProjectile::_giveDamage(CGameOid* oid)
{
    if (!oid)
        return;
    const EDamageAction action = mpArchetype ? mpArchetype->meDamageAction : kDamageActionPlain;
    const EDamageType type = mpArchetype ? mpArchetype->meDamageType : kDamageStandard;
    oid->TakeDamage(mfDamage, action, type, mPosition, meFirerInflictorId);
}

// Returns false once the projectile is finished. The order of the checks picks the cause when
// several apply: lifetime, then a hit, then range, then water. A shot that strikes a prop in the
// step that takes it past its range thus still dies as a valid hit.
bool CProjectile::Update(float dt)
{
    if (!IsProjectileDead())
    {
        // Counts launch speed times time, not the path really flown: at speed 50 and a dt of 0.02
        // each update adds 1, so a range of 100 lasts about 100 updates, or two seconds.
        mfDistanceTravelled += mfSpeed * dt;
        Qorv::Vector3 pos = mPosition;
        mBody.GetPos(pos);
        SetPos(pos, dt);
        // The visuals face the flight; the body keeps its own rotation.
        Qorv::Vector3 velocity(0.0f, 0.0f, 0.0f);
        mBody.GetVelocity(velocity);
        float yaw = 0.0f;
        float pitch = 0.0f;
        Qorv::muFromVecToSpherical(velocity, &yaw, &pitch, nullptr);
        Qorv::Quat rot;
        Qorv::QuatFromEuler(rot, Qorv::Vector3(-pitch, yaw, 0.0f));
        CSimpleProjectile::SetRot(rot);
    }
    // A lifetime of 0 or less means no limit. The time also runs for a projectile already marked
    // dead, so one whose time ends in this update dies of its lifetime even if it has just hit
    // something.
    if (mpArchetype && mpArchetype->mfLifetime > 0.0f)
    {
        mfLifetimeLeft -= dt;
        if (mfLifetimeLeft <= 0.0f)
        {
            _setProjectileFlags(kFlagProjectileDead);
            DoDeathEffects(kDeathLifetime);
            return false;
        }
    }
    if (IsProjectileDead())
    {
        DoDeathEffects(mbHitAProp ? kDeathValidTarget : kDeathInvalidTarget);
        return false;
    }
    if (mfDistanceTravelled >= mfRange)
        return _outOfRange();
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    // The test is strict, so a projectile exactly at the surface flies on. Without a water manager
    // the check is skipped.
    if (water && mPosition.y < water->GetWaterHeight(mPosition.x, mPosition.z))
        return _handleBelowWater();
    return true;
}

bool CProjectile::_outOfRange()
{
    DoDeathEffects(kDeathOutOfRange);
    return false;
}

bool CProjectile::_handleBelowWater()
{
    _setProjectileFlags(kFlagProjectileDead);
    DoDeathEffects(kDeathWater);
    return false;
}

void CProjectile::DoDeathEffects(EDeath death)
{
    // The base part runs on every call; the latch in _doDeathEffects guards only the effects and
    // the stun zone of this class.
    CSimpleProjectile::DoDeathEffects(death);
    DeathEffects effects;
    if (mpProjectileFX)
        effects = mpProjectileFX->GetDeathEffects(death);
    _doDeathEffects(effects);
}

void CProjectile::_doDeathEffects(DeathEffects& effects)
{
    // Set before anything is started, the latch lets the first cause win: a second call adds no
    // further effect, sound or zone.
    if (mbDeathEffectsDone)
        return;
    mbDeathEffectsDone = true;
    if (!mbZoneOnly)
        DoEffects(effects.mpEffect, effects.mpSound, mPosition);
    if (effects.mbStunZone && mpStunAndDamage)
    {
        // The firer is spared only when the archetype asks for it; otherwise null is passed. The
        // zone needs both the flag of this death cause and a stun block.
        CGameOid* spared = mpArchetype && mpArchetype->mbDontDamageFirer ? const_cast<CGameOid*>(mpFirer) : nullptr;
        StunZoneManager::AddStunZone(mPosition, mPosition, kStunZoneFlags, spared, mbZoneOnly, mpStunAndDamage,
                                     meFirerInflictorId, nullptr);
    }
}
