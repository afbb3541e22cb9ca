#include "framework/object/CLocator.h"
#include "framework/script/CLuaScript.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/update/CUpdateManager.h"
#include "framework/main/Game.h"
#include "framework/main/GameState.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaLibGame.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class LuaLibGameTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mpSaved = CUpdateManager::spCurrent;
        mpManager.reset(new CUpdateManager());
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    void TearDown() override
    {
        Lua::Shutdown();
        ObjectModelTest::TearDown();
        mpManager.reset();
        CUpdateManager::spCurrent = mpSaved;
        Game::CancelLevelChangeRequest();
    }
    static int Run(const char* text) { return Lua::LoadBuffer(text, int(std::strlen(text))); }
    static std::string Global(const char* name) { return QorvTest::GlobalText(name); }
    static void RestartScripts()
    {
        Lua::Shutdown();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    void Tick(float dt)
    {
        mpManager->PreCollideUpdate(dt);
        CGameObject::MaintainDefferedLists();
    }

    CUpdateManager* mpSaved = nullptr;
    std::unique_ptr<CUpdateManager> mpManager;
};

// The table's names in registration order, as level scripts rely on them.
const char* const kTableOrder =
    "get_shell_integer set_shell_integer set_shell_text_from_tag set_shell_text_direct "
    "shell_gotopage new_game save_game load_game wii_new wii_save wii_load delete_game "
    "initial_autosave_flow teleport_to_object set_object_rot teleport_to_pos "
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
    "pause_game play_fire_and_forget turn_on_dsp_effect turn_off_dsp_effect "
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
    for (; entry->name; ++entry)
        registered += std::string(entry->name) + " ";
    registered.pop_back();
    EXPECT_EQ(registered, kTableOrder);
    EXPECT_EQ(entry - LuaLibGame::GetFunctions(), 157);
    // object_set_material_color and animob_set_material_color share one function.
    EXPECT_EQ(LuaLibGame::GetFunctions()[17].func, LuaLibGame::GetFunctions()[18].func);

    ASSERT_EQ(Run("n = 0 for _ in pairs(game) do n = n + 1 end"), 0);
    EXPECT_EQ(Global("n"), "157");
}

TEST_F(LuaLibGameTest, ConstantsAreDefined)
{
    ASSERT_EQ(Run("v = table.concat({control_X, control_CIRCLE, control_SQUARE, control_TRIANGLE, control_L1,"
                  " control_R1, control_LEFT, control_RIGHT, control_UP, control_DOWN, control_SELECT,"
                  " control_START}, ',')"), 0);
    EXPECT_EQ(Global("v"), "0,1,2,3,4,5,8,9,10,11,12,13");
}

TEST_F(LuaLibGameTest, AScriptTimerCallsItsFunctionWithItsArgument)
{
    ASSERT_EQ(Run("function expired(a) got = a end "
                  "t = game.new_timer() game.set_timer_script(t, 'expired', 'arg') game.start_timer(t, 0.5)"),
              0);
    Tick(0.25f);
    ASSERT_EQ(Run("since = game.timer_get_time_since_started(t)"), 0);
    EXPECT_EQ(Global("since"), "0.25");
    Tick(0.5f);
    EXPECT_EQ(Global("got"), "arg");
    // Neither kept nor repeating: the timer is gone, and its handle with it.
    ASSERT_EQ(Run("gone = game.timer_get_time_since_started(t)"), 0);
    EXPECT_EQ(Global("gone"), "0");
}

TEST_F(LuaLibGameTest, GroupFunctions)
{
    ASSERT_EQ(Run("game.create_group('g') game.create_group('h') "
                  "game.add_object_to_group('g', 'nobody') "
                  "game.add_object_to_group('g', 'h') game.add_object_to_group('g', 'h') "
                  "n1 = game.get_num_in_group('g') .. ',' .. tostring(game.is_object_in_group('g', 'h')) "
                  "game.remove_object_from_group('g', 'h') "
                  "n0 = game.get_num_in_group('g') "
                  "exists = tostring(game.does_object_exist('g')) .. ',' .. tostring(game.does_object_exist(5)) "
                  "missing = game.get_num_in_group('nobody')"),
              0);
    EXPECT_EQ(Global("n1"), "1,true");
    EXPECT_EQ(Global("n0"), "0");
    EXPECT_EQ(Global("exists"), "true,false");
    EXPECT_EQ(Global("missing"), "0");
}

TEST_F(LuaLibGameTest, ScriptsHearAGroupEmptyAndWalkItsMembers)
{
    ASSERT_EQ(Run("function OnEmpty(g) emptied = game.get_object_name(g) end "
                  "visits = '' function Visit(m) visits = visits .. game.get_object_name(m) .. ';' end "
                  "game.create_group('g') game.create_group('a') game.create_group('b') "
                  "game.register_for_object_event('g', 'CObGroup', 'LastObjectRemoved', 'OnEmpty') "
                  "game.register_for_object_event('g', 'CObGroup', 'NoSuchEvent', 'OnEmpty') "
                  "game.add_object_to_group('g', 'a') game.add_object_to_group('g', 'b') "
                  "game.traverse_group('g', 'Visit') "
                  "game.remove_object_from_group('g', 'a') before = tostring(emptied) "
                  "game.remove_object_from_group('g', 'b')"),
              0);
    EXPECT_EQ(Global("visits"), "a;b;");
    EXPECT_EQ(Global("before"), "nil");
    EXPECT_EQ(Global("emptied"), "g");
}

