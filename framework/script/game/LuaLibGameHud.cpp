// The "game" functions on HUD texts, sprites, timers, meters and switches.
// Registered by LuaLibGame::Init in the table's order.
//
// A call that leaves off an argument that is not optional is a script error;
// a null or unknown object makes the call do nothing (and return 0).
#include "framework/script/game/LuaLibGameHud.h"

#include "framework/hud/CHudFlashingParams.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudText.h"
#include "framework/hud/CHudTimedisplay.h"
#include "framework/hud/CHudTimer.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/LuaArguments.h"

#include "engine/gfx/device/Color.h"

#include <lua.hpp>

namespace {

// The object and two FLOATs form.
template <class T>
T* objectTwoFloats(lua_State* state, const char* name, float& a, float& b)
{
    // T decides which class the first argument is checked against, so one helper serves texts,
    // time displays and timers.
    const void* tags[] = {&T::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, name, 3, 3, tags, args);
    // Both floats are read before anyone looks at the object, so a and b are overwritten even when
    // the result is null. Callers must test the result, not the values.
    a = LuaArgFloat(args[1]);
    b = LuaArgFloat(args[2]);
    return static_cast<T*>(args[0]);
}

// An optional argument the script left off shows as a null entry, and a single gap turns down the
// whole group. Check a group with this before unpacking it.
bool allGiven(void** args, int count)
{
    for (int i = 0; i < count; ++i)
        if (!args[i])
            return false;
    return true;
}

int hudTextShowHide(lua_State* state)
{
    const void* tags[] = {&CHudText::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "hud_text_show_hide", 2, 2, tags, args);
    if (auto* text = static_cast<CHudText*>(args[0]))
    {
        // Texts are switched through a pair of calls, whereas hud_sprite_show_hide passes its flag
        // straight to one setter.
        if (LuaArgBool(args[1]))
            text->Enable();
        else
            text->Disable();
    }
    return 0;
}

// Differs from set_hud_text_numeric only in the final call: the string given here goes through
// SetTextFromStringTable.
int setHudText(lua_State* state)
{
    const void* tags[] = {&CHudText::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_hud_text", 2, 2, tags, args);
    if (auto* text = static_cast<CHudText*>(args[0]))
        text->SetTextFromStringTable(LuaArgText(args[1]));
    return 0;
}

// The value is unpacked as a STRING despite the function's name; no conversion to a number takes
// place here, and the text is handed on as it is.
int setHudTextNumeric(lua_State* state)
{
    const void* tags[] = {&CHudText::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_hud_text_numeric", 2, 2, tags, args);
    if (auto* text = static_cast<CHudText*>(args[0]))
        text->SetTextNumeric(LuaArgText(args[1]));
    return 0;
}

int setHudTextPosition(lua_State* state)
{
    // The zeros only give the variables a defined start; objectTwoFloats replaces them before
    // SetPosition can see them.
    float x = 0.0f, y = 0.0f;
    if (CHudText* text = objectTwoFloats<CHudText>(state, "set_hud_text_position", x, y))
        text->SetPosition(x, y);
    return 0;
}

int hudTextSetColor(lua_State* state)
{
    const void* tags[] = {&CHudText::s_ClassInfo, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT};
    void* args[5];
    // Four of the five arguments are required: the text and three colour channels. The fourth
    // channel may be left off.
    getRequiredArguments(state, "hud_text_set_color", 4, 5, tags, args);
    // Adding 1 to args skips the object, so the colour is built from args[1] to args[4], with 255
    // supplied for the channel that may be missing.
    if (auto* text = static_cast<CHudText*>(args[0]))
        text->SetColor(LuaArgColor(args + 1, 255));
    return 0;
}

// No position is passed: where home lies is the text's own business, not the script's.
int hudTextTeleportHome(lua_State* state)
{
    if (CHudText* text = getOnlyObjectArgument<CHudText>(state, "hud_text_teleport_home"))
        text->TeleportHome();
    return 0;
}

int hudTextSetFlashParams(lua_State* state)
{
    const void* tags[] = {&CHudText::s_ClassInfo, &CHudFlashingParams::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "hud_text_set_flash_params", 2, 2, tags, args);
    auto* text = static_cast<CHudText*>(args[0]);
    auto* params = static_cast<CHudFlashingParams*>(args[1]);
    // Both arguments are objects and either can come back null even though both are required, so
    // each is tested. The text receives the pointer to the parameters object, not separate values.
    if (text && params)
        text->SetFlashParams(params);
    return 0;
}

// The limits go through in the order the script gave them; they are neither sorted nor compared
// here.
int hudTimedisplaySetLimits(lua_State* state)
{
    float a = 0.0f, b = 0.0f;
    if (CHudTimedisplay* display = objectTwoFloats<CHudTimedisplay>(state, "hud_timedisplay_set_limits", a, b))
        display->SetLimits(a, b);
    return 0;
}

int hudTimedisplaySetSimpleTimer(lua_State* state)
{
    const void* tags[] = {&CHudTimedisplay::s_ClassInfo, &CSimpleTimer::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "hud_timedisplay_set_simple_timer", 2, 2, tags, args);
    auto* display = static_cast<CHudTimedisplay*>(args[0]);
    auto* timer = static_cast<CSimpleTimer*>(args[1]);
    // The display is left as it was unless both objects were found, so an unknown timer does not
    // detach the current one.
    if (display && timer)
        display->SetTimer(timer);
    return 0;
}

int hudTimerStart(lua_State* state)
{
    const void* tags[] = {&CHudTimer::s_ClassInfo, LuaArgType_BOOL, LuaArgType_FLOAT};
    void* args[3];
    // Only the timer is required; the flag and the start time may both be left off.
    getRequiredArguments(state, "hud_timer_start", 1, 3, tags, args);
    auto* timer = static_cast<CHudTimer*>(args[0]);
    if (!timer)
        return 0;
    // The reset has to come before Start, so that the timer starts from the given time. Without a
    // third argument Reset is not called and the timer starts from the time it already holds.
    if (args[2])
        timer->Reset(LuaArgFloat(args[2]));
    timer->Start(LuaArgBool(args[1]));
    return 0;
}

int hudTimerStop(lua_State* state)
{
    if (CHudTimer* timer = getOnlyObjectArgument<CHudTimer>(state, "hud_timer_stop"))
        timer->Stop();
    return 0;
}

// The time is optional, but Reset is called either way, with whatever LuaArgFloat yields for a
// null entry. This differs from hud_timer_start, where leaving off the time means no reset at all.
int hudTimerReset(lua_State* state)
{
    const void* tags[] = {&CHudTimer::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, "hud_timer_reset", 1, 2, tags, args);
    if (auto* timer = static_cast<CHudTimer*>(args[0]))
        timer->Reset(LuaArgFloat(args[1]));
    return 0;
}

int hudTimerQuery(lua_State* state)
{
    CHudTimer* timer = getOnlyObjectArgument<CHudTimer>(state, "hud_timer_query");
    // A null timer reads as 0, so the script gets a number in either case and cannot tell a
    // missing timer from one that stands at 0.
    lua_pushnumber(state, timer ? timer->GetTime() : 0.0f);
    return 1;
}

// Same form as hud_timedisplay_set_limits, but on the timer itself rather than on a time display.
int hudTimerSetLimits(lua_State* state)
{
    float a = 0.0f, b = 0.0f;
    if (CHudTimer* timer = objectTwoFloats<CHudTimer>(state, "hud_timer_set_limits", a, b))
        timer->SetLimits(a, b);
    return 0;
}

int hudSpriteShowHide(lua_State* state)
{
    const void* tags[] = {&CHudSprite::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "hud_sprite_show_hide", 2, 2, tags, args);
    if (auto* sprite = static_cast<CHudSprite*>(args[0]))
        sprite->SetVisible(LuaArgBool(args[1]));
    return 0;
}

int hudSpriteSetColor(lua_State* state)
{
    const void* tags[] = {&CHudSprite::s_ClassInfo, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT, LuaArgType_INT};
    void* args[5];
    // Same layout as hud_text_set_color: the sprite, three required channels and a fourth that
    // falls back to 255.
    getRequiredArguments(state, "hud_sprite_set_color", 4, 5, tags, args);
    if (auto* sprite = static_cast<CHudSprite*>(args[0]))
        sprite->SetColor(LuaArgColor(args + 1, 255));
    return 0;
}

// Each group of optional values counts only when the script gave all of it: four flash
// parameters, eight colour channels.
int hudSpriteFlash(lua_State* state)
{
    // The slots are the sprite at 0, the flash type at 1, four floats at 2 to 5, and two colours
    // of four channels at 6 to 9 and 10 to 13, which makes 14. The offsets used below depend on
    // this layout, so a new argument belongs at the end.
    constexpr int kCount = 14;
    const void* tags[kCount] = {&CHudSprite::s_ClassInfo, LuaArgType_INT,   LuaArgType_FLOAT, LuaArgType_FLOAT,
                                LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_INT,   LuaArgType_INT,
                                LuaArgType_INT,           LuaArgType_INT,   LuaArgType_INT,   LuaArgType_INT,
                                LuaArgType_INT,           LuaArgType_INT};
    void* args[kCount];
    // Only the sprite is required; every later slot can be null.
    getRequiredArguments(state, "hud_sprite_flash", 1, kCount, tags, args);
    auto* sprite = static_cast<CHudSprite*>(args[0]);
    if (!sprite)
        return 0;
    // The two groups are checked separately, so a call can bring flash parameters without colours.
    // A group that is incomplete leaves the matching setter uncalled, and the sprite keeps what it
    // had.
    if (allGiven(args + 2, 4))
        sprite->SetFlashParams(LuaArgFloat(args[2]), LuaArgFloat(args[3]), LuaArgFloat(args[4]), LuaArgFloat(args[5]));
    // The fallback of 0 does not come into play, because all eight channels have just been found
    // present.
    if (allGiven(args + 6, 8))
        sprite->SetFlashColors(LuaArgColor(args + 6, 0), LuaArgColor(args + 10, 0));
    // Flashing starts last, so that it begins with the parameters and colours set above. The
    // number is cast without a range check, so scripts must pass a value that EFlashType defines.
    sprite->StartFlashing(static_cast<CHudSprite::EFlashType>(LuaArgInt(args[1])));
    return 0;
}

int hudSpriteTeleportHome(lua_State* state)
{
    if (CHudSprite* sprite = getOnlyObjectArgument<CHudSprite>(state, "hud_sprite_teleport_home"))
        sprite->TeleportHome();
    return 0;
}

int hudMeterStop(lua_State* state)
{
    if (CHudMeter* meter = getOnlyObjectArgument<CHudMeter>(state, "hud_meter_stop"))
        meter->StopMeterProgressIfMoving();
    return 0;
}

// Sets the progress in one step and takes no completion function; hud_meter_set_progress_in_time
// is the form that has a duration and can report its end.
int hudMeterSetProgress(lua_State* state)
{
    const void* tags[] = {&CHudMeter::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, "hud_meter_set_progress", 2, 2, tags, args);
    if (auto* meter = static_cast<CHudMeter*>(args[0]))
        meter->SetMeterProgress(LuaArgFloat(args[1]));
    return 0;
}

int hudMeterSetProgressInTime(lua_State* state)
{
    const void* tags[] = {&CHudMeter::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[4];
    // The completion function is the one optional argument, so args[3] can be null when it is
    // passed on below.
    getRequiredArguments(state, "hud_meter_set_progress_in_time", 3, 4, tags, args);
    auto* meter = static_cast<CHudMeter*>(args[0]);
    if (!meter)
        return 0;
    // The agent is built only once the meter is known to exist: its name is needed for the agent,
    // and without a meter nothing would take the agent over.
    Qorv::Agent* agent = LuaArgCompletionAgent(args[3], meter->GetName());
    meter->SetMeterProgressInTime(LuaArgFloat(args[1]), LuaArgFloat(args[2]), agent);
    return 0;
}

int hudMeterGetProgress(lua_State* state)
{
    CHudMeter* meter = getOnlyObjectArgument<CHudMeter>(state, "hud_meter_get_progress");
    // A null meter reads as 0, which a script cannot tell apart from a meter with no progress.
    lua_pushnumber(state, meter ? meter->GetMeterProgress() : 0.0f);
    return 1;
}

// Scripts number the states from 1; a state of 0 names none and changes nothing.
int hudMultiSwitchSetState(lua_State* state)
{
    const void* tags[] = {&CHudMultiSwitch::s_ClassInfo, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "hud_multi_switch_set_state", 2, 2, tags, args);
    const int scriptState = LuaArgInt(args[1]);
    // Turns the script's numbering into one that starts from 0: state 1 becomes 0 and state 3
    // becomes 2. Zero and every negative number become ~0u, the largest unsigned value, instead of
    // wrapping round to various large indices.
    if (auto* multiSwitch = static_cast<CHudMultiSwitch*>(args[0]))
        multiSwitch->SetState(scriptState >= 1 ? static_cast<unsigned>(scriptState - 1) : ~0u);
    return 0;
}

} // namespace

namespace LuaLibGameHud {

// All entries share one section, so their order here is also their order in the registered table,
// and moving a line changes what pairs visits first.
const LuaLibGame::SFunction kFunctions[] = {
    {"hud_text_show_hide", hudTextShowHide, LuaLibGame::kSectionHud},
    {"set_hud_text", setHudText, LuaLibGame::kSectionHud},
    {"set_hud_text_numeric", setHudTextNumeric, LuaLibGame::kSectionHud},
    {"set_hud_text_position", setHudTextPosition, LuaLibGame::kSectionHud},
    {"hud_text_set_color", hudTextSetColor, LuaLibGame::kSectionHud},
    {"hud_text_teleport_home", hudTextTeleportHome, LuaLibGame::kSectionHud},
    {"hud_text_set_flash_params", hudTextSetFlashParams, LuaLibGame::kSectionHud},
    {"hud_timedisplay_set_limits", hudTimedisplaySetLimits, LuaLibGame::kSectionHud},
    {"hud_timedisplay_set_simple_timer", hudTimedisplaySetSimpleTimer, LuaLibGame::kSectionHud},
    {"hud_timer_start", hudTimerStart, LuaLibGame::kSectionHud},
    {"hud_timer_stop", hudTimerStop, LuaLibGame::kSectionHud},
    {"hud_timer_reset", hudTimerReset, LuaLibGame::kSectionHud},
    {"hud_timer_query", hudTimerQuery, LuaLibGame::kSectionHud},
    {"hud_timer_set_limits", hudTimerSetLimits, LuaLibGame::kSectionHud},
    {"hud_sprite_show_hide", hudSpriteShowHide, LuaLibGame::kSectionHud},
    {"hud_sprite_set_color", hudSpriteSetColor, LuaLibGame::kSectionHud},
    {"hud_sprite_flash", hudSpriteFlash, LuaLibGame::kSectionHud},
    {"hud_sprite_teleport_home", hudSpriteTeleportHome, LuaLibGame::kSectionHud},
    {"hud_meter_stop", hudMeterStop, LuaLibGame::kSectionHud},
    {"hud_meter_set_progress", hudMeterSetProgress, LuaLibGame::kSectionHud},
    {"hud_meter_set_progress_in_time", hudMeterSetProgressInTime, LuaLibGame::kSectionHud},
    {"hud_meter_get_progress", hudMeterGetProgress, LuaLibGame::kSectionHud},
    {"hud_multi_switch_set_state", hudMultiSwitchSetState, LuaLibGame::kSectionHud},
};

// Follows the array by itself when an entry is added. The layout loop in LuaLibGame.cpp relies on
// it, since the list has no closing null entry.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameHud
