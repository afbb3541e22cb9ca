#pragma once
// The game's HUD, one for all local players. The player manager makes it for
// its local players after the HUD stream has loaded; it finds each player's
// placed objects by name and, while the game runs, works out every frame
// where the player's reticule shows and in which form, overriding it when the
// pointer leaves the view or is marked lost, and when to show the lost-pointer
// icon. It keeps the viewports; its avatar-mode hooks go to the call trace.
// Main thread only.
#include "engine/core/math/Vector4.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CGameObjectListener.h"
#include "game/hud/CMinimap.h"
#include "game/hud/QEXHudGroups.h"

#include <cstdint>

class CGameOid;
class CGameOidZeth;
class CObGroup;
class CHudSprite;
class CLocatable;

class CQEXHud : public CGameObjectListener
{
public:
    virtual ~CQEXHud();

    static constexpr int kMaxViewports = 2;
    using EReticuleMode = QEXHudGroups::CReticuleGroup::EReticuleMode;

    static CQEXHud* Instance() { return spInstance; }
    static CQEXHud* CreateInstance();
    static void DestroyInstance();
    // The HUD for that many local players; an existing one is kept.
    static CQEXHud* Create(int numLocalPlayers)
    {
        Qorv::CallTrace::Record("CQEXHud::Create", numLocalPlayers);
        CQEXHud* hud = CreateInstance();
        if (hud)
            hud->Init(numLocalPlayers);
        return hud;
    }
    static void Shutdown()
    {
        Qorv::CallTrace::Record("CQEXHud::Shutdown");
        DestroyInstance();
    }
    int GetNumLocalPlayers() const { return miNumLocalPlayers; }
    // Finds each local player's placed objects (absent ones stay null) and
    // starts the lost-pointer timing afresh; then Enable. Always 1.
    int Init(int numLocalPlayers);
    void Enable();
    // Every local player in index order by the avatar mode the player has
    // now, then the lost-pointer icon. The players' run updates call it while
    // the time step is not 0.
    void Update(float dt);

    // Counted: each block needs its own release; a release at 0 stays at 0.
    // While blocked the on-foot reticule counts as not shown.
    void RequestBlockReticule(int player, bool block);
    uint32_t GetReticuleBlockCount(int player) const { return _valid(player) ? maPlayers[player].muReticuleBlock : 0; }
    // How long a lost pointer waits before its icon shows, for the next loss
    // only; negative or NaN seconds wait 0 ms.
    void SetPointerLostIconDelayTime(int player, float seconds);
    // The reticule form and visibility the last update worked out for the
    // player, for the reticule group to show.
    EReticuleMode GetReticuleMode(int player) const
    {
        return _valid(player) ? maPlayers[player].meReticuleMode : QEXHudGroups::CReticuleGroup::RETICULE_NORMAL;
    }
    bool IsReticuleShown(int player) const { return _valid(player) && maPlayers[player].mbReticuleShown; }
    CHudSprite* GetLostPointerIcon(int player) const
    {
        return _valid(player) ? maPlayers[player].mpLostPointerIcon : nullptr;
    }

    void OnZethHudEnter(int player) { Qorv::CallTrace::Record("CQEXHud::OnZethHudEnter", player); }
    void OnZethHudLeave(int player) { Qorv::CallTrace::Record("CQEXHud::OnZethHudLeave", player); }
    void OnUFOHudEnter(int player) { Qorv::CallTrace::Record("CQEXHud::OnUFOHudEnter", player); }
    void OnUFOHudLeave(int player) { Qorv::CallTrace::Record("CQEXHud::OnUFOHudLeave", player); }
    void OnBigGorboHudEnter(int player) { Qorv::CallTrace::Record("CQEXHud::OnBigGorboHudEnter", player); }
    void OnBigGorboHudLeave(int player) { Qorv::CallTrace::Record("CQEXHud::OnBigGorboHudLeave", player); }
    // The alien has held its object long enough to let it go (traced only).
    void OnPassedMinPKHoldTime(const CGameOidZeth*) { Qorv::CallTrace::Record("CQEXHud::OnPassedMinPKHoldTime"); }
    // The on-foot prompts of the vehicles. Each setter is traced; a change is logged.
    enum EPrompt : int
    {
        kPromptUFOEntry = 0,
        kPromptUFOEntryExitSkip,
        kPromptUFODisabled,
        kPromptUFOCantEnter,
        kPromptGorboEntry,
        kPromptGorboDisabled,
        kPromptGorboCantEnter,
        kPromptSummonAvatar,
        kNumPrompts
    };
    void SetShowUFOEntryPrompt(bool show) { _setPrompt(kPromptUFOEntry, show); }
    void SetShowUFOEntryExitSkipPrompt(bool show) { _setPrompt(kPromptUFOEntryExitSkip, show); }
    void SetShowUFODisabledPrompt(bool show) { _setPrompt(kPromptUFODisabled, show); }
    void SetShowUFOCantEnterPrompt(bool show) { _setPrompt(kPromptUFOCantEnter, show); }
    void SetShowGorboEntryPrompt(bool show) { _setPrompt(kPromptGorboEntry, show); }
    void SetShowGorboDisabledPrompt(bool show) { _setPrompt(kPromptGorboDisabled, show); }
    void SetShowGorboCantEnterPrompt(bool show) { _setPrompt(kPromptGorboCantEnter, show); }
    void SetShowSummonAvatarPrompt(bool show) { _setPrompt(kPromptSummonAvatar, show); }
    bool IsPromptShown(EPrompt prompt) const { return prompt >= 0 && prompt < kNumPrompts && mabPrompts[prompt]; }

