// The on-foot alien's way into the mech and the saucer, and out of the
// saucer. Each tick of a one-player game the entry check shows the vehicles'
// prompts, takes the enter-mech action (which waits for the mech's hatch) and
// opens the saucer-entry menu on a saucer pad. The menu's choice, served by
// the select update while the simulation is paused, starts the flight into
// the saucer, opens the navigation computer or the research menu, or summons
// a vehicle. The flights are motion controllers; their end comes back through
// MotionControllerDone, which switches the avatar.
#include "game/player/zeth/CGameOidZeth.h"

#include <cmath>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CView.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "game/state/QexIni.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CMissionManager.h"
#include "game/hud/CResearchMenu.h"
#include "game/hud/CStarmap.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraTransition.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CZethGorboEntryController.h"
#include "game/player/zeth/CZethMotionFlightController.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/Log.h"

namespace {

void vehiclesPlayAt(CSoundArchetype* archetype, const Qorv::Vector3& pos)
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(archetype))
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
}

// The player's current camera when it is an avatar camera, else null.
CCameraAvatar* vehiclesAvatarCamera(const CLocalPlayer* player)
{
    CCamera* camera = player ? player->GetCamera(player->GetCurrentCameraType()) : nullptr;
    return camera ? static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)) : nullptr;
}

CAnimObject* vehiclesFigure(CVisual* visual)
{
    return visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
}

// The three mech prompts at once.
void vehiclesMechPrompts(CQEXHud* hud, bool disabled, bool cantEnter, bool entry)
{
    // The prompts are set together on each call, so one that was shown a tick ago cannot stay up
    // beside its successor.
    if (!hud)
        return;
    hud->SetShowGorboDisabledPrompt(disabled);
    hud->SetShowGorboCantEnterPrompt(cantEnter);
    hud->SetShowGorboEntryPrompt(entry);
}

// The saucer's four pad prompts at once.
void vehiclesSaucerPrompts(CQEXHud* hud, bool summon, bool entry, bool disabled, bool cantEnter)
{
    if (!hud)
        return;
    hud->SetShowSummonAvatarPrompt(summon);
    hud->SetShowUFOEntryPrompt(entry);
    hud->SetShowUFODisabledPrompt(disabled);
    hud->SetShowUFOCantEnterPrompt(cantEnter);
}

} // namespace

// ---- the entry check ----

void CGameOidZeth::ManageEntryToOtherAvatarMode()
{
    if (_isMultiplayerGame())
        return;
    // Both flags are worked out afresh on each tick. The order below matters: the saucer check
    // reads mbMayEnterMech, which the mech check sets, and it may forbid turning when it opens the
    // menu, so turning has to be allowed before it.
    mFlagsA.mbMayEnterMech = false;
    mFlagsB.mbSaucerEntryAvailable = false;
    _manageMechEntry();
    if (CCameraAvatar* camera = vehiclesAvatarCamera(GetLocalPlayer()))
        camera->AllowTurningControls();
    _manageSaucerEntry();
}

void CGameOidZeth::_manageMechEntry()
{
    CQEXHud* hud = CQEXHud::Instance();
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    if (!mFlagsB.mbInMechActionZone || !gorbo)
    {
        vehiclesMechPrompts(hud, false, false, false);
        // Leaving the zone cancels a waiting request; otherwise the alien would fly into the mech
        // on its next visit without a new press.
        mFlagsA.mbMechEntryRequested = false;
        return;
    }
    const bool snatched = mFlagsB.mbInBodySnatch || mFlagsB.mbBodySnatchTransition;
    // A running flight is a scripted sequence: it takes no new request.
    const bool inSequence = mFlagsA.mbMechEntry || mFlagsA.mbSaucerEntry || mFlagsA.mbSaucerExit;
    const bool canEnter = !mFlagsB.mbKnockedDown && !snatched && !IsAvatarDead() && !inSequence;
    const bool allowed = shared->IsSwitchToGorboAllowed();
    const bool accepts = gorbo->IsEntryAllowed();
    if (!allowed)
        vehiclesMechPrompts(hud, true, false, false);
    else if (snatched)
        vehiclesMechPrompts(hud, false, true, false);
    else
        vehiclesMechPrompts(hud, false, false, accepts && canEnter); // a downed or dead alien is offered nothing

    if (!canEnter)
        return;
    // Set even when the mech is disabled or refuses entry. Standing in the mech's zone thus keeps
    // the saucer menu closed, so the two entries do not compete.
    mFlagsA.mbMayEnterMech = true;
    // The press is remembered over several ticks. If the hatch is shut, the first tick asks it to
    // open, later ticks ask again, and the first tick that finds it open starts the flight, with
    // no second press.
    if (_checkAction(ProtoControls::ACTION_ENTER_GORBO) && allowed && accepts)
        mFlagsA.mbMechEntryRequested = true;
    if (!mFlagsA.mbMechEntryRequested)
        return;
    if (gorbo->IsHatchOpen())
    {
        // Cleared before the flight starts, so a start that fails needs a new press and is not
        // tried again on each tick.
        mFlagsA.mbMechEntryRequested = false;
        _startSwitchToGorbo();
    }
    else
    {
        gorbo->OpenHatch();
    }
}