TEST_F(LuaLibGameTest, RegisteredScriptsAreNamedScriptObjects)
{
    ASSERT_EQ(Run("first = game.register_script('F') second = game.register_script('G') "
                  "same = tostring(game.does_object_exist(first))"),
              0);
    const std::string first = Global("first");
    EXPECT_EQ(first.rfind("&Script", 0), 0u);
    EXPECT_NE(first, Global("second"));
    EXPECT_EQ(Global("same"), "true");
    auto* script = static_cast<CLuaScript*>(
        CObjectRegistry::spCurrentManager->GetObjectByName(first.c_str())->GetAs(&CLuaScript::s_ClassInfo));
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetFunction(), "F");
}

TEST_F(LuaLibGameTest, LevelFunctionsPostRequests)
{
    ASSERT_EQ(Run("game.load_level('Next.stream')"), 0);
    EXPECT_TRUE(Game::IsLevelQueuedForLoad());
    EXPECT_STREQ(GameState::GetCurrentStreamFilename(), "Next.stream");
    ASSERT_EQ(Run("game.reset_level()"), 0);
    EXPECT_EQ(Game::GetLevelChangeRequest(), Game::kLevelChangeInstances);
}

// Makes test objects that say when they are destroyed.
class TestArchetype : public CObjectArchetype
{
public:
    explicit TestArchetype(const char* name)
    {
        SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(this);
    }
    bool mbDestroyed = false;

protected:
    CGameObject* _makeObject() override
    {
        auto* object = new QorvTest::TestObject("made");
        object->mpDestroyed = &mbDestroyed;
        return object;
    }
};

TEST_F(LuaLibGameTest, CreatedObjectsAreOwnedUntilTheFlushAndUnknownArchetypesGiveNullHandles)
{
    TestArchetype archetype("Crate");
    ASSERT_EQ(Run("made = game.create_object('Crate') "
                  "game.create_group('NotAnArchetype') other = game.create_object('NotAnArchetype') "
                  "none = game.create_object('Nothing')"),
              0);
    CGameObject* made = QorvTest::GlobalObject("made");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetDebugName(), "made");
    EXPECT_TRUE(made->GetFlags() & CGameObject::kFlagManaged);
    EXPECT_EQ(Global("other").substr(0, 8), "userdata");
    EXPECT_EQ(QorvTest::GlobalObject("other"), nullptr);
    EXPECT_EQ(QorvTest::GlobalObject("none"), nullptr);

    CGameObject::PurgeAllManagedObjects();
    EXPECT_TRUE(archetype.mbDestroyed);
    EXPECT_EQ(QorvTest::GlobalObject("made"), nullptr);
}

TEST_F(LuaLibGameTest, LocatorNamesCountOnAcrossScriptStatesAndNameRegisteredManagedLocators)
{
    ASSERT_EQ(Run("first = game.new_locator()"), 0);
    const std::string first = Global("first");
    RestartScripts();
    ASSERT_EQ(Run("second = game.new_locator() found = tostring(game.does_object_exist(second))"), 0);
    const std::string second = Global("second");
    ASSERT_EQ(first.rfind("CLocator", 0), 0u);
    ASSERT_EQ(second.rfind("CLocator", 0), 0u);
    EXPECT_EQ(std::stoul(second.substr(8)), std::stoul(first.substr(8)) + 1) << first << " then " << second;
    EXPECT_EQ(Global("found"), "true");

    CNamedObject* locator = CObjectRegistry::spCurrentManager->GetObjectByName(second.c_str());
    ASSERT_NE(locator, nullptr);
    EXPECT_NE(locator->GetAs(&CLocator::s_ClassInfo), nullptr);
    EXPECT_TRUE(locator->GetFlags() & CGameObject::kFlagManaged);
    CGameObject::PurgeAllManagedObjects();
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName(second.c_str()), nullptr);
}

TEST_F(LuaLibGameTest, FloatControlsAreNeverFoundAndPlayerQueriesAnswerForThisMachine)
{
    ASSERT_EQ(Run("game.create_group('g') game.float_control_change_value('g', 5) "
                  "game.float_control_change_value('nothing', 5, 2) "
                  "value = game.float_control_get_value('g') "
                  "players = game.get_num_players() id = game.get_player_id()"),
              0);
    EXPECT_EQ(Global("value"), "0");
    EXPECT_EQ(Global("players"), "1");
    EXPECT_EQ(Global("id"), "0");
}

TEST_F(LuaLibGameTest, MissingOrWrongArgumentsAreScriptErrors)
{
    const char* const calls[] = {
        "game.start_timer('t')",
        "game.set_timer_script('t')",
        "game.pause_timer('t')",
        "game.timer_get_time_since_started()",
        "game.destroy_object()",
        "game.get_object_name()",
        "game.register_for_object_event('o', 'CGameObject', 'Enable')",
        "game.unregister_for_object_event('o', 'CGameObject')",
        "game.register_script()",
        "game.trigger_object('o')",
        "game.trigger_group('g')",
        "game.create_group()",
        "game.add_object_to_group('g')",
        "game.traverse_group('g')",
        "game.get_num_in_group()",
        "game.load_level()",
        "game.load_level(7)",
        "game.create_object()",
        "game.create_object(5)",
        "game.create_visual_object({})",
        "game.float_control_change_value('g')",
        "game.float_control_change_value('g', 'fast')",
        "game.float_control_get_value()",
        "game.float_control_get_value(true)",
    };
    for (const char* call : calls)
        EXPECT_NE(Run(call), 0) << call;
}

} // namespace
