/*
 * Ties one local player to the avatar it drives, the view it sees through and its set of cameras.
 * Init builds the cameras and the alien, links them and enters the on-foot mode; from then on
 * SetAvatarMode moves the player between alien, saucer and mech, and SwitchCam moves the view
 * between cameras. The tick methods handle pausing, debug keys, cutscene skipping and weapon
 * selection. Bits in muFlags remember which requests are outstanding, so that each push is matched
 * by one pop, and Shutdown releases what Init made.
 */
#include "game/state/CLocalPlayer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/Controller.h"
#include "engine/input/DebugControls.h"
#include "engine/input/PointerDevice.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/media/CCutscene.h"
#include "framework/net/NetGame.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/QexIni.h"
#include "game/hud/CPauseMenu.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/PopupHintSystem.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraHandoffQex.h"
#include "game/player/CCameraTransition.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/Log.h"

namespace {

// "OPD" and the player id: players are no game objects, so their event ids
// sit below every object's (high half 0).
constexpr uint64_t kPlayerDeathEventBase = 0x4F504400u;

// The parameter blocks of the avatar cameras 1 to 15 (camera 0's comes from
// the ini first) and of transition camera 16.
const char* const kCameraBlockNames[CLocalPlayer::kNumPlayerCameras] = {
    "CameraPlayerParams",
    "CameraZethParams_PKTarget",
    "CameraZethParams_PKCarry",
    "CameraUFOPlayerParams",
    "CameraUFOPlayerParams_Abduction",
    "CameraUFO_AbductionBoss",
    "CameraUFOPlayerParams_Cloaked",
    "CameraGorboParams_Walk",
    "CameraGorbo_BossWalk",
    "CameraGorboParams_Run",
    "CameraGorbo_BossRun",
    "CameraGorboParams_Throw",
    "CameraGorbo_BossThrow",
    "CameraGorboParams_HeatBeam",
    "CameraGorboParams_Spew",
    "CameraGorboParams_WB",
    "CameraTransitionParams",
    nullptr,
};

// 0 the alien's cameras, 1 the saucer's, 2 the mech's, -1 the others.
int cameraGroup(int type)
{
    // Each group is tested as a range, so the camera types of one avatar must stay next to each
    // other in the enum, between the first and last names used here.
    if (type >= CLocalPlayer::kCameraZeth && type <= CLocalPlayer::kCameraZethPKCarry)
        return 0;
    if (type >= CLocalPlayer::kCameraUfo && type <= CLocalPlayer::kCameraUfoCloaked)
        return 1;
    if (type >= CLocalPlayer::kCameraGorboWalk && type <= CLocalPlayer::kCameraGorboWB)
        return 2;
    return -1;
}

bool gamePaused()
{
    // Either flag is enough: a simulation held for weapon selection counts as paused here just as
    // the pause menu does.
    return (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) != 0;
}

Qorv::Controls::PointerDevice* pointerOf(int localIndex)
{
    Qorv::Controls::Controller* controller = ProtoControls::GetController(localIndex);
    return controller ? controller->Pointer() : nullptr;
}

CCameraAvatar* asAvatarCamera(CCamera* camera)
{
    return camera ? static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)) : nullptr;
}

CCameraTransition* asTransitionCamera(CCamera* camera)
{
    return camera ? static_cast<CCameraTransition*>(camera->GetAs(&CCameraTransition::s_ClassInfo)) : nullptr;
}

} // namespace

CLocalPlayer::CLocalPlayer() = default;

CLocalPlayer::~CLocalPlayer()
{
    // Shutdown nulls the pointers it frees and clears the flags it acts on, so it can run here
    // again after an explicit call.
    Shutdown();
}

void CLocalPlayer::SetDefaults()
{
    muFlags = static_cast<uint8_t>((muFlags | kFlagShutDown) & ~kFlagWeaponSelect);
}

uint64_t CLocalPlayer::GetPlayerDeathEventID() const
{
    // Only the low byte of the id goes in: player 1 gets 0x4F504401. Ids that differ by 256 would
    // share an event.
    return kPlayerDeathEventBase + static_cast<uint64_t>(miPlayerId & 0xFF);
}

