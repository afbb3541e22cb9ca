/*
 * Binds the named properties of a projectile effects block to its members and layers CProjectile
 * over CSimpleProjectile. The block's list extends the simple projectile block with physics,
 * collision and material settings, then with what to show, play and damage for each way a shot can
 * end. In CProjectile, start-up, enabling, velocity, position, rotation and death effects are
 * passed straight to the base class, so a change there reaches this class too.
 */
#include "game/weapons/CProjectile.h"

#include <cstddef>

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
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockProjectileFX, CParamBlockSimpleProjectileFX)
QORV_REGISTER_PROPERTY_LIST(CParamBlockProjectileFX)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockProjectileFX::InitPropertyList()
{
    using P = CParamBlockProjectileFX;
    using Qorv::Game::InstanceProperty;
    // The static list belongs to the class, so this binding is shared by all blocks and each
    // offset is applied to whichever block is being read.
    Qorv::PropertyList& l = sPropertyList;
    // The type id decides how the bytes at the offset are written, so it must agree with the
    // member's type; the compiler cannot check the pair.
    l.AddNewProperty(InstanceProperty::kTypeId, "Physics Param Block", offsetof(P, mpPhysicsParams));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Collision Radius", offsetof(P, mfCollisionRadius));
    l.AddNewProperty(Qorv::EnumProperty::kTypeId, "Material SFX Type", offsetof(P, miMaterialSfxType));
    // From here the rows come in threes, an effect, a sound and a stun flag, for five endings:
    // valid hit, invalid hit, out of range, lifetime exceeded and water hit. A new ending needs
    // all three rows, each bound to its own member.
    l.AddNewProperty(InstanceProperty::kTypeId, "Valid Target Hit Effect", offsetof(P, mpValidHitEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Valid Target Hit Sound", offsetof(P, mpValidHitSound));
    // The flag is separate for each ending, so a shot can stun on a valid hit and still end
    // quietly when it runs out of range.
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
}
#pragma GCC diagnostic pop

CSimpleProjectile::DeathEffects CParamBlockProjectileFX::GetDeathEffects(CSimpleProjectile::EDeath) const
{
    return {};
}

const CPhysicsParams* CParamBlockProjectileFX::GetPhysicsParams() const
{
    // The reference is typed on each call rather than kept as a typed pointer, so a caller sees
    // whatever the block refers to at that moment.
    return ObjectReferenceAs<CPhysicsParams>(mpPhysicsParams);
}

QORV_DEFINE_RUNTIME_CLASS(CProjectile)
QORV_DEFINE_GETAS(CProjectile, CSimpleProjectile)

CProjectile::~CProjectile() = default;

uint32_t CProjectile::_onInit()
{
    // The base class's status code is returned untouched, so a failure there reaches the caller as
    // this object's own.
    return CSimpleProjectile::_onInit();
}

void CProjectile::_initialize() {}
void CProjectile::_onEnable()
{
    CSimpleProjectile::_onEnable();
}
void CProjectile::_onDisable()
{
    CSimpleProjectile::_onDisable();
}
bool CProjectile::Update(float)
{
    return false;
}
void CProjectile::UpdateCollidedObject() {}
bool CProjectile::OnOutsideCollisionWorld(CGameRigidBody*)
{
    return false;
}
void CProjectile::GetVel(Qorv::Vector3& out)
{
    // The class name in front matters in these forwarding methods: an unqualified call would come
    // back to this same method and recurse without end.
    CSimpleProjectile::GetVel(out);
}
void CProjectile::SetPos(const Qorv::Vector3& pos, float dt)
{
    // Both the position and the time step are handed on, so the base class alone decides how dt
    // affects the move.
    CSimpleProjectile::SetPos(pos, dt);
}
void CProjectile::SetRot(const Qorv::Quat& rot)
{
    CSimpleProjectile::SetRot(rot);
}
void CProjectile::DoDeathEffects(EDeath death)
{
    // The cause of death is passed on unchanged, leaving the base class to choose the effects for
    // it.
    CSimpleProjectile::DoDeathEffects(death);
}
void CProjectile::OnBodyEnter(SBodyEnterData*) {}
void CProjectile::_addPhysics() {}
void CProjectile::_removePhysics() {}
void CProjectile::_setupPhysicsBody() {}
void CProjectile::_onBodyEnter(SBodyEnterData*) {}
void CProjectile::_giveDamage(CGameOid*) {}
bool CProjectile::_outOfRange()
{
    return false;
}
void CProjectile::_doDeathEffects(DeathEffects&) {}
bool CProjectile::_handleBelowWater()
{
    return false;
}
void CProjectile::_prioritizeCollision(SBodyEnterData*) {}
void CProjectile::_moveToBodyEnterPoint() {}
void CProjectile::_playCollisionSound(SBodyEnterData*) {}
