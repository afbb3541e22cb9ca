// The "game" functions on shell variables, save flows, text windows and pads.
// Registered by LuaLibGame::Init in the table's order.
//
// Like the media functions, these refuse a call that leaves off an argument
// that is not optional: a script error, not a silent no-op.
#include "framework/script/game/LuaLibGameShell.h"

#include "framework/control/CPadSimple.h"
#include "framework/windows/CTextWindow.h"
#include "framework/main/CSaveData.h"
#include "framework/script/LuaArguments.h"

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/core/text/UString.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "engine/shell/Variable.h"
#include "framework/shell/CToggleButton.h"
#include "framework/shell/ShellControls.h"

#include <lua.hpp>

#include <cstring>

namespace {

// The one INT-slot form of the save functions.
int slotArgument(lua_State* state, const char* name)
{
    // The save functions share this so that each raises its argument error under its own script
    // name. The slot comes back as a signed int and the callers cast it to unsigned.
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, name, 1, 1, tags, args);
    return LuaArgInt(args[0]);
}

CPadSimple* padArgument(lua_State* state, const char* name, unsigned& index)
{
    const void* tags[] = {&CPadSimple::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    // The index arrives as a float, and converting one outside the range of unsigned is undefined
    // in C++, hence both bounds; the upper one is 2 to the power 32. The fraction is dropped, so
    // 3.7 gives 3, while -1, -0.5 and NaN all give ~0u. The index is written even when the pad
    // turns out to be null.
    const float value = LuaArgFloat(args[1]);
    // A negative index names no button; the pad answers 0 for it.
    index = value >= 0.0f && value < 4294967296.0f ? static_cast<unsigned>(value) : ~0u;
    return static_cast<CPadSimple*>(args[0]);
}

int getShellInteger(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "get_shell_integer", 1, 1, tags, args);
    int value = 0;
    // When the variable cannot be read, no result is returned at all, so the script sees nil and
    // can tell this from a variable that holds 0.
    if (!Qorv::Shell::Variable::GetIntegerValue(LuaArgText(args[0]), value))
        return 0;
    lua_pushnumber(state, value);
    return 1;
}

int setShellInteger(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "set_shell_integer", 2, 2, tags, args);
    // Both arguments are required, so a forgotten value is a script error and does not quietly
    // store 0.
    Qorv::Shell::Variable::SetIntegerValue(LuaArgText(args[0]), LuaArgInt(args[1]));
    return 0;
}

// An unknown tag, or no string tables, sets the empty text.
int setShellTextFromTag(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_shell_text_from_tag", 2, 2, tags, args);
    // Instance is asked for only once IsInitialised has answered true, so the call also works
    // before any string tables exist.
    Qorv::StringTableManager* tables =
        Qorv::StringTableManager::IsInitialised() ? Qorv::StringTableManager::Instance() : nullptr;
    const unsigned short* value = tables ? tables->Lookup(LuaArgText(args[1])) : nullptr;
    Qorv::Shell::Variable::SetVariableStringValue(LuaArgText(args[0]), value);
    return 0;
}

int setShellTextDirect(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_shell_text_direct", 2, 2, tags, args);
    // The conversion gets no buffer size, so the block must be large enough beforehand: one 16-bit
    // unit for each byte of text plus one for the terminator. "abc" needs 4 units, which is 8
    // bytes.
    const unsigned long length = std::strlen(LuaArgText(args[1]));
    auto* buffer = static_cast<char16_t*>(Qorv::Memory::Malloc((length + 1) * sizeof(char16_t), nullptr));
    // luaL_error does not return; it jumps out to the enclosing protected call. Nothing has been
    // allocated at this point, so nothing is left behind.
    if (!buffer)
        return luaL_error(state, "set_shell_text_direct: out of memory");
    Qorv::AsciiToUCS2(buffer, LuaArgText(args[1]));
    Qorv::Shell::Variable::SetVariableStringValue(LuaArgText(args[0]), reinterpret_cast<unsigned short*>(buffer));
    // The buffer belongs to this function and is only a carrier for the converted text. The
    // pointer handed to the variable above is dead from here on.
    Qorv::Memory::Free(buffer);
    return 0;
}

int newGame(lua_State*)
{
    // No argument is read, so a slot passed to new_game is ignored; wii_new is the call that takes
    // one.
    CSaveData::New();
    return 0;
}

int deleteGame(lua_State*)
{
    CSaveData::Delete();
    return 0;
}

int initialAutosaveFlow(lua_State*)
{
    CSaveData::InitialAutosaveFlow();
    return 0;
}

// No current save data (no game record type registered) does nothing.
int wiiNew(lua_State* state)
{
    // The slot is read before saving is checked, so a call without one is a script error even
    // while saving is switched off.
    const int slot = slotArgument(state, "wii_new");
    if (Qorv::SaveDataManager::SavingIsEnabled() && CSaveData::GetCurrent())
        CSaveData::GetCurrent()->EnableAutosave(true, static_cast<unsigned>(slot), false);
    return 0;
}

int wiiSave(lua_State* state)
{
    const int slot = slotArgument(state, "wii_save");
    // With saving switched off the call does nothing and reports nothing back to the script.
    if (Qorv::SaveDataManager::SavingIsEnabled())
        CSaveData::Save(static_cast<unsigned>(slot));
    return 0;
}

int wiiLoad(lua_State* state)
{
    // Loading does not depend on SavingIsEnabled, so the request goes through where wii_save would
    // do nothing.
    CSaveData::Load(static_cast<unsigned>(slotArgument(state, "wii_load")));
    return 0;
}

