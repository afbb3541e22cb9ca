/*
 * Steers a boom camera behind a player's avatar, turning pointer, stick or tilt input into yaw and
 * pitch by rules that differ for the alien, the saucer and the mech. An update settles the control
 * weights first, then the saucer's anchor, the boom and the attention point, and ends with the
 * lift above water. The angle rules scale their steering by weights kept in the local player and
 * record there whether the pointer was valid, which the weight step reads back. Tuning is copied
 * from a parameter block, while the fixed zone sizes are statics shared between cameras.
 */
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
#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "framework/camera/CView.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/QexPhysics.h"
#include "platform/Log.h"

#include <algorithm>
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
// Offsets count from the start of the whole block, through its mPlayer member, because the list
// writes into the block and not into the tuning struct alone.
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
    // Returns the fraction of the closest accepted hit, which a rejected hit leaves unchanged.
    // With 0.6 held, an invisible wall at 0.3 still returns 0.6, and a solid wall at 0.4 then
    // returns 0.4.
    float AddRayHit(const ISectRayHit& hit) override
    {
        // The cheap distance test comes first, so owner and material are looked up just for nearer
        // hits. On a tie the earlier hit stays.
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
        // A hit may carry the engine's body or just the physics kit's, which is mapped back to the
        // engine's.
        const CGameRigidBody* body =
            hit.mpBody ? hit.mpBody
                       : CGameRigidBody::FromKitBody(static_cast<const Qorv::PhysicsKit::Body*>(hit.mpKitBody));
        // A prop decides for itself, whatever its material; the material test below is for
        // everything else.
        CRigidBodyOwner* owner = body ? body->GetOwner() : nullptr;
        // AI actors are props of a body owner type of their own.
        if (auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr)
            return prop->CollidesWithCamera();
        // A hit without a material counts as solid and stops the camera.
        const CCollisionMaterial* material = ISect::GetHitMaterial(hit);
        if (!material)
            return true;
        const int id = material->GetId();
        return id != QexPhysics::GetInvisibleWallMaterialID() && id != QexPhysics::GetInvisibleBoundaryMaterialID();
    }
};

// The subject as the on-foot alien, or null.
CGameOidZeth* cameraAvatarZeth(CGameOidLocalAvatar& avatar)
{
    return static_cast<CGameOidZeth*>(avatar.GetAs(&CGameOidZeth::s_ClassInfo));
}

// The alien's psychokinesis target position, when the subject is the alien and has one.
bool cameraAvatarPKTarget(CGameOidLocalAvatar& avatar, Qorv::Vector3& out)
{
    const CGameOidZeth* zeth = cameraAvatarZeth(avatar);
    const CGameOidProp* target = zeth ? zeth->GetPKTarget() : nullptr;
    if (!target)
        return false;
    // Written on success only; on false the caller's vector is untouched.
    target->GetProvidedPos(out);
    return true;
}

// The subject is the alien carrying something with psychokinesis.
bool cameraAvatarCarrying(CGameOidLocalAvatar& avatar)
{
    const CGameOidZeth* zeth = cameraAvatarZeth(avatar);
    return zeth && zeth->GetFlagsB().mbPKCarrying;
}

} // namespace

CRuntimeTypeInfo CCameraAvatar::s_ClassInfo("CCameraAvatar");

// These sizes hold until a world block is applied, and again for good if none ever is.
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

namespace {

// The active zone sizes of the control modes come with the level's world block.
void cameraTakeWorldParams(const CParamBlockWorld::SApplied& applied)
{
    CCameraAvatar::SetCameraControlModeParameters(applied.mfBasicHorizontalAZSize, applied.mfBasicVerticalAZSize,
                                                  applied.mfAdvancedHorizontalAZSize, applied.mfAdvancedVerticalAZSize);
}
// The variable exists for its initializer: the hook is added during static initialization, before
// any level can apply its world block.
[[maybe_unused]] const bool sbCameraWorldParamsHook = CParamBlockWorld::AddAppliedHook(&cameraTakeWorldParams);

} // namespace