    void SetViewport(int player, const Qorv::Vector4& viewport)
    {
        if (player >= 0 && player < kMaxViewports)
            maViewports[player] = viewport;
    }
    const Qorv::Vector4& GetViewport(int player) const
    {
        return maViewports[player < 0 || player >= kMaxViewports ? 0 : player];
    }

    // The local player's minimap, or null.
    CMinimap* GetMinimap(int player)
    {
        return player >= 0 && player < miNumLocalPlayers && player < kMaxViewports ? &maMinimaps[player] : nullptr;
    }
    // On every local player's minimap.
    void AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow);
    void RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj);
    void AddBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group);
    void RemoveBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group);
    void SetAlwaysShow(CLocatable* obj, bool on);

    // The object whose health the mission bar shows; the HUD listens to it
    // and forgets it (bar off) when it is destroyed. Null only clears it.
    void SetMissionGameOid(CGameOid* oid);
    CGameOid* GetMissionGameOid() const { return mpMissionGameOid; }
    // The bar itself is not drawn yet: the flag is its state.
    void SwitchMissionHealth(bool on) { mbMissionHealth = on; }
    bool IsMissionHealthOn() const { return mbMissionHealth; }
    void OnGameObjectDestroyed(CGameObject* object) override;

    // The mission time bar's fill, 0..1; below 0 the bar is off.
    void SetMissionTimeBarRatio(float ratio) { mfMissionTimeBarRatio = ratio; }
    float GetMissionTimeBarRatio() const { return mfMissionTimeBarRatio; }
    // The mission counter's text (15 characters kept); null clears it.
    void SetMissionCounterText(const char* text)
    {
        unsigned int i = 0;
        for (; text && text[i] && i + 1 < sizeof macMissionCounter; ++i)
            macMissionCounter[i] = text[i];
        macMissionCounter[i] = 0;
    }
    const char* GetMissionCounterText() const { return macMissionCounter; }

protected:
    CQEXHud() = default;

    // Off the view or invalid, the pointer turns the reticule into the
    // off-screen arrow (hidden when invalid); a lost pointer keeps it so
    // until it comes back into the recovery zone or accept or cancel is
    // pressed afresh. Nothing while the player's pointer is not enabled.
    void _overrideReticule(int player, EReticuleMode* mode, bool* shown);

private:
    struct SPlayerHud
    {
        int miZethMode = 0;                      // the on-foot mode the reticule form follows
        CHudSprite* mpLostPointerIcon = nullptr; // "HudSprite_LostPointer"
        uint32_t muReticuleBlock = 0;
        // Game-timer milliseconds, compared in unsigned arithmetic.
        uint32_t muLostPointerStart = 0;
        uint32_t muLostPointerDelay = 0;
        bool mbLostPointerTiming = false;
        EReticuleMode meReticuleMode = QEXHudGroups::CReticuleGroup::RETICULE_NORMAL;
        bool mbReticuleShown = false;
    };

    static bool _valid(int player) { return player >= 0 && player < kMaxViewports; }
    void _setPrompt(EPrompt prompt, bool show);
    void _updateZethHud(int player);
    void _updateUFOHud(int player);
    void _updateBigGorboHud(int player);
    void _updateLostPointerHud(int player);

    SPlayerHud maPlayers[kMaxViewports];
    CMinimap maMinimaps[kMaxViewports];
    Qorv::Vector4 maViewports[kMaxViewports] = {{0.0f, 0.0f, 640.0f, 480.0f}, {0.0f, 0.0f, 640.0f, 480.0f}};
    float mfMissionTimeBarRatio = -1.0f;
    CGameOid* mpMissionGameOid = nullptr;
    bool mbMissionHealth = false;
    char macMissionCounter[16] = {};
    int miNumLocalPlayers = 0;
    bool mabPrompts[kNumPrompts] = {};
    static CQEXHud* spInstance;
};
