/*
 * Holds the one shared HUD manager and its fixed array of HUD pointers, filled in order of adding.
 * Instance creates nothing, so it gives null before the first Open.
 */
#include "engine/gui/HudManager.h"

#include <cstdio>

namespace Qorv {

HudManager* HudManager::spInstance = nullptr;

HudManager* HudManager::Open()
{
    if (!spInstance)
        spInstance = new HudManager();
    return spInstance;
}

HudManager* HudManager::Instance()
{
    return spInstance;
}

bool HudManager::Add(Hud* hud)
{
    if (!hud)
        return false;
    if (muCount == kMaxHuds)
    {
        std::fprintf(stderr, "HudManager: full at %u HUDs\n", kMaxHuds);
        return false;
    }
    mapHuds[muCount++] = hud;
    return true;
}

} // namespace Qorv
