/*
 * Opens an antenna by stepping its animation by hand while zaps arrive. _takeDamage only records a
 * zap; PreCollideUpdate turns it into zap time and progress, then clears it, so a zap must be
 * renewed before each update to go on. _onInit derives the acceleration from the parameter block,
 * which therefore has to be set first. A separate body for the dish is made in _onInit, enters and
 * leaves the world with the prop's body state, and is moved to the dish bone each update.
 */
#include "game/props/CGameOidSatelliteAntenna.h"

#include <algorithm>
#include <cstddef>

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockSatelliteAntenna, CParamBlockProp)
QORV_REGISTER_PROPERTY_LIST(CParamBlockSatelliteAntenna)

QORV_DEFINE_RUNTIME_CLASS(CGameOidSatelliteAntenna)
QORV_DEFINE_GETAS(CGameOidSatelliteAntenna, CGameOidProp)

namespace {

// The same name is used to set up the animation and to set its position, so both act on one clip.
constexpr const char* kOpenAnim = "open_antenna";

} // namespace

// ---- the block ----

CParamBlockSatelliteAntenna::CParamBlockSatelliteAntenna() = default;
CParamBlockSatelliteAntenna::~CParamBlockSatelliteAntenna() = default;

// The base block links first and a nonzero result from it is passed on. The property list fills
// the pointer slot with an object reference, which is turned into a typed pointer here before
// _onInit reads it.
uint32_t CParamBlockSatelliteAntenna::_onLink()
{
    const uint32_t result = CParamBlockProp::_onLink();
    if (result != 0)
        return result;
    mpDishPhysicsParams = ObjectReferenceAs<const CPhysicsParams>(const_cast<CPhysicsParams*>(mpDishPhysicsParams));
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockSatelliteAntenna::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    using P = CParamBlockSatelliteAntenna;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(FloatProperty::kTypeId, "Max Zapper Charge Time (sec)", offsetof(P, mfMaxZapperChargeTime));
    l.AddNewProperty(FloatProperty::kTypeId, "Number of Zaps to Extend", offsetof(P, mfNumberOfZapsToExtend));
    l.AddNewProperty(InstanceProperty::kTypeId, "Dish Physics Params", offsetof(P, mpDishPhysicsParams));
    // The name must match the property added just above, since the class is attached by name.
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Dish Physics Params", CPhysicsParams::s_ClassInfo.GetName());
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockSatelliteAntenna", "a property type is not registered or a name repeats; not "
                                                          "all properties are read");
}
#pragma GCC diagnostic pop

// ---- the dish ----

CGameOidSatelliteAntenna::CGameOidSatelliteAntenna() = default;

CGameOidSatelliteAntenna::~CGameOidSatelliteAntenna()
{
    mDish.Cleanup(this);
}

// A block of another class leaves mpDishBlock null; the prop then has no acceleration and no dish
// body.
void CGameOidSatelliteAntenna::SetPropParameterBlock(const CParamBlockProp* block)
{
    CGameOidProp::SetPropParameterBlock(block);
    mpDishBlock = block ? static_cast<const CParamBlockSatelliteAntenna*>(
                              const_cast<CParamBlockProp*>(block)->GetAs(&CParamBlockSatelliteAntenna::s_ClassInfo))
                        : nullptr;
}

uint32_t CGameOidSatelliteAntenna::_onInit()
{
    const uint32_t result = CGameOidProp::_onInit();
    if (result != 0)
        return result;
    // Both values are divisors, so zero or less leaves mfK at 0 and the dish stays shut.
    if (mpDishBlock && mpDishBlock->mfNumberOfZapsToExtend > 0.0f && mpDishBlock->mfMaxZapperChargeTime > 0.0f)
    {
        // Half k T^2 is 1/N: a zap of T seconds from rest opens one N-th.
        const float t = mpDishBlock->mfMaxZapperChargeTime;
        // With the default 3.3 seconds and 4 zaps this is 0.5 / 10.89, about 0.046; half of that
        // times 10.89 gives back 0.25, a quarter of the way.
        mfK = 2.0f * (1.0f / mpDishBlock->mfNumberOfZapsToExtend) / (t * t);
    }
    if (mpMesh)
    {
        mpMesh->SetAnimLooping(kOpenAnim, 0);
        // The clip is paused without looping because only the progress may move it.
        mpMesh->SetAnimPause(kOpenAnim, 1);
        mpMesh->RequestAnim(kOpenAnim, 0.0f);
        mpMesh->SetAnimTimePercentage(kOpenAnim, 0.0f);
    }
    const CPhysicsParams* params = mpDishBlock ? mpDishBlock->mpDishPhysicsParams : nullptr;
    // A body that already exists is kept, so initialising again does not make a second one.
    if (params && !mDish.GetBody())
    {
        if (PhysicsManager::gpFilter)
            muCollisionGroup = static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup());
        mDish.Setup(params, muCollisionGroup, this);
    }
    return 0;
}

