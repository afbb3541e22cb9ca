#include "game/hud/CQEXHud.h"

#include <cstddef>

#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hud/CHudSprite.h"
#include "game/actors/CGameOid.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/hud/CQexHudParams.h"
#include "game/hud/QEXHudCommon.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/Log.h"

using Qorv::Controls::Controller;
using Qorv::Controls::PointerDevice;
using HudReticuleGroup = QEXHudGroups::CReticuleGroup;

CQEXHud* CQEXHud::spInstance = nullptr;

namespace {

// The first two virtual buttons are accept and cancel, in either order.
constexpr int kHudAcceptButton = 0;
constexpr int kHudCancelButton = 1;

bool hudFreshPress(const Controller& controller, int button)
{
    const Controller::SButton& b = controller.Button(button);
    return b.miValue != 0 && b.miPrevious == 0;
}

// The pointer of the player's controller while it is enabled, else null.
PointerDevice* hudEnabledPointer(int player, Controller** controller = nullptr)
{
    Controller* pad = ProtoControls::GetController(player);
    PointerDevice* pointer = pad ? pad->Pointer() : nullptr;
    if (controller)
        *controller = pad;
    return pointer && pointer->GetState() == PointerDevice::kEnabled ? pointer : nullptr;
}

CLocalPlayer* hudLocalPlayer(int player)
{
    return player >= 0 && player < CPlayerManager::kMaxLocalPlayers ? CPlayerManager::smapLocalPlayerList[player]
                                                                    : nullptr;
}

} // namespace

CQEXHud* CQEXHud::CreateInstance()
{
    if (!spInstance)
        spInstance = new CQEXHud();
    return spInstance;
}

CQEXHud::~CQEXHud()
{
    SetMissionGameOid(nullptr);
}

void CQEXHud::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

int CQEXHud::Init(int numLocalPlayers)
{
    miNumLocalPlayers = numLocalPlayers;
    for (int i = 0; i < kMaxViewports; ++i)
    {
        SPlayerHud& hud = maPlayers[i];
        hud.mpLostPointerIcon =
            i < numLocalPlayers ? QEXHudCommon::GetInstance<CHudSprite>(i, "HudSprite_LostPointer") : nullptr;
        hud.muLostPointerDelay = 0;
        hud.mbLostPointerTiming = false;
        maMinimaps[i].Clear();
        maMinimaps[i].SetPlayerIndex(i);
    }
    Enable();
    return 1;
}

void CQEXHud::AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow)
{
    Qorv::CallTrace::Record("CQEXHud::AddBlip", type);
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
        maMinimaps[i].AddBlip(type, obj, alwaysShow);
}

void CQEXHud::RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj)
{
    Qorv::CallTrace::Record("CQEXHud::RemoveBlip", type);
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
        maMinimaps[i].RemoveBlip(type, obj);
}

void CQEXHud::AddBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group)
{
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
        maMinimaps[i].AddBlipsToGroup(type, group, false);
}

void CQEXHud::RemoveBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group)
{
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
        maMinimaps[i].RemoveBlipsFromGroup(type, group);
}

void CQEXHud::SetAlwaysShow(CLocatable* obj, bool on)
{
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
        maMinimaps[i].SetAlwaysShow(obj, on);
}

void CQEXHud::SetMissionGameOid(CGameOid* oid)
{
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
    if (!mpMissionGameOid || object != static_cast<CGameObject*>(mpMissionGameOid))
        return;
    mpMissionGameOid = nullptr;
    mbMissionHealth = false;
}

void CQEXHud::Enable()
{
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
        if (maPlayers[i].mpLostPointerIcon)
            maPlayers[i].mpLostPointerIcon->Enable();
}

void CQEXHud::Update(float)
{
    for (int i = 0; i < miNumLocalPlayers && i < kMaxViewports; ++i)
    {
        const CLocalPlayer* player = hudLocalPlayer(i);
        switch (player ? player->GetAvatarMode() : CPlayer::kAvatarModeNone)
        {
            case CPlayer::kAvatarModeZeth:
                _updateZethHud(i);
                break;
            case CPlayer::kAvatarModeUfo:
                _updateUFOHud(i);
                break;
            case CPlayer::kAvatarModeGorbo:
                _updateBigGorboHud(i);
                break;
            default:
                break;
        }
        _updateLostPointerHud(i);
    }
}

