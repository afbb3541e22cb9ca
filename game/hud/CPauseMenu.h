#pragma once
// The menu that opens while the game is paused: a flash menu placed in the
// level. It chooses its starting page (the invasion report of the map, the
// running mission's report, the guide, or a plain page over a cutscene or a
// shown mission report), fills the shell variables those pages show, and
// offers the page moves the pages' script buttons call. The local player
// opens and closes it through the game's pause. One instance, the last made.
// Its body sits with the menus (it reads missions and the guide); a lower
// room calls only what is defined here or in the flash menu.
#include "engine/shell/Variable.h"
#include "game/hud/CFlashMenu.h"

#include <cstdint>

class CPauseMenu : public CFlashMenu
{
public:
    static constexpr unsigned kNameSize = 32; // page names, with the terminator
    static constexpr unsigned kNumVariables = 18;
    enum EPageName : int
    {
        kPageInvasionReport = 0,
        kPageMissionReport = 1,
        kPageGuide = 2,
        kPageGuideDisplay = 3,
        kPageIGCActive = 4,
        kNumPageNames = 5,
    };

    CPauseMenu();
    ~CPauseMenu() override;

    QORV_PLACEABLE_CLASS(CPauseMenu)
    QORV_CLASS_PROPERTY_LIST(CPauseMenu)

    static CPauseMenu* GetInstance() { return spInstance; }
    // The menu exists and is open.
    static bool IsMenuActive() { return spInstance && spInstance->IsActive(); }

    // The next opening starts on the guide page.
    void SetHintMode(bool hint) { mbHintMode = hint; }
    bool GetHintMode() const { return mbHintMode; }
    // The pause button again while paused: the player resumes the game.
    void SetCloseRequest(bool close) { mbCloseRequested = close; }
    bool GetCloseRequest() const { return mbCloseRequested; }
    const char* GetPageName(int which) const
    {
        return (which >= 0 && which < kNumPageNames) ? macPageNames[which] : "";
    }

    // Page moves of the pages' script buttons.
    void GotoMissionOrInvasion();
    void GotoMissionOrGuide();
    void SetfocusIfNotMissionOne(const char* first, const char* second);
    void ShowHint(int hint, bool unused);
    void ReturnFromHintDisplay();

    // The variable of that name among the 17, or null.
    const Qorv::Shell::Variable* FindVariable(const char* name) const;

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override;

private:
    enum EVariable : int
    {
        kObjectiveText,
        kCurrentlyInMission,
        kCurrentSite,
        kNumMissionsCompleted,
        kTotalMissionsCompleted,
        kNumOddJobsCompleted,
        kTotalOddJobsCompleted,
        kNumDataCoresCollected,
        kTotalDataCoresCollected,
        kNumEnergyCellsCollected,
        kTotalSiteEnergyCells,
        kTotalDNA,
        kTotalDataCores,
        kTotalEnergyCells,
        kSliderGuideDesc,
        kGuideDescriptionText,
        kQuitMissionAllowed,
        kMissionName,
    };

    void _gotoPage(int which);
    void _fillInvasionReport();
    void _setNumber(int variable, unsigned value);

    Qorv::Shell::Variable maVariables[kNumVariables];
    char macPageNames[kNumPageNames][kNameSize] = {};
    bool mbCloseRequested = false;
    bool mbHintMode = false;

    static CPauseMenu* spInstance;
};
