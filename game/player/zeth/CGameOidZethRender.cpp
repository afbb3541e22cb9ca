// The alien's per-frame and per-camera side: the shield that flashes on a
// hit, the fade near its own camera, the marker over each alien when two
// play, the camera its state asks for, its head and attention points, the
// blips it puts on the minimaps and what an EMP switches on and off.
#include "game/player/zeth/CGameOidZeth.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"
#include "framework/object/CGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/player/CCameraAvatar.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CWeapon.h"

namespace {

// The shield models share meshes and shaders with the tuning's.
constexpr unsigned int kZethShieldCloneOptions = Qorv::RenderObject::kCloneShareMeshes;
// Length of the fade that ShieldFlashAlpha computes. It is separate from the duration of
// mShieldFlashTimer, so a change to one has to be matched in the other.
constexpr float kZethShieldFlashSeconds = 0.5f;
// Must match the name of the group in the level data. If no group has it, _setupMinimap goes
// through no pads and adds no landing zones.
const char* const kZethLandingGroupName = "UFOLandingPositions";

// The translation sits in row 3 of the matrix. The other elements stay as they are, so the
// shields, which start from the identity, follow the alien's position but do not turn with it.
void zethRenderSetTranslation(Qorv::Matrix4& m, const Qorv::Vector3& pos)
{
    m(3, 0) = pos.x;
    m(3, 1) = pos.y;
    m(3, 2) = pos.z;
}

} // namespace

// ---- shield ----

void CGameOidZeth::_shieldInitialize()
{
    // The three arrays run in parallel: index 0 is the front shield and index 1 the back one, so
    // both go through the same steps.
    Qorv::RenderObject* const models[2] = {mpParams ? mpParams->mpShieldFront : nullptr,
                                           mpParams ? mpParams->mpShieldBack : nullptr};
    Qorv::Matrix4* const matrices[2] = {&mShieldFrontMatrix, &mShieldBackMatrix};
    Qorv::GfxObject** const shields[2] = {&mpShieldFront, &mpShieldBack};
    for (int i = 0; i < 2; ++i)
    {
        *matrices[i] = Qorv::Matrix4::IDENTITY;
        // An earlier shield is freed before it is replaced, so the method can run again. The
        // pointers must therefore be null or own a shield before the first call.
        delete *shields[i];
        *shields[i] = nullptr;
        // Without a model in the tuning that shield is simply absent.
        Qorv::RenderObject* copy = models[i] ? Qorv::RenderObject::Clone(models[i], kZethShieldCloneOptions) : nullptr;
        if (!copy)
            continue;
        auto* shield = new Qorv::GfxObject();
        // The shield is given the address of the member matrix. PreRenderUpdate later moves the
        // shield by writing to that matrix, without another SetMatrix call.
        shield->SetMatrix(matrices[i]);
        shield->SetNumLods(1);
        shield->SetObjectForLod(0, copy);
        // Hidden from the start; PreRenderUpdate clears the flag while a flash runs and sets it
        // again afterwards.
        shield->SetFlags(Qorv::GfxObject::kFlagHidden);
        *shields[i] = shield;
    }
}

