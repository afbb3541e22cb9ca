/*
 * Runs a barrier gate whose model swings an arm while a second body, apart from the base prop's
 * own, switches between standing and lying in one step. The typed parameter block must arrive
 * before initialisation, because the arm body is built there from its params. Enabling lets the
 * base prop choose its physics state, which reaches the arm through the body-state hook, and then
 * puts the arm in its starting position. Once the gate itself turns dynamic the arm is retired,
 * and raising or lowering it does nothing.
 */
#include "game/props/CGameOidGateArm.h"

#include <cstddef>

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockGateArm, CParamBlockProp)
QORV_REGISTER_PROPERTY_LIST(CParamBlockGateArm)

QORV_DEFINE_RUNTIME_CLASS(CGameOidGateArm)
QORV_DEFINE_GETAS(CGameOidGateArm, CGameOidProp)

namespace {

constexpr const char* kUpAnim = "gateArmUp";
constexpr const char* kDownAnim = "gateArmDown";

} // namespace

// ---- the block ----

CParamBlockGateArm::CParamBlockGateArm() = default;
CParamBlockGateArm::~CParamBlockGateArm() = default;

uint32_t CParamBlockGateArm::_onLink()
{
    // The base links first; a failure there is passed on with the arm reference left unchecked.
    const uint32_t result = CParamBlockProp::_onLink();
    if (result != 0)
        return result;
    // A reference of another class counts as none: the gate then has no arm body.
    mpArmPhysicsParams = ObjectReferenceAs<const CPhysicsParams>(const_cast<CPhysicsParams*>(mpArmPhysicsParams));
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockGateArm::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    using P = CParamBlockGateArm;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(BoolProperty::kTypeId, "Start Arm Up", offsetof(P, mbStartArmUp));
    l.AddNewProperty(FloatProperty::kTypeId, "Vertical Arm Offset", offsetof(P, mfVerticalArmOffset));
    // SetObjectClass finds this entry by its name, so the string in both calls must stay
    // identical.
    l.AddNewProperty(InstanceProperty::kTypeId, "Arm Physics Params", offsetof(P, mpArmPhysicsParams));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Arm Physics Params", CPhysicsParams::s_ClassInfo.GetName());
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockGateArm", "a property type is not registered or a name repeats; not all "
                                                 "properties are read");
}
#pragma GCC diagnostic pop

// ---- the gate ----

CGameOidGateArm::CGameOidGateArm() = default;

CGameOidGateArm::~CGameOidGateArm()
{
    mArm.Cleanup(this);
}

void CGameOidGateArm::SetPropParameterBlock(const CParamBlockProp* block)
{
    CGameOidProp::SetPropParameterBlock(block);
    // Stays null for a block of another class; the gate then starts with its arm down, has no arm
    // body and uses no vertical offset.
    mpGateBlock = block ? static_cast<const CParamBlockGateArm*>(
                              const_cast<CParamBlockProp*>(block)->GetAs(&CParamBlockGateArm::s_ClassInfo))
                        : nullptr;
}

uint32_t CGameOidGateArm::_onInit()
{
    // The gate stands whatever its model does.
    (void)CGameOidProp::_onInit();
    if (mpMesh)
    {
        mpMesh->SetAnimLooping(kUpAnim, 0);
        mpMesh->SetAnimLooping(kDownAnim, 0);
    }
    const CPhysicsParams* params = mpGateBlock ? mpGateBlock->mpArmPhysicsParams : nullptr;
    // An arm body that already exists is kept, so a second initialisation does not build another.
    if (params && !mArm.GetBody())
    {
        // Post and arm share one system group, so they never collide with each other.
        if (PhysicsManager::gpFilter)
            muCollisionGroup = static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup());
        mArm.Setup(params, muCollisionGroup, this);
    }
    return 0;
}

void CGameOidGateArm::_onEnable()
{
    // The base call settles the main body and, through _physicsBodyStateSet, places the arm
    // upright. The rotation is copied only after that, and both arm poses take their heading from
    // this copy.
    CGameOidProp::_onEnable();
    GetProvidedRot(mGateRotation);
    // kArmNotSet matches neither position, so the first of these calls is carried out instead of
    // being dropped as already done.
    if (mpGateBlock && mpGateBlock->mbStartArmUp)
        RaiseGateArm(true);
    else
        LowerGateArm(true);
}

void CGameOidGateArm::_onDisable()
{
    mArm.Cleanup(this);
    CGameOidProp::_onDisable();
}

float CGameOidGateArm::_gateYaw() const
{
    return Qorv::muGetYawFromQuat(mGateRotation);
}

void CGameOidGateArm::RaiseGateArm(bool immediate)
{
    if (meArmPosition == kArmUp || mArm.IsRetired())
        return;
    if (mpMesh)
    {
        mpMesh->RequestAnim(kUpAnim, 0.0f);
        if (immediate)
            mpMesh->SetAnimTimePercentage(kUpAnim, 1.0f);
    }
    meArmPosition = kArmUp;
    if (CPhysicsBody* body = mArm.GetBody())
    {
        Qorv::Quat upright;
        Qorv::muBuildQuatFromYaw(upright, _gateYaw());
        body->SetRot(upright);
    }
}

void CGameOidGateArm::LowerGateArm(bool immediate)
{
    if (meArmPosition == kArmDown || mArm.IsRetired())
        return;
    if (mpMesh)
    {
        mpMesh->RequestAnim(kDownAnim, 0.0f);
        if (immediate)
            mpMesh->SetAnimTimePercentage(kDownAnim, 1.0f);
    }
    meArmPosition = kArmDown;
    if (CPhysicsBody* body = mArm.GetBody())
    {
        Qorv::Quat across;
        // The pitch of minus a quarter turn tips the upright arm over to lie level, while the yaw
        // keeps it in line with the gate.
        Qorv::QuatFromEuler(across, Qorv::Vector3(-Qorv::kHalfPi, _gateYaw(), 0.0f));
        body->SetRot(across);
    }
}

void CGameOidGateArm::_physicsBodyStateSet(EPhysicsBodyState state)
{
    switch (state)
    {
        case kBodyDynamic:
            mArm.Retire(this);
            break;
        case kBodyKeyframedAtRest:
        case kBodyKeyframedMoving:
        {
            Qorv::Quat own;
            GetProvidedRot(own);
            Qorv::Quat upright;
            // Only the heading is taken over, so a tilted gate still gets a vertical arm.
            Qorv::muBuildQuatFromYaw(upright, Qorv::muGetYawFromQuat(own));
            const float rise = mpGateBlock ? mpGateBlock->mfVerticalArmOffset : 0.0f;
            // With the default offset of 0.85, a gate at height 10 gets its arm body at 10.85.
            mArm.AddAt(Qorv::Vector3(mPosition.x, mPosition.y + rise, mPosition.z), upright);
            break;
        }
        case kBodyRemoved:
            mArm.RemoveFromWorld();
            break;
        default:
            break;
    }
}

void CGameOidGateArm::PreCollideUpdate(float dt)
{
    CGameOidProp::PreCollideUpdate(dt);
    // Cleanup of a retired arm waits for this update instead of running inside the state change
    // that retired it.
    if (mArm.IsToBeDestroyed())
        mArm.Cleanup(this);
}