void CGameOidSatelliteAntenna::_onDisable()
{
    mDish.Cleanup(this);
    CGameOidProp::_onDisable();
}

void CGameOidSatelliteAntenna::_takeDamage(float amount, EDamageAction action, EDamageType type,
                                           const Qorv::Vector3& hitPos, EInflictorType inflictor)
{
    // Tested before the zap, so a dead antenna cannot be opened.
    if (IsDead() || mfHealth <= 0.0f)
        return;
    if (action == kDamageActionZap)
    {
        // A zap never hurts; before the script allows it, it counts as none.
        mbZapped = mbDeployable;
        return;
    }
    CGameOidProp::_takeDamage(amount, action, type, hitPos, inflictor);
}

// On failure the outputs are left untouched; _physicsBodyStateSet relies on this to keep its
// fallback pose.
bool CGameOidSatelliteAntenna::_dishPose(Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    if (!mpMesh)
        return false;
    Qorv::Matrix4 bone;
    mpMesh->GetBoneMatrix(kDishTransform, bone);
    Qorv::Vector3 scale;
    Qorv::MatrixBreakdown(pos, scale, rot, bone);
    return true;
}

void CGameOidSatelliteAntenna::_doneDeploying()
{
    const SScriptArg args[] = {SScriptArg::Object(this)};
    CScriptCallSeam::Call("GBL_OnSatelliteAntennaOpened", args, 1);
}

void CGameOidSatelliteAntenna::PreCollideUpdate(float dt)
{
    CGameOidProp::PreCollideUpdate(dt);
    Qorv::GfxObject* gfx = mpMesh ? mpMesh->GetGfxObject() : nullptr;
    if (!mGlow.Update(dt, mbZapped, gfx) && gfx)
        gfx->ClearEffectShader();

    const float t = mpDishBlock ? mpDishBlock->mfMaxZapperChargeTime : 0.0f;
    if (mbZapped)
    {
        // A zap time of 0 marks the first frame of a new zap, so the glow is started here.
        if (mfZapTime == 0.0f)
            mGlow.StartZap();
        // Beyond the maximum charge time the dish keeps opening, but its speed no longer grows.
        mfZapTime = std::min(mfZapTime + dt, t);
        if (!mbFullyOpen)
        {
            // Uses the speed at the middle of the frame, which adds up exactly to half k t
            // squared: two frames of 0.1 give 0.005k and 0.015k, together 0.02k, whatever the
            // frame rate.
            mfProgress += mfK * (mfZapTime - 0.5f * dt) * dt;
            if (mfProgress > 1.0f)
            {
                mfProgress = 1.0f;
                // Set before the script is told, and it closes off this branch, so the opening is
                // announced once.
                mbFullyOpen = true;
                _doneDeploying();
            }
            if (mpMesh)
                mpMesh->SetAnimTimePercentage(kOpenAnim, mfProgress);
        }
    }
    else
    {
        if (mfZapTime > 0.0f)
            mGlow.StopZap();
        // The next zap builds up speed from rest again, while the progress made so far stays.
        mfZapTime = 0.0f;
    }
    // Pending destruction is carried out before the body is moved, so a retired dish is not posed
    // again.
    if (mDish.IsToBeDestroyed())
        mDish.Cleanup(this);
    if (mDish.IsInWorld())
    {
        Qorv::Vector3 pos;
        Qorv::Quat rot;
        if (_dishPose(pos, rot))
            mDish.GetBody()->SetPosRot(pos, rot);
    }
    // Cleared last, after the glow and the opening have both read it.
    mbZapped = false;
}

void CGameOidSatelliteAntenna::_physicsBodyStateSet(EPhysicsBodyState state)
{
    switch (state)
    {
        case kBodyDynamic:
            // A freely moving prop gives up its fixed dish body; PreCollideUpdate cleans it up
            // once it is marked.
            mDish.Retire(this);
            break;
        case kBodyKeyframedAtRest:
        case kBodyKeyframedMoving:
        {
            // The prop's own pose serves when there is no mesh to give a bone.
            Qorv::Vector3 pos = mPosition;
            Qorv::Quat rot;
            GetProvidedRot(rot);
            _dishPose(pos, rot);
            mDish.AddAt(pos, rot);
            break;
        }
        case kBodyRemoved:
            // The body is only taken out, not destroyed, so a later keyframed state can add it
            // again.
            mDish.RemoveFromWorld();
            break;
        default:
            break;
    }
}