CCameraAvatar::CCameraAvatar()
{
    // Position and look-at differ, so there is a view direction even before an avatar is set.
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
    // A block of another class gives null from GetAs, so the test below covers both a null and a
    // foreign block before anything is written.
    const auto* player =
        block ? static_cast<const CParamBlockCameraPlayer*>(block->GetAs(&CParamBlockCameraPlayer::s_ClassInfo))
              : nullptr;
    if (!player)
        return false;
    // The tuning is copied by value: later edits to the block reach this camera only when it takes
    // the block again.
    mPlayer = player->mPlayer;
    SetCameraBoomParams(player);
    // mPlayer keeps the degrees and just the view data gets radians: 80 degrees become about
    // 1.396.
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

void CCameraAvatar::SetPlayerAvatar(CGameOidLocalAvatar* avatar)
{
    // The handle must be stored before the snap, which finds the avatar through it. With null the
    // handle is 0, and the snap returns early and leaves the view where it was.
    muAvatarHandle = avatar ? avatar->GetHandle() : 0;
    _setSubject(avatar, avatar);
    SnapBehindAvatar();
}

CGameOidLocalAvatar* CCameraAvatar::GetPlayerAvatar() const
{
    return ObjectHandleAs<CGameOidLocalAvatar>(muAvatarHandle);
}

void CCameraAvatar::SnapBehindAvatar()
{
    if (!GetPlayerAvatar())
        return;
    Qorv::Vector3 lookAt;
    float yaw = 0.0f;
    GetPlayerAvatar()->GetCameraLookAtAndYaw(lookAt, yaw);
    mData.mLookAt = lookAt;
    mLastLookAt = lookAt;
    // Yaw 0 faces along +Z, the same convention as the atan2(x, z) used for the psychokinesis
    // target. With a look-at of (0, 1, 0) and yaw 0 the camera stands at (0, 1, -1).
    mData.mPosition = lookAt - Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
    // Snapping rather than setting a target keeps the boom from swinging round from its old yaw.
    // The subject pitch is not reset here.
    mBoomYaw.Snap(yaw);
}

// ---- steering rules ----

float CCameraAvatar::EdgeSteering(float s, float zone, float factor, float weight, bool linear)
{
    // Written as a negated test so that a NaN zone also returns 0, and so that the division by the
    // zone below cannot meet a zero.
    if (!(zone > 0.0f))
        return 0.0f;
    float depth = 0.0f;
    float sign = 1.0f;
    // The low edge is tested first and wins where zones above 0.5 overlap. The depth is not
    // capped: a position below 0 steers harder than one on the edge itself.
    if (s < zone)
        depth = zone - s;
    else if (s > 1.0f - zone)
    {
        depth = s - (1.0f - zone);
        sign = -1.0f;
    }
    else
        return 0.0f;
    // Both curves reach zone * factor * weight at the screen's edge, but the square one starts
    // more gently. With zone 0.5 and s 0.25 the depth is 0.25: linear gives 0.25 and square 0.125,
    // each times factor and weight.
    return linear ? sign * depth * factor * weight : sign * (factor * weight / zone) * depth * depth;
}

namespace {

// Clamped into [lo, hi] without asking lo <= hi of level data: hi wins.
float cameraAvatarClamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

CCameraAvatar::SGroundPitchEdges CCameraAvatar::GroundPitchEdges(float p, float v, const SCameraPlayerTuning& tuning)
{
    // A maximum or minimum pitch of 0 would divide by zero: the edge stays at the zone.
    SGroundPitchEdges e;
    const float maxPitch = tuning.mfMaxPitch;
    const float minPitch = tuning.mfMinPitch;
    // At a pitch of exactly 0 this test and the one for p <= 0 both hold, so both pairs of edges
    // come from the sliding formulas.
    if (p >= 0.0f)
    {
        // Looking up slides the upper active edge down the screen, so the pointer can hold the
        // pitch from further down. With v 0.1 the edge is 0.1 at pitch 0, 0.5 at half the maximum
        // and 0.9 at the maximum, where the dead edge is 0.297.
        e.mfUpperActive = maxPitch != 0.0f ? cameraAvatarClamp(v + (p / maxPitch) * (1.0f - 2.0f * v), v, 1.0f - v) : v;
        e.mfUpperDead = kDeadEdgeShare * e.mfUpperActive;
    }
    else
    {
        e.mfUpperActive = v;
        e.mfUpperDead = tuning.mfUpperDeadZoneSize;
    }
    if (p <= 0.0f)
    {
        // The mirror of the upper edge: p and a negative minimum give a ratio from 0 to 1, which
        // moves the edge from 1 - v up to v. With v 0.1 it goes from 0.9 to 0.1.
        e.mfLowerActive = minPitch != 0.0f
                              ? cameraAvatarClamp((1.0f - v) + (p / minPitch) * (2.0f * v - 1.0f), v, 1.0f - v)
                              : 1.0f - v;
        // The share is measured from the bottom of the screen: an active edge at 0.1 puts the dead
        // edge at 1 - 0.33 * 0.9 = 0.703.
        e.mfLowerDead = 1.0f - kDeadEdgeShare * (1.0f - e.mfLowerActive);
    }
    else
    {
        e.mfLowerActive = 1.0f - v;
        e.mfLowerDead = 1.0f - tuning.mfLowerDeadZoneSize;
    }
    return e;
}

float CCameraAvatar::GroundPitch(float y, const SGroundPitchEdges& e, const SCameraPlayerTuning& tuning, float weight)
{
    const float maxPitch = tuning.mfMaxPitch;
    const float minPitch = tuning.mfMinPitch;
    // The dead bands are tested before the blends. A dead size from the block may exceed the
    // active edge, and then this return takes the whole band and the blend is skipped.
    if (y < e.mfUpperDead)
        return maxPitch * weight;
    if (y >= e.mfLowerDead)
        return minPitch * weight;
    // Inside each blend band its far edge lies strictly beyond y: no division by zero.
    if (y < e.mfUpperActive)
        return maxPitch * (e.mfUpperActive - y) / (e.mfUpperActive - e.mfUpperDead) * weight;
    if (y > e.mfLowerActive)
        return minPitch * (y - e.mfLowerActive) / (e.mfLowerDead - e.mfLowerActive) * weight;
    return 0.0f;
}

float CCameraAvatar::AltitudeBlend(float height, float referenceAltitude, float lowDistance, float highDistance)
{
    // With a reference of 20 and distances 1.75 and 17.25, the blend is 0 at 18.25 and 1 at 2.75.
    // A height of 10.5 gives -7.75 / -15.5 = 0.5.
    const float zero = referenceAltitude - lowDistance;
    const float one = referenceAltitude - highDistance;
    const float span = one - zero;
    // Equal distances leave no span to divide by, so the blend becomes a step: 1 below the
    // altitude, 0 at it and above.
    if (span == 0.0f)
        return height > zero ? 0.0f : (height < zero ? 1.0f : 0.0f);
    const float t = (height - zero) / span;
    return t > 0.0f ? std::min(t, 1.0f) : 0.0f; // NaN: 0
}

// ---- control readings ----

bool CCameraAvatar::_readPointer(const CLocalPlayer& player, float& x, float& y, bool& valuesValid) const
{
    const int index = player.GetLocalPlayerIndex();
    int px = 0;
    int py = 0;
    if (!ProtoControls::GetPointerValue(index, &px, &py))
        return false;
    const Qorv::Controls::Controller* pad = ProtoControls::GetController(index);
    const Qorv::Controls::PointerDevice* pointer = pad ? pad->Pointer() : nullptr;
    // A missing controller or pointer device counts as invalid values, though a position was still
    // read.
    valuesValid = pointer && pointer->ValuesAreValid();
    const CView* view = player.GetView();
    const float w = view ? view->GetViewport().z : 0.0f;
    const float h = view ? view->GetViewport().w : 0.0f;
    // The viewport's z and w serve as width and height. Without a view, or with an empty one, the
    // pointer is taken as centred.
    x = w > 0.0f ? static_cast<float>(px) / w : 0.5f;
    y = h > 0.0f ? static_cast<float>(py) / h : 0.5f;
    return true;
}

float CCameraAvatar::_readTurnValue(const CLocalPlayer& player, CPlayer::EAvatarMode mode) const
{
    const int index = player.GetLocalPlayerIndex();
    switch (mode)
    {
        case CPlayer::kAvatarModeUfo:
            return ProtoControls::UFOTurnLeftRight(index);
        case CPlayer::kAvatarModeGorbo:
            return ProtoControls::GorboTurnLeftRight(index);
        default:
            return ProtoControls::CameraLeftRight(index);
    }
}

// ---- angles ----

void CCameraAvatar::ComputeBaseBoomAngles(float& yaw, float& pitch)
{
    // Without a local player the caller's angles stay as they were passed in.
    CLocalPlayer* player = GetPlayerAvatar() ? GetPlayerAvatar()->GetLocalPlayer() : nullptr;
    if (!player)
        return;
    if (mbTurningDisallowed)
    {
        // Handing back the current angles makes the boom's target equal to where it already is, so
        // it holds still.
        yaw = mBoomYaw.GetValue();
        pitch = mSubjectPitch.GetValue();
        return;
    }
    switch (player->GetAvatarMode())
    {
        case CPlayer::kAvatarModeZeth:
            _computeAnglesForZeth(*player, yaw, pitch);
            break;
        case CPlayer::kAvatarModeUfo:
            _computeAnglesForUFO(*player, yaw, pitch);
            break;
        case CPlayer::kAvatarModeGorbo:
            _computeAnglesForGorbo(*player, yaw, pitch);
            break;
        default:
            break;
    }
}

void CCameraAvatar::_computeAnglesForZeth(CLocalPlayer& player, float& yaw, float& pitch)
{
    const float currentYaw = mBoomYaw.GetValue();
    const float currentPitch = mSubjectPitch.GetValue();
    // The locks come first and so also hold the view while a psychokinesis target is set.
    if (player.GetThrowLock() || mbCameraLock)
    {
        yaw = currentYaw;
        pitch = currentPitch;
        return;
    }
    if (player.GetCamera(CLocalPlayer::kCameraZethPKTarget) == this)
    {
        Qorv::Vector3 target;
        if (cameraAvatarPKTarget(*GetPlayerAvatar(), target))
        {
            Qorv::Vector3 from;
            GetPlayerAvatar()->GetProvidedPos(from);
            // For an offset of (3, 4, 0) the yaw is atan2(3, 0), a quarter turn, and the pitch
            // atan2(4, 3), about 0.93. This path returns before the clamp, so the block's pitch
            // limits do not apply to it.
            const Qorv::Vector3 d = target - from;
            yaw = std::atan2(d.x, d.z);
            pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
        }
        else
        {
            yaw = currentYaw;
            pitch = currentPitch;
        }
        return;
    }

    const int index = player.GetLocalPlayerIndex();
    float x = 0.5f;
    float y = 0.5f;
    bool valuesValid = true;
    if (_readPointer(player, x, y, valuesValid))
    {
        // A lost pointer is treated as centred, which gives no turn for zones up to 0.5, so its
        // stale position cannot keep the camera turning.
        if (ProtoControls::PointerIsLost(index))
        {
            x = 0.5f;
            y = 0.5f;
        }
        // _manageControlWeight reads this flag to start, or call off, the pointer's loss timer.
        player.mbPointerInvalid = !valuesValid;
    }
    else
    {
        // Maps the stick onto the same 0 to 1 scale as the pointer: a value of 1 becomes 0, in the
        // low zone, and so raises the yaw, while -1 becomes 1 and lowers it.
        x = 0.5f - 0.5f * _readTurnValue(player, CPlayer::kAvatarModeZeth);
        y = 0.5f;
        player.mbPointerInvalid = false;
    }

    // The block's own sizes stand for any control mode other than basic and advanced.
    float horizontalZone = mPlayer.mfHorizontalActiveZoneSize;
    float verticalZone = mPlayer.mfVerticalActiveZoneSize;
    if (seCameraControlMode == kCameraControlBasic)
    {
        horizontalZone = sfBasicHorizontalAZSize;
        verticalZone = sfBasicVerticalAZSize;
    }
    else if (seCameraControlMode == kCameraControlAdvanced)
    {
        horizontalZone = sfAdvancedHorizontalAZSize;
        verticalZone = sfAdvancedVerticalAZSize;
    }

    const float factor = mPlayer.mfHorizontalTurnFactor;
    const bool linear = mPlayer.mbLinearSpeedIncrease;
    const float control = player.mfControlWeight;
    // The pointer's loss fade weighs on the yaw only; the pitch below is scaled by the control
    // weight alone.
    const float turn = EdgeSteering(x, horizontalZone, factor, control * player.mfPointerTurnWeight, linear);
    yaw = currentYaw + cameraAvatarClamp(turn, -kMaxYawStep, kMaxYawStep);

    // In the air the pointer adds a step to the current pitch, so a centred one keeps it. On the
    // ground its height sets the pitch outright, and a control weight of 0 gives a pitch of 0.
    if (GetPlayerAvatar()->GetAvatarGroundState().IsAirborne())
        pitch = currentPitch + EdgeSteering(y, verticalZone, factor, control, linear);
    else
        pitch = GroundPitch(y, GroundPitchEdges(currentPitch, verticalZone, mPlayer), mPlayer, control);
    pitch = cameraAvatarClamp(pitch, mPlayer.mfMinPitch, mPlayer.mfMaxPitch);
}

void CCameraAvatar::_computeAnglesForUFO(CLocalPlayer& player, float& yaw, float& pitch)
{
    const CGameOidUfo* ufo = _ufo();
    // When locked, the yaw follows the saucer's own and the pitch is held, so altitude no longer
    // tilts the boom.
    if (mbCameraLock || mPlayer.mbLockBehindTarget)
    {
        yaw = GetPlayerAvatar()->GetYaw();
        pitch = mSubjectPitch.GetValue();
        return;
    }
    // Tilt steering has no pointer to lose, so the flag is cleared and the loss timer cannot run
    // on from another mode.
    player.mbPointerInvalid = false;
    const float s = 0.5f + 0.5f * -_readTurnValue(player, CPlayer::kAvatarModeUfo);
    yaw = mBoomYaw.GetValue() + EdgeSteering(s, mPlayer.mfHorizontalActiveZoneSize, mPlayer.mfHorizontalTurnFactor,
                                             player.mfControlWeight * player.mfPointerTurnWeight,
                                             mPlayer.mbLinearSpeedIncrease);
    // The pitch comes from altitude and not from input: the minimum at blend 0, the maximum at
    // blend 1.
    const float t = ufo ? _ufoAltitudeBlend(*ufo) : 0.0f;
    pitch = mPlayer.mfMinPitch + t * (mPlayer.mfMaxPitch - mPlayer.mfMinPitch);
}

void CCameraAvatar::_computeAnglesForGorbo(CLocalPlayer& player, float& yaw, float& pitch)
{
    if (mbCameraLock || mPlayer.mbLockBehindTarget)
    {
        // Uses the facing yaw, where the saucer's rule uses the plain yaw.
        yaw = GetPlayerAvatar()->GetFacingYaw();
        pitch = mSubjectPitch.GetValue();
        return;
    }
    player.mbPointerInvalid = false;
    const float s = 0.5f + 0.5f * -_readTurnValue(player, CPlayer::kAvatarModeGorbo);
    // Only the yaw is written on this path; the pitch keeps the value the caller passed in.
    yaw = mBoomYaw.GetValue() + EdgeSteering(s, mPlayer.mfHorizontalActiveZoneSize, mPlayer.mfHorizontalTurnFactor,
                                             player.mfControlWeight * player.mfPointerTurnWeight,
                                             mPlayer.mbLinearSpeedIncrease);
}

// ---- the saucer's altitude blend ----

const CGameOidUfo* CCameraAvatar::_ufo() const
{
    return GetPlayerAvatar() ? static_cast<const CGameOidUfo*>(GetPlayerAvatar()->GetAs(&CGameOidUfo::s_ClassInfo)) : nullptr;
}

float CCameraAvatar::_ufoAltitudeBlend(const CGameOidUfo& ufo) const
{
    Qorv::Vector3 pos;
    ufo.GetProvidedPos(pos);
    return AltitudeBlend(pos.y, ufo.GetReferenceAltitude(), mPlayer.mfBlendLowAltitude, mPlayer.mfBlendHighAltitude);
}

float CCameraAvatar::GetBoomLength()
{
    const CGameOidUfo* ufo = _ufo();
    if (!ufo)
        return CCameraBoom::GetBoomLength();
    // The blend grows as the saucer sinks below its reference altitude, so the boom is shortest
    // near that altitude and longest far below it. Lengths 5 and 15 at blend 0.5 give 10, plus the
    // shift.
    const float t = _ufoAltitudeBlend(*ufo);
    // Measured from the anchor slid along the boom, as the boom's own length is.
    return mPlayer.mfMinBoomLength + t * (mPlayer.mfMaxBoomLength - mPlayer.mfMinBoomLength) + mfAnchorShift;
}

float CCameraAvatar::GetCameraPitch()
{
    const CGameOidUfo* ufo = _ufo();
    if (!ufo)
        return CCameraBoom::GetCameraPitch();
    const float t = _ufoAltitudeBlend(*ufo);
    return mPlayer.mfMinCameraPitch + t * (mPlayer.mfMaxCameraPitch - mPlayer.mfMinCameraPitch);
}

void CCameraAvatar::_manageAnchorOffset()
{
    const CGameOidUfo* ufo = _ufo();
    // For other avatars the anchor offset set elsewhere is left alone.
    if (!ufo)
        return;
    const float t = _ufoAltitudeBlend(*ufo);
    _setAnchorOffset(mPlayer.mMinAnchorOffset + (mPlayer.mMaxAnchorOffset - mPlayer.mMinAnchorOffset) * t);
}

// ---- control weight ----

void CCameraAvatar::_manageControlWeight(float dt)
{
    CLocalPlayer* player = GetPlayerAvatar() ? GetPlayerAvatar()->GetLocalPlayer() : nullptr;
    if (!player)
        return;
    // The weight is still 0 in the update where the freeze runs out. From the next one it climbs
    // by 0.5 a second, so full control is back after two seconds.
    if (player->mfCameraControlFreezeTime > 0.0f)
    {
        player->mfCameraControlFreezeTime = std::max(0.0f, player->mfCameraControlFreezeTime - dt);
        player->mfControlWeight = 0.0f;
    }
    else
        player->mfControlWeight = std::min(1.0f, player->mfControlWeight + kControlWeightRate * dt);

    const int index = player->GetLocalPlayerIndex();
    if (!player->mbPointerInvalid)
    {
        // The pointer is recovered only if this step hid it, so one lost for another reason stays
        // lost.
        if (player->GetCameraHidPointer())
        {
            ProtoControls::RecoverPointer(index);
            player->SetCameraHidPointer(false);
        }
        player->mbPointerTurnStarted = false;
        player->mfPointerTurnWeight = 1.0f;
        return;
    }
    // The first invalid update only starts the timer, at full weight. Whether the alien is
    // carrying is looked at just this once, so picking something up later does not lengthen the
    // time.
    if (!player->mbPointerTurnStarted)
    {
        player->mbPointerTurnStarted = true;
        player->mfPointerLossTimer = cameraAvatarCarrying(*GetPlayerAvatar()) ? kPointerLossTimeCarrying : kPointerLossTime;
        player->mfPointerTurnWeight = 1.0f;
        return;
    }
    player->mfPointerLossTimer = std::max(0.0f, player->mfPointerLossTimer - dt);
    // Over the last second the timer itself is the weight: 0.4 seconds left gives 0.4. Of the
    // usual two seconds the first therefore steers at full strength.
    if (player->mfPointerLossTimer < 1.0f)
        player->mfPointerTurnWeight = player->mfPointerLossTimer;
    if (player->mfPointerLossTimer > 0.0f)
        return;
    player->mfPointerTurnWeight = 0.0f;
    // The flag is set only when the pointer is lost here, which is what lets the recovery above
    // tell its own loss from another's.
    if (!ProtoControls::PointerIsLost(index))
    {
        ProtoControls::LosePointer(index);
        player->SetCameraHidPointer(true);
    }
}

// ---- the tick ----

void CCameraAvatar::_keepAboveWater()
{
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    if (!water)
        return;
    Qorv::Vector3 pos;
    // Needs an avatar, which Manage has tested for at its start.
    GetPlayerAvatar()->GetProvidedPos(pos);
    // The avatar must be at or below the surface at its own place; on dry ground or above the
    // water the camera is left alone.
    if (pos.y > water->GetWaterHeight(pos.x, pos.z))
        return;
    Qorv::Vector3& camera = mData.mPosition;
    // The height is taken again under the camera, as the surface may differ there. With it at 10,
    // a camera at 9 or at 11.95 goes to 11.9, and one at 12 stays.
    const float surface = water->GetWaterHeight(camera.x, camera.z);
    if (camera.y - surface < kWaterClearance)
        camera.y = surface + kWaterLift;
}

void CCameraAvatar::CameraCastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out,
                                  unsigned int groupKey, unsigned int layer)
{
    // Cleared first, so that a miss leaves the defaults and nothing from an earlier cast.
    out = SCameraRayOutput();
    CameraAvatarRayHits hits;
    // FilterInfo takes the layer before the group key, the reverse of this method's parameters. A
    // hit without a physics kit body is reported as a miss, since the output has to name one.
    if (!ISect::CastRayCollect(from, to, CollisionShapes::FilterInfo(layer, groupKey), nullptr, hits) || !hits.mbHit ||
        !hits.mHit.mpKitBody)
        return;
    out.mfHitFraction = hits.mHit.mfFraction;
    out.mNormal = hits.mHit.mNormal;
    out.mpRootCollidable = hits.mHit.mpKitBody;
}

void CCameraAvatar::Manage(float dt)
{
    if (!GetPlayerAvatar() || !GetPlayerAvatar()->IsActive())
        return;
    // Comes before the boom, so that angles computed after it in this update use the fresh
    // weights. The validity flag it reads is the one left by the last angle computation.
    _manageControlWeight(dt);
    _manageAnchorOffset();
    CCameraBoom::Manage(dt);
    Qorv::Vector3 attention;
    // When the avatar has no attention point, the previous target stays.
    if (GetPlayerAvatar()->GetCameraAttentionPoint(attention))
        mAttentionPoint.SetTarget(attention);
    // Runs last, so that nothing else in this update moves the camera after the lift.
    _keepAboveWater();
}