void CGameOidZeth::_manageSaucerEntry()
{
    if (!mFlagsA.mbOnSaucerLandingPad)
    {
        vehiclesSaucerPrompts(CQEXHud::Instance(), false, false, false, false);
        _hideUfoEntryMenu();
        // During the exit flight the alien may not have reached the pad yet, so the flag is kept
        // until that flight is over. After that, stepping off the pad clears it.
        if (!mFlagsA.mbSaucerExit)
            mFlagsA.mbExitedUfoInMission = false;
        return;
    }
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    const bool blocked = mFlagsB.mbInBodySnatch || mFlagsB.mbBodySnatchTransition;
    bool reachable = shared->IsSwitchToUfoAllowed();
    // The pad is also useful without the saucer: if the mech may be used and can be summoned to
    // this place, the menu still opens.
    if (!reachable && shared->IsSwitchToGorboAllowed())
    {
        const CGameOidGorbo* gorbo = shared->GetGorbo();
        reachable = gorbo && gorbo->CanBeSummoned(mPosition);
    }
    const bool mayOpen = !mFlagsA.mbMayEnterMech && !mFlagsB.mbKnockedDown && !blocked && !IsAvatarDead() &&
                         !mFlagsA.mbSaucerEntry && !mFlagsA.mbSaucerExit && !mFlagsA.mbMechEntry && reachable;
    if (!mFlagsA.mbSaucerEntry)
        _showSaucerPrompts(blocked);
    if (!mayOpen)
        return;
    mFlagsB.mbSaucerEntryAvailable = true;
    if (!_checkAction(ProtoControls::ACTION_ENTER_SAUCER))
        return;
    CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance();
    if (!menu)
    {
        // Selecting with nothing to choose from would hold the game paused for good.
        static bool sbLogged = false;
        if (!sbLogged)
            Qorv::Log::Warning("Zeth", "the level has no saucer-entry menu (CZethUFOEntryMenu); it does not open");
        // The flag is static, so the warning appears once per run of the program and not on each
        // press.
        sbLogged = true;
        return;
    }
    CLocalPlayer* player = GetLocalPlayer();
    // Turning is forbidden while the menu is open. Nothing here allows it again; the next run of
    // ManageEntryToOtherAvatarMode does.
    if (CCameraAvatar* camera = vehiclesAvatarCamera(player))
        camera->DisallowTurningControls();
    menu->SetActive(true);
    // The select update picks its step by this mode, so it has to be set for the menu's choice to
    // be served. _hideUfoEntryMenu undoes the mode, the weapon selection and the open flag
    // together.
    miSelectMode = kSelectUfoEntry;
    if (player)
        player->BeginWeaponSelect();
    mFlagsB.mbSaucerMenuOpen = true;
}

void CGameOidZeth::_showSaucerPrompts(bool blocked)
{
    CQEXHud* hud = CQEXHud::Instance();
    if (!CSharedAvatarManager::Instance()->IsSwitchToUfoAllowed())
    {
        // The disabled prompt is held back after leaving the saucer during a mission, until the
        // alien has stepped off the pad.
        vehiclesSaucerPrompts(hud, false, false, !mFlagsA.mbExitedUfoInMission, false);
        return;
    }
    if (blocked)
    {
        vehiclesSaucerPrompts(hud, false, false, false, true);
        return;
    }
    // A downed or dead alien is offered neither the entry nor the summons.
    const bool able = !mFlagsB.mbKnockedDown && !IsAvatarDead();
    const bool inZone = mFlagsB.mbInSaucerActionZone;
    // An alien that is able to act sees exactly one of the two: the entry inside the action zone,
    // the summons elsewhere on the pad.
    vehiclesSaucerPrompts(hud, able && !inZone, able && inZone, false, false);
}

// ---- the flights ----

bool CGameOidZeth::_attachFlight(CZethMotionFlightController* flight)
{
    // Stored before the attachment, so code that runs during HandleAttachment already finds the
    // flight.
    mpFlightController = flight;
    // A controller the manager cannot take is deleted by the attachment.
    if (flight && flight->HandleAttachment())
        return true;
    // The failed controller has already been deleted, so the pointer is only cleared; a delete
    // here would free it twice. The callers take back their own flags when they get false.
    mpFlightController = nullptr;
    Qorv::Log::Warning("Zeth", "player %d: the flight could not start", GetPlayerId());
    return false;
}