// The order matters. Cameras are created first, then the alien, and only then are cameras
// attached, because the alien's cameras take mpZeth as their subject. The avatar mode comes last,
// when there is an avatar to activate.
void CLocalPlayer::Init(int playerId)
{
    miPlayerId = playerId;
    siPauseOwner = -1;
    suLockTogglePause = 0;

    mpCameras = new SPlayerCamera[kNumPlayerCameras]();
    mpView = new CView();
    mpHandoff = new CCameraHandoffQex();
    if (mpView)
    {
        mpView->SetCustomHandoffHandler(mpHandoff);
        // When no slot is free the player goes on without a view. The handler is detached before
        // the view is deleted, since the handoff object lives on until Shutdown; later code tests
        // mpView before using it.
        if (!ViewManager::RegisterView(static_cast<unsigned int>(playerId), mpView))
        {
            Qorv::Log::Warning("Players", "player %d: no free view slot", playerId);
            mpView->SetCustomHandoffHandler(nullptr);
            delete mpView;
            mpView = nullptr;
        }
    }
    for (int type = 0; type < kNumPlayerCameras; ++type)
        _initCamera(type);
    SetupZeth();
    for (int type = 0; type < kNumPlayerCameras; ++type)
        _attachCamera(type);
    SetAvatarMode(kAvatarModeZeth, nullptr, nullptr);
    Qorv::Log::Debug("Players", "player %d drives %s in view %d, cameras %u to %u", playerId,
                     mpCurrentAvatar ? mpCurrentAvatar->GetName() : "nothing", playerId,
                     CameraIdOf(0, miLocalPlayerIndex), CameraIdOf(kNumPlayerCameras - 1, miLocalPlayerIndex));
}

void CLocalPlayer::_initCamera(int type)
{
    if (!mpCameras)
        return;
    CCamera* camera = nullptr;
    // Types from kCameraTransition upward get a transition camera, those below it an avatar
    // camera, so new avatar camera types belong below that value.
    if (type >= kCameraTransition)
    {
        auto* transition = new CCameraTransition();
        // The constant is in degrees while the camera data takes radians: 60 degrees would be
        // stored as about 1.047.
        if (transition && type == kCameraTransition2)
            transition->mData.mfFieldOfView = kTransition2FieldOfView * Qorv::kRadiansPerDegree;
        camera = transition;
    }
    else
        camera = new CCameraAvatar();
    SPlayerCamera& record = mpCameras[type];
    record.muCameraId = CameraIdOf(type, miLocalPlayerIndex);
    record.mpCamera = camera;
    if (!camera)
        return;
    camera->mData.mfFar = CRenderWorld::GetGlobalFarPlane();
    CameraManager::RegisterCamera(record.muCameraId, camera);
}

void CLocalPlayer::_attachCamera(int type)
{
    CCamera* camera = GetCamera(type);
    if (CCameraTransition* transition = asTransitionCamera(camera))
    {
        // A null entry in the name table leaves the transition camera with the values _initCamera
        // gave it.
        if (kCameraBlockNames[type])
            transition->SetCameraParamsByName(kCameraBlockNames[type]);
        return;
    }
    CCameraAvatar* avatarCamera = asAvatarCamera(camera);
    if (!avatarCamera)
        return;
    // The subject may stay null, for instance when there is no saucer or mech. The camera then
    // still receives its parameter block, just no avatar to follow.
    CGameOidLocalAvatar* subject = nullptr;
    switch (cameraGroup(type))
    {
        case 0:
            subject = mpZeth;
            break;
        case 1:
            subject = CSharedAvatarManager::Instance()->GetUfo();
            break;
        case 2:
            subject = CSharedAvatarManager::Instance()->GetGorbo();
            break;
        default:
            break;
    }
    if (subject)
        avatarCamera->SetPlayerAvatar(subject);
    // The block named in the ini is tried first, for the alien's main camera alone. An empty name,
    // or one that cannot be set, falls through to the table.
    if (type == kCameraZeth && g_szCameraParamsName[0] && avatarCamera->SetCameraParamsByName(g_szCameraParamsName))
        return;
    avatarCamera->SetCameraParamsByName(kCameraBlockNames[type]);
}

CGameOidZeth* CLocalPlayer::GetZeth() const
{
    // The cast holds because SetupZeth stores a CGameOidZeth in mpZeth; anything else put there
    // would break it.
    return static_cast<CGameOidZeth*>(mpZeth);
}

