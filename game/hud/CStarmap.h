#pragma once
// The navigation computer: a placed flash menu, one for the game, that the
// avatars open from their selection menus and close once its screen is done.
// Opening locks the pause toggle and clears the done flag; closing unlocks
// it. It keeps the map chosen for travel, which the save record stores as
// the current map. Its screen sets it done on exit and on a map chosen.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/hud/CFlashMenu.h"

class CStarmap : public CFlashMenu
{
public:
    CStarmap();
    // Clears the singleton when it is this one; a menu that goes open gives its pause lock back.
    ~CStarmap() override;
    QORV_PLACEABLE_CLASS(CStarmap)

    // The placed navigation computer, or null.
    static CStarmap* GetInstance() { return spInstance; }
    // Whether travel may be chosen: no mission running, some map besides the
    // first unlocked (or a cheat or bonus that unlocks them) and the ini
    // switch "disableStarmap" off.
    static bool IsStarmapAllowed();

    // CFlashMenu's, traced and logged.
    void SetActive(bool active);
    // Whether the screen has finished since the menu opened.
    bool IsDone() const { return mbDone; }
    void SetDone(bool done) { mbDone = done; }
    // 0: none chosen.
    int GetDestinationMap() const { return miDestinationMap; }
    void SetDestinationMap(int map) { miDestinationMap = map; }

protected:
    void _onActivate() override;
    void _onDeactivate() override;

private:
    bool mbDone = false;
    int32_t miDestinationMap = 0;

    static inline CStarmap* spInstance = nullptr;
};
