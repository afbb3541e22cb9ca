/*
 * Drives the in-game HUD of the local players from values that a reader object supplies. Init
 * looks up the placed HUD objects by name and fills one slot per player; Update then picks the
 * Zeth, UFO or Gorbo routine by each player's avatar mode and afterwards refreshes the shared heat
 * and mission displays. The avatar-mode hooks switch reticules and weapon icons when a player
 * changes avatar. Blip calls are passed on to each player's minimap, and prompts go through one
 * function that remembers their state. The mission bar follows a game object that the HUD listens
 * to, so its pointer is cleared when that object is destroyed.
 */
#include "game/hud/CQEXHud.h"

#include <cstddef>

#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudText.h"
#include "game/actors/CGameOid.h"
#include "game/hud/CHudPromptManager.h"
#include "game/hud/CQexHudParams.h"
#include "game/hud/QEXHudCommon.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

using Qorv::Controls::Controller;
using Qorv::Controls::PointerDevice;
using HudReticuleGroup = QEXHudGroups::CReticuleGroup;

CQEXHud* CQEXHud::spInstance = nullptr;
// Source of avatar values and heat level. It may be null, and each use here tests it, so the HUD
// can exist before a reader is set.
IHudReader* CQEXHud::spReader = nullptr;

namespace {

// The first two virtual buttons are accept and cancel, in either order.
constexpr int kHudAcceptButton = 0;
constexpr int kHudCancelButton = 1;
// The saucer's weapon types that charge rather than fire at once.
constexpr int kHudUfoChargeWeaponA = 1;
constexpr int kHudUfoChargeWeaponB = 2;

// True in the one update where the button goes from zero to a nonzero value: previous 0 and value
// 1 count, while a held button with 1 and 1 does not.
bool hudFreshPress(const Controller& controller, int button)
{
    const Controller::SButton& b = controller.Button(button);
    return b.miValue != 0 && b.miPrevious == 0;
}

// The pointer of the player's controller while it is enabled, else null.
PointerDevice* hudEnabledPointer(int player, Controller** controller = nullptr)
{
    // The controller is handed out even when the pointer is missing or disabled, and can itself be
    // null. A non-null return value guarantees a non-null controller, which _overrideReticule
    // relies on.
    Controller* pad = ProtoControls::GetController(player);
    PointerDevice* pointer = pad ? pad->Pointer() : nullptr;
    if (controller)
        *controller = pad;
    return pointer && pointer->GetState() == PointerDevice::kEnabled ? pointer : nullptr;
}

// Null for an index outside the player list as well as for an empty entry; callers treat both as
// avatar mode none.
CLocalPlayer* hudLocalPlayer(int player)
{
    return player >= 0 && player < CPlayerManager::kMaxLocalPlayers ? CPlayerManager::smapLocalPlayerList[player]
                                                                    : nullptr;
}

// Passes each lookup result through the tally, which gives Init its found and asked numbers. A
// missing object comes back as null, so users of the stored references test them.
template <class T>
T* hudFind(int player, const char* name, QEXHudGroups::SLookupCount& count)
{
    return count.Note(QEXHudCommon::GetInstance<T>(player, name));
}

} // namespace

// ---- life ----

CQEXHud* CQEXHud::CreateInstance()
{
    // A second call returns the existing HUD unchanged. Creation does not look up any HUD objects;
    // that takes a call to Init.
    if (!spInstance)
        spInstance = new CQEXHud();
    return spInstance;
}

// The minimaps are placed objects and are not deleted with the HUD, so their blips are cleared
// here. Dropping the mission object ends the listening before this listener's memory goes.
CQEXHud::~CQEXHud()
{
    ClearAllMinimaps();
    SetMissionGameOid(nullptr);
}

void CQEXHud::DestroyInstance()
{
    // The static pointer is reset after the delete, so it still points at the HUD while the
    // destructor runs. Calling this with no instance is harmless.
    delete spInstance;
    spInstance = nullptr;
}