// The target is set even when the result is false for want of a current camera. False therefore
// means that there is no camera to start from, not that nothing changed.
bool CLocalPlayer::AimTransitionCamera(CGameOidAvatar* target)
{
    CCameraTransition* transition = asTransitionCamera(GetCamera(kCameraTransition));
    const CCamera* current = meCurrentCamera != kCameraNone ? GetCamera(meCurrentCamera) : nullptr;
    if (!transition)
        return false;
    transition->SetCameraTarget(target);
    // Starting from the current camera's position lets the view leave from where it is. If the
    // transition camera is already current, its own position stands.
    if (current && current != transition)
        transition->mData.mPosition = current->mData.mPosition;
    return current != nullptr;
}

bool CLocalPlayer::AimTransitionCameraAt(const Qorv::Vector3& lookAt)
{
    CCameraTransition* transition = asTransitionCamera(GetCamera(kCameraTransition));
    if (!transition)
        return false;
    // The target is cleared so that the fixed point takes over from any avatar followed before.
    // Unlike AimTransitionCamera, this succeeds without a current camera and then keeps the old
    // position.
    transition->SetCameraTarget(nullptr);
    transition->mData.mLookAt = lookAt;
    if (const CCamera* current = meCurrentCamera != kCameraNone ? GetCamera(meCurrentCamera) : nullptr)
        transition->mData.mPosition = current->mData.mPosition;
    return true;
}

bool CLocalPlayer::PlaceTransitionCamera(const Qorv::Vector3& eye)
{
    CCameraTransition* transition = asTransitionCamera(GetCamera(kCameraTransition));
    if (!transition)
        return false;
    transition->mData.mPosition = eye;
    return true;
}

bool CLocalPlayer::GetTransitionCameraPos(Qorv::Vector3& out) const
{
    const CCamera* transition = GetCamera(kCameraTransition);
    if (!transition)
        return false;
    out = transition->mData.mPosition;
    return true;
}

bool CLocalPlayer::SetTransitionCameraShot(const Qorv::Vector3& eye, const Qorv::Vector3& lookAt)
{
    CCameraTransition* transition = asTransitionCamera(GetCamera(kCameraTransition));
    if (!transition)
        return false;
    transition->SetCameraTarget(nullptr);
    transition->mData.mPosition = eye;
    transition->mData.mLookAt = lookAt;
    return true;
}

bool CLocalPlayer::GetAvatarCameraPos(Qorv::Vector3& out) const
{
    CCamera* camera = meCurrentCamera != kCameraNone ? GetCamera(meCurrentCamera) : nullptr;
    // Fails while a transition camera is current, so a caller never takes a scripted shot's
    // position for that of an avatar camera.
    if (!camera || !camera->GetAs(&CCameraAvatar::s_ClassInfo))
        return false;
    out = camera->mData.mPosition;
    return true;
}

void CLocalPlayer::ExitSaucer(const Qorv::Vector3& hatch, const Qorv::Vector3& exit, float yaw)
{
    if (CGameOidZeth* zeth = GetZeth())
        zeth->SetMotionControlledUfoExit(hatch, exit, yaw, miLocalPlayerIndex);
}

void CLocalPlayer::SetupZeth()
{
    mpZeth = new CGameOidZeth();
    if (!mpZeth)
        return;
    // Index 0 gives "Zeth" and index 1 gives "Zeth2": the suffix is the index plus one, and the
    // first player has none.
    char name[16];
    if (miLocalPlayerIndex == 0)
        std::snprintf(name, sizeof name, "Zeth");
    else
        std::snprintf(name, sizeof name, "Zeth%d", miLocalPlayerIndex + 1);
    mpZeth->SetName(name);
    mpZeth->Init();
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(mpZeth);
}

void CLocalPlayer::_listenForDeath(bool listen)
{
    if (!mpCurrentAvatar)
        return;
    // The event id belongs to the avatar current at this moment. SetAvatarMode must therefore stop
    // listening before it replaces mpCurrentAvatar and start again afterwards, or the old
    // registration would be left behind.
    const uint64_t id = mpCurrentAvatar->GetDestroyedEventID();
    if (listen)
        Qorv::RegisterForEvent(id, _onAvatarDestroyedEvent, this);
    else
        Qorv::UnregisterForEvent(id, _onAvatarDestroyedEvent, this);
}

