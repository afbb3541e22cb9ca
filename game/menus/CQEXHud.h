#pragma once
// The game's HUD with a minimap per local player. A least body: none exists
// unless one is made (the HUD stream will make it); it keeps its viewports.
#include "engine/core/math/Vector4.h"

class CQEXHud
{
public:
    static constexpr int kMaxViewports = 2;

    static CQEXHud* Instance() { return spInstance; }
    static CQEXHud* CreateInstance();
    static void DestroyInstance();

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
    static CQEXHud* spInstance;
};
