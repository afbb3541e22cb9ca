// The "qex" functions of the front end and the in-game menus: the pause menu,
// the research and saucer entry screens, the confirm box, the shell's hint
// bar, focus and commands, menu music and the five save slots.
#include "game/script/LuaLibQex.h"
#include "game/script/LuaLibQexRows.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/Agent.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "engine/shell/Variable.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/SoundManager.h"
#include "game/main/CQexSaveData.h"
#include "game/state/QexIni.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CPauseMenu.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/hud/CResearchMenu.h"
#include "game/menus/CResearchScreen.h"
#include "game/menus/StartupSequence.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "platform/HostStorage.h"
#include "platform/Log.h"

namespace LuaLibQexRows {

namespace {

// Scripts count slots from 1 and the table below from 0, so each access uses slot - 1.
constexpr int kSlotCount = 5;
// A snapshot taken by ListSaveSlots, not a live view of storage. Starting a game or deleting files
// does not touch it, so the slots must be listed again before the flags reflect such a change.
bool sabSlotExists[kSlotCount] = {};
// Carries the choice from qexShellWiiSetupSlot to qexShellWiiLoadSlot. Zero can mean none because
// slot numbers start at 1.
int siCurrentSlot = 0; // 0: none

// A slot argument: 1 to 5, anything else is a script error (the table has 5 entries).
int slotArgument(lua_State* state, const char* function, void* arg)
{
    // luaL_error does not return, so callers get a slot from 1 to 5 and can use it as an index or
    // pass it on unsigned. The function name is passed in so that the script error names the
    // function the script called.
    const int slot = LuaArgInt(arg);
    if (slot < 1 || slot > kSlotCount)
        luaL_error(state, "%s: slot %d is not 1 to %d", function, slot, kSlotCount);
    return slot;
}

bool slotExists(int slot)
{
    // The range test comes before the array access, so this can be asked about any number,
    // including the 0 that means no slot.
    return slot >= 1 && slot <= kSlotCount && sabSlotExists[slot - 1];
}

// Compiles and runs a script text, then frees what it left.
void runText(const char* text)
{
    // Null and empty texts are accepted, so callers can pass an optional callback straight through
    // without testing it.
    if (!text || !text[0])
        return;
    Lua::DirectCall(text);
    Lua::CollectGarbage();
}

// Gives each byte the UTF-16 unit of the same value, which is right for the ASCII dates and
// percentages built here but does not decode UTF-8. The step through unsigned char stops sign
// extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. A null text gives an empty string.
std::u16string widen(const char* text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// Returns an empty string for a null or empty tag, for a string table that is not up yet and for a
// lookup that gives null. Callers rely on this: setHintPair uses it to blank a field, and
// ListSaveSlots to choose another title.
std::u16string tagText(const char* tag)
{
    std::u16string out;
    if (!tag || !tag[0] || !Qorv::StringTableManager::IsInitialised())
        return out;
    const unsigned short* text = Qorv::StringTableManager::Instance()->Lookup(tag);
    for (; text && *text; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}

// For the log: UTF-8 of a UTF-16 text (no surrogate pairs in the tables' texts).
std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            // Two bytes, the upper five bits and then the lower six: 0xE9 gives 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            // Three bytes, split into four, six and six bits: 0x20AC gives 0xE2 0x82 0xAC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void setShellText(const char* name, const std::u16string& text)
{
    // The cast only changes the type of the pointer, as char16_t and unsigned short are both 16
    // bits wide here. c_str supplies the closing zero, so an empty text arrives as a valid empty
    // string and not as null.
    Qorv::Shell::Variable::SetVariableStringValue(name, reinterpret_cast<const unsigned short*>(text.c_str()));
}

void setHintPair(const char* side, const char* icon, const char* text)
{
    // One buffer serves both names in turn, \"hint_icon_L\" and then \"hint_text_L\". Both fields
    // are written on each call, even when a tag is null, which is how the clear functions empty a
    // side.
    char name[Qorv::Shell::VariableData::kNameSize];
    std::snprintf(name, sizeof name, "hint_icon_%s", side);
    setShellText(name, tagText(icon));
    std::snprintf(name, sizeof name, "hint_text_%s", side);
    setShellText(name, tagText(text));
}

const char* optionalText(void* arg)
{
    // An optional argument the script left out is a null entry; it stays null here and is not
    // given to LuaArgText.
    return arg ? LuaArgText(arg) : nullptr;
}

uint32_t be32(const unsigned char* p)
{
    // Reads the most significant byte first whatever the host's byte order: 00 00 01 02 gives 258.
    // Each byte is widened to uint32_t before the shift, since a promoted int of 0x80 or more
    // shifted by 24 would run into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

int32_t bes32(const unsigned char* p)
{
    // Same bytes read as signed, so FF FF FF FF gives the -1 that ListSaveSlots takes as no
    // progress.
    return static_cast<int32_t>(be32(p));
}

float bef32(const unsigned char* p)
{
    // The byte order is put right on the integer first and the bits are then copied, because
    // reading them through a float pointer would break the aliasing rules. 42 48 00 00 gives 50.0.
    const uint32_t bits = be32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The first map's level, once the opening movie has played (or could not).
class CRequestFirstLevelAgent : public Qorv::Agent
{
public:
    void Do(void*) override { Game::RequestLoadLevel("MAP01_EASTCOASTCITY.STREAM", nullptr, false); }
};

CQexSaveData* currentSave()
{
    // The cast is unchecked and relies on the current save being this game's own type. Null stays
    // null, so callers must test the result.
    return static_cast<CQexSaveData*>(CSaveData::GetCurrent());
}

} // namespace

void ResetShellRows()
{
    // These statics outlive a script state. Without the reset, a new state could load a slot that
    // was chosen under the old one.
    for (bool& exists : sabSlotExists)
        exists = false;
    siCurrentSlot = 0;
}

int qexPauseMenuDone(lua_State*)
{
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->SetCloseRequest(true);
    return 0;
}

int qexPauseMenuDoNotReturn(lua_State*)
{
    return 0;
}

int qexPauseMenuGotoMissionOrInvasion(lua_State*)
{
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->GotoMissionOrInvasion();
    return 0;
}

int qexPauseMenuGotoMissionOrGuide(lua_State*)
{
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->GotoMissionOrGuide();
    return 0;
}

int qexPauseMenuReturnFromHints(lua_State*)
{
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->ReturnFromHintDisplay();
    return 0;
}

int qexPauseMenuQuitMission(lua_State*)
{
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->SetCloseRequest(true);
    // Stands outside the menu test, so a running mission is failed even when there is no pause
    // menu to close.
    if (CMissionManager::IsInAMission())
        CMissionManager::RequestFailCurrentMission();
    return 0;
}

int qexPauseMenuMissionSetfocus(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "pause_menu_mission_setfocus", 2, 2, tags, args);
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->SetfocusIfNotMissionOne(LuaArgText(args[0]), LuaArgText(args[1]));
    return 0;
}

int qexPauseMenuDoIfNotFirstMission(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "pause_menu_do_if_not_first_mission", 0, 1, tags, args);
    if (!args[0])
        return 0;
    // All three conditions must hold. Mission index 0 alone is not enough: a side mission with
    // index 0, or a story mission with index 0 on another map, still lets the text run.
    const bool firstMission = CMissionManager::IsInAStoryMission() && CMissionManager::GetCurrentMissionIndex() == 0 &&
                              CMapID::GetCurrentMapID() == CMapID::kMapHarbor;
    if (!firstMission)
        runText(LuaArgText(args[0]));
    return 0;
}

int qexResearchSetCurrentUpgradegroup(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getArguments(state, "research_set_current_upgradegroup", 0, 1, tags, args);
    if (!args[0])
        return 0;
    // There are two upgrade screens, and either may be absent. Each one that exists gets the same
    // group, so the script need not know which is open.
    if (CResearchMenu::GetInstance())
        CResearchMenu::GetInstance()->SetUpgradeGroup(LuaArgInt(args[0]));
    if (CResearchScreen* screen = CResearchScreen::GetInstance(0))
        screen->SetUpgradeGroup(static_cast<CResearchScreen::EUpgradeGroup>(LuaArgInt(args[0])));
    return 0;
}

int qexResearchScreenDone(lua_State*)
{
    if (CResearchMenu* research = CResearchMenu::GetInstance())
        research->SetDone(true);
    return 0;
}

int qexUfoentrySetSelection(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "ufoentry_set_selection", 1, 1, tags, args);
    if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
        menu->SetCurrentIndex(LuaArgInt(args[0]));
    return 0;
}

int qexConfirmDialogOpen(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_BOOL};
    void* args[3];
    getRequiredArguments(state, "confirm_dialog_open", 1, 3, tags, args);
    CConfirmBox* box = CConfirmBox::GetInstance();
    // Without a box the question is dropped and its callback text is not run.
    if (!box)
        return 0;
    // The box is switched off before its fields change and on again as the last step, so it is not
    // active with half of an old question and half of a new one.
    box->SetActive(false);
    box->SetPageKind(CConfirmBox::PAGE_CONFIRM);
    box->SetConfirmStringTextTag(LuaArgText(args[0]));
    // The box can hold a native callback as well as a Lua one. Clearing the native one keeps a
    // callback from an earlier use from answering this question.
    box->SetConfirmCallback(nullptr, nullptr);
    box->SetConfirmLuaCallback(optionalText(args[1]));
    // IsMenuActive is tested before GetInstance is followed, so the pause menu is only asked for
    // its controller while it is up. In all other cases controller 0 is used.
    box->SetController(LuaArgBool(args[2]) && CPauseMenu::IsMenuActive() ? CPauseMenu::GetInstance()->GetController()
                                                                          : 0);
    // Records the page set that is current when the box opens, as the one the callback belongs to.
    box->SetConfirmCallbackChunk(Qorv::Shell::ShellState::GetCurrentChunk());
    box->SetActive(true);
    return 0;
}

int qexConfirmDialogOk(lua_State*)
{
    if (CConfirmBox* box = CConfirmBox::GetInstance())
        box->HandleAccept();
    return 0;
}

int qexConfirmDialogCancel(lua_State*)
{
    if (CConfirmBox* box = CConfirmBox::GetInstance())
        box->HandleCancel();
    return 0;
}

int qexConfirmMessageOpen(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "confirm_message_open", 1, 1, tags, args);
    CConfirmBox* box = CConfirmBox::GetInstance();
    if (!box)
        return 0;
    box->SetActive(false);
    box->SetPageKind(CConfirmBox::PAGE_MESSAGE);
    box->SetMessageStringTextTag(LuaArgText(args[0]));
    box->SetConfirmCallback(nullptr, nullptr);
    // A message asks nothing, so both callbacks are cleared; otherwise closing it could run the
    // text left by an earlier question.
    box->SetConfirmLuaCallback(nullptr);
    box->SetController(0);
    box->SetActive(true);
    return 0;
}