// Leaves the old mode completely, then enters the new one. pos and yaw matter only when entering
// the on-foot mode, and yaw only together with pos.
void CLocalPlayer::SetAvatarMode(EAvatarMode mode, const Qorv::Vector3* pos, const float* yaw)
{
    // With more than one player each request becomes the on-foot mode. A player already on foot
    // then returns at the next test.
    if (CPlayerManager::smiNumPlayers > 1)
        mode = kAvatarModeZeth;
    // Asking for the current mode does nothing at all, so a position passed along with it is not
    // applied either.
    if (mode == meAvatarMode)
        return;
    PopupHintSystem::AvatarModeChanged();
    CQEXHud* hud = CQEXHud::Instance();
    Qorv::Controls::PointerDevice* pointer = pointerOf(miLocalPlayerIndex);

    // The leaving half runs while mpCurrentAvatar is still the old avatar, which _listenForDeath
    // relies on.
    switch (meAvatarMode)
    {
        case kAvatarModeZeth:
            if (mpZeth)
                mpZeth->ReleaseBodySnatch();
            if (hud)
                hud->OnZethHudLeave(miLocalPlayerIndex);
            _listenForDeath(false);
            break;
        case kAvatarModeUfo:
            if (hud)
                hud->OnUFOHudLeave(miLocalPlayerIndex);
            _listenForDeath(false);
            break;
        case kAvatarModeGorbo:
            if (hud)
                hud->OnBigGorboHudLeave(miLocalPlayerIndex);
            // The mech has no death registration to remove, as entering it makes none. The script
            // is told of the exit unless a cutscene runs, with 1 when the alien was forced out and
            // 0 otherwise.
            if (!(muFlags & kFlagCutscene))
            {
                CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
                const CScriptCallSeam::SArg forced =
                    CScriptCallSeam::SArg::Number(gorbo && gorbo->IsZethForcedOutOfGorbo() ? 1.0f : 0.0f);
                CScriptCallSeam::Call("GBL_OnGorboExited", &forced, 1);
            }
            break;
        default:
            break;
    }

    // The mode is stored before the old avatar is deactivated, so anything reached from Deactivate
    // that asks for the mode gets the new one.
    meAvatarMode = mode;
    if (mpCurrentAvatar)
    {
        mpCurrentAvatar->Deactivate();
        mpCurrentAvatar->RemoveLocatableListener(this);
    }

    switch (mode)
    {
        case kAvatarModeZeth:
            mpCurrentAvatar = mpZeth;
            // The flag records that this player holds an enable request, so that entering on foot
            // pushes one at most and the saucer or mech pops it once. Without a pointer device
            // nothing is pushed and the flag stays clear.
            if (!(muFlags & kFlagPointerRequest) && pointer)
            {
                pointer->PushEnableRequest();
                muFlags |= kFlagPointerRequest;
            }
            if (hud)
                hud->OnZethHudEnter(miLocalPlayerIndex);
            _listenForDeath(true);
            break;
        case kAvatarModeUfo:
            mpCurrentAvatar = CSharedAvatarManager::Instance()->GetUfo();
            if ((muFlags & kFlagPointerRequest) && pointer)
                pointer->PopEnableRequest();
            muFlags &= static_cast<uint8_t>(~kFlagPointerRequest);
            if (hud)
                hud->OnUFOHudEnter(miLocalPlayerIndex);
            _listenForDeath(true);
            break;
        case kAvatarModeGorbo:
        {
            CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
            mpCurrentAvatar = gorbo;
            if ((muFlags & kFlagPointerRequest) && pointer)
                pointer->PopEnableRequest();
            muFlags &= static_cast<uint8_t>(~kFlagPointerRequest);
            if (hud)
                hud->OnBigGorboHudEnter(miLocalPlayerIndex);
            // Scripts hear of the mech's entry under the same condition as of its exit, so a mode
            // change made within a cutscene triggers neither call.
            if (!(muFlags & kFlagCutscene))
            {
                const CScriptCallSeam::SArg mech = CScriptCallSeam::SArg::Object(gorbo);
                CScriptCallSeam::Call("GBL_OnGorboEntered", &mech, 1);
            }
            break;
        }
        default:
            mpCurrentAvatar = nullptr;
            break;
    }

    if (mode != kAvatarModeNone && mpCurrentAvatar)
    {
        // The listener goes on before Activate, so a teleport or destruction during activation
        // already reaches this player.
        mpCurrentAvatar->AddLocatableListener(this);
        mpCurrentAvatar->Activate(this);
        if (mode == kAvatarModeZeth && pos)
        {
            const Qorv::Vector3 still(0.0f, 0.0f, 0.0f);
            if (yaw)
            {
                // A turn about the Y axis takes the sine and cosine of half the angle. A yaw of pi
                // gives a half of pi/2 and the quaternion (0, 1, 0, 0), up to rounding; a yaw of 0
                // gives (0, 0, 0, 1).
                const float half = 0.5f * *yaw;
                const Qorv::Quat rotation(0.0f, std::sin(half), 0.0f, std::cos(half));
                mpCurrentAvatar->ControlTeleport(*pos, rotation, still);
            }
            else
                mpCurrentAvatar->ControlTeleport(*pos, still);
        }
    }
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->AdjustThresholdsForAvatar(mode);
}