void CQEXHud::_enableObject(CGameObject* object, bool on)
{
    if (!object)
        return;
    if (on)
        object->Enable();
    else
        object->Disable();
}

// Fills one player's slot by object name. The slot must already hold its viewport, because the
// reticule's window size is taken from it.
void CQEXHud::_initPlayer(int player, QEXHudGroups::SLookupCount& count)
{
    SPlayerHud& hud = maPlayers[player];
    SHudAvatarReadout zeth;
    const bool read = spReader && spReader->ReadAvatar(player, CPlayer::kAvatarModeZeth, zeth);
    // There is one health meter per player for all three avatars, despite its name. The Zeth
    // ratios set below are starting values, which _updateAvatarHealth replaces with those of the
    // current avatar.
    hud.mHealth.Init(player, "HudMeter_ZethHealth", nullptr, nullptr, nullptr, &count);
    if (read)
    {
        hud.mHealth.SetBottomOffsetFraction(zeth.mfHealthHiddenRatio);
        hud.mHealth.SetFlashingFraction(zeth.mfHealthWarningRatio);
    }
    hud.mWeapon.Init(player, &count);
    hud.mModeText.Set(hudFind<CHudText>(player, "HudTxt_ZethMode", count));
    // The mode text starts hidden; _setZethMode enables it when the mode changes to a nonzero one.
    _enableObject(hud.mModeText.Get(), false);
    hud.mCloak.Init(player, "HudMeter_UfoCloak", "HudSprite_UfoCloakBk", nullptr, nullptr, &count);
    hud.mReticule.Init(player, player, &count);
    hud.mReticule.SetWindowSize(static_cast<int>(hud.mViewport.z), static_cast<int>(hud.mViewport.w));
    hud.mPKMenu.Init(player, &count);
    CMinimap* minimap = hudFind<CMinimap>(player, "Minimap", count);
    hud.mMinimap.Set(minimap);
    // The minimap has to know whose view it shows, as the same object class serves each player.
    if (minimap)
        minimap->SetPlayerIndex(player);
    hud.mWeaponIcon.Set(hudFind<CHudMultiSwitch>(player, "HudMulti_WpnIconZ", count));
    hud.mLostPointerIcon.Set(hudFind<CHudSprite>(player, "HudSprite_LostPointer", count));
    hud.muLostPointerDelay = 0;
    hud.mbLostPointerTiming = false;
}

// Can be called again for a new level: it drops the old references, the mission object and the
// mission bar states before looking everything up anew. The viewport layout may be set before this
// call and survives it.
int CQEXHud::Init(int numLocalPlayers)
{
    miNumLocalPlayers = numLocalPlayers;
    QEXHudGroups::SLookupCount count;
    for (int i = 0; i < kMaxViewports; ++i)
    {
        // A fresh slot keeps only the viewport the layout gave it.
        const Qorv::Vector4 viewport = maPlayers[i].mViewport;
        // All slots are reset, including those beyond numLocalPlayers, so nothing from a session
        // with more players stays behind.
        maPlayers[i] = SPlayerHud();
        maPlayers[i].mViewport = viewport;
        if (i < numLocalPlayers)
            _initPlayer(i, count);
    }
    // The UFO and Gorbo weapon icons are looked up once, for player 0, and shared by all players;
    // the Zeth icon is per player.
    mUfoWeaponIcon.Set(hudFind<CHudMultiSwitch>(0, "HudMulti_WpnIconS", count));
    mGorboWeaponIcon.Set(hudFind<CHudMultiSwitch>(0, "HudMulti_WpnIconG", count));
    mHeat.Init(0, "HudMulti_HeatLevel", "HudSprite_HeatLevel", &count);
    // Goes through the setter rather than assigning null, so that the HUD also leaves the old
    // object's listener list.
    SetMissionGameOid(nullptr);
    mbMissionHealth = false;
    mbMissionTime = false;
    mfMissionTimeRatio = 0.0f;
    mMissionHealth.Init(0, "HudMeter_MissionBar", "HudSprite_BarBg", nullptr, "HudMulti_MissionIcon", &count);
    mMissionHealth.SetVisible(false);
    mMissionTime.Init(0, "HudMeter_MissionTimeBar", "HudSprite_MissionTimeBg", nullptr, nullptr, &count);
    mMissionTime.SetVisible(false);
    mMissionText.Init(&count);
    muObjectsAsked = count.muAsked;
    muObjectsFound = count.muFound;
    Qorv::Log::Debug("HUD", "game HUD for %d player%s, %u of %u objects", numLocalPlayers,
                     numLocalPlayers == 1 ? "" : "s", muObjectsFound, muObjectsAsked);
    // Comes last because enabling works on the references found above.
    Enable();
    return 1;
}