int qexShellSetHintTextTags(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    void* args[4];
    getArguments(state, "shell_set_hint_text_tags", 0, 4, tags, args);
    // Both sides are written even if the script gave only the first two tags, which blanks the
    // right side.
    setHintPair("L", optionalText(args[0]), optionalText(args[1]));
    setHintPair("R", optionalText(args[2]), optionalText(args[3]));
    return 0;
}

int qexShellSetLeftHintTextTags(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getArguments(state, "shell_set_left_hint_text_tags", 0, 2, tags, args);
    setHintPair("L", optionalText(args[0]), optionalText(args[1]));
    return 0;
}

int qexShellSetRightHintTextTags(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getArguments(state, "shell_set_right_hint_text_tags", 0, 2, tags, args);
    setHintPair("R", optionalText(args[0]), optionalText(args[1]));
    return 0;
}

int qexShellSetHintTextTagsForSlot(lua_State* state)
{
    const char* name = "shell_set_hint_text_tags_for_slot";
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_INT};
    void* args[5];
    getArguments(state, name, 0, 5, tags, args);
    // A missing slot or a free one leaves the hints as they are, while a number outside 1 to 5
    // raises a script error. The null test must come first, because slotArgument reads the
    // argument.
    if (!args[4] || !slotExists(slotArgument(state, name, args[4])))
        return 0;
    setHintPair("L", optionalText(args[0]), optionalText(args[1]));
    setHintPair("R", optionalText(args[2]), optionalText(args[3]));
    return 0;
}