void CLocalPlayer::SnapAvatarCamera(EPlayerCameraType type)
{
    if (CCameraAvatar* camera = asAvatarCamera(GetCamera(type)))
        camera->SnapBehindAvatar();
}

void CLocalPlayer::UnlockAvatarCamera(EPlayerCameraType type)
{
    if (CCameraAvatar* camera = asAvatarCamera(GetCamera(type)))
        camera->SetCameraLock(false);
}

// Makes the camera of the given type current. A negative time asks for the camera's own transition
// time, zero cuts at once, and snap first lines the new camera up with the old one.
void CLocalPlayer::SwitchCam(EPlayerCameraType type, float time, bool snap)
{
    if (type < 0 || type >= kNumPlayerCameras)
        return;
    const EPlayerCameraType current = meCurrentCamera;
    // Requests are dropped, not queued, during a cutscene. The second transition camera is also
    // refused while the first is current.
    if (type == current || (muFlags & kFlagCutscene) || (current == kCameraTransition && type == kCameraTransition2))
        return;
    const int from = cameraGroup(current);
    const int to = cameraGroup(type);
    // Changes between alien and saucer or between saucer and mech cut at once, whatever time was
    // asked for. Alien to mech, groups 0 and 2, is not in the list and keeps its time, as does a
    // change within one group.
    if ((from == 0 && to == 1) || (from == 1 && (to == 0 || to == 2)) || (from == 2 && to == 1) ||
        current == kCameraTransition2)
        time = 0.0f;

    CCamera* camera = GetCamera(type);
    const uint32_t id = mpCameras ? mpCameras[type].muCameraId : CameraIdOf(type, miLocalPlayerIndex);
    bool dampen = false;
    if (current != kCameraNone)
    {
        CCamera* old = GetCamera(current);
        if (CCameraAvatar* avatarCamera = asAvatarCamera(camera))
        {
            const bool active = mpView && CameraManager::IsActiveInContext(avatarCamera, mpView->GetContextID());
            // A saucer camera that is still active in this view, as during a blend, is not moved
            // when coming from another saucer camera; snapping it would make the picture jump.
            if (!(active && from == 1 && to == 1) && snap)
                avatarCamera->SnapBehindCamera(old);
            // Runs after the cuts above have set the time to 0, so a forced cut is not turned back
            // into a blend.
            if (time < 0.0f)
                time = avatarCamera->GetTransitionTime();
            dampen = avatarCamera->GetDampenTransition();
        }
        else if (CCameraTransition* transition = asTransitionCamera(camera))
        {
            if (snap)
                transition->SnapBehindCamera(old);
            if (time < 0.0f)
                time = transition->GetTransitionTime();
            dampen = transition->GetDampenTransition();
        }
    }
    const unsigned int flags = (dampen ? CCameraHandoff::kFlagEaseInOut : 0u) | CCameraHandoff::kFlagKeepOldLive;
    if (mpView)
    {
        // A blend needs a camera to come from, so the first switch is a plain cut even with a
        // positive time. A time that is still negative also ends here as a cut.
        if (time > 0.0f && current != kCameraNone)
            mpView->HandoffCamera(id, time, flags, nullptr);
        else
            mpView->SetCamera(id);
    }
    // Recorded even without a view, so the other methods still know which camera is meant to be
    // current.
    meCurrentCamera = type;
}

