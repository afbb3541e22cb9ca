/*
 * Keeps HUD pointers in a fixed array, in the order they were added, behind one instance created
 * on first use.
 */
#include "engine/2d/HudManager.h"

#include "platform/Log.h"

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
        Log::Warning("HudManager", "full at %u HUDs", kMaxHuds);
        return false;
    }
    // No duplicate check: a HUD added twice takes two slots.
    mapHuds[muCount++] = hud;
    return true;
}

} // namespace Qorv