// Shared body of the left and right slot functions. The script function's name is passed down so
// that argument errors carry the name the script used.
int hintPairForSlot(lua_State* state, const char* name, const char* side)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_INT};
    void* args[3];
    getArguments(state, name, 0, 3, tags, args);
    if (args[2] && slotExists(slotArgument(state, name, args[2])))
        setHintPair(side, optionalText(args[0]), optionalText(args[1]));
    return 0;
}

int qexShellSetLeftHintTextTagsForSlot(lua_State* state)
{
    return hintPairForSlot(state, "shell_set_left_hint_text_tags_for_slot", "L");
}

int qexShellSetRightHintTextTagsForSlot(lua_State* state)
{
    return hintPairForSlot(state, "shell_set_right_hint_text_tags_for_slot", "R");
}

int qexShellClearHintText(lua_State*)
{
    setHintPair("L", nullptr, nullptr);
    setHintPair("R", nullptr, nullptr);
    return 0;
}

int qexShellClearLeftHintText(lua_State*)
{
    setHintPair("L", nullptr, nullptr);
    return 0;
}

int qexShellClearRightHintText(lua_State*)
{
    setHintPair("R", nullptr, nullptr);
    return 0;
}

int qexShellSetfocusIfDebugAllowed(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "shell_setfocus_if_debug_allowed", 2, 2, tags, args);
    Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk();
    if (!chunk)
        return 0;
    // Both names are required arguments, but either may be empty, which means the focus stays
    // where it is in that mode.
    const char* target = g_QexIniData.mbShellAllowDebug ? LuaArgText(args[0]) : LuaArgText(args[1]);
    // The command takes an array of strings and its length; the address of the single pointer
    // serves as an array of one.
    if (target && target[0])
        chunk->ExecuteCommand("setfocus", 1, &target);
    return 0;
}