// Only starts the timer and the sound. The picture follows from PreRenderUpdate, which reads the
// timer each frame, so a missing sound does not stop the flash.
void CGameOidZeth::FlashShield()
{
    mShieldFlashTimer.Start();
    if (auto* sound = mpParams ? ObjectReferenceAs<CSoundArchetype>(mpParams->mpShieldHitSound) : nullptr)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

unsigned char CGameOidZeth::ShieldFlashAlpha(uint32_t elapsedMs)
{
    const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    // Falls in a straight line from opaque to invisible: 0 ms gives 255, 250 ms gives 127 (127.5
    // cut down) and 500 ms gives 0. The fade is defined for elapsed times within that half second.
    const int alpha = static_cast<int>(255.0f * (1.0f - seconds / kZethShieldFlashSeconds));
    return static_cast<unsigned char>(alpha & 0xFF);
}

// ---- per frame ----

void CGameOidZeth::PreRenderUpdate(float dt)
{
    // The phase grows by pi each second, so a full turn takes two seconds. It restarts from 0
    // instead of carrying the overshoot over, which keeps it between 0 and two pi.
    mfPKEffectPhase += Qorv::kPi * dt;
    if (mfPKEffectPhase > Qorv::kTwoPi)
        mfPKEffectPhase = 0.0f;
    if (mFlagsB.mbPKCarrying && miPKAbility == kPKAbilityCarry && mpPKSlamTarget)
        mpPKSlamTarget->PerFrameUpdate(dt);

    // The flash shows the shield fading out; a snatched body shows none.
    const bool flashing = mShieldFlashTimer.IsRunning() && !mFlagsB.mbInBodySnatch;
    const unsigned char alpha = flashing ? ShieldFlashAlpha(mShieldFlashTimer.GetElapsedMs()) : 255;
    // The matrices follow the alien even while the shields are hidden, so a flash appears at the
    // right place in its first frame.
    zethRenderSetTranslation(mShieldFrontMatrix, mPosition);
    zethRenderSetTranslation(mShieldBackMatrix, mPosition);
    for (Qorv::GfxObject* shield : {mpShieldFront, mpShieldBack})
    {
        if (!shield)
            continue;
        if (flashing)
        {
            shield->ClearFlags(Qorv::GfxObject::kFlagHidden);
            // Blending is on only below full opacity; at the very start of a flash, alpha 255
            // draws the shield as a solid model.
            shield->SetBlendEnabled(alpha < 255, alpha);
        }
        else
        {
            shield->SetFlags(Qorv::GfxObject::kFlagHidden);
        }
        shield->PerFrameUpdate(dt);
    }

    if (mpAnimOb)
    {
        Qorv::Vector3 normal = mGroundState.mGroundNormal;
        mpAnimOb->SetShadowBlobAltitudeAndNormal(mGroundState.mfHeightAboveGround, normal);
    }

    // The same test guards the drawing in Render, so the marker is placed in the frames in which
    // it is shown. The block reads mpParams unchecked, so a marker needs its parameter block to be
    // present.
    if (mpPlayerMarker && _numLocalPlayers() > 1)
    {
        Qorv::Vector3 head;
        _getZethHeadPosition(head);
        mpPlayerMarker->SetPos(head + mpParams->mPlayerMarkerOffset);
        const CLocalPlayer* player = GetLocalPlayer();
        // Only local player index 1 gets the second colour; index 0, and an alien without a
        // player, get the first. The colour is kept in a member because the shader is handed its
        // address, which has to stay valid after this method returns.
        mMarkerColor = player && player->GetLocalPlayerIndex() == 1 ? mpParams->mPlayer2Color : mpParams->mPlayer1Color;
        if (Qorv::GfxObject* gfx = mpPlayerMarker->GetGfxObject())
            gfx->SetEffectShader(&CConstantColorShader::GetInstance(), &mMarkerColor);
        mpPlayerMarker->PreRenderUpdate(dt);
    }

    // Cameras and minimap belong to the active avatar. An alien that is not active must leave them
    // alone, or it would switch the player's camera away from the avatar in use.
    if (IsActive())
    {
        if (GameState::IsPaused())
            _clearZethSelectMode();
        _updateCameras();
        RefreshMinimap();
    }
}

void CGameOidZeth::Render()
{
    if (mpShieldFront)
        mpShieldFront->Render();
    if (mpShieldBack)
        mpShieldBack->Render();
    if (mpPlayerMarker && _numLocalPlayers() > 1)
        mpPlayerMarker->Render();
    if (mpCurrentWeapon)
        mpCurrentWeapon->Render();
    // The slam marker shows where a carried object would land.
    if (mFlagsB.mbPKCarrying && miPKAbility == kPKAbilityCarry && mpPKSlamTarget)
        mpPKSlamTarget->Render();
}

// ---- fading near the camera ----

void CGameOidZeth::PerCameraPreRender(Qorv::Camera& camera)
{
    _handleAlphaFadingNearCamera(camera);
}

void CGameOidZeth::_handleAlphaFadingNearCamera(Qorv::Camera& camera)
{
    CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    const CLocalPlayer::EPlayerCameraType type = player->GetCurrentCameraType();
    CCamera* current = type == CLocalPlayer::kCameraNone ? nullptr : player->GetCamera(type);
    const bool avatarCamera = current && current->GetAs(&CCameraAvatar::s_ClassInfo);
    const CView* view = player->GetView();
    const LCamera* lcamera = view ? view->GetLCamera() : nullptr;
    // This runs once per camera, including the other player's, so the engine camera is compared by
    // address to find out whether it belongs to this alien's own player.
    const bool own = lcamera && lcamera->GetEngineCamera() == &camera;

    if (own && avatarCamera)
    {
        const float distance = Qorv::VectorLength(mPosition - camera.GetPosition());
        // Body, jetpack and weapon get the same alpha, so they fade as one figure.
        const unsigned char alpha = NearFadeAlpha(distance, mpParams->mfNearFadeDistance, mpParams->mfFarFadeDistance);
        if (mpAnimOb)
            mpAnimOb->SetAlpha(alpha);
        if (CAnimObject* pack = mJetpackPresentation.GetModel())
            pack->SetAlpha(alpha);
        if (CMesh* weapon = mpCurrentWeapon ? mpCurrentWeapon->GetMesh() : nullptr)
            weapon->SetAlpha(alpha);
    }
    else if (mpAnimOb)
    {
        // The alpha is stored on the model and would carry over to the next camera, so the body is
        // made opaque again for a view that is not the alien's own avatar camera.
        mpAnimOb->SetAlpha(255);
    }

    // A stowed pack shows until its fold-in ends.
    CAnimObject* pack = mJetpackPresentation.GetModel();
    // Comes after the fade because it has to override the alpha set there; earlier, the fade would
    // make a stowed pack visible again.
    if (pack && mJetpackPresentation.GetState() == CZethJetpackPresentation::kStateStowed && pack->GetAnimIsDone())
        pack->SetAlpha(0);
}

// ---- camera and head ----

void CGameOidZeth::GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw)
{
    lookAt = mPosition + Qorv::Vector3(0.0f, 1.0f, 0.0f);
    const CLocalPlayer* player = GetLocalPlayer();
    // The yaw is picked in order: the view's yaw while facing the camera, then the direction to
    // the target, then the alien's own yaw. A case whose data is missing falls through to the
    // next.
    if (mFlagsB.mbFacingCamera && player && player->GetView())
    {
        yaw = player->GetView()->GetYaw();
        return;
    }
    const CGameOidAvatarTargeting* targeting = mFlagsB.mbPKMode ? mpPKTargeting : mpTargeting;
    const CGameOid* target = mFlagsB.mbFacingTarget && targeting ? targeting->GetTarget(0) : nullptr;
    if (target)
    {
        Qorv::Vector3 at;
        target->GetProvidedPos(at);
        const Qorv::Vector3 d(at.x - mPosition.x, 0.0f, at.z - mPosition.z);
        // The height difference was dropped above, so a target straight overhead leaves a zero
        // vector, which has no heading; yaw 0 is used for it.
        yaw = d.x == 0.0f && d.z == 0.0f ? 0.0f : Qorv::muGetYawFromHeadingVec(d);
        return;
    }
    yaw = mfYaw;
}

