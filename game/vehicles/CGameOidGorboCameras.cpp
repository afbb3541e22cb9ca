// The driven mech's cameras (walking, running, carrying, the heat beam and
// a fixed shot for the belch and the wind breaker), its model fading out as
// the camera comes close, the render-time step that places the eye glow and
// keeps the exit prompt up, and the eye glow it is made with.
#include "game/vehicles/CGameOidGorbo.h"

#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/ObjectReference.h"
#include "game/hud/CHudPromptManager.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CLocalPlayer.h"
#include "game/vehicles/CGorboEyeGlowMesh.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "platform/Log.h"

namespace {

// Shadow proxies and decal rays: what the special shot must see through.
constexpr uint32_t kCamsShotRayLayer = 23;
// The model's alpha moves by at most this much a tick, whatever the tick's length.
constexpr int kCamsAlphaStep = 10;

} // namespace

// ---- cameras ----

void CGameOidGorbo::_switchCam(int type, float time, bool forced)
{
    // Without a local player the request is dropped. In the calls below a time of 0 goes with the
    // cuts and -1 with the other switches.
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SwitchCam(static_cast<CLocalPlayer::EPlayerCameraType>(type), time, forced);
}

int CGameOidGorbo::_currentCameraType() const
{
    const CLocalPlayer* player = GetLocalPlayer();
    return player ? player->GetCurrentCameraType() : CLocalPlayer::kCameraNone;
}

// False without a local player, in which case out is not written; the near fade then aims for full
// opacity instead of measuring a distance.
bool CGameOidGorbo::_avatarCameraPos(Qorv::Vector3& out) const
{
    const CLocalPlayer* player = GetLocalPlayer();
    return player && player->GetAvatarCameraPos(out);
}

void CGameOidGorbo::_snapCamera(int type)
{
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SnapAvatarCamera(static_cast<CLocalPlayer::EPlayerCameraType>(type));
}

void CGameOidGorbo::_unlockCamera(int type)
{
    if (CLocalPlayer* player = GetLocalPlayer())
        player->UnlockAvatarCamera(static_cast<CLocalPlayer::EPlayerCameraType>(type));
}

// The first match wins: leaving the mech, the heat beam, the fixed shot, something held or being
// thrown, and last walking or running. A belch whose shot is blocked falls through, so it gets a
// throw camera with a prop in hand and a movement camera otherwise.
void CGameOidGorbo::_updateCameras()
{
    if (!mpParams)
        return;
    // The blocked flag holds the result of the last ray cast by _manageSpecialAttackCam, so it is
    // as fresh as that method's last run.
    const bool specialShot = mpParams->mbUseSpecialAttackCam && !mbSpecialCamBlocked;
    if (mFlags.mbExitStarted)
        _switchCam(CLocalPlayer::kCameraTransition, -1.0f, true);
    else if (mFlags.mbHeatBeamActive)
        _switchCam(CLocalPlayer::kCameraGorboHeatBeam, -1.0f, true);
    else if ((mFlags.mbBelchActive || mFlags.mbWindBreakerActive) && specialShot)
        _switchCam(CLocalPlayer::kCameraTransition, 0.0f, true);
    else if ((mFlags.mbGrabObject && mFlags.mbGrabbedProp) || mFlags.mbCarrying || mFlags.mbThrowing)
        _switchCam(mbBossCam ? CLocalPlayer::kCameraGorboBossThrow : CLocalPlayer::kCameraGorboThrow, -1.0f, true);
    else
        _switchMovementCam();
}

void CGameOidGorbo::_switchMovementCam()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_switchMovementCam");
    if (!mpParams)
        return;
    // Strictly above the switch speed counts as running; at exactly that speed the walk camera
    // stays.
    if (mfSpeed > mpParams->mfWalkRunCameraSwitchSpeed)
    {
        _switchCam(mbBossCam ? CLocalPlayer::kCameraGorboBossRun : CLocalPlayer::kCameraGorboRun, -1.0f, true);
        return;
    }
    const CLocalPlayer::EPlayerCameraType walk =
        mbBossCam ? CLocalPlayer::kCameraGorboBossWalk : CLocalPlayer::kCameraGorboWalk;
    // Back from the fixed shot the boom cuts in where it is, without re-aiming.
    if (_currentCameraType() == CLocalPlayer::kCameraTransition)
        _switchCam(walk, 0.0f, false);
    else
        _switchCam(walk, -1.0f, true);
}

// Turns the tuning block's eye and look-at points by the mech's yaw and casts a ray from one to
// the other. A hit marks the shot as blocked and leaves the player's previous shot alone; a free
// line clears the mark and hands over the new shot. The switch itself is left to _updateCameras.
void CGameOidGorbo::_manageSpecialAttackCam()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_manageSpecialAttackCam");
    // The blocked flag keeps its old value here, which has no effect on the camera choice:
    // _updateCameras tests the same tuning switch.
    if (!mpParams || !mpParams->mbUseSpecialAttackCam)
        return;
    Qorv::Vector3 eye;
    Qorv::Vector3 lookAt;
    _pointInFrame(mfYaw, mpParams->mSpecialAttackCamPos, eye);
    _pointInFrame(mfYaw, mpParams->mSpecialAttackCamTarg, lookAt);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    if (ISect::DoRayISect(eye, lookAt, hit, normal, nullptr, CollisionShapes::FilterInfo(kCamsShotRayLayer, 0)))
    {
        mbSpecialCamBlocked = true;
        return;
    }
    mbSpecialCamBlocked = false;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SetTransitionCameraShot(eye, lookAt);
}

// ---- fading near the camera ----