void CQEXHud::Enable()
{
    mMissionHealth.Enable(true);
    mMissionTime.Enable(true);
    mMissionText.Enable(true);
    mHeat.Enable(true);
    for (int i = 0; i < _numPlayers(); ++i)
    {
        SPlayerHud& hud = maPlayers[i];
        _enableObject(hud.mLostPointerIcon.Get(), true);
        hud.mHealth.Enable(true);
        const CLocalPlayer* player = hudLocalPlayer(i);
        // Just the icon of the avatar in play is enabled; the other icons are left as they are. A
        // missing player counts as mode none and gets no weapon icon.
        switch (player ? player->GetAvatarMode() : CPlayer::kAvatarModeNone)
        {
            case CPlayer::kAvatarModeZeth:
                _enableObject(hud.mWeaponIcon.Get(), true);
                break;
            case CPlayer::kAvatarModeUfo:
                _enableObject(mUfoWeaponIcon.Get(), true);
                break;
            case CPlayer::kAvatarModeGorbo:
                _enableObject(mGorboWeaponIcon.Get(), true);
                break;
            default:
                break;
        }
    }
}

// ---- frame ----

void CQEXHud::Update(float dt)
{
    // Per-player work comes first, then the displays shared by all players. The pointer icon is
    // updated in every avatar mode, even when the player has no avatar.
    for (int i = 0; i < _numPlayers(); ++i)
    {
        const CLocalPlayer* player = hudLocalPlayer(i);
        switch (player ? player->GetAvatarMode() : CPlayer::kAvatarModeNone)
        {
            case CPlayer::kAvatarModeZeth:
                _updateZethHud(i, dt);
                break;
            case CPlayer::kAvatarModeUfo:
                _updateUFOHud(i, dt);
                break;
            case CPlayer::kAvatarModeGorbo:
                _updateBigGorboHud(i, dt);
                break;
            default:
                break;
        }
        _updatePKMenu(i, dt);
        _updateLostPointerHud(i, dt);
    }
    _updateHeat();
    _updateMissionHud(dt);
}

// The hidden and warning ratios are set on each update because the avatars share one meter and
// each brings its own ratios. They go in before the new health value.
void CQEXHud::_updateAvatarHealth(SPlayerHud& hud, const SHudAvatarReadout& avatar)
{
    hud.mHealth.SetBottomOffsetFraction(avatar.mfHealthHiddenRatio);
    hud.mHealth.SetFlashingFraction(avatar.mfHealthWarningRatio);
    hud.mHealth.Update(avatar.mfHealthFraction);
}

