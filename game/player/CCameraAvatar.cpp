#include "game/player/CCameraAvatar.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/player/CGameOidAvatar.h"
#include "game/props/CGameOidProp.h"
#include "game/world/QexPhysics.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>

QORV_REGISTER_PLACEABLE(CParamBlockCameraPlayer, CParamBlockCameraBoom)
QORV_REGISTER_PROPERTY_LIST(CParamBlockCameraPlayer)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockCameraPlayer::InitPropertyList()
{
    constexpr uint32_t kFloat = Qorv::FloatProperty::kTypeId;
    constexpr uint32_t kBool = Qorv::BoolProperty::kTypeId;
    constexpr uint32_t kVector = Qorv::VectorProperty::kTypeId;
    Qorv::PropertyList& l = sPropertyList;
#define QORV_PLAYER(field) offsetof(CParamBlockCameraPlayer, mPlayer.field)
    l.AddNewProperty(kFloat, "Camera Blend Low Altitude", QORV_PLAYER(mfBlendLowAltitude));
    l.AddNewProperty(kFloat, "Camera Blend High Altitude", QORV_PLAYER(mfBlendHighAltitude));
    l.AddNewProperty(kFloat, "FOV (degrees)", QORV_PLAYER(mfFieldOfView));
    l.AddNewProperty(kBool, "Lock Behind Target", QORV_PLAYER(mbLockBehindTarget));
    l.AddNewProperty(kFloat, "Transition Time", QORV_PLAYER(mfTransitionTime));
    l.AddNewProperty(kBool, "Dampen Transition", QORV_PLAYER(mbDampenTransition));
    l.AddNewProperty(kBool, "Linear Speed Increase", QORV_PLAYER(mbLinearSpeedIncrease));
    l.AddNewProperty(kFloat, "Horizontal Active Zone Size", QORV_PLAYER(mfHorizontalActiveZoneSize));
    l.AddNewProperty(kFloat, "Horizontal Turn Factor", QORV_PLAYER(mfHorizontalTurnFactor));
    l.AddNewProperty(kFloat, "Upper Dead Zone Size", QORV_PLAYER(mfUpperDeadZoneSize));
    l.AddNewProperty(kFloat, "Vertical Active Zone Size", QORV_PLAYER(mfVerticalActiveZoneSize));
    l.AddNewProperty(kFloat, "Lower Dead Zone Size", QORV_PLAYER(mfLowerDeadZoneSize));
    l.AddNewProperty(kFloat, "Max Pitch", QORV_PLAYER(mfMaxPitch));
    l.AddNewProperty(kFloat, "Min Pitch", QORV_PLAYER(mfMinPitch));
    l.AddNewProperty(kFloat, "Max Camera Pitch", QORV_PLAYER(mfMaxCameraPitch));
    l.AddNewProperty(kFloat, "Min Camera Pitch", QORV_PLAYER(mfMinCameraPitch));
    l.AddNewProperty(kFloat, "Max Boom Length", QORV_PLAYER(mfMaxBoomLength));
    l.AddNewProperty(kFloat, "Min Boom Length", QORV_PLAYER(mfMinBoomLength));
    l.AddNewProperty(kVector, "Max Anchor Offset", QORV_PLAYER(mMaxAnchorOffset));
    l.AddNewProperty(kVector, "Min Anchor Offset", QORV_PLAYER(mMinAnchorOffset));
#undef QORV_PLAYER
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockCameraPlayer", "a property type is not registered or a name repeats; not "
                                                      "all properties are read");
}
#pragma GCC diagnostic pop

namespace {

// Keeps the closest hit of a camera ray that the camera should not pass.
class CameraAvatarRayHits final : public ISectRayHitCollector
{
public:
    float AddRayHit(const ISectRayHit& hit) override
    {
        if (hit.mfFraction < mHit.mfFraction && _stopsCamera(hit))
        {
            mHit = hit;
            mbHit = true;
        }
        return mHit.mfFraction;
    }

    ISectRayHit mHit;
    bool mbHit = false;

private:
    static bool _stopsCamera(const ISectRayHit& hit)
    {
        const CGameRigidBody* body =
            hit.mpBody ? hit.mpBody
                       : CGameRigidBody::FromKitBody(static_cast<const Qorv::PhysicsKit::Body*>(hit.mpKitBody));
        CRigidBodyOwner* owner = body ? body->GetOwner() : nullptr;
        if (owner && owner->GetRigidBodyOwnerType() == kRigidBodyOwnerProp)
            return static_cast<CGameOidProp*>(owner)->CollidesWithCamera();
        const CCollisionMaterial* material = ISect::GetHitMaterial(hit);
        if (!material)
            return true;
        const int id = material->GetId();
        return id != QexPhysics::GetInvisibleWallMaterialID() && id != QexPhysics::GetInvisibleBoundaryMaterialID();
    }
};

} // namespace