void CGameOidGorbo::_handleAlphaFadingNearCamera()
{
    // Opaque is the goal unless a distance can be measured, so during a hatch transition, or with
    // no camera position, a faded mech comes back into view.
    int target = 255;
    Qorv::Vector3 camera;
    if (!mFlags.mbHatchTransition && mpParams && _avatarCameraPos(camera))
        target = NearFadeAlpha(Qorv::VectorLength(mPosition - camera), mpParams->mfNearFadeDistance,
                               mpParams->mfFarFadeDistance);
    // Steps towards the target and lands on it once it is within one step, so it cannot swing
    // around it. From 255 to a target of 100, fifteen ticks lead down to 105, and the sixteenth
    // sets 100.
    int alpha = muModelAlpha;
    if (alpha > target + kCamsAlphaStep)
        alpha -= kCamsAlphaStep;
    else if (alpha < target - kCamsAlphaStep)
        alpha += kCamsAlphaStep;
    else
        alpha = target;
    muModelAlpha = static_cast<unsigned char>(alpha);
    if (mpAnimOb)
        mpAnimOb->SetAlpha(muModelAlpha);
    if (CAnimObject* antenna = mpAntenna ? mpAntenna->GetAnimOb() : nullptr)
        antenna->SetAlpha(0);
    // A held prop takes the mech's alpha, or it would stay solid in front of the camera while the
    // hand holding it fades.
    if (CAnimObject* carried = mpCarriedProp ? mpCarriedProp->GetAnimOb() : nullptr)
        carried->SetAlpha(muModelAlpha);
}

// ---- render time ----

void CGameOidGorbo::PreRenderUpdate(float dt)
{
    // The respawn advances only while the avatar is dead. When it reports true, the knock-out and
    // melee state are cleared so that they don't outlast the death.
    if (IsAvatarDead() && UpdateRespawn(dt))
    {
        mFlags.mbKnockedOut = false;
        if (!mFlags.mbDischarged)
            _retractAntenna();
        _clearMeleeState();
    }
    _updateAntenna(dt);
    _placeEyeGlow();
    // The prompt manager may not exist at this point, so each use below checks the pointer.
    CHudPromptManager* prompts = CHudPromptManager::HasInstance() ? CHudPromptManager::Instance() : nullptr;
    if (IsActive())
    {
        // The prompt is asked for again on each active update and hidden as soon as the player's
        // prompts are turned off. The branch for an inactive mech hides it as well, so it doesn't
        // linger after the pilot has left.
        const CLocalPlayer* player = GetLocalPlayer();
        if (prompts && player && player->ArePromptsShown())
            prompts->DisplayRightPrompt(CHudPromptManager::kRightPromptExitGorbo);
        else if (prompts)
            prompts->HideRightPrompt(CHudPromptManager::kRightPromptExitGorbo);
        RefreshMinimap();
    }
    else if (prompts)
        prompts->HideRightPrompt(CHudPromptManager::kRightPromptExitGorbo);
}

// ---- the eye glow ----

void CGameOidGorbo::_initEyeGlow()
{
    // Drops a glow made earlier, so running this twice leaves one mesh and not two.
    _destroyEyeGlow();
    auto* archetype = mpParams ? ObjectReferenceAs<CGorboEyeGlowMeshArchtype>(mpParams->mpEyeGlowMeshArch) : nullptr;
    if (!archetype)
        return;
    CVisual* visual = archetype->MakeVisual();
    mpEyeGlow = visual ? static_cast<CGorboEyeGlowMesh*>(visual->GetAs(&CGorboEyeGlowMesh::s_ClassInfo)) : nullptr;
    if (!mpEyeGlow)
    {
        // A visual of another class can't be used as the glow and has no other owner here, so it
        // is destroyed.
        if (visual)
            CVisual::DestroyObject(visual);
        Qorv::Log::Warning("Gorbo", "the eye glow's mesh did not load: the eyes stay dark");
        return;
    }
    // Rotation then offset, in the jaw bone's frame.
    Qorv::Quat rot;
    Qorv::QuatFromEuler(rot, mpParams->mEyeGlowRotation);
    Qorv::QuatToMatrix(mEyeGlowTransform, rot);
    // The offset goes in the fourth row, where this matrix layout keeps its translation;
    // _placeEyeGlow relies on that when it multiplies by the jaw's matrix on the right.
    mEyeGlowTransform(3, 0) = mpParams->mEyeGlowOffset.x;
    mEyeGlowTransform(3, 1) = mpParams->mEyeGlowOffset.y;
    mEyeGlowTransform(3, 2) = mpParams->mEyeGlowOffset.z;
    mEyeGlowTransform(3, 3) = 1.0f;
}

void CGameOidGorbo::_destroyEyeGlow()
{
    if (mpEyeGlow)
        CVisual::DestroyObject(mpEyeGlow);
    mpEyeGlow = nullptr;
}

void CGameOidGorbo::_placeEyeGlow()
{
    if (!mpEyeGlow || !mpAnimOb || !mpParams)
        return;
    Qorv::Matrix4 jaw;
    _boneMatrixOrFrame(mpParams->miBoneIdxJaw, jaw); // without a jaw the glow keeps to the mech's frame
    // The glow's own transform comes first and the jaw's second, so the offset turns with the jaw.
    // Swapped, the offset would be applied along the outer frame's axes.
    const Qorv::Matrix4 m = Qorv::MatrixProduct(mEyeGlowTransform, jaw);
    Qorv::Vector3 pos;
    Qorv::Vector3 scale;
    Qorv::Quat rot;
    // The scale is split off and dropped: the mesh is given position and rotation alone.
    Qorv::MatrixBreakdown(pos, scale, rot, m);
    mpEyeGlow->SetControlPosRot(pos, rot);
}