void CQEXHud::_updateZethHud(int player, float dt)
{
    SPlayerHud& hud = maPlayers[player];
    SHudAvatarReadout zeth;
    // Without a readout the frame is skipped and the Zeth displays keep their last state.
    if (!spReader || !spReader->ReadAvatar(player, CPlayer::kAvatarModeZeth, zeth))
        return;
    _updateAvatarHealth(hud, zeth);
    hud.mCloak.SetVisible(false);
    hud.mWeapon.Update(zeth.miWeapon, zeth.mfWeaponValue, zeth.miAmmo, zeth.mpWeaponTag, CPlayer::kAvatarModeZeth,
                       QEXHudGroups::WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    // A weapon of -1 means there is no state to select, so the icon keeps its last picture.
    if (CHudMultiSwitch* icon = hud.mWeaponIcon.Get(); icon && zeth.miWeapon > -1)
        icon->SetState(static_cast<unsigned>(zeth.miWeapon));
    // Must run before the reticule mode is chosen below, which reads the miZethMode stored here.
    _setZethMode(player, zeth);
    // Three conditions must hold: the avatar wants a reticule, no block is outstanding, and the
    // player's pointer is enabled. When one fails, -1 is passed for the target's health and brain
    // values.
    bool shown = zeth.mbShowReticule && hud.muReticuleBlock == 0 && hudEnabledPointer(player);
    const float health = shown ? zeth.mfTargetHealth : -1.0f;
    const float brain = shown ? zeth.mfTargetBrain : -1.0f;
    EReticuleMode mode =
        hud.miZethMode == 0 ? HudReticuleGroup::RETICULE_NORMAL : HudReticuleGroup::RETICULE_BRAIN_BATTLE;
    // The override comes after the normal choice so that a lost or off-screen pointer wins over
    // the avatar's own mode.
    _overrideReticule(player, &mode, &shown);
    _updateReticule(player, dt, shown, mode, health, brain);
    _setPrompt(kPromptUFOLanding, false);
}

// Touches the text just when the mode changes, which saves a string-table lookup per frame. The
// new mode is stored even if the text object is missing, since the reticule depends on it.
void CQEXHud::_setZethMode(int player, const SHudAvatarReadout& zeth)
{
    SPlayerHud& hud = maPlayers[player];
    if (zeth.miZethMode == hud.miZethMode)
        return;
    hud.miZethMode = zeth.miZethMode;
    CHudText* text = hud.mModeText.Get();
    if (!text)
        return;
    if (zeth.miZethMode != 0)
    {
        text->Enable();
        text->SetTextFromStringTable(zeth.mpZethModeTag);
    }
    else
        text->Disable();
}

void CQEXHud::_updateUFOHud(int player, float dt)
{
    SPlayerHud& hud = maPlayers[player];
    SHudAvatarReadout ufo;
    // Unlike the other two avatar routines, a failed read here also hides the cloak meter.
    if (!spReader || !spReader->ReadAvatar(player, CPlayer::kAvatarModeUfo, ufo))
    {
        hud.mCloak.SetVisible(false);
        return;
    }
    _updateAvatarHealth(hud, ufo);
    // The meter stays up after the cloak is off until the fraction is back to 1: uncloaked at 0.6
    // it shows, uncloaked at 1.0 it is hidden.
    hud.mCloak.SetVisible(ufo.mbCloaked || ufo.mfCloakFraction < 1.0f);
    hud.mCloak.Update(ufo.mfCloakFraction);
    // Types 1 and 2 use the charge style of the weapon meter, all others the normal one.
    const bool charge = ufo.miWeapon == kHudUfoChargeWeaponA || ufo.miWeapon == kHudUfoChargeWeaponB;
    hud.mWeapon.Update(ufo.miWeapon, ufo.mfWeaponValue, ufo.miAmmo, ufo.mpWeaponTag, CPlayer::kAvatarModeUfo,
                       charge ? QEXHudGroups::WeaponMeterGroup::WEAPON_METER_CHARGE
                              : QEXHudGroups::WeaponMeterGroup::WEAPON_METER_NORMAL,
                       true);
    // States are shifted by one against the weapon number: weapon -1 selects state 0 and weapon 0
    // selects state 1. The Zeth and Gorbo icons use the number unshifted and skip negatives.
    if (CHudMultiSwitch* icon = mUfoWeaponIcon.Get())
        icon->SetState(static_cast<unsigned>(ufo.miWeapon + 1));
    _updateReticule(player, dt, false, HudReticuleGroup::RETICULE_NORMAL, -1.0f, -1.0f);
    // The landing prompt is left out of this list because it can apply while flying; the Zeth and
    // Gorbo routines hide it instead.
    static const EPrompt kHidden[] = {kPromptUFOEntry,      kPromptUFODisabled,  kPromptGorboEntry,
                                      kPromptGorboDisabled, kPromptUFOCantEnter, kPromptGorboCantEnter,
                                      kPromptSummonAvatar};
    for (EPrompt prompt : kHidden)
        _setPrompt(prompt, false);
}

void CQEXHud::_updateBigGorboHud(int player, float dt)
{
    SPlayerHud& hud = maPlayers[player];
    SHudAvatarReadout gorbo;
    if (!spReader || !spReader->ReadAvatar(player, CPlayer::kAvatarModeGorbo, gorbo))
        return;
    _updateAvatarHealth(hud, gorbo);
    hud.mCloak.SetVisible(false);
    // The Gorbo passes -1 in place of an ammo count.
    hud.mWeapon.Update(gorbo.miWeapon, gorbo.mfWeaponValue, -1, gorbo.mpWeaponTag, CPlayer::kAvatarModeGorbo,
                       QEXHudGroups::WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    if (CHudMultiSwitch* icon = mGorboWeaponIcon.Get(); icon && gorbo.miWeapon >= 0)
        icon->SetState(static_cast<unsigned>(gorbo.miWeapon));
    EReticuleMode mode = HudReticuleGroup::RETICULE_NORMAL;
    // Neither the reticule block count nor the enabled pointer is tested here, unlike for Zeth;
    // the override can still hide the reticule.
    bool shown = gorbo.mbShowReticule;
    _overrideReticule(player, &mode, &shown);
    _updateReticule(player, dt, shown, mode, -1.0f, -1.0f);
    static const EPrompt kHidden[] = {kPromptUFOEntry,       kPromptUFOLanding,    kPromptUFODisabled,
                                      kPromptGorboEntry,     kPromptGorboDisabled, kPromptUFOCantEnter,
                                      kPromptGorboCantEnter, kPromptSummonAvatar};
    for (EPrompt prompt : kHidden)
        _setPrompt(prompt, false);
}

// Keeps the final mode and visibility in the slot as well as passing them on, so they can be read
// back after overrides were applied.
void CQEXHud::_updateReticule(int player, float dt, bool shown, EReticuleMode mode, float health, float brain)
{
    SPlayerHud& hud = maPlayers[player];
    hud.meReticuleMode = mode;
    hud.mbReticuleShown = shown;
    hud.mReticule.Update(dt, shown, mode, health, brain);
}

void CQEXHud::_updatePKMenu(int player, float)
{
    // The telekinesis menu never shows.
    maPlayers[player].mPKMenu.SetVisible(false);
}

void CQEXHud::_updateHeat()
{
    const int level = spReader ? spReader->GetHeatLevel() : 0;
    // Heat levels count from 1 and the display from 0, so level 1 is passed as 0. Level 0, or no
    // reader, hides the display.
    if (level > 0)
    {
        mHeat.SetVisible(true);
        mHeat.Update(level - 1);
    }
    else
        mHeat.SetVisible(false);
}

void CQEXHud::_updateMissionHud(float)
{
    if (mbMissionHealth && mpMissionGameOid)
    {
        const float maximum = mpMissionGameOid->GetMaxHealth();
        // A maximum of zero would divide by zero, so it gives an empty bar. Health 30 of 120 gives
        // 0.25.
        mMissionHealth.Update(maximum > 0.0f ? mpMissionGameOid->GetHealth() / maximum : 0.0f);
    }
    if (mbMissionTime)
        mMissionTime.Update(mfMissionTimeRatio);
}

// ---- reticule and pointer ----

void CQEXHud::_overrideReticule(int player, EReticuleMode* mode, bool* shown)
{
    // Adjusts the caller's choice in place. With no enabled pointer both values stay as they came;
    // a pointer outside the view changes the mode, and invalid values also hide the reticule.
    Controller* controller = nullptr;
    const PointerDevice* pointer = hudEnabledPointer(player, &controller);
    if (!pointer)
        return;
    int x = 0;
    int y = 0;
    pointer->GetPosition(&x, &y);
    // A fresh accept or cancel press recovers a lost pointer wherever it is, even outside the
    // recovery zone tested below.
    if (ProtoControls::PointerIsLost(player) &&
        (hudFreshPress(*controller, kHudAcceptButton) || hudFreshPress(*controller, kHudCancelButton)))
        ProtoControls::RecoverPointer(player);

    const bool valid = pointer->ValuesAreValid();
    const Qorv::Vector4& view = maPlayers[player].mViewport;
    const int w = static_cast<int>(view.z);
    const int h = static_cast<int>(view.w);
    // Both edges are included, so x equal to the width still counts as inside.
    if (valid && x >= 0 && x <= w && y >= 0 && y <= h)
    {
        if (!ProtoControls::PointerIsLost(player))
            return;
        // Without a tuning object the zone is the centre point alone.
        const CQexHudParams* params = CQexHudParams::spInstance;
        const float zw = params ? params->mfRecoveryZoneWidth : 0.0f;
        const float zh = params ? params->mfRecoveryZoneHeight : 0.0f;
        // The zone is centred and sized as a fraction of the view. With width fraction 0.5 and a
        // view 640 wide, left is 160 and right is 480; with fraction 0 both are 320. Until the
        // pointer enters it, a lost pointer inside the view keeps the off-screen reticule.
        const int left = static_cast<int>(0.5f * (1.0f - zw) * w);
        const int right = static_cast<int>(0.5f * (1.0f + zw) * w);
        const int top = static_cast<int>(0.5f * (1.0f - zh) * h);
        const int bottom = static_cast<int>(0.5f * (1.0f + zh) * h);
        if (x >= left && x <= right && y >= top && y <= bottom)
            ProtoControls::RecoverPointer(player);
        else
            *mode = HudReticuleGroup::RETICULE_OFF_SCREEN;
        return;
    }
    *mode = HudReticuleGroup::RETICULE_OFF_SCREEN;
    if (!valid)
        *shown = false;
}

void CQEXHud::_updateLostPointerHud(int player, float)
{
    SPlayerHud& hud = maPlayers[player];
    if (ProtoControls::PointerIsLost(player) && hudEnabledPointer(player))
    {
        const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
        // The start time is taken once per loss, so later frames measure from the first one.
        if (!hud.mbLostPointerTiming)
        {
            hud.muLostPointerStart = now;
            hud.mbLostPointerTiming = true;
        }
        CHudSprite* icon = hud.mLostPointerIcon.Get();
        // With a delay of 2000 and a loss noted at 10000, the icon appears at the first update
        // from 12000 on. A delay of 0 shows it at once.
        if (now - hud.muLostPointerStart >= hud.muLostPointerDelay && icon)
            icon->SetVisible(true);
        return;
    }
    // A delay covers a single loss: it is cleared when the timing ends. One set while no loss is
    // being timed is kept for the next.
    if (hud.mbLostPointerTiming)
    {
        hud.mbLostPointerTiming = false;
        hud.muLostPointerDelay = 0;
    }
    if (CHudSprite* icon = hud.mLostPointerIcon.Get())
        icon->SetVisible(false);
}

void CQEXHud::RequestBlockReticule(int player, bool block)
{
    if (!_valid(player))
        return;
    // Blocks are counted so that several callers can overlap: after two blocks and one release the
    // count is 1 and the Zeth reticule stays hidden. Surplus releases at 0 are ignored, which
    // keeps the unsigned count from wrapping.
    uint32_t& count = maPlayers[player].muReticuleBlock;
    if (block)
        ++count;
    else if (count > 0)
        --count;
}

void CQEXHud::SetPointerLostIconDelayTime(int player, float seconds)
{
    if (_valid(player))
        maPlayers[player].muLostPointerDelay = CGameTimer::SecondsToMilliseconds(seconds);
}

void CQEXHud::SetViewport(int player, const Qorv::Vector4& viewport)
{
    if (!_valid(player))
        return;
    // Stored for the pointer bounds in _overrideReticule and for a later Init; the z and w
    // components are the width and height.
    maPlayers[player].mViewport = viewport;
    maPlayers[player].mReticule.SetWindowSize(static_cast<int>(viewport.z), static_cast<int>(viewport.w));
}

// ---- avatar-mode hooks ----

void CQEXHud::OnZethHudEnter(int player)
{
    Qorv::CallTrace::Record("CQEXHud::OnZethHudEnter", player);
    if (!_valid(player))
        return;
    maPlayers[player].mReticule.Enable(true);
    _enableObject(maPlayers[player].mWeaponIcon.Get(), true);
}

void CQEXHud::OnZethHudLeave(int player)
{
    Qorv::CallTrace::Record("CQEXHud::OnZethHudLeave", player);
    if (_valid(player))
        _enableObject(maPlayers[player].mWeaponIcon.Get(), false);
}

void CQEXHud::OnUFOHudEnter(int player)
{
    Qorv::CallTrace::Record("CQEXHud::OnUFOHudEnter", player);
    if (!_valid(player))
        return;
    // The reticule is disabled for the flight; the Zeth and Gorbo enter hooks enable it again.
    maPlayers[player].mReticule.Enable(false);
    _enableObject(mUfoWeaponIcon.Get(), true);
}

void CQEXHud::OnUFOHudLeave(int player)
{
    Qorv::CallTrace::Record("CQEXHud::OnUFOHudLeave", player);
    // Works on the shared icon and not on a player slot, so the index needs no test.
    _enableObject(mUfoWeaponIcon.Get(), false);
}

void CQEXHud::OnBigGorboHudEnter(int player)
{
    Qorv::CallTrace::Record("CQEXHud::OnBigGorboHudEnter", player);
    if (!_valid(player))
        return;
    maPlayers[player].mReticule.Enable(true);
    _enableObject(mGorboWeaponIcon.Get(), true);
}

void CQEXHud::OnBigGorboHudLeave(int player)
{
    Qorv::CallTrace::Record("CQEXHud::OnBigGorboHudLeave", player);
    _enableObject(mGorboWeaponIcon.Get(), false);
}

// ---- prompts ----

void CQEXHud::_setPrompt(EPrompt prompt, bool show)
{
    // Trace steps are kept by pointer: whole literals, the log's name after "CQEXHud::SetShow".
    static const char* const kPromptSteps[kNumPrompts] = {
        "CQEXHud::SetShowUFOEntryPrompt",         "CQEXHud::SetShowUFOLandingPrompt",
        "CQEXHud::SetShowUFOEntryExitSkipPrompt", "CQEXHud::SetShowUFODisabledPrompt",
        "CQEXHud::SetShowUFOCantEnterPrompt",     "CQEXHud::SetShowGorboEntryPrompt",
        "CQEXHud::SetShowGorboDisabledPrompt",    "CQEXHud::SetShowGorboCantEnterPrompt",
        "CQEXHud::SetShowSummonAvatarPrompt",
    };
    // Length of the common prefix without the terminator, 16. Skipping it turns
    // "CQEXHud::SetShowUFOLandingPrompt" into "UFOLandingPrompt" for the log.
    constexpr std::size_t kStepPrefix = sizeof "CQEXHud::SetShow" - 1;
    // The manager is called before the check for a change, so a repeated show or hide still
    // reaches it. Without a manager the state is recorded all the same.
    if (CHudPromptManager* prompts = CHudPromptManager::Instance())
    {
        const auto type = static_cast<CHudPromptManager::EPromptType>(prompt);
        if (show)
            prompts->DisplayPrompt(type);
        else
            prompts->HidePrompt(type);
    }
    // The frame's own hiding of prompts already hidden leaves no trace.
    if (mabPrompts[prompt] == show)
    {
        if (show)
            Qorv::CallTrace::Record(kPromptSteps[prompt], 1);
        return;
    }
    Qorv::CallTrace::Record(kPromptSteps[prompt], show ? 1 : 0);
    mabPrompts[prompt] = show;
    Qorv::Log::Info("HUD", "%s %s", kPromptSteps[prompt] + kStepPrefix, show ? "shown" : "hidden");
}

// ---- minimaps ----

void CQEXHud::AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow)
{
    Qorv::CallTrace::Record("CQEXHud::AddBlip", type);
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* minimap = GetMinimap(i))
            minimap->AddBlip(type, obj, alwaysShow);
}

void CQEXHud::FlashShooter(CLocatable* shooter)
{
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* map = GetMinimap(i))
            if (!map->ContainsBlip(CMapBlip::ENEMY, shooter))
                map->AddTemporaryBlip(CMapBlip::ENEMYSHOT, CMinimap::GetFadeDurationSustain(),
                                      CMinimap::GetFadeDurationRelease(), shooter, false);
}

void CQEXHud::RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj)
{
    Qorv::CallTrace::Record("CQEXHud::RemoveBlip", type);
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* minimap = GetMinimap(i))
            minimap->RemoveBlip(type, obj);
}

void CQEXHud::AddBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group)
{
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* minimap = GetMinimap(i))
            minimap->AddBlipsToGroup(type, group, false);
}

void CQEXHud::RemoveBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group)
{
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* minimap = GetMinimap(i))
            minimap->RemoveBlipsFromGroup(type, group);
}

void CQEXHud::SetAlwaysShow(CLocatable* obj, bool on)
{
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* minimap = GetMinimap(i))
            minimap->SetAlwaysShow(obj, on);
}

void CQEXHud::ClearAllMinimaps()
{
    for (int i = 0; i < _numPlayers(); ++i)
        if (CMinimap* minimap = GetMinimap(i))
            minimap->Clear();
}

