#pragma once
// The saucer-entry menu that opens on a saucer pad: enter the saucer, the
// navigation computer, research, or summon either vehicle. Placed once per
// level; its shell selector sets the current index and the chosen flag, and
// the alien's select update acts on the choice. It opens on the saucer page
// when local player 0's alien stands in the saucer's action zone, else on the
// empty page. Main thread only.
#include "game/hud/CSplitFlashMenu.h"

class CZethUFOEntryMenu : public CSplitFlashMenu
{
public:
    // The entries by index; any other index only closes the menu.
    enum EEntry : int
    {
        kEntryNone = 0,
        kEntryEnterUfo = 1,
        kEntryStarmap = 2,
        kEntryUnused = 3,
        kEntryResearch = 4,
        kEntrySummonUfo = 5,
        kEntrySummonGorbo = 6,
    };
    static constexpr unsigned int kPageNameSize = 32; // characters with the terminator

    CZethUFOEntryMenu();
    // A further player's copy; it never becomes the instance.
    explicit CZethUFOEntryMenu(int player);
    ~CZethUFOEntryMenu() override;

    QORV_PLACEABLE_CLASS(CZethUFOEntryMenu)
    QORV_CLASS_PROPERTY_LIST(CZethUFOEntryMenu)

    // The level's menu: the first one made, null once it is destroyed.
    static CZethUFOEntryMenu* GetInstance() { return spInstance; }

    // The shell's pick.
    void SetCurrentIndex(int index) { miCurrentIndex = index; }
    void SetChosen(bool chosen) { mbChosen = chosen; }
    int GetCurrentIndex() const { return miCurrentIndex; }
    bool IsChosen() const { return mbChosen; }
    // The cursor moved to another entry: the cursor sound.
    void OnCurrentIndexChanged();

    // Cut to kPageNameSize - 1 characters; null empties the name.
    void SetUfoPageName(const char* name);
    void SetEmptyPageName(const char* name);
    const char* GetUfoPageName() const { return macUfoPageName; }
    const char* GetEmptyPageName() const { return macEmptyPageName; }
    // The page the menu opens on, by where local player 0's alien stands.
    const char* GetStartingPageName() const;

protected:
    // Index 0, nothing chosen.
    void _onActivate() override;
    // The menu's step, then the opening sound and the starting page.
    void _onEnable() override;
    // The menu's step, then the closing sound.
    void _onDisable() override;
    CSplitFlashMenu* _newForClone(int player) const override;
    // The split menu's copy step, then the page names.
    void _cloneData(CSplitFlashMenu* copy) const override;

    char macUfoPageName[kPageNameSize] = {};   // "UFO Selector Page Name"
    char macEmptyPageName[kPageNameSize] = {}; // "Empty Selector Page Name"
    int miCurrentIndex = 0;
    bool mbChosen = false;

    static CZethUFOEntryMenu* spInstance;
};
