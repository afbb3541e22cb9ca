#pragma once
// A flash menu with a copy per further local player, each on that player's
// view and in that player's shell-variable context. The copies are made when
// the placed menu is initialised; they belong to the framework and go at the
// level flush. Not placed itself: its subclasses are.
#include "game/hud/CFlashMenu.h"

class CSplitFlashMenu : public CFlashMenu
{
public:
    using CFlashMenu::CFlashMenu;

    QORV_RUNTIME_CLASS(CSplitFlashMenu)
    QORV_CLASS_PROPERTY_LIST(CSplitFlashMenu)

    // A filled copy for the player, with that controller id; null when none could be made.
    CSplitFlashMenu* _clone(int player) const;

protected:
    // A new, unfilled menu of the concrete class for the player.
    virtual CSplitFlashMenu* _newForClone(int player) const = 0;
    // The copy gets its own clone of the shell object, the font and the input delay.
    virtual void _cloneData(CSplitFlashMenu* copy) const;
    // The port of the view of the menu's controller, in logical pixels; without
    // such a view the whole logical screen.
    void _setupPort() override;
    uint32_t _onInit() override;
};
