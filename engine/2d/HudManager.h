#pragma once
// The registry of every HUD layer. Huds are owned by whoever made them.
#include "engine/core/memory/Memory.h"

namespace Qorv {

class Hud;

class HudManager
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kMaxHuds = 8;

    static HudManager* Open();     // creates the registry once and returns it
    static HudManager* Instance(); // null before Open

    void Reset() { muCount = 0; }
    bool Add(Hud* hud); // false for null or a full registry (logged)
    unsigned GetCount() const { return muCount; }
    Hud* GetHud(unsigned index) const { return index < muCount ? mapHuds[index] : nullptr; }

private:
    HudManager() = default;

    static HudManager* spInstance;
    Hud* mapHuds[kMaxHuds] = {};
    unsigned muCount = 0;
};

} // namespace Qorv
