#pragma once
// The game's HUD, one for all local players. It draws nothing itself: the
// player manager makes it after the HUD stream has loaded, it finds each
// player's placed HUD objects by name (player 1's with the digit 2), bundles
// them into groups and, while the game runs, feeds them every frame what the
// player's avatar shows: health (the mech's battery), the saucer's cloak,
// the weapon, the on-foot mode, the reticule with its target meters and its
// pointer override, the lost-pointer icon. It also owns the heat indicator,
// the mission bars, the fan-out of minimap blips to every player's minimap
// and the setters of the left-hand prompts. The avatars themselves live in
// rooms above the HUD's: what the HUD reads of them comes through a reader
// that those rooms install. Its HUD objects are kept by handle: one destroyed
// before the HUD reads as absent. Main thread only.
#include <cstdint>

#include "engine/core/math/Vector4.h"
#include "engine/core/system/CallTrace.h"
#include "framework/hud/CHudRef.h"
#include "framework/object/CGameObjectListener.h"
#include "game/hud/CMinimap.h"
#include "game/hud/QEXHudGroups.h"
#include "game/state/CPlayer.h"

class CGameOid;
class CGameOidZeth;
class CObGroup;
class CHudMultiSwitch;
class CHudSprite;
class CHudText;
class CLocatable;

// What the HUD shows of one player's avatar this frame.
struct SHudAvatarReadout
{
    float mfHealthFraction = 0.0f;     // health / maximum; the mech: its battery
    float mfHealthHiddenRatio = 0.0f;  // empty bottom margin of the health meter
    float mfHealthWarningRatio = 0.0f; // fill below which the health meter flashes
    int miWeapon = -1;                 // on foot the slot (-1 none), the saucer's type, the mech's attack mode
    float mfWeaponValue = 0.0f;        // charge, 0..1
    int miAmmo = -1;                   // -1: the weapon uses no ammunition
    const char* mpWeaponTag = nullptr;
    int miZethMode = 0; // on foot: 0 normal, 1..7 psychokinesis
    const char* mpZethModeTag = nullptr;
    bool mbShowReticule = false;
    float mfTargetHealth = -1.0f; // below 0: no meter
    float mfTargetBrain = -1.0f;
    bool mbCloaked = false;
    float mfCloakFraction = 1.0f; // cloak time left, 0..1
};