CRuntimeTypeInfo CCameraAvatar::s_ClassInfo("CCameraAvatar");

float CCameraAvatar::sfBasicHorizontalAZSize = 0.1f;
float CCameraAvatar::sfBasicVerticalAZSize = 0.1f;
float CCameraAvatar::sfAdvancedHorizontalAZSize = 0.5f;
float CCameraAvatar::sfAdvancedVerticalAZSize = 0.5f;

void CCameraAvatar::SetCameraControlModeParameters(float basicHorizontal, float basicVertical, float advancedHorizontal,
                                                   float advancedVertical)
{
    sfBasicHorizontalAZSize = basicHorizontal;
    sfBasicVerticalAZSize = basicVertical;
    sfAdvancedHorizontalAZSize = advancedHorizontal;
    sfAdvancedVerticalAZSize = advancedVertical;
}

CCameraAvatar::CCameraAvatar()
{
    mData.mPosition = Qorv::Vector3(0.0f, 2.0f, 5.0f);
    mData.mLookAt = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    muCollisionLayer = kCollisionLayer;
}

CCameraAvatar::~CCameraAvatar() = default;

const CRuntimeTypeInfo* CCameraAvatar::GetClassID() const
{
    return &s_ClassInfo;
}

void* CCameraAvatar::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CCameraBoom::GetAs(classInfo);
}

bool CCameraAvatar::SetCameraParams(CParamBlockCameraBoom* block)
{
    const auto* player =
        block ? static_cast<const CParamBlockCameraPlayer*>(block->GetAs(&CParamBlockCameraPlayer::s_ClassInfo))
              : nullptr;
    if (!player)
        return false;
    mPlayer = player->mPlayer;
    SetCameraBoomParams(player);
    mData.mfFieldOfView = mPlayer.mfFieldOfView * Qorv::kRadiansPerDegree;
    return true;
}

bool CCameraAvatar::SetCameraParamsByName(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry && name ? registry->GetObjectByName(name) : nullptr;
    auto* block =
        named ? static_cast<CParamBlockCameraPlayer*>(named->GetAs(&CParamBlockCameraPlayer::s_ClassInfo)) : nullptr;
    return block && SetCameraParams(block);
}

void CCameraAvatar::SetPlayerAvatar(CGameOidAvatar* avatar)
{
    mpAvatar = avatar;
    mpSubject = avatar;
    SnapBehindAvatar();
}

void CCameraAvatar::SnapBehindAvatar()
{
    if (!mpAvatar)
        return;
    // The avatar's chest height, as the on-foot alien's camera point.
    Qorv::Vector3 lookAt;
    mpAvatar->GetProvidedPos(lookAt);
    lookAt.y += 1.0f;
    Qorv::Quat rotation;
    mpAvatar->GetProvidedRot(rotation);
    Qorv::Vector3 forward;
    Qorv::QuatTransformVector(forward, Qorv::Vector3(0.0f, 0.0f, 1.0f), rotation);
    const float yaw = std::atan2(forward.x, forward.z);

    mData.mLookAt = lookAt;
    mLastLookAt = lookAt;
    mData.mPosition = lookAt - Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
    mBoomYaw.Snap(yaw);
}

void CCameraAvatar::ComputeBaseBoomAngles(float& yaw, float& pitch)
{
    if (mbTurningDisallowed)
    {
        yaw = mBoomYaw.GetValue();
        pitch = mSubjectPitch.GetValue();
        return;
    }
    CCameraBoom::ComputeBaseBoomAngles(yaw, pitch);
}

void CCameraAvatar::CameraCastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out,
                                  unsigned int groupKey, unsigned int layer)
{
    out = SCameraRayOutput();
    CameraAvatarRayHits hits;
    if (!ISect::CastRayCollect(from, to, CollisionShapes::FilterInfo(layer, groupKey), nullptr, hits) || !hits.mbHit ||
        !hits.mHit.mpKitBody)
        return;
    out.mfHitFraction = hits.mHit.mfFraction;
    out.mNormal = hits.mHit.mNormal;
    out.mpRootCollidable = hits.mHit.mpKitBody;
}

void CCameraAvatar::Manage(float dt)
{
    if (!mpAvatar || !mpAvatar->IsActive())
        return;
    CCameraBoom::Manage(dt);
}