void CGameOidZeth::_startSwitchToUFO()
{
    Qorv::CallTrace::Record("CGameOidZeth::_startSwitchToUFO");
    CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    if (!ufo || !mpParams)
        return;
    ClearPKMode(true);
    mFlagsB.mbPKDisabled = true;
    mFlagsA.mbSaucerEntry = true;
    CQEXHud* hud = CQEXHud::Instance();
    if (hud)
        hud->SetShowUFOEntryExitSkipPrompt(true);

    Qorv::FixedArray<Qorv::Vector3, 1> waypoints;
    Qorv::Vector3 hatch;
    ufo->GetHatchEntryPoint(hatch);
    waypoints.PushBack(hatch);
    // The flags are set before the attachment and taken back one by one if it fails, or the alien
    // would stay under motion control with no flight to end it. PK mode stays cleared either way.
    mFlagsA.mbMotionControlled = true;
    if (!_attachFlight(new CZethMotionFlightController(this, waypoints, mpParams->mfUfoEntryExitSpeed,
                                                       CZethMotionFlightController::kFlightUfoEntry, ufo->GetYaw(),
                                                       false, true, true)))
    {
        mFlagsA.mbMotionControlled = false;
        mFlagsA.mbSaucerEntry = false;
        mFlagsB.mbPKDisabled = false;
        if (hud)
            hud->SetShowUFOEntryExitSkipPrompt(false);
        return;
    }

    if (CAnimObject* figure = vehiclesFigure(mpVisual))
    {
        figure->RequestSubAnimBlend("weapondown_partial", 0.0f, 0.0f);
        figure->RequestSubAnimBlend("weaponup_partial", 1.0f, 0.2f);
    }
    CLocalPlayer* player = GetLocalPlayer();
    CCamera* camera = player ? player->GetCamera(CLocalPlayer::kCameraTransition) : nullptr;
    if (auto* transition =
            camera ? static_cast<CCameraTransition*>(camera->GetAs(&CCameraTransition::s_ClassInfo)) : nullptr)
    {
        transition->SetCameraTarget(this);
        Qorv::Vector3 f(0.0f, 0.0f, 0.0f);
        if (const CView* view = player->GetView())
        {
            const Qorv::Vector3& forward = view->GetForwardRef();
            const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
            // The view direction is flattened and brought back to length 1: a forward of (0.3,
            // 0.8, 0.4) has a flat length of 0.5 and gives (0.6, 0, 0.8). Looking straight up or
            // down leaves f at zero, so the camera gets only its height offset and no division by
            // zero occurs.
            if (length > 0.000001f)
                f = Qorv::Vector3(forward.x / length, 0.0f, forward.z / length);
        }
        transition->mData.mPosition =
            mPosition - f * mpParams->mfUFOEntryCamXZOffset + Qorv::Vector3(0.0f, mpParams->mfUFOEntryCamYOffset, 0.0f);
    }
    // Sound and vibration come after the attachment, so a flight that could not start stays
    // silent.
    vehiclesPlayAt(mpParams->mpEnterSaucerSoundRef, mPosition);
    _vibrationPlaySequence(mpParams->mpEnterSaucerVibSeq);
}

void CGameOidZeth::_startSwitchToGorbo()
{
    CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
    if (!gorbo || !mpParams)
        return;
    ClearPKMode(true);
    mFlagsA.mbMechEntry = true;

    Qorv::Vector3 flyTo;
    Qorv::Vector3 hatch;
    gorbo->GetEntryFlyToPoint(flyTo);
    gorbo->GetHatchEntryPoint(hatch);
    // Flown from the last: first to the fly-to point, then into the hatch.
    Qorv::FixedArray<Qorv::Vector3, 2> waypoints;
    waypoints.PushBack(hatch);
    waypoints.PushBack(flyTo);
    const Qorv::Vector3 last = hatch - flyTo;
    // The alien faces along the last leg, from the fly-to point into the hatch. With x first, yaw
    // 0 points along +z: a leg of (0, y, 4) gives 0 and one of (3, y, 0) gives pi/2. Height plays
    // no part.
    const float yaw = std::atan2(last.x, last.z); // already within [-pi, pi]

    mFlagsA.mbMotionControlled = true;
    if (!_attachFlight(new CZethGorboEntryController(this, waypoints, mpParams->mfBigGorboEntrySpeed,
                                                     CZethMotionFlightController::kFlightMechEntry, yaw, true, true)))
    {
        // Only the two flags set here are taken back. Unlike the saucer entry, this start does not
        // set mbPKDisabled, so there is nothing more to restore.
        mFlagsA.mbMotionControlled = false;
        mFlagsA.mbMechEntry = false;
        return;
    }
    _vibrationPlaySequence(mpParams->mpEnterGorboVibSeq);
}