// Installed by the rooms that know the avatars and the heat.
class IHudReader
{
public:
    // False when the player has no avatar of that mode.
    virtual bool ReadAvatar(int player, CPlayer::EAvatarMode mode, SHudAvatarReadout& out) = 0;
    virtual int GetHeatLevel() = 0; // 0..4
    // Gives obj's own minimap mark when it is an AI human; others have none.
    virtual void SetHumanAlwaysShow(CLocatable* obj, bool on) = 0;

protected:
    ~IHudReader() = default;
};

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
    static int Shutdown()
    {
        Qorv::CallTrace::Record("CQEXHud::Shutdown");
        DestroyInstance();
        return 1;
    }
    // Null: the avatar HUDs and the heat indicator read nothing.
    static void SetReader(IHudReader* reader) { spReader = reader; }
    static IHudReader* GetReader() { return spReader; }

    int GetNumLocalPlayers() const { return miNumLocalPlayers; }
    // Finds every player's placed objects (absent ones stay null), logs how
    // many it found, then Enable. Always 1.
    int Init(int numLocalPlayers);
    void Enable();
    // Every local player by the avatar mode it has now, then the heat and
    // the mission bars. The players' run updates call it while the time step
    // is not 0 (twice a frame with two players).
    void Update(float dt);
    unsigned int GetObjectsAsked() const { return muObjectsAsked; }
    unsigned int GetObjectsFound() const { return muObjectsFound; }

    // ---- reticule and pointer ----
    // Counted: each block needs its own release; a release at 0 stays at 0.
    // While blocked the on-foot reticule counts as not shown.
    void RequestBlockReticule(int player, bool block);
    uint32_t GetReticuleBlockCount(int player) const { return _valid(player) ? maPlayers[player].muReticuleBlock : 0; }
    // How long a lost pointer waits before its icon shows, for the next loss
    // only; negative or NaN seconds wait 0 ms.
    void SetPointerLostIconDelayTime(int player, float seconds);
    // The reticule form and visibility the last update gave the player's group.
    EReticuleMode GetReticuleMode(int player) const
    {
        return _valid(player) ? maPlayers[player].meReticuleMode : QEXHudGroups::CReticuleGroup::RETICULE_NORMAL;
    }
    bool IsReticuleShown(int player) const { return _valid(player) && maPlayers[player].mbReticuleShown; }
    CHudSprite* GetLostPointerIcon(int player) const
    {
        return _valid(player) ? maPlayers[player].mLostPointerIcon.Get() : nullptr;
    }
    // Stores the rectangle and gives the reticule its window size.
    void SetViewport(int player, const Qorv::Vector4& viewport);
    const Qorv::Vector4& GetViewport(int player) const { return maPlayers[_valid(player) ? player : 0].mViewport; }

    // ---- avatar-mode hooks ----
    void OnZethHudEnter(int player);
    void OnZethHudLeave(int player);
    void OnUFOHudEnter(int player);
    void OnUFOHudLeave(int player);
    void OnBigGorboHudEnter(int player);
    void OnBigGorboHudLeave(int player);
    // The alien has held its object long enough to let it go (traced only).
    void OnPassedMinPKHoldTime(const CGameOidZeth*) { Qorv::CallTrace::Record("CQEXHud::OnPassedMinPKHoldTime"); }

    // ---- prompts ----
    // The left prompts, by the prompt manager's numbers. Each setter is
    // traced, a change is logged, and the prompt manager shows or hides it.
    enum EPrompt : int
    {
        kPromptUFOEntry = 0,
        kPromptUFOLanding,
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
    void SetShowUFOLandingPrompt(bool show) { _setPrompt(kPromptUFOLanding, show); }
    void SetShowUFOEntryExitSkipPrompt(bool show) { _setPrompt(kPromptUFOEntryExitSkip, show); }
    void SetShowUFODisabledPrompt(bool show) { _setPrompt(kPromptUFODisabled, show); }
    void SetShowUFOCantEnterPrompt(bool show) { _setPrompt(kPromptUFOCantEnter, show); }
    void SetShowGorboEntryPrompt(bool show) { _setPrompt(kPromptGorboEntry, show); }
    void SetShowGorboDisabledPrompt(bool show) { _setPrompt(kPromptGorboDisabled, show); }
    void SetShowGorboCantEnterPrompt(bool show) { _setPrompt(kPromptGorboCantEnter, show); }
    void SetShowSummonAvatarPrompt(bool show) { _setPrompt(kPromptSummonAvatar, show); }
    bool IsPromptShown(EPrompt prompt) const { return prompt >= 0 && prompt < kNumPrompts && mabPrompts[prompt]; }

    // ---- minimaps ----
    // The local player's minimap, or null.
    CMinimap* GetMinimap(int player) const
    {
        return player >= 0 && player < miNumLocalPlayers && _valid(player) ? maPlayers[player].mMinimap.Get() : nullptr;
    }
    bool HoldsMinimap(const CMinimap* minimap) const
    {
        for (int i = 0; minimap && i < _numPlayers(); ++i)
            if (GetMinimap(i) == minimap)
                return true;
        return false;
    }
    // On every local player's minimap.
    void AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow);
    void RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj);
    void AddBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group);
    void RemoveBlipsInGroup(CMapBlip::EBlipType type, CObGroup* group);
    void SetAlwaysShow(CLocatable* obj, bool on);
    // A shooter's shot flashes it on every local minimap that does not
    // already mark it as an enemy, with the minimaps' fade times.
    void FlashShooter(CLocatable* shooter);
    void ClearAllMinimaps();

    // ---- mission bars ----
    // The object whose health the mission bar shows; the HUD listens to it
    // and forgets it (bar off) when it is destroyed. Null only clears it.
    void SetMissionGameOid(CGameOid* oid);
    CGameOid* GetMissionGameOid() const { return mpMissionGameOid; }
    void SwitchMissionHealth(bool on);
    bool IsMissionHealthOn() const { return mbMissionHealth; }
    // Nothing when already so; switching on with a ratio of 0 or more snaps the bar to it.
    void SwitchMissionTime(bool on, float ratio);
    bool IsMissionTimeOn() const { return mbMissionTime; }
    // The fill the time bar moves to every frame.
    void SetMissionHealthTimeRatio(float ratio) { mfMissionTimeRatio = ratio; }
    float GetMissionTimeRatio() const { return mfMissionTimeRatio; }
    // Digits and , . - : only (anything else clears it); null clears it.
    void SetMissionCounterText(const char* text);
    void ClearMissionCounterText() { SetMissionCounterText(nullptr); }
    // What the counter was last given (15 characters kept).
    const char* GetMissionCounterText() const { return macMissionCounter; }
    void OnGameObjectDestroyed(CGameObject* object) override;

    // ---- groups, for inspection ----
    const QEXHudGroups::MeterGroup& GetHealthGroup(int player) const { return _slot(player).mHealth; }
    const QEXHudGroups::MeterGroup& GetCloakGroup(int player) const { return _slot(player).mCloak; }
    const QEXHudGroups::CReticuleGroup& GetReticuleGroup(int player) const { return _slot(player).mReticule; }
    const QEXHudGroups::WeaponMeterGroup& GetWeaponGroup(int player) const { return _slot(player).mWeapon; }
    const QEXHudGroups::PKMenuGroup& GetPKMenuGroup(int player) const { return _slot(player).mPKMenu; }
    const QEXHudGroups::IndicatorGroup& GetHeatGroup() const { return mHeat; }
    const QEXHudGroups::MeterGroup& GetMissionHealthGroup() const { return mMissionHealth; }
    const QEXHudGroups::MeterGroup& GetMissionTimeGroup() const { return mMissionTime; }
    const QEXHudGroups::MissionTextGroup& GetMissionTextGroup() const { return mMissionText; }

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
        int miZethMode = 0;                   // last on-foot mode shown
        CHudRef<CHudText> mModeText;          // "HudTxt_ZethMode"
        CHudRef<CHudSprite> mLostPointerIcon; // "HudSprite_LostPointer"
        CHudRef<CHudMultiSwitch> mWeaponIcon; // "HudMulti_WpnIconZ"
        QEXHudGroups::MeterGroup mHealth;
        QEXHudGroups::CReticuleGroup mReticule;
        QEXHudGroups::PKMenuGroup mPKMenu;
        QEXHudGroups::WeaponMeterGroup mWeapon;
        QEXHudGroups::MeterGroup mCloak;
        CHudRef<CMinimap> mMinimap; // "Minimap"
        uint32_t muReticuleBlock = 0;
        Qorv::Vector4 mViewport = {0.0f, 0.0f, 640.0f, 480.0f};
        // Game-timer milliseconds, compared in unsigned arithmetic.
        uint32_t muLostPointerStart = 0;
        uint32_t muLostPointerDelay = 0;
        bool mbLostPointerTiming = false;
        EReticuleMode meReticuleMode = QEXHudGroups::CReticuleGroup::RETICULE_NORMAL;
        bool mbReticuleShown = false;
    };

    static bool _valid(int player) { return player >= 0 && player < kMaxViewports; }
    const SPlayerHud& _slot(int player) const { return maPlayers[_valid(player) ? player : 0]; }
    int _numPlayers() const { return miNumLocalPlayers < kMaxViewports ? miNumLocalPlayers : kMaxViewports; }
    void _initPlayer(int player, QEXHudGroups::SLookupCount& count);
    void _setPrompt(EPrompt prompt, bool show);
    void _updateAvatarHealth(SPlayerHud& hud, const SHudAvatarReadout& avatar);
    void _updateZethHud(int player, float dt);
    void _updateUFOHud(int player, float dt);
    void _updateBigGorboHud(int player, float dt);
    void _setZethMode(int player, const SHudAvatarReadout& avatar);
    void _updateReticule(int player, float dt, bool shown, EReticuleMode mode, float health, float brain);
    void _updatePKMenu(int player, float dt);
    void _updateLostPointerHud(int player, float dt);
    void _updateHeat();
    void _updateMissionHud(float dt);
    static void _enableObject(CGameObject* object, bool on);

    SPlayerHud maPlayers[kMaxViewports];
    CHudRef<CHudMultiSwitch> mUfoWeaponIcon;   // "HudMulti_WpnIconS"
    CHudRef<CHudMultiSwitch> mGorboWeaponIcon; // "HudMulti_WpnIconG"
    QEXHudGroups::IndicatorGroup mHeat;
    QEXHudGroups::MeterGroup mMissionHealth;
    QEXHudGroups::MeterGroup mMissionTime;
    QEXHudGroups::MissionTextGroup mMissionText;
    bool mbMissionHealth = false;
    bool mbMissionTime = false;
    CGameOid* mpMissionGameOid = nullptr;
    float mfMissionTimeRatio = 0.0f;
    char macMissionCounter[16] = {};
    int miNumLocalPlayers = 0;
    unsigned int muObjectsAsked = 0;
    unsigned int muObjectsFound = 0;
    bool mabPrompts[kNumPrompts] = {};
    static CQEXHud* spInstance;
    static IHudReader* spReader;
};
