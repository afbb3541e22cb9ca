/*
 * Runs a text menu that scripts fill. Property values are read into one shared scratch record,
 * which _onPostStuff copies into the menu; entries take their look from that copy, so it must be
 * in place before _onInit calls the script that adds them. After that, UpdateMenu turns button
 * presses into focus moves and activations. The menu owns its entries, and the list links nodes
 * that live inside them.
 */
#include "framework/menu/CScriptMenu.h"

#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/EventRegistry.h"
#include "framework/menu/TextMenuEntry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"
#include "framework/state/GameState.h"

#include <lua.hpp>

#include <cstdio>
#include <new>

QORV_REGISTER_PLACEABLE(CScriptMenu, CHudElement)
QORV_REGISTER_PROPERTY_LIST(CScriptMenu)
EventDefinition CScriptMenu::sDisableEvent("Disable", CScriptMenu::s_ClassInfo);
CScriptMenu::SSettings CScriptMenu::sScratch;

namespace {

// True only on the update where the button goes from zero to non-zero, so holding it does not
// repeat the action.
bool pressedNow(const Qorv::Controls::Controller& controller, int button)
{
    const Qorv::Controls::Controller::SButton& record = controller.Button(button);
    return record.miValue != 0 && record.miPrevious == 0;
}

// Script arguments are the menu, the text's tag, the function to run and its argument; if one is
// missing, no entry is made.
int addMenuItemText(lua_State* state)
{
    const void* tags[] = {&CScriptMenu::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    void* args[4];
    getArguments(state, "add_menuitem_text", 4, 4, tags, args);
    CScriptMenu* menu = static_cast<CScriptMenu*>(args[0]);
    if (!menu || !args[1] || !args[2] || !args[3])
        return 0;
    TextMenuEntry* entry = new TextMenuEntry(menu, static_cast<const char*>(args[1]), static_cast<const char*>(args[2]),
                                             static_cast<const char*>(args[3]));
    // The entry's constructor has already put its text on the HUD; from here on the menu owns the
    // entry and deletes it in Flush.
    if (entry)
        menu->AddMenuEntry(entry);
    return 0;
}

int changeMenuItemText(lua_State* state)
{
    const void* tags[] = {&CScriptMenu::s_ClassInfo, LuaArgType_INT, LuaArgType_STRING};
    void* args[3];
    getArguments(state, "change_menuitem_text", 3, 3, tags, args);
    CScriptMenu* menu = static_cast<CScriptMenu*>(args[0]);
    if (!menu || !args[1] || !args[2])
        return 0;
    // Counts from 0 in list order. Negative values are dropped before the cast, which would turn
    // them into huge indices.
    const int index = *static_cast<int*>(args[1]);
    if (index >= 0)
        menu->ChangeMenuEntryTag(static_cast<unsigned>(index), static_cast<const char*>(args[2]));
    return 0;
}

const luaL_Reg kMenuLib[] = {
    {"add_menuitem_text", addMenuItemText},
    {"change_menuitem_text", changeMenuItemText},
    {nullptr, nullptr},
};

} // namespace

// The properties point at the shared scratch record, not at a menu, so its values must be taken
// before the next record is read.
void CScriptMenu::InitPropertyList()
{
    sPropertyList.AddNewStringPropertyAt("Font Name", sScratch.macFontName, sizeof(sScratch.macFontName));
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Start Height", &sScratch.mfStartHeight);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Text Height", &sScratch.mfTextHeight);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Text Margin", &sScratch.mfTextMargin);
    sPropertyList.AddNewPropertyAt(Qorv::IntProperty::kTypeId, "Sprite Layer", &sScratch.miSpriteLayer);
    sPropertyList.AddNewPropertyAt(Qorv::ColorProperty::kTypeId, "Disabled Color", &sScratch.mDisabledColor);
    sPropertyList.AddNewPropertyAt(Qorv::ColorProperty::kTypeId, "Enabled Color", &sScratch.mEnabledColor);
}

void CScriptMenu::InitLuaLib()
{
    Lua::LoadLib(kMenuLib, "menu");
}

CScriptMenu::CScriptMenu() = default;

CScriptMenu::~CScriptMenu()
{
    // Entry destructors call back into the menu to remove their texts, so they have to run while
    // the menu still exists.
    Flush();
}