int guiTextWindowShow(lua_State* state)
{
    const void* tags[] = {&CTextWindow::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "gui_text_window_show", 3, 3, tags, args);
    if (auto* window = static_cast<CTextWindow*>(args[0]))
    {
        // The text is set before Show, so the window does not come up with the previous message.
        // The third argument is a string table tag, not the text to display.
        window->SetTextFromStringTable(LuaArgText(args[2]));
        window->Show(LuaArgFloat(args[1]));
    }
    return 0;
}

int guiTextWindowHide(lua_State* state)
{
    if (auto* window = getOnlyObjectArgument<CTextWindow>(state, "gui_text_window_hide"))
        window->Disable();
    return 0;
}

int padGetAnalog(lua_State* state)
{
    unsigned index = 0;
    CPadSimple* pad = padArgument(state, "pad_get_analog", index);
    // A null pad reads as 0, the same as a control at rest. The index needs no check here, as
    // padArgument has already brought it into range.
    lua_pushnumber(state, pad ? pad->GetAnalogValue(index) : 0.0f);
    return 1;
}

int buttonState(lua_State* state)
{
    unsigned index = 0;
    CPadSimple* pad = padArgument(state, "button_state", index);
    // The state goes to the script as a number, not a boolean. In Lua 0 counts as true, so scripts
    // must compare it with 0 rather than test it directly.
    lua_pushnumber(state, pad ? pad->GetButtonState(index) : 0);
    return 1;
}

// Nothing before shell data has made a chunk current.
int shellGotoPage(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "shell_gotopage", 1, 1, tags, args);
    // The chunk is asked for anew on each call rather than kept, and without one the request is
    // dropped, not remembered for later.
    if (Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk())
        chunk->GotoPage(LuaArgText(args[0]), false);
    return 0;
}

// Commands menus have read from the controllers so far: a front end's idle
// timer compares two readings to tell whether anyone pressed in between.
int shellCommandCount(lua_State* state)
{
    lua_pushnumber(state, ShellControls::GetCommandCount());
    return 1;
}

// An unknown tag, or no string tables, labels the button with the empty text.
int setTogglebuttonText(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "set_togglebutton_text", 1, 1, tags, args);
    Qorv::StringTableManager* tables =
        Qorv::StringTableManager::IsInitialised() ? Qorv::StringTableManager::Instance() : nullptr;
    // The text comes from the tables and is passed on without a copy being made here, unlike the
    // direct form below, which has to convert its text first.
    CToggleButton::SetDisplayString(tables ? tables->Lookup(LuaArgText(args[0])) : nullptr);
    return 0;
}

// A longer text is cut to the label's 63 characters.
int setTogglebuttonTextDirect(lua_State* state)
{
    constexpr unsigned int kLabelSize = 64;
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "set_togglebutton_text_direct", 1, 1, tags, args);
    char ascii[kLabelSize];
    // strncpy writes no terminator when the source fills the count, so the next line sets one by
    // hand. With 100 characters, 63 are copied and ascii[63] ends the text. That also bounds the
    // conversion: label has the same 64 units, so it always has room.
    std::strncpy(ascii, LuaArgText(args[0]), kLabelSize - 1);
    ascii[kLabelSize - 1] = '\0';
    char16_t label[kLabelSize];
    Qorv::AsciiToUCS2(label, ascii);
    // label is a local array, so the pointer passed here is valid only until this function
    // returns.
    CToggleButton::SetDisplayString(reinterpret_cast<const unsigned short*>(label));
    return 0;
}

} // namespace

namespace LuaLibGameShell {

// save_game and load_game are kept as names that do nothing; the working calls are wii_save and
// wii_load, which take a slot. Rows are registered in this order, so the order is part of the
// table's meaning.
const LuaLibGame::SFunction kFunctions[] = {
    {"get_shell_integer", getShellInteger, LuaLibGame::kSectionShell},
    {"set_shell_integer", setShellInteger, LuaLibGame::kSectionShell},
    {"set_shell_text_from_tag", setShellTextFromTag, LuaLibGame::kSectionShell},
    {"set_shell_text_direct", setShellTextDirect, LuaLibGame::kSectionShell},
    {"shell_gotopage", shellGotoPage, LuaLibGame::kSectionShell},
    {"shell_command_count", shellCommandCount, LuaLibGame::kSectionShell},
    {"new_game", newGame, LuaLibGame::kSectionShell},
    {"save_game", LuaLibGame::DoNothing, LuaLibGame::kSectionShell},
    {"load_game", LuaLibGame::DoNothing, LuaLibGame::kSectionShell},
    {"wii_new", wiiNew, LuaLibGame::kSectionShell},
    {"wii_save", wiiSave, LuaLibGame::kSectionShell},
    {"wii_load", wiiLoad, LuaLibGame::kSectionShell},
    {"delete_game", deleteGame, LuaLibGame::kSectionShell},
    {"initial_autosave_flow", initialAutosaveFlow, LuaLibGame::kSectionShell},
    {"gui_text_window_show", guiTextWindowShow, LuaLibGame::kSectionTextWindow},
    {"gui_text_window_hide", guiTextWindowHide, LuaLibGame::kSectionTextWindow},
    {"pad_get_analog", padGetAnalog, LuaLibGame::kSectionPad},
    {"button_state", buttonState, LuaLibGame::kSectionPad},
    {"set_togglebutton_text", setTogglebuttonText, LuaLibGame::kSectionToggleButtons},
    {"set_togglebutton_text_direct", setTogglebuttonTextDirect, LuaLibGame::kSectionToggleButtons},
};

// Computed from the array, so a new row needs no second edit.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameShell
