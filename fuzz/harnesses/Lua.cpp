// Compiles and runs arbitrary text as a level script in the level's own
// script state (the game library included), then calls its set-up function.
// A count hook stops any script after a fixed number of instructions, so a
// loop cannot hang the fuzzer.
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "fuzz/Harnesses.h"
#include "game/missions/LuaLibQex.h"

#include <lua.hpp>

namespace QorvFuzz {

namespace {

constexpr int kInstructionLimit = 200000;

void stopLongScripts(lua_State* state, lua_Debug*)
{
    luaL_error(state, "instruction limit reached");
}

} // namespace

bool Lua(const uint8_t* data, size_t size)
{
    if (!::Lua::Init(Qorv::Memory::kCategoryScripts))
        return false;
    LuaLibGame::Init();
    LuaLibQex::Init();
    ::Lua::SetReportErrors(false);
    lua_sethook(::Lua::GetLuaState(), stopLongScripts, LUA_MASKCOUNT, kInstructionLimit);
    const bool accepted =
        ::Lua::LoadBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)) == ::Lua::kStatusOk;
    if (accepted)
    {
        const int setUp = ::Lua::CallFunction("GBL_SetUpLevel");
        (void)setUp;
    }
    ::Lua::Shutdown();
    ::Lua::SetReportErrors(true);
    return accepted;
}

std::vector<SSeed> LuaSeeds()
{
    return {
        {"setup.lua", TextBytes("-- a level's set-up with its helpers\n"
                                "local counts = {}\n"
                                "function Count(name)\n"
                                "    counts[name] = (counts[name] or 0) + 1\n"
                                "    return counts[name]\n"
                                "end\n"
                                "function GBL_SetUpLevel()\n"
                                "    for i = 1, 10 do Count(\"tick\" .. (i % 3)) end\n"
                                "    local parts = {}\n"
                                "    for word in string.gmatch(\"a b c\", \"%a+\") do table.insert(parts, word) end\n"
                                "    return table.concat(parts, \",\")\n"
                                "end\n")},
        {"loop.lua", TextBytes("function GBL_SetUpLevel()\n"
                               "    local n = 0\n"
                               "    while n < 1000 do n = n + 1 end\n"
                               "end\n")},
        // The mission, objective, report, beacon, blip, conversation and sound
        // functions of "qex" with nothing, nil, wrong types, NaN, huge numbers,
        // over-long names and a null handle: a script error or nothing. (No
        // valid text: a state or a level load would outlive the run.)
        {"qex-missions.lua",
         TextBytes("local rows = {\"hud_set_mission_gameoid\", \"mission_health_on\", \"mission_health_off\",\n"
                   "    \"mission_is_story\", \"mission_is_side\", \"mission_get_last_completed_story_mission\",\n"
                   "    \"mission_fail_current\", \"mission_lock_out_failure\", \"mission_set_state\",\n"
                   "    \"mission_get_state\", \"mission_set_fail_on_death\", \"load_stream_with_mission\",\n"
                   "    \"debug_wii_set_number_players\", \"unregister_for_object_mission_event\",\n"
                   "    \"mission_report_show_start_wth_conversation\", \"objectives_hide_display\",\n"
                   "    \"objective_set_failed\", \"objective_is_active\", \"objective_is_complete\",\n"
                   "    \"objective_is_failed\", \"sub_objective_set_failed\", \"sub_objective_is_active\",\n"
                   "    \"sub_objective_is_complete\", \"sub_objective_is_failed\", \"mission_report_done\",\n"
                   "    \"mission_report_set_failure_tag\", \"remove_objective_beacon\",\n"
                   "    \"group_add_objective_beacons\", \"group_remove_objective_beacons\",\n"
                   "    \"clear_objective_beacons\", \"set_show_only_closest_objective_beacon\",\n"
                   "    \"add_minimap_blip\", \"remove_minimap_blip\", \"group_add_minimap_blips\",\n"
                   "    \"group_remove_minimap_blips\", \"set_minimap_blip_always_show\",\n"
                   "    \"preload_and_play_mission_conversation\", \"play_mission_conversation\",\n"
                   "    \"play_mission_conversation_picked\", \"trigger_mission_conversation\",\n"
                   "    \"clear_conversation_queue\", \"create_ambient_sound_object\", \"toggle_ambient_sound\"}\n"
                   "function GBL_SetUpLevel()\n"
                   "    local none = qex.create_ambient_sound_object(\"NoArchetype\", 1, 1)\n"
                   "    local long = string.rep(\"M\", 64)\n"
                   "    local nan = 0 / 0\n"
                   "    for _, name in ipairs(rows) do\n"
                   "        local f = qex[name]\n"
                   "        pcall(f)\n"
                   "        pcall(f, nil)\n"
                   "        pcall(f, nil, nil, nil, nil, nil, nil)\n"
                   "        pcall(f, true, false, true, false, true, false)\n"
                   "        pcall(f, {}, {1, 2}, {}, {}, {}, {})\n"
                   "        pcall(f, nan, nan, nan, nan, nan, nan)\n"
                   "        pcall(f, 1e30, -1e30, 1e30, -1e30, 1e30, -1e30)\n"
                   "        pcall(f, none, none, none, none, none, none)\n"
                   "        if name ~= \"mission_set_state\" then\n"
                   "            pcall(f, long, long, long, long, long, long)\n"
                   "        end\n"
                   "    end\n"
                   "end\n")}};
}

} // namespace QorvFuzz