// ---- mission bars ----

void CQEXHud::SetMissionGameOid(CGameOid* oid)
{
    // Setting the same object again must not remove and re-add the listener. Changing the object
    // does not switch the bar on or off; SwitchMissionHealth does that.
    if (oid == mpMissionGameOid)
        return;
    if (mpMissionGameOid)
        mpMissionGameOid->RemoveListener(this);
    mpMissionGameOid = nullptr;
    // Unheard, a destroyed object would stay behind as a dangling bar.
    if (oid && oid->AddListener(this))
        mpMissionGameOid = oid;
}

void CQEXHud::OnGameObjectDestroyed(CGameObject* object)
{
    // The cast converts to the base pointer type the callback delivers before comparing, and
    // notices about other objects are ignored.
    if (!mpMissionGameOid || object != static_cast<CGameObject*>(mpMissionGameOid))
        return;
    // Clearing the pointer first means a later SetMissionGameOid will not call RemoveListener on a
    // destroyed object.
    mpMissionGameOid = nullptr;
    mMissionHealth.SetVisible(false);
    mbMissionHealth = false;
}

void CQEXHud::SwitchMissionHealth(bool on)
{
    mbMissionHealth = on;
    mMissionHealth.Enable(on);
    mMissionHealth.SetVisible(on);
}

void CQEXHud::SwitchMissionTime(bool on, float ratio)
{
    // A call that repeats the current state ends here, and its ratio is not used.
    if (on == mbMissionTime)
        return;
    mbMissionTime = on;
    mMissionTime.SetVisible(on);
    // A negative ratio leaves the bar's progress as it is.
    if (on && ratio >= 0.0f)
        mMissionTime.SetProgress(ratio);
}

void CQEXHud::SetMissionCounterText(const char* text)
{
    unsigned int i = 0;
    // The kept copy is cut to the buffer size less the terminator, while the display below
    // receives the full text. Null empties the copy and clears the counter, whereas an empty
    // string is still passed on as a text.
    for (; text && text[i] && i + 1 < sizeof macMissionCounter; ++i)
        macMissionCounter[i] = text[i];
    macMissionCounter[i] = 0;
    if (text)
        mMissionText.SetCounter(text);
    else
        mMissionText.ClearCounter();
}