void CLocalPlayer::SystemTickUpdate()
{
    // While the game is paused the pause belongs to one player; the others skip this whole block
    // and can neither resume nor touch the pointer's saved area. -1 means that nobody owns it.
    if (siPauseOwner == -1 || siPauseOwner == miLocalPlayerIndex)
    {
        bool changed = false;
        bool resume = false;
        // GameRunUpdate counts the cooldown down only when dt is above zero. Counting here as well
        // lets it run out while time stands still, or the pause could not be ended.
        if (muPauseCooldown > 0 && gamePaused())
            --muPauseCooldown;
        if (muPauseCooldown == 0 && suLockTogglePause == 0 && !Game::IsPausedDueToError())
        {
            const bool hint = ProtoControls::CheckAction(miLocalPlayerIndex, ProtoControls::ACTION_PROMPT_SELECT);
            const bool start = ProtoControls::IsActionPressed(miLocalPlayerIndex, kPauseInput);
            if (hint || start)
            {
                if (!gamePaused())
                {
                    if (CPauseMenu* menu = CPauseMenu::GetInstance())
                    {
                        // The same pause serves both inputs; which of them was pressed decides
                        // whether the menu opens in hint mode.
                        menu->SetHintMode(hint);
                        menu->SetController(miLocalPlayerIndex);
                        menu->SetViewID(~0u);
                    }
                    Game::SetPause(true);
                    changed = true;
                    muPauseCooldown = kPauseToggleCooldown;
                    Qorv::Log::Info("Players", "player %d paused the game", miPlayerId);
                }
                else if (CPauseMenu* menu = CPauseMenu::GetInstance())
                    menu->SetCloseRequest(true);
                else
                    resume = true; // no menu to close: the press itself resumes
            }
            // The close request may come from the press handled above or have been raised
            // elsewhere, so the menu can end the pause without a button press in this tick.
            if (resume || (CPauseMenu::IsMenuActive() && CPauseMenu::GetInstance()->GetCloseRequest()))
            {
                Game::SetPause(false);
                changed = true;
                muPauseCooldown = kPauseToggleCooldown;
                Qorv::Log::Info("Players", "player %d resumed the game", miPlayerId);
            }
        }
        Qorv::Controls::PointerDevice* pointer = pointerOf(miLocalPlayerIndex);
        if (gamePaused())
        {
            siPauseOwner = miLocalPlayerIndex;
            // The pointer's area is saved only in the tick that paused the game. Saving it in a
            // later paused tick would store the full-screen area and lose the player's own.
            if (changed && pointer)
            {
                int* saved = maSavedPointerScreen;
                pointer->GetScreenParameters(&saved[0], &saved[1], &saved[2], &saved[3]);
                unsigned int width = 0, height = 0;
                Qorv::RenderContext::GetFrameBufferDimensions(width, height);
                pointer->SetScreenParameters(0, 0, static_cast<int>(width), static_cast<int>(height));
            }
        }
        else
        {
            // Giving up ownership lets any local player pause next. The saved area is put back
            // only in the tick that resumed.
            siPauseOwner = -1;
            if (changed && pointer)
                pointer->SetScreenParameters(maSavedPointerScreen[0], maSavedPointerScreen[1], maSavedPointerScreen[2],
                                             maSavedPointerScreen[3]);
        }
    }
    // Outside the pause ownership test, so a player who does not own the pause also gets the
    // camera back after a cutscene. The flag is cleared even when there is no view or camera to
    // restore.
    if (muFlags & kFlagRestoreCamera)
    {
        if (mpView && mpCameras && meCurrentCamera != kCameraNone)
            mpView->SetCamera(mpCameras[meCurrentCamera].muCameraId);
        muFlags &= static_cast<uint8_t>(~kFlagRestoreCamera);
    }
}