void CQEXHud::_updateZethHud(int player)
{
    SPlayerHud& hud = maPlayers[player];
    const CLocalPlayer* local = hudLocalPlayer(player);
    const CGameOidLocalAvatar* zeth = local ? local->GetZethAvatar() : nullptr;
    if (!zeth)
        return;
    hud.miZethMode = zeth->GetZethMode();
    bool shown = zeth->ShowTargetingReticule() && hud.muReticuleBlock == 0 && hudEnabledPointer(player);
    EReticuleMode mode = hud.miZethMode == CGameOidLocalAvatar::kZethModeNormal
                             ? HudReticuleGroup::RETICULE_NORMAL
                             : HudReticuleGroup::RETICULE_BRAIN_BATTLE;
    _overrideReticule(player, &mode, &shown);
    hud.meReticuleMode = mode;
    hud.mbReticuleShown = shown;
}

void CQEXHud::_updateUFOHud(int player)
{
    // No reticule in the saucer.
    maPlayers[player].meReticuleMode = HudReticuleGroup::RETICULE_NORMAL;
    maPlayers[player].mbReticuleShown = false;
}

void CQEXHud::_updateBigGorboHud(int player)
{
    const CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar();
    EReticuleMode mode = HudReticuleGroup::RETICULE_NORMAL;
    bool shown = gorbo && gorbo->ShowTargetingReticule();
    _overrideReticule(player, &mode, &shown);
    maPlayers[player].meReticuleMode = mode;
    maPlayers[player].mbReticuleShown = shown;
}

void CQEXHud::_overrideReticule(int player, EReticuleMode* mode, bool* shown)
{
    Controller* controller = nullptr;
    const PointerDevice* pointer = hudEnabledPointer(player, &controller);
    if (!pointer)
        return;
    int x = 0;
    int y = 0;
    pointer->GetPosition(&x, &y);
    if (ProtoControls::PointerIsLost(player) &&
        (hudFreshPress(*controller, kHudAcceptButton) || hudFreshPress(*controller, kHudCancelButton)))
        ProtoControls::RecoverPointer(player);

    const bool valid = pointer->ValuesAreValid();
    const Qorv::Vector4& view = maViewports[player];
    const int w = static_cast<int>(view.z);
    const int h = static_cast<int>(view.w);
    if (valid && x >= 0 && x <= w && y >= 0 && y <= h)
    {
        if (!ProtoControls::PointerIsLost(player))
            return;
        // Without a tuning object the zone is the centre point alone.
        const CQexHudParams* params = CQexHudParams::spInstance;
        const float zw = params ? params->mfRecoveryZoneWidth : 0.0f;
        const float zh = params ? params->mfRecoveryZoneHeight : 0.0f;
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

void CQEXHud::_updateLostPointerHud(int player)
{
    SPlayerHud& hud = maPlayers[player];
    if (ProtoControls::PointerIsLost(player) && hudEnabledPointer(player))
    {
        const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
        if (!hud.mbLostPointerTiming)
        {
            hud.muLostPointerStart = now;
            hud.mbLostPointerTiming = true;
        }
        if (now - hud.muLostPointerStart >= hud.muLostPointerDelay && hud.mpLostPointerIcon)
            hud.mpLostPointerIcon->SetVisible(true);
        return;
    }
    if (hud.mbLostPointerTiming)
    {
        hud.mbLostPointerTiming = false;
        hud.muLostPointerDelay = 0;
    }
    if (hud.mpLostPointerIcon)
        hud.mpLostPointerIcon->SetVisible(false);
}

void CQEXHud::RequestBlockReticule(int player, bool block)
{
    if (!_valid(player))
        return;
    uint32_t& count = maPlayers[player].muReticuleBlock;
    if (block)
        ++count;
    else if (count > 0)
        --count;
}

void CQEXHud::_setPrompt(EPrompt prompt, bool show)
{
    // Trace steps are kept by pointer: whole literals, the log's name after "CQEXHud::SetShow".
    static const char* const kPromptSteps[kNumPrompts] = {
        "CQEXHud::SetShowUFOEntryPrompt",       "CQEXHud::SetShowUFOEntryExitSkipPrompt",
        "CQEXHud::SetShowUFODisabledPrompt",    "CQEXHud::SetShowUFOCantEnterPrompt",
        "CQEXHud::SetShowGorboEntryPrompt",     "CQEXHud::SetShowGorboDisabledPrompt",
        "CQEXHud::SetShowGorboCantEnterPrompt", "CQEXHud::SetShowSummonAvatarPrompt",
    };
    constexpr std::size_t kStepPrefix = sizeof "CQEXHud::SetShow" - 1;
    Qorv::CallTrace::Record(kPromptSteps[prompt], show ? 1 : 0);
    if (mabPrompts[prompt] == show)
        return;
    mabPrompts[prompt] = show;
    Qorv::Log::Info("HUD", "%s %s", kPromptSteps[prompt] + kStepPrefix, show ? "shown" : "hidden");
}

void CQEXHud::SetPointerLostIconDelayTime(int player, float seconds)
{
    if (_valid(player))
        maPlayers[player].muLostPointerDelay = CGameTimer::SecondsToMilliseconds(seconds);
}