int qexShellBack(lua_State*)
{
    if (Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk())
        chunk->ExecuteCommand("back", 0, nullptr);
    return 0;
}

int qexShellCommandIfPositive(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "shell_command_if_positive", 2, 3, tags, args);
    Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk();
    // Raises an error where the other shell functions return quietly, because the lookup below
    // needs this page set's context and no branch could be chosen without it.
    if (!chunk)
        return luaL_error(state, "shell_command_if_positive: no shell page set is current");
    const Qorv::Shell::VariableData* variable =
        Qorv::Shell::VariableData::Find(LuaArgText(args[0]), chunk->GetLocalContextID());
    // A variable that does not exist counts as 0. So 3 runs the second argument, while 0, -1 or an
    // unknown name runs the third, if there is one.
    const int value = variable ? variable->GetIntegerValue() : 0;
    if (value > 0)
        runText(LuaArgText(args[1]));
    else if (args[2])
        runText(LuaArgText(args[2]));
    return 0;
}

int qexShellPauseMusic(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "shell_pause_music", 2, 2, tags, args);
    // Goes from registry to named object to audio stream, and a null at any step ends the call
    // without an error. GetAs is asked for the stream class before the cast, so an object of
    // another kind is not treated as a stream.
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* object = registry ? registry->GetObjectByName(LuaArgText(args[0])) : nullptr;
    auto* stream = object ? static_cast<CAudioStream*>(object->GetAs(&CAudioStream::s_ClassInfo)) : nullptr;
    if (!stream)
        return 0;
    if (LuaArgBool(args[1]))
        stream->UserDisable();
    else
        stream->UserEnable();
    return 0;
}

int qexWiiSetupSlotText(lua_State*)
{
    LuaLibQex::ListSaveSlots();
    return 0;
}

} // namespace LuaLibQexRows