bool CGameOidZeth::GetCameraAttentionPoint(Qorv::Vector3& out) const
{
    // This is an offset from the alien, not a world position: mPosition is not added.
    out = Qorv::Vector3(0.0f, mpParams ? mpParams->mfTorsoHeight : 0.0f, 0.0f);
    return true;
}

void CGameOidZeth::_getZethHeadPosition(Qorv::Vector3& out) const
{
    int bone = mpParams ? mpParams->miBoneIdxHead : -1;
    // During a body snatch the head tag comes from the human, but it is looked up on the alien's
    // own mpAnimOb. A tag that is not found, or no model at all, gives the alien's position
    // instead.
    if (mFlagsB.mbInBodySnatch && mpSnatchedHuman)
        bone = mpSnatchedHuman->GetHeadBoneTag();
    const int index = mpAnimOb ? mpAnimOb->GetBoneIndex(bone) : -1;
    if (index < 0)
    {
        out = mPosition;
        return;
    }
    Qorv::Matrix4 world;
    mpAnimOb->GetBoneMatrix(index, world);
    Qorv::Vector3 scale;
    Qorv::Quat rotation;
    // Only the translation is wanted; scale and rotation are filled in because the breakdown
    // returns all three.
    Qorv::MatrixBreakdown(out, scale, rotation, world);
}

bool CGameOidZeth::_isMultiplayerGame()
{
    // Reads a different counter from _numLocalPlayers. The minimap and the vehicle entry depend on
    // this one, while the marker and the PK target camera depend on the local count.
    return CPlayerManager::smiNumPlayers > 1;
}

int CGameOidZeth::_numLocalPlayers()
{
    return CPlayerManager::smiNumLocalPlayers;
}

