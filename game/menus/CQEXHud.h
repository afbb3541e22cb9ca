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

private:
    CQEXHud() = default;

    Qorv::Vector4 maViewports[kMaxViewports];
    static CQEXHud* spInstance;
};