// Reads the metadata block once, then for each slot sets its flag and the shell variables its page
// shows. The fields used are big-endian words at these offsets in an entry: 0 in use, 4 progress,
// 8 to 16 the date, 20 hour, 24 minute, 28 percentage. An entry must therefore hold at least 32
// bytes.
void LuaLibQex::ListSaveSlots()
{
    using namespace LuaLibQexRows;
    constexpr int kSize = static_cast<int>(CQexSaveData::kMetadataSize);
    // The buffer is zeroed and the allocation may fail without throwing. A failure gives a read of
    // -1, which the loop treats like a short read: all slots are listed as free.
    std::unique_ptr<unsigned char[]> metadata(new (std::nothrow) unsigned char[kSize]());
    const int read = metadata ? Qorv::SaveDataManager::LoadOrCreateMetaData(metadata.get(), kSize) : -1;
    char name[32];
    for (int slot = 1; slot <= kSlotCount; ++slot)
    {
        std::snprintf(name, sizeof name, "load_slot%d_name", slot);
        const unsigned char* entry = metadata.get() + (slot - 1) * CQexSaveData::kMetadataEntrySize;
        // The size is tested before the entry is read, so a missing or partly filled buffer is not
        // interpreted.
        const int32_t progress = read < kSize ? -1 : bes32(entry + 4);
        // Any one of these makes a slot free: a short read, a zero first word, or a progress of
        // -1. Progress 0 is not among them; it is a save that has been started but has no mission
        // to name.
        if (read < kSize || be32(entry) == 0 || progress == -1)
        {
            sabSlotExists[slot - 1] = false;
            setShellText(name, u"-");
            Qorv::Log::Info("Save", "slot %d free", slot);
            continue;
        }
        sabSlotExists[slot - 1] = true;
        std::u16string title;
        if (progress == 0)
        {
            // The second tag is a fallback for a string table without text for the first, so that
            // the slot does not show a blank name.
            title = tagText("SHELL_NEWGAME_TITLE");
            if (title.empty())
                title = tagText("PAUSE_DELETE_GAME");
        }
        else
        {
            // An id of 7 gives \"M07_TITLE_NC\". The buffer holds ids of up to five digits.
            char tag[16];
            std::snprintf(tag, sizeof tag, "M%02u_TITLE_NC",
                          CMissionManager::SequenceToID(static_cast<unsigned>(progress)));
            title = tagText(tag);
        }
        // The hour is stored on a 24-hour clock and shown on a 12-hour one. With minute 5, hour 0
        // gives 12:05 AM, hour 9 gives 9:05 AM, hour 12 gives 12:05 PM and hour 15 gives 3:05 PM;
        // 0 and 12 need their own cases because neither fits the plain or the minus 12 form.
        const int hour = bes32(entry + 20);
        const int minute = bes32(entry + 24);
        char time[256];
        const int date[3] = {bes32(entry + 8), bes32(entry + 12), bes32(entry + 16)};
        if (hour == 0)
            std::snprintf(time, sizeof time, "%d/%02d/%02d 12:%02d AM", date[0], date[1], date[2], minute);
        else if (hour < 12)
            std::snprintf(time, sizeof time, "%d/%02d/%02d %d:%02d AM", date[0], date[1], date[2], hour, minute);
        else if (hour == 12)
            std::snprintf(time, sizeof time, "%d/%02d/%02d %d:%02d PM", date[0], date[1], date[2], hour, minute);
        else
            std::snprintf(time, sizeof time, "%d/%02d/%02d %d:%02d PM", date[0], date[1], date[2], hour - 12, minute);
        char percent[64];
        // The stored value is already a percentage, not a fraction: 50.0 is shown as \"50.0%\".
        // The doubled sign in the format prints one.
        std::snprintf(percent, sizeof percent, "%.1f%%", static_cast<double>(bef32(entry + 28)));
        // The buffer still holds the \"load_slot%d_name\" variable here, so the title must be set
        // before the next line reuses it for the time.
        setShellText(name, title);
        std::snprintf(name, sizeof name, "load_slot%d_time", slot);
        setShellText(name, widen(time));
        std::snprintf(name, sizeof name, "load_slot%d_percent", slot);
        setShellText(name, widen(percent));
        Qorv::Log::Info("Save", "slot %d listed, %s, %s, %s", slot, narrow(title).c_str(), time, percent);
    }
}

namespace LuaLibQexRows {

int qexWiiDeleteAllSaveData(lua_State*)
{
    // Only the save system's own files, by their fixed names inside the title's directory.
    const char* names[] = {"metadata", "Slot1", "Slot2", "Slot3", "Slot4", "Slot5"};
    for (const char* file : names)
    {
        // One failure does not stop the rest. It is only logged if the file is still there, since
        // a slot that was never saved has no file to delete.
        const int result = Qorv::Platform::StorageDelete(file);
        if (result != Qorv::Platform::kStorageOk && Qorv::Platform::StorageExists(file))
            Qorv::Log::Warning("Save", "\"%s\" not deleted (%d)", file, result);
    }
    return 0;
}

int qexWiiNewOnSlot(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "wii_new_on_slot", 1, 2, tags, args);
    const int slot = slotArgument(state, "wii_new_on_slot", args[0]);
    // Clears the request to start at a named mission, flag and name together, so that a new game
    // begins from the first map.
    g_bReallyStartAfterMission = false;
    g_szStartMissionName[0] = '\0';
    CInventoryManager::Instance()->Reset();
    CQexSaveData* save = currentSave();
    // Without a save object or with saving disabled the new game still starts, only without
    // autosave and without a cleaned slot.
    if (save && Qorv::SaveDataManager::SavingIsEnabled())
    {
        save->EnableAutosave(true, static_cast<unsigned int>(slot), false);
        save->CleanSave(static_cast<unsigned int>(slot));
        CMissionManager::SetAutosaveOnCompletion(true);
    }
    InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(true);
    Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk();
    // The page is optional, and an empty name counts as none.
    if (chunk && args[1] && LuaArgText(args[1])[0])
        chunk->GotoPage(LuaArgText(args[1]), false);
    // Stops the menu music before the opening movie is queued, so that the two do not sound
    // together.
    SoundManager::KillCurrentStream(SoundManager::kCategoryMusic);
    // The level is not requested here. The request travels with the movie as its agent, so this
    // function returns to the script before any loading starts.
    VideoManager::Queue("FMV_In", nullptr, 0.0f, new CRequestFirstLevelAgent(), -1, -1);
    return 0;
}