void CGameOidZeth::_updateCameras()
{
    CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    CLocalPlayer::EPlayerCameraType type = CLocalPlayer::kCameraZeth;
    // The first case that fits wins, so the order is the priority. An alien that dies while
    // carrying something gets kCameraTransition2, not the carry camera, and a flight into the
    // saucer beats PK mode. Zero health does not count during a body snatch.
    if (!mFlagsB.mbInBodySnatch && mfHealth <= 0.0f)
        type = CLocalPlayer::kCameraTransition2;
    else if (mFlagsA.mbSaucerEntry || mFlagsA.mbSaucerExit)
        type = CLocalPlayer::kCameraTransition;
    else if (mFlagsB.mbPKCarrying)
        type = CLocalPlayer::kCameraZethPKCarry;
    else if (mFlagsB.mbPKMode && (_numLocalPlayers() > 1 || mFlagsA.mbInBrainBattle))
        type = CLocalPlayer::kCameraZethPKTarget;
    player->SwitchCam(type, -1.0f, true);
}

// ---- minimap ----

void CGameOidZeth::_setupMinimap()
{
    CQEXHud* hud = CQEXHud::Instance();
    if (_isMultiplayerGame())
    {
        const CLocalPlayer* self = GetLocalPlayer();
        CMinimap* minimap = hud && self ? hud->GetMinimap(self->GetLocalPlayerIndex()) : nullptr;
        // The loop does not run without a minimap, and the player's own avatar is skipped so that
        // it is not shown as its own ally.
        for (int i = 0; minimap && i < CPlayerManager::smiNumLocalPlayers; ++i)
        {
            const CLocalPlayer* other = CPlayerManager::GetLocalPlayer(i);
            CGameOidLocalAvatar* avatar = other && other != self ? other->GetLocalAvatar() : nullptr;
            if (avatar)
                minimap->AddBlip(CMapBlip::ALLY, avatar, false);
        }
        if (hud && spBeaconBlipHook)
            spBeaconBlipHook(*hud);
        // A game with several players ends here, so the pads and vehicles below are put on the map
        // only in a one-player game.
        return;
    }
    if (!hud)
        return;
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidUfo* ufo = shared->GetUfo();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    const bool ufoCounts = ufo && shared->IsSwitchToUfoAllowed();
    const bool gorboCounts = gorbo && shared->IsSwitchToGorboAllowed();

    CNamedObject* named = CObjectRegistry::spCurrentManager
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(kZethLandingGroupName)
                              : nullptr;
    const auto* group = named ? static_cast<CGroup*>(named->GetAs(&CGroup::s_ClassInfo)) : nullptr;
    for (const CGroup::MemberList::Node* node = group ? group->GetMembers().GetHead() : nullptr; node;
         node = CGroup::MemberList::GetNext(node))
    {
        auto* pad = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo));
        if (!pad || !node->data->IsEnabled())
            continue;
        // One usable vehicle is enough to show the pads. When neither may be used, the blips from
        // an earlier call are taken off again.
        if (ufoCounts || gorboCounts)
            hud->AddBlip(CMapBlip::LANDING_ZONE, pad, false);
        else
            hud->RemoveBlip(CMapBlip::LANDING_ZONE, pad);
    }
    // A blip is removed by the object it belongs to, so the removal needs a saucer that exists,
    // even though it may not be entered.
    if (ufoCounts)
        hud->AddBlip(CMapBlip::SAUCER, ufo, false);
    else if (ufo)
        hud->RemoveBlip(CMapBlip::SAUCER, ufo);
    if (gorboCounts)
        hud->AddBlip(CMapBlip::GORBO, gorbo, false);
    else if (gorbo)
        hud->RemoveBlip(CMapBlip::GORBO, gorbo);
}

// ---- EMP ----

void CGameOidZeth::_onEMPEffectOn()
{
    CGameOidLocalAvatar::_onEMPEffectOn();
    if (!IsEMPActive())
        mFlagsB.mbWeaponsDisabled = true;
    mJetpackPresentation.SetEMPEffect(true);
    if (mpCurrentWeapon)
        mpCurrentWeapon->SetEMPEffect(true);
    if (IsActive() && mpParams)
        _vibrationPlaySequence(mpParams->mpEMPVibSeq);
}

void CGameOidZeth::_onEMPEffectOff()
{
    CGameOidLocalAvatar::_onEMPEffectOff();
    // Knockdown and body snatch also keep the weapons disabled, so the end of an EMP enables them
    // only when neither holds. The EMP state is asked after the base class has handled the end.
    if (!mFlagsB.mbInBodySnatch && !mFlagsB.mbKnockedDown && !IsEMPActive())
        mFlagsB.mbWeaponsDisabled = false;
    mJetpackPresentation.SetEMPEffect(false);
    if (mpCurrentWeapon)
        mpCurrentWeapon->SetEMPEffect(false);
}
