#pragma once
// The research menu: a placed flash menu, one for the game, that the on-foot
// alien opens from its selection menu and closes once its screen is done
// (or the script says so: "research_screen_done"). Opening locks the pause
// toggle and clears the done flag; closing unlocks it.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/hud/CFlashMenu.h"

class CResearchMenu : public CFlashMenu
{
public:
    CResearchMenu();
    // Clears the singleton when it is this one; a menu that goes open gives its pause lock back.
    ~CResearchMenu() override;
    QORV_PLACEABLE_CLASS(CResearchMenu)

    // The placed research menu, or null.
    static CResearchMenu* GetInstance() { return spInstance; }

    // CFlashMenu's, traced and logged.
    void SetActive(bool active);
    // Whether the screen has finished since the menu opened.
    bool IsDone() const { return mbDone; }
    void SetDone(bool done) { mbDone = done; }
    // The group of upgrades the screen shows.
    void SetUpgradeGroup(int group);
    int GetUpgradeGroup() const { return miUpgradeGroup; }

protected:
    void _onActivate() override;
    void _onDeactivate() override;

private:
    bool mbDone = false;
    int miUpgradeGroup = 0;

    static inline CResearchMenu* spInstance = nullptr;
};
