/*
 * Builds a projectile's mesh, effect and sound from a parameter block, moves them with it and
 * decides when its flight has ended. Initialize creates them and the launch state, and has to run
 * before enabling, which starts only what already exists. Enabling also enters the projectile in
 * the manager's table, and disabling takes it out again. The projectile owns the three objects
 * until _releaseFX, which DeInit calls and the destructor falls back on.
 */
#include "game/weapons/projectiles/CSimpleProjectile.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/actors/CGameOid.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockSimpleProjectileFX, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockSimpleProjectileFX)
QORV_REGISTER_PROPERTY_LIST(CParamBlockSimpleProjectileFX)

uint32_t CParamBlockSimpleProjectileFX::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // A sound alone is not enough: without a mesh or an effect the block fails to link.
    if (!mpMeshArchetype && !mpEffectArchetype)
    {
        Qorv::Log::Error("Weapons", "%s: a projectile needs a mesh or an effect", GetName());
        return 0xFFFFFFFFu;
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Binds each named property to the member that receives its reference. The names in the class
// table below repeat the registered ones, so a renamed property has to change in both places.
void CParamBlockSimpleProjectileFX::InitPropertyList()
{
    using P = CParamBlockSimpleProjectileFX;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "MeshObj Archetype Ref", offsetof(P, mpMeshArchetype));
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Effect Archetype Ref", offsetof(P, mpEffectArchetype));
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Sound Ref", offsetof(P, mpSoundArchetype));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"MeshObj Archetype Ref", "CVisualArchetype"},
        {"Effect Archetype Ref", "CVisualArchetype"},
        {"Sound Ref", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockSimpleProjectileFX", takes);
}
#pragma GCC diagnostic pop

QORV_DEFINE_RUNTIME_CLASS(CSimpleProjectile)
QORV_DEFINE_GETAS(CSimpleProjectile, CGameObject)

CSimpleProjectile::~CSimpleProjectile()
{
    // DeInit leaves all three pointers null, so this covers only a projectile destroyed while it
    // still holds one of them.
    if (mpMesh || mpEffect || mpSound)
        _releaseFX();
}

void CSimpleProjectile::SetArchetype(CObjectArchetype& archetype)
{
    // An archetype of another class gives null. _onInit then leaves damage and lifetime as they
    // were, and _checkDeathCauses runs no countdown.
    mpArchetype = static_cast<CSimpleProjectileArchetype*>(archetype.GetAs(&CSimpleProjectileArchetype::s_ClassInfo));
}

void CSimpleProjectile::_releaseFX()
{
    // Each pointer is cleared after its release, so that a later SetPos, _disableFX or destructor
    // does not touch an object that has been given up.
    CVisual::DestroyObject(mpMesh);
    mpMesh = nullptr;
    if (mpEffect)
        mpEffect->Kill();
    mpEffect = nullptr;
    SoundManager::DestroySound(mpSound);
    mpSound = nullptr;
}

void CSimpleProjectile::DeInit()
{
    _releaseFX();
    CGameObject::DeInit();
}

uint32_t CSimpleProjectile::_onInit()
{
    const uint32_t result = CGameObject::_onInit();
    if (result != 0)
        return result;
    if (mpArchetype)
    {
        if (mpArchetype->IsProjectileUsingGravity())
            muProjectileFlags |= kFlagUsesGravity;
        mfDamage = mpArchetype->mfDamage;
        // The countdown starts from the archetype's value; zero or less there means no time limit,
        // as _checkDeathCauses tests the archetype and not this copy.
        mfLifetimeLeft = mpArchetype->mfLifetime;
    }
    NetInit();
    return 0;
}

void CSimpleProjectile::NetInit()
{
    // Every successful initialisation takes a fresh id generated at run time.
    mNetId = CNetId(CNetId::GenerateRunTime());
}

void CSimpleProjectile::Initialize(const Qorv::Vector3& pos, const Qorv::Vector3& dir, float range, float speed,
                                   const CGameOid* firer, CParamBlockSimpleProjectileFX* fx)
{
    mpEffectsBlock = fx;
    if (fx)
    {
        if (auto* mesh = ObjectReferenceAs<CVisualArchetype>(fx->mpMeshArchetype))
        {
            // MakeVisual returns the general type. A visual of the wrong class is destroyed here,
            // since no member would hold it and _releaseFX could not reach it.
            CVisual* visual = mesh->MakeVisual();
            mpMesh = visual ? static_cast<CMesh*>(visual->GetAs(&CMesh::s_ClassInfo)) : nullptr;
            if (visual && !mpMesh)
                CVisual::DestroyObject(visual); // not a mesh
        }
        if (auto* effect = ObjectReferenceAs<CVisualArchetype>(fx->mpEffectArchetype))
        {
            CVisual* visual = effect->MakeVisual();
            mpEffect = CEffect::FromVisual(visual);
            if (visual && !mpEffect)
                CVisual::DestroyObject(visual);
        }
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(fx->mpSoundArchetype))
            mpSound = SoundManager::CreatePersistent(sound);
    }

    Qorv::Quat rot;
    CalcRotFromDirection(rot, dir);
    mDirection = dir;
    mpFirer = firer;
    mfSpeed = speed;
    mfRange = range;

    // Damage is credited through this id. It stays kInflictorNone without a firer, for an avatar
    // without a player, and for a firer that is neither an avatar nor a human.
    meFirerInflictorId = kInflictorNone;
    if (firer)
    {
        auto* oid = const_cast<CGameOid*>(firer);
        if (auto* avatar = static_cast<CGameOidAvatar*>(oid->GetAs(&CGameOidAvatar::s_ClassInfo)))
        {
            if (avatar->GetPlayer())
                meFirerInflictorId = static_cast<EInflictorType>(avatar->GetPlayerId());
        }
        else if (oid->IsKind(CGameOid::kKindAIHuman))
        {
            // Designer types are 0 to 12, so the id is never a player's.
            if (auto* human = static_cast<const CGameOidProp*>(oid->GetAs(&CGameOidProp::s_ClassInfo)))
                meFirerInflictorId = static_cast<EInflictorType>(human->GetDesignerType() - 14);
        }
    }

    _initialize();
    // The pose comes after the visuals are made because SetPos and SetRot store no pose for later
    // ones. The zero dt places the sound at the start point instead of moving it there.
    SetPos(pos, 0.0f);
    SetRot(rot);
}