void CLocalPlayer::GameSimTickUpdate(float)
{
    if (miLocalPlayerIndex == 0 && DebugControls::IsEnabled())
    {
        if (DebugControls::CheckAction(static_cast<DebugControls::EAction>(0)))
        {
            // Steps past a mode without an avatar; three tries cover them all.
            for (int tries = 0; tries < 3; ++tries)
            {
                SetAvatarMode(static_cast<EAvatarMode>((meAvatarMode + 1) % 3), nullptr, nullptr);
                if (mpCurrentAvatar)
                    break;
            }
        }
        static const char* const kDebugFunctions[4] = {"GBL_Debug_Left", "GBL_Debug_Right", "GBL_Debug_Up",
                                                       "GBL_Debug_Down"};
        // Debug actions 4 to 7 follow the order of the name table: 4 calls GBL_Debug_Left and 7
        // calls GBL_Debug_Down.
        for (int i = 0; i < 4; ++i)
            if (DebugControls::CheckAction(static_cast<DebugControls::EAction>(4 + i)))
                CScriptCallSeam::Call(kDebugFunctions[i], nullptr, 0);
        // Written on each tick while debug controls are enabled, so the scale returns to 1 when
        // the action ends, and a time scale set elsewhere is overwritten.
        Game::SetTimeScale(DebugControls::CheckAction(static_cast<DebugControls::EAction>(42)) ? 4.0f : 1.0f);
    }
    if (ProtoControls::CheckActionAlways(miLocalPlayerIndex, ProtoControls::ACTION_SKIP))
    {
        CCutscene* cutscene = CCutscene::GetActiveCutscene();
        // A cutscene can be skipped once time times rate passes 1. At rate 2 a time of 0.4 gives
        // 0.8 and is too early, while 0.6 gives 1.2 and ends it.
        if (cutscene && cutscene->GetTime() * cutscene->GetRate() > 1.0f)
        {
            cutscene->EndCutscene(true);
            ProtoControls::ResetControllerContext(miLocalPlayerIndex);
        }
    }
}

void CLocalPlayer::GameRunUpdate(float dt)
{
    if (muPauseCooldown > 0 && dt > 0.0f)
        --muPauseCooldown;
    // Selecting holds the simulation of a lone player; only the pause menu stops the selection itself.
    const bool pauseMenu = (GameState::GetPauseFlags() & GameState::kPauseFlagPaused) != 0;
    // The selection is updated here and not in GameSimTickUpdate, because BeginWeaponSelect may
    // have paused the simulation that it would otherwise depend on.
    if ((muFlags & kFlagWeaponSelect) && !pauseMenu && mpCurrentAvatar && mpCurrentAvatar->IsActive())
        mpCurrentAvatar->WeaponSelectUpdate(dt);
    if (dt != 0.0f)
        if (CQEXHud* hud = CQEXHud::Instance())
            hud->Update(dt);
}

void CLocalPlayer::BeginWeaponSelect()
{
    // The flag makes repeated calls harmless to the pause count: one push at most per selection,
    // however many menus ask for it.
    if (muFlags & kFlagWeaponSelect)
        return;
    muFlags |= kFlagWeaponSelect;
    if (!NetGame::InMultiplayerGame() && CPlayerManager::smiNumLocalPlayers < 2)
        Game::PushSimPauseRequest();
}

void CLocalPlayer::EndWeaponSelect()
{
    if (!(muFlags & kFlagWeaponSelect))
        return;
    muFlags &= static_cast<uint8_t>(~kFlagWeaponSelect);
    // The same test as in BeginWeaponSelect. It must give the same answer both times for the pop
    // to match the push, so the number of local players should not change during a selection.
    if (!NetGame::InMultiplayerGame() && CPlayerManager::smiNumLocalPlayers < 2)
        Game::PopSimPauseRequest();
}

void CLocalPlayer::BeginSuspendGameplay()
{
    // Input goes off first here and comes back last in EndSuspendGameplay, so no control is read
    // while the alien and the HUD are only partly switched.
    ProtoControls::Disable();
    if (mpZeth)
        GetZeth()->SetGameplaySuspended(true);
    CHudManager::Instance().Hide(CHudManager::kLayer0);
}

void CLocalPlayer::EndSuspendGameplay()
{
    CHudManager::Instance().Show(CHudManager::kLayer0);
    if (mpZeth)
        GetZeth()->SetGameplaySuspended(false);
    ProtoControls::Enable();
}

void CLocalPlayer::BeginCutscene()
{
    // A restore still pending from an earlier cutscene is dropped, or the next system tick would
    // pull the view away from this one. The cutscene flag also makes SwitchCam ignore requests.
    muFlags = static_cast<uint8_t>((muFlags | kFlagCutscene) & ~kFlagRestoreCamera);
    if (mpZeth)
        GetZeth()->ClearPKMode(true);
}