void CGameOidZeth::SetMotionControlledUfoExit(const Qorv::Vector3&, const Qorv::Vector3& exitPoint, float yaw,
                                              int controllerIndex)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetMotionControlledUfoExit", controllerIndex);
    Qorv::FixedArray<Qorv::Vector3, 1> waypoints;
    waypoints.PushBack(exitPoint);
    mFlagsA.mbMotionControlled = true;
    mFlagsA.mbSaucerExit = true;
    // Remembered so that _showSaucerPrompts does not greet the alien with the disabled prompt on
    // the pad where it has just been set down.
    if (CMissionManager::IsInAMission())
        mFlagsA.mbExitedUfoInMission = true;
    if (mpAnimOb)
    {
        mpAnimOb->RequestSubAnimBlend("weaponup_partial", 0.0f, 0.0f);
        mpAnimOb->RequestSubAnimBlend("weapondown_partial", 1.0f, 0.0f);
        mpAnimOb->SetAnimPause("weapondown_partial", 1);
    }
    const float speed = mpParams ? mpParams->mfUfoEntryExitSpeed : 0.0f;
    if (!_attachFlight(new CZethMotionFlightController(
            this, waypoints, speed, CZethMotionFlightController::kFlightUfoExit, yaw, false, true, false)))
    {
        mFlagsA.mbMotionControlled = false;
        mFlagsA.mbSaucerExit = false;
        return;
    }
    if (!mpParams)
        return;
    vehiclesPlayAt(mpParams->mpExitSaucerSoundRef, mPosition);
    // The vibration goes to the controller named by the caller, not through _vibrationPlaySequence
    // as on entry.
    if (mpParams->mpExitSaucerVibSeq)
        ProtoControls::PlayVibrationSequence(controllerIndex, *mpParams->mpExitSaucerVibSeq);
}

// ---- the saucer-entry menu and what it opens ----

void CGameOidZeth::_hideUfoEntryMenu()
{
    // The saucer check calls this on each tick away from a pad, so it must do nothing unless this
    // menu is open. Without the test it would end the weapon selector's selection and reset its
    // mode.
    const bool open = mFlagsB.mbSaucerMenuOpen || miSelectMode == kSelectUfoEntry;
    if (!open)
        return;
    if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
        menu->SetActive(false);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
    mFlagsB.mbSaucerMenuOpen = false;
}

void CGameOidZeth::_beginStarmap()
{
    CStarmap* starmap = CStarmap::GetInstance();
    // The entry menu has already closed itself and ended the selection before this is called.
    // Returning here therefore leaves the player in normal play; otherwise a new selection begins
    // for the starmap.
    if (g_QexIniData.mbDisableStarmap || !starmap)
        return;
    starmap->SetActive(true);
    miSelectMode = kSelectStarmap;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->BeginWeaponSelect();
}

void CGameOidZeth::_endStarmap()
{
    // WeaponSelectUpdate also ends this mode when the starmap no longer exists, so the instance
    // may be null here while the selection still has to be ended.
    if (CStarmap* starmap = CStarmap::GetInstance())
        starmap->SetActive(false);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}

void CGameOidZeth::_beginResearch()
{
    CResearchMenu* research = CResearchMenu::GetInstance();
    // Tested before the mode is set: without a menu there is nothing to report that it is done,
    // and the player simply goes on playing.
    if (!research)
        return;
    research->SetActive(true);
    miSelectMode = kSelectResearch;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->BeginWeaponSelect();
}

void CGameOidZeth::_endResearch()
{
    if (CResearchMenu* research = CResearchMenu::GetInstance())
        research->SetActive(false);
    // Ends the selection that _beginResearch began; the two calls have to stay paired, even if the
    // menu itself has gone.
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}

// The vehicles are only called where they may come: the menu offers both entries on every pad.
void CGameOidZeth::_summonUFO()
{
    Qorv::CallTrace::Record("CGameOidZeth::_summonUFO");
    CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    // The saucer is asked about the alien's present position, the same point it is then summoned
    // to. A refusal is silent, and the menu has already closed.
    if (ufo && ufo->CanBeSummoned(mPosition))
        ufo->Summon(mPosition);
}

void CGameOidZeth::_summonGorbo()
{
    Qorv::CallTrace::Record("CGameOidZeth::_summonGorbo");
    CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
    // The same test lets a pad without a usable saucer open the menu, but that check also asks
    // whether switching to the mech is allowed.
    if (gorbo && gorbo->CanBeSummoned(mPosition))
        gorbo->Summon(mPosition);
}