// Builds a rotation whose local -z axis points along dir, which need not have unit length; the
// unnamed float is ignored. For dir (0, 0, -2), d is (0, 0, -1), x is (1, 0, 0) and y is (0, 1,
// 0), which gives the identity.
void CSimpleProjectile::CalcRotFromDirection(Qorv::Quat& out, const Qorv::Vector3& dir, float)
{
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    const Qorv::Vector3 d = length > 0.0f ? Qorv::Vector3(dir.x / length, dir.y / length, dir.z / length) : dir;
    Qorv::Vector3 x = Qorv::Cross(d, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    const float xLength = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    // Straight up or down, the cross product with the up vector vanishes, so the world z axis
    // stands in for x. It is still perpendicular to d: for d (0, 1, 0), y becomes (-1, 0, 0).
    x = xLength > 0.0f ? Qorv::Vector3(x.x / xLength, x.y / xLength, x.z / xLength) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    const Qorv::Vector3 y = Qorv::Cross(x, d);
    const Qorv::Matrix4 m(x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, -d.x, -d.y, -d.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    Qorv::QuatFromMatrix(out, m);
}

void CSimpleProjectile::_onEnable()
{
    CGameObject::_onEnable();
    _enableFX();
    // Joining the table is what gets the projectile updated. If the table is full, AddProjectile
    // marks it for death instead.
    if (CProjectileManager* manager = CProjectileManager::Instance())
        manager->AddProjectile(this);
}

void CSimpleProjectile::_onDisable()
{
    // Undoes _onEnable in reverse, with the base class last.
    _disableFX();
    if (CProjectileManager* manager = CProjectileManager::Instance())
        manager->RemoveProjectile(this);
    CGameObject::_onDisable();
}

void CSimpleProjectile::_enableFX()
{
    if (mpMesh)
        mpMesh->Enable();
    if (mpEffect)
        mpEffect->Enable();
    if (mpSound)
        mpSound->Play();
}

void CSimpleProjectile::_disableFX()
{
    if (mpMesh)
        mpMesh->Disable();
    if (mpEffect)
        mpEffect->Disable();
    if (mpSound)
        mpSound->Stop();
}

void CSimpleProjectile::SetPos(const Qorv::Vector3& pos, float dt)
{
    mPosition = pos;
    if (mpMesh)
        mpMesh->SetPos(pos);
    if (mpEffect)
        mpEffect->SetPos(pos);
    if (mpSound)
    {
        // A move over zero time has no meaningful speed, so a zero dt is a jump with zero
        // velocity.
        if (dt == 0.0f)
            mpSound->Teleport(pos, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        else
            mpSound->MoveToPos(pos, dt);
    }
}

void CSimpleProjectile::SetRot(const Qorv::Quat& rot)
{
    if (mpMesh)
        mpMesh->SetRot(rot);
    if (mpEffect)
        mpEffect->SetRot(rot);
}

void CSimpleProjectile::GetRot(Qorv::Quat& out)
{
    // The rotation is kept only in the visuals, so it is read back from the mesh first, then from
    // the effect. With neither, the answer is the identity, whatever SetRot was given.
    if (mpMesh)
        mpMesh->GetProvidedRot(out);
    else if (mpEffect)
        mpEffect->GetProvidedRot(out);
    else
        out = Qorv::Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

void CSimpleProjectile::GetVel(Qorv::Vector3& out)
{
    // Initialize stores the direction unnormalised, so the speed is exactly mfSpeed only for a
    // unit direction.
    out = Qorv::Vector3(mDirection.x * mfSpeed, mDirection.y * mfSpeed, mDirection.z * mfSpeed);
}

bool CSimpleProjectile::DestroyOnCutscene()
{
    return mpArchetype && mpArchetype->mbDestroyWhenCutsceneStart;
}

bool CSimpleProjectile::OnOutsideCollisionWorld(CGameRigidBody*)
{
    // It leaves the table before being marked for death, so the manager does not visit it again.
    // No death effects are played on this path.
    if (CProjectileManager* manager = CProjectileManager::Instance())
        manager->RemoveProjectile(this);
    CGameObject::MarkObjectForDeath(this);
    return false;
}

// Returns false once the flight is over, after playing the effects of the first cause that
// applies: lifetime, then the dead flag, range and water. The order matters when several fall in
// one tick, as a bolt that hit something just as its time ran out reports the lifetime. deadCause
// is used only for a projectile already flagged dead.
bool CSimpleProjectile::_checkDeathCauses(float dt, EDeath deadCause)
{
    if (mpArchetype && mpArchetype->mfLifetime > 0.0f)
    {
        // With a lifetime of 2 and a dt of 0.5, the fourth call reaches exactly 0 and ends the
        // flight.
        mfLifetimeLeft -= dt;
        if (mfLifetimeLeft <= 0.0f)
        {
            muProjectileFlags |= kFlagProjectileDead;
            DoDeathEffects(kDeathLifetime);
            return false;
        }
    }
    if (IsProjectileDead())
    {
        DoDeathEffects(deadCause);
        return false;
    }
    // Reaching the range exactly is enough to end the flight.
    if (mfDistanceTravelled >= mfRange)
    {
        DoDeathEffects(kDeathOutOfRange);
        return false;
    }
    // Without a water manager there is no water death, and a projectile exactly at the surface is
    // still in flight.
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    if (water && mPosition.y < water->GetWaterHeight(mPosition.x, mPosition.z))
    {
        muProjectileFlags |= kFlagProjectileDead;
        DoDeathEffects(kDeathWater);
        return false;
    }
    return true;
}

void CSimpleProjectile::DoEffects(CEffectArchetype* effect, CSoundArchetype* sound, const Qorv::Vector3& pos)
{
    // Effect and sound are independent, and a null one is skipped. The position is set before the
    // effect is enabled, so that it does not start somewhere else.
    if (effect)
    {
        CVisual* visual = effect->MakeVisual();
        if (auto* made = CEffect::FromVisual(visual))
        {
            made->SetPos(pos);
            made->DoFireAndForget(); // enables it and hands it to the fire-and-forget list
        }
        else if (visual)
            CVisual::DestroyObject(visual);
    }
    if (sound)
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
}
