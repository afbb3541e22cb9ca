#pragma once
// The game's HUD with a minimap per local player. A least body: the player
// manager makes it for its local players; it keeps its viewports, and its
// avatar-mode hooks go to the call trace.
#include "engine/core/math/Vector4.h"
#include "engine/core/system/CallTrace.h"

class CQEXHud
{
public:
    static constexpr int kMaxViewports = 2;

    static CQEXHud* Instance() { return spInstance; }
    static CQEXHud* CreateInstance();
    static void DestroyInstance();
    // The HUD for that many local players; an existing one is kept.
    static CQEXHud* Create(int numLocalPlayers)
    {
        Qorv::CallTrace::Record("CQEXHud::Create", numLocalPlayers);
        CQEXHud* hud = CreateInstance();
        if (hud)
            hud->miNumLocalPlayers = numLocalPlayers;
        return hud;
    }
    static void Shutdown()
    {
        Qorv::CallTrace::Record("CQEXHud::Shutdown");
        DestroyInstance();
    }
    int GetNumLocalPlayers() const { return miNumLocalPlayers; }
    void Update(float) {}

    void OnZethHudEnter(int player) { Qorv::CallTrace::Record("CQEXHud::OnZethHudEnter", player); }
    void OnZethHudLeave(int player) { Qorv::CallTrace::Record("CQEXHud::OnZethHudLeave", player); }
    void OnUFOHudEnter(int player) { Qorv::CallTrace::Record("CQEXHud::OnUFOHudEnter", player); }
    void OnUFOHudLeave(int player) { Qorv::CallTrace::Record("CQEXHud::OnUFOHudLeave", player); }
    void OnBigGorboHudEnter(int player) { Qorv::CallTrace::Record("CQEXHud::OnBigGorboHudEnter", player); }
    void OnBigGorboHudLeave(int player) { Qorv::CallTrace::Record("CQEXHud::OnBigGorboHudLeave", player); }
    void SetShowUFOEntryExitSkipPrompt(bool show)
    {
        Qorv::CallTrace::Record("CQEXHud::SetShowUFOEntryExitSkipPrompt", show ? 1 : 0);
    }

    void SetViewport(int player, const Qorv::Vector4& viewport)
    {
        if (player >= 0 && player < kMaxViewports)
            maViewports[player] = viewport;
    }
    const Qorv::Vector4& GetViewport(int player) const
    {
        return maViewports[player < 0 || player >= kMaxViewports ? 0 : player];
    }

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

private:
    CQEXHud() = default;

    Qorv::Vector4 maViewports[kMaxViewports];
    float mfMissionTimeBarRatio = -1.0f;
    char macMissionCounter[16] = {};
    int miNumLocalPlayers = 0;
    static CQEXHud* spInstance;
};