// The property values are shared by every placed menu: take them now.
uint32_t CScriptMenu::_onPostStuff()
{
    const uint32_t result = CHudElement::_onPostStuff();
    if (result != 0)
        return result;
    mSettings = sScratch;
    // Back to defaults, so that a property absent from the next record does not inherit this
    // menu's value.
    sScratch = SSettings();
    return 0;
}

uint32_t CScriptMenu::_onInit()
{
    const uint32_t result = CHudElement::_onInit();
    if (result != 0)
        return result;
    mController.SetConsoleController(kPhysicalController);
    mController.SetConfiguration(kConfiguration);
    GameLua::CallFunction("GBL_SetUpMenu", this);
    // The script adds its entries during the call above, so the first one can be focused only now;
    // a menu left empty has no focus.
    Qorv::ListNode* first = mEntries.GetHead();
    if (first)
    {
        mpFocused = static_cast<MenuEntry*>(first->GetData());
        mpFocused->GainFocus();
    }
    return 0;
}

void CScriptMenu::_onDisable()
{
    const uint64_t id = MakeEventID(sDisableEvent);
    CGameEvent event(this, id);
    // Stays null unless handling the event stores a script function name here; that function then
    // runs before the base class disables the element.
    const char* callback = nullptr;
    Qorv::SendEvent(id, event, &callback);
    if (callback)
        GameLua::CallFunction(callback, this);
    CHudElement::_onDisable();
}

void CScriptMenu::AddMenuEntry(MenuEntry* entry)
{
    if (!entry)
        return;
    mEntries.PushBack(&entry->GetNode());
    _layout();
}

// Stacks the entries by their own heights. With start height 100, text height 20 and margin 5,
// three entries land at 100, 125 and 150.
void CScriptMenu::_layout()
{
    float y = mSettings.mfStartHeight;
    for (Qorv::ListNode* node = mEntries.GetHead(); node; node = node->GetNext())
    {
        MenuEntry* entry = static_cast<MenuEntry*>(node->GetData());
        entry->SetY(y);
        y += entry->GetHeight();
    }
}

unsigned CScriptMenu::GetEntryCount() const
{
    unsigned count = 0;
    for (Qorv::ListNode* node = mEntries.GetHead(); node; node = node->GetNext())
        ++count;
    return count;
}

MenuEntry* CScriptMenu::GetEntry(unsigned index) const
{
    Qorv::ListNode* node = mEntries.GetHead();
    // Stops at the end of the list, so an index that is too large gives null.
    for (; node && index > 0; --index)
        node = node->GetNext();
    return node ? static_cast<MenuEntry*>(node->GetData()) : nullptr;
}

void CScriptMenu::ChangeMenuEntryTag(unsigned index, const char* tag)
{
    // Script menus hold only text entries.
    if (MenuEntry* entry = GetEntry(index))
        static_cast<TextMenuEntry*>(entry)->SetTag(tag);
}

void CScriptMenu::Flush()
{
    // Cleared first so that the focus never points at a deleted entry.
    mpFocused = nullptr;
    // PopBack takes the node off the list before the entry that contains it is deleted.
    while (Qorv::ListNode* node = mEntries.PopBack())
        delete static_cast<MenuEntry*>(node->GetData());
}

void CScriptMenu::UpdateMenu(float)
{
    // Read even when the menu will not react, so that a button pressed meanwhile is not taken for
    // a new press later.
    mController.Update();
    if (GameState::SysUtilsActive() || !mpFocused)
        return;
    // Next wins when both directions go down together.
    if (pressedNow(mController, kButtonNext))
        _moveFocus(true);
    else if (pressedNow(mController, kButtonPrevious))
        _moveFocus(false);
    // Tested after the move: if both buttons go down in one update, the newly focused entry is the
    // one activated.
    if (pressedNow(mController, kButtonActivate))
        mpFocused->Activate();
}

// Needs a focused entry, which UpdateMenu has checked. With three entries, moving forward from the
// last finds no next node and wraps to the first.
void CScriptMenu::_moveFocus(bool forward)
{
    Qorv::ListNode* node = &mpFocused->GetNode();
    Qorv::ListNode* next = forward ? node->GetNext() : node->GetPrev();
    if (!next)
        next = forward ? mEntries.GetHead() : mEntries.GetTail();
    MenuEntry* entry = static_cast<MenuEntry*>(next->GetData());
    // A lone entry wraps to itself and keeps its focus without losing and regaining it.
    if (entry == mpFocused)
        return;
    mpFocused->LoseFocus();
    mpFocused = entry;
    mpFocused->GainFocus();
}
