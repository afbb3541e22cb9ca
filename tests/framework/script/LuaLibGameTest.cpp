/*
 * Checks the script table "game" from two sides: the C array that GetFunctions hands out, and the
 * live table a script sees once Init has run. The fixture brings up the object model, then the Lua
 * state, then the library; a test walks the array itself or runs a short chunk and reads back a
 * global the chunk left. Names, order and count are pinned together, so adding, moving or dropping
 * a function means changing the expected text, the count and perhaps the two fixed indexes in one
 * go.
 */
#include "framework/script/game/LuaLibGame.h"
#include "framework/script/Lua.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class LuaLibGameTest : public QorvTest::ObjectModelTest
{
protected:
    // The library registers into an open state, so Lua::Init has to come before LuaLibGame::Init.
    // A failed ASSERT here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    // Undoes SetUp in reverse: the script state closes while the object model still stands.
    void TearDown() override
    {
        Lua::Shutdown();
        ObjectModelTest::TearDown();
    }
    // The length comes from strlen, so a chunk must be plain text without a zero inside it.
    static int Run(const char* text) { return Lua::LoadBuffer(text, int(std::strlen(text))); }
    // Goes through the script's own tostring, so numbers are compared as text, as with "160"
    // below.
    static std::string Global(const char* name) { return QorvTest::GlobalText(name); }
};

// The table's names in registration order, as level scripts rely on them.
const char* const kTableOrder =
    "get_shell_integer set_shell_integer set_shell_text_from_tag set_shell_text_direct "
    "shell_gotopage shell_command_count new_game save_game load_game wii_new wii_save "
    "wii_load delete_game initial_autosave_flow teleport_to_object set_object_rot "
    "teleport_to_pos "
    "stop_object_motion object_set_material_color animob_set_material_color "
    "object_set_alpha reverse_shader_anim_time_scale set_shader_anim_time_scale "
    "set_shader_anim_time_percent object_set_rotation object_get_rotation object_rotate "
    "attach_to_object attach_to_bone attach_to_object_offset spline_follow_set_path_time "
    "spline_follow_set_reverse spline_follow_set_providing_rotation "
    "attach_to_objects_addpos track_closest_point_on_line move_to_pos "
    "move_to_pos_in_time move_to_pos_damped move_to_pos_speed_control move_to_rotation "
    "arc_to_pos wait force_face_to_object control_rotation float_control_change_value "
    "float_control_get_value get_num_players get_player_id gui_text_window_show "
    "gui_text_window_hide hud_text_show_hide set_hud_text set_hud_text_numeric "
    "set_hud_text_position hud_text_set_color hud_text_teleport_home "
    "hud_text_set_flash_params hud_timedisplay_set_limits "
    "hud_timedisplay_set_simple_timer hud_timer_start hud_timer_stop hud_timer_reset "
    "hud_timer_query hud_timer_set_limits hud_sprite_show_hide hud_sprite_set_color "
    "hud_sprite_flash hud_sprite_teleport_home hud_meter_stop hud_meter_set_progress "
    "hud_meter_set_progress_in_time hud_meter_get_progress hud_multi_switch_set_state "
    "get_object_pos get_object_rot dist_between_objects dist_between_objects_xz "
    "trigger_zone_count_objects pad_get_analog button_state show_meshes_attached_to_bone "
    "hide_meshes_attached_to_bone animob_request_anim animob_queue_anim "
    "animob_request_sub_animblend animob_set_anim_completion_message "
    "animob_set_anim_duration animob_set_anim_looping animob_set_animpause "
    "animob_set_anim_time_percent animob_get_cur_anim create_object destroy_object "
    "destroy_all_spawned_objects get_object_name does_object_exist new_locator "
    "create_visual_object register_for_object_event unregister_for_object_event "
    "register_script trigger_object trigger_group create_group add_object_to_group "
    "remove_object_from_group is_object_in_group get_num_in_group traverse_group "
    "start_timer pause_timer new_timer set_timer_script timer_get_time_since_started "
    "load_level reset_level reload_instances get_last_parsed_ini_file load_ini_file "
    "get_scene_name is_attended pause_game play_fire_and_forget turn_on_dsp_effect turn_off_dsp_effect "
    "view_set_camera view_handoff_camera view_get_pos camera_get_fov camera_set_fov "
    "start_camera_shake stop_camera_shake pickup_set_detectable debug_overlay_print "
    "fullscreen_fade fullscreen_fade_to register_debug_menu_function "
    "unregister_debug_menu_function set_net_game_stream queue_video "
    "cutscene_attach_to_transform cutscene_play cutscene_skip_to_next_keyframe "
    "cutscene_skip_to_end play_conversation trigger_conversation advance_conversation "
    "skip_conversation clear_conversation_queue abort_conversation "
    "get_current_conversation_line set_conversation_line_times "
    "set_conversation_line_script conversation_subtitles_enable "
    "conversation_subtitles_are_enabled conversation_hide_text attach_conversation "
    "set_conversation_location set_togglebutton_text set_togglebutton_text_direct";

TEST_F(LuaLibGameTest, TheTableHoldsEveryFunctionInItsOrder)
{
    std::string registered;
    const luaL_Reg* entry = LuaLibGame::GetFunctions();
    // The array ends at an entry with a null name. The loop leaves entry on that terminator, which
    // the count below depends on.
    for (; entry->name; ++entry)
        registered += std::string(entry->name) + " ";
    // Drops the space after the last name, since the expected text ends without one.
    registered.pop_back();
    EXPECT_EQ(registered, kTableOrder);
    // The distance from the start to the terminator counts the named entries and leaves the
    // terminator out.
    EXPECT_EQ(entry - LuaLibGame::GetFunctions(), 160);
    // object_set_material_color and animob_set_material_color share one function.
    EXPECT_EQ(LuaLibGame::GetFunctions()[18].func, LuaLibGame::GetFunctions()[19].func);

    // Counts the keys of the live table. Two entries sharing a name would fall into one key and
    // give fewer than 160, which the walk over the array can't show.
    ASSERT_EQ(Run("n = 0 for _ in pairs(game) do n = n + 1 end"), 0);
    EXPECT_EQ(Global("n"), "160");
}

TEST_F(LuaLibGameTest, ConstantsAreDefined)
{
    // The values run from 0 to 5 and from 8 to 13, with 6 and 7 left out. A missing constant would
    // make table.concat fail or, at the end of the list, shorten the text.
    ASSERT_EQ(Run("v = table.concat({control_X, control_CIRCLE, control_SQUARE, control_TRIANGLE, control_L1,"
                  " control_R1, control_LEFT, control_RIGHT, control_UP, control_DOWN, control_SELECT,"
                  " control_START}, ',')"),
              0);
    EXPECT_EQ(Global("v"), "0,1,2,3,4,5,8,9,10,11,12,13");
}

} // namespace