int qexWiiConfirmOnOverwrite(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "wii_confirm_on_overwrite", 1, 2, tags, args);
    const int slot = slotArgument(state, "wii_confirm_on_overwrite", args[0]);
    const char* callback = optionalText(args[1]);
    // With saving disabled there is no overwrite to confirm, so the player is told about storage
    // space where that is the cause. If the check fails or reports neither shortage, nothing is
    // shown and the callback is not run from here.
    if (!Qorv::SaveDataManager::SavingIsEnabled())
    {
        CQexSaveData* save = currentSave();
        uint32_t answer = 0;
        if (save && Qorv::Platform::NANDCheck(save->GetNumFileSystemBlocksNeeded(), save->GetNumINodesNeeded(),
                                              &answer) == Qorv::Platform::kStorageOk)
        {
            // Both bits can be set at once. Blocks are tested first, so a lack of blocks is the
            // one reported and only one message appears.
            if (answer & Qorv::Platform::kNANDCheckNoBlocks)
                CQexSaveData::DisplayNAND02(callback);
            else if (answer & Qorv::Platform::kNANDCheckNoFiles)
                CQexSaveData::DisplayNAND03(callback);
        }
        return 0;
    }
    if (!slotExists(slot))
    {
        // Nothing would be overwritten, so the question is skipped and the callback runs at once,
        // before this function returns.
        runText(callback);
        return 0;
    }
    if (CConfirmBox* box = CConfirmBox::GetInstance())
    {
        box->SetActive(false);
        box->SetPageKind(CConfirmBox::PAGE_CONFIRM);
        box->SetConfirmStringTextTag("DIALOG_OVERWRITE_SAVE");
        box->SetConfirmCallback(nullptr, nullptr);
        // The same text that runs directly for a free slot is handed to the box here, so the
        // script writes its follow-up step once for both cases.
        box->SetConfirmLuaCallback(callback);
        box->SetController(0);
        box->SetConfirmCallbackChunk(Qorv::Shell::ShellState::GetCurrentChunk());
        box->SetActive(true);
    }
    return 0;
}

int qexWiiConfirmOnLoad(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "wii_confirm_on_load", 1, 2, tags, args);
    const int slot = slotArgument(state, "wii_confirm_on_load", args[0]);
    CConfirmBox* box = CConfirmBox::GetInstance();
    // The slot was range checked above, so false here means free. There is nothing to load from it
    // and no question is asked.
    if (!slotExists(slot) || !box)
        return 0;
    box->SetActive(false);
    box->SetPageKind(CConfirmBox::PAGE_CONFIRM);
    box->SetConfirmStringTextTag("PAUSE_LOAD_GAME");
    box->SetConfirmCallback(nullptr, nullptr);
    box->SetConfirmLuaCallback(optionalText(args[1]));
    box->SetController(0);
    box->SetConfirmCallbackChunk(Qorv::Shell::ShellState::GetCurrentChunk());
    box->SetActive(true);
    return 0;
}

int qexShellWiiSetupSlot(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "shell_wii_setup_slot", 1, 2, tags, args);
    const int slot = slotArgument(state, "shell_wii_setup_slot", args[0]);
    // A free slot changes neither the page nor the remembered slot; one chosen earlier stays in
    // place.
    if (!slotExists(slot))
        return 0;
    siCurrentSlot = slot;
    Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk();
    if (chunk && args[1] && LuaArgText(args[1])[0])
        chunk->GotoPage(LuaArgText(args[1]), false);
    return 0;
}

int qexShellWiiLoadSlot(lua_State*)
{
    if (siCurrentSlot == 0)
        return 0;
    const int slot = siCurrentSlot;
    // Forgotten before the load starts, so a second call, even one made while the load is under
    // way, finds 0 and does nothing.
    siCurrentSlot = 0;
    CSaveData::Load(static_cast<unsigned int>(slot));
    return 0;
}

// The boot movies, then the front end.
int qexShellFlowInit(lua_State*)
{
    StartupSequence::StartupSequenceBegin();
    return 0;
}

} // namespace LuaLibQexRows
