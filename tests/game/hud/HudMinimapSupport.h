#pragma once
// Minimaps placed for tests that make the game HUD without a HUD stream: the
// HUD finds "Minimap" and "Minimap2" in the current registry when it is
// created, so make these first and let them outlive the HUD.
#include "framework/object/CObjectRegistry.h"
#include "game/hud/CMinimap.h"

namespace QorvTest {

class PlacedMinimaps
{
public:
    PlacedMinimaps()
    {
        maMinimaps[0].SetName("Minimap");
        maMinimaps[1].SetName("Minimap2");
        if (CObjectRegistry* registry = CObjectRegistry::spCurrentManager)
            for (CMinimap& minimap : maMinimaps)
                registry->AddObject(&minimap);
    }
    ~PlacedMinimaps()
    {
        if (CObjectRegistry* registry = CObjectRegistry::spCurrentManager)
            for (CMinimap& minimap : maMinimaps)
                registry->RemoveObject(&minimap);
    }
    PlacedMinimaps(const PlacedMinimaps&) = delete;
    PlacedMinimaps& operator=(const PlacedMinimaps&) = delete;

    CMinimap& operator[](int player) { return maMinimaps[player]; }

private:
    CMinimap maMinimaps[2];
};

} // namespace QorvTest
