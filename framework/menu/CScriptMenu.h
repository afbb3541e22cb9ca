#pragma once
// A vertical text menu whose entries a script creates: initialising the menu
// calls the global script function "GBL_SetUpMenu" with the menu, the script
// adds entries through the "menu" library, and the menu then moves its focus
// with virtual buttons 11 (next) and 10 (previous) of physical controller 7 in
// configuration 2, wrapping at both ends, and runs the focused entry's script
// function when button 0 goes down. The owner calls PreRenderUpdate once per
// frame; each call reads the controller, so presses are seen between calls.
#include "engine/core/containers/InlineList.h"
#include "engine/gfx/device/Color.h"
#include "engine/input/Controller.h"
#include "framework/hud/CHudElement.h"
#include "framework/object/PlaceableClass.h"

class EventDefinition;
class MenuEntry;

class CScriptMenu : public CHudElement
{
public:
    static constexpr unsigned kFontNameLength = 31;
    enum : int
    {
        kButtonActivate = 0,
        kButtonPrevious = 10,
        kButtonNext = 11
    };
    static constexpr int kPhysicalController = 7;
    static constexpr unsigned kConfiguration = 2;

    struct SSettings
    {
        float mfStartHeight = 0.0f;
        float mfTextHeight = 0.0f;
        float mfTextMargin = 0.0f;
        int miSpriteLayer = 0;
        Qorv::Color mDisabledColor = Qorv::Color(255, 255, 255, 255);
        Qorv::Color mEnabledColor = Qorv::Color(255, 255, 255, 255);
        char macFontName[kFontNameLength + 1] = {};
    };

    CScriptMenu();
    ~CScriptMenu() override; // Flush, then the entry list

    QORV_PLACEABLE_CLASS(CScriptMenu)
    void PreRenderUpdate(float dt) override { UpdateMenu(dt); }

    // Appends the entry (the menu owns it) and lays out every entry from the
    // start height down.
    void AddMenuEntry(MenuEntry* entry);
    // The text of entry index (list order) becomes the string table's text for tag.
    void ChangeMenuEntryTag(unsigned index, const char* tag);
    void Flush(); // deletes the entries from the last
    void UpdateMenu(float dt);

    // Registers the script library "menu"; needs an open script state.
    static void InitLuaLib();

    void SetSettings(const SSettings& settings) { mSettings = settings; }
    const SSettings& GetSettings() const { return mSettings; }
    unsigned GetEntryCount() const;
    MenuEntry* GetEntry(unsigned index) const; // null when out of range
    MenuEntry* GetFocusedEntry() const { return mpFocused; }
    Qorv::Controls::Controller& GetController() { return mController; }

    QORV_CLASS_PROPERTY_LIST(CScriptMenu)
    static EventDefinition sDisableEvent;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    void _onDisable() override;

private:
    void _layout();
    void _moveFocus(bool forward);

    static SSettings sScratch; // the properties of the record being read

    SSettings mSettings;
    Qorv::InlineList mEntries;
    Qorv::Controls::Controller mController;
    MenuEntry* mpFocused = nullptr;
};