void CLocalPlayer::EndCutscene()
{
    // The avatar is activated again while the cutscene flag is still set, so a SwitchCam call made
    // from Activate has no effect. The restore flag then has the next SystemTickUpdate put the
    // current camera back.
    if (mpCurrentAvatar)
        mpCurrentAvatar->Activate(this);
    muFlags = static_cast<uint8_t>((muFlags | kFlagRestoreCamera) & ~kFlagCutscene);
    if (meAvatarMode == kAvatarModeZeth)
        ProtoControls::LosePointer(miLocalPlayerIndex);
}

void CLocalPlayer::_onAvatarDestroyedEvent(Qorv::Event& event, void* player)
{
    OnAvatarDeath(event, static_cast<CLocalPlayer*>(player));
}

void CLocalPlayer::OnAvatarDeath(Qorv::Event&, CLocalPlayer* player)
{
    if (!player)
        return;
    // The avatar's destroyed event is sent on under the player's own id, so listeners can stay
    // registered with the player while the avatar changes.
    Qorv::Event death;
    death.mpSender = player;
    Qorv::SendEvent(player->GetPlayerDeathEventID(), death, nullptr);
}

void CLocalPlayer::OnLocatableDestroyed(CLocatable* locatable)
{
    // Calls about an object other than the current avatar are ignored.
    if (!mpCurrentAvatar || locatable != static_cast<CLocatable*>(mpCurrentAvatar))
        return;
    if (mpCurrentAvatar == mpZeth)
        mpZeth = nullptr; // gone: Shutdown must not destroy it again
    mpCurrentAvatar = nullptr;
    // Without this reset the early return in SetAvatarMode would refuse to enter the same mode
    // again with a new avatar.
    meAvatarMode = kAvatarModeNone;
}

void CLocalPlayer::OnTeleported(CLocatable* locatable, const Qorv::Vector3&)
{
    if (!mpCurrentAvatar || locatable != static_cast<CLocatable*>(mpCurrentAvatar))
        return;
    // After a jump the camera is set straight behind the avatar instead of travelling the
    // distance. A transition camera fails the cast and stays where it is.
    if (CCameraAvatar* camera = asAvatarCamera(GetCamera(meCurrentCamera)))
        camera->SnapBehindAvatar();
}

void CLocalPlayer::Shutdown()
{
    // Done first, while the flag is still set, so that a held simulation pause is popped and does
    // not outlive the player.
    if (muFlags & kFlagWeaponSelect)
        EndWeaponSelect();
    if (mpCurrentAvatar)
    {
        // The event and listener go before the alien is destroyed, so its destruction does not
        // call back into a player that is halfway through shutting down.
        _listenForDeath(false);
        mpCurrentAvatar->RemoveLocatableListener(this);
    }
    if (mpZeth)
    {
        CGameObject::DestroyObject(mpZeth);
        mpZeth = nullptr;
    }
    // A saucer or mech is only let go here, not destroyed: both come from the shared avatar
    // manager, whereas the alien was created by SetupZeth.
    mpCurrentAvatar = nullptr;
    if (mpCameras)
    {
        for (int type = 0; type < kNumPlayerCameras; ++type)
        {
            if (!mpCameras[type].mpCamera)
                continue;
            // The camera leaves the manager before it is deleted, so its id never leads to freed
            // memory.
            CameraManager::UnregisterCamera(mpCameras[type].muCameraId);
            delete mpCameras[type].mpCamera;
        }
        delete[] mpCameras;
        mpCameras = nullptr;
    }
    meCurrentCamera = kCameraNone;
    // The view is the player's: it goes with it.
    if (mpView)
    {
        mpView->SetCustomHandoffHandler(nullptr);
        ViewManager::UnregisterView(static_cast<unsigned int>(miPlayerId));
        delete mpView;
        mpView = nullptr;
    }
    // Deleted after the view, which held a pointer to it as its handoff handler.
    delete mpHandoff;
    mpHandoff = nullptr;
    if (muFlags & kFlagPointerRequest)
        if (Qorv::Controls::PointerDevice* pointer = pointerOf(miLocalPlayerIndex))
            pointer->PopEnableRequest();
    muFlags &= static_cast<uint8_t>(~kFlagPointerRequest);
    // A negative id means that no player id was set. It has to be kept out because the mask would
    // turn -1 into 255 and clear the receivers of that id.
    if (miPlayerId >= 0)
        Qorv::UnregisterAllReceiversForEvent(GetPlayerDeathEventID());
    muFlags = static_cast<uint8_t>((muFlags | kFlagShutDown) & ~kFlagWeaponSelect);
}
