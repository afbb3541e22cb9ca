local rows = {"hud_set_mission_gameoid", "mission_health_on", "mission_health_off",
    "mission_is_story", "mission_is_side", "mission_get_last_completed_story_mission",
    "mission_fail_current", "mission_lock_out_failure", "mission_set_state",
    "mission_get_state", "mission_set_fail_on_death", "load_stream_with_mission",
    "debug_wii_set_number_players", "unregister_for_object_mission_event",
    "mission_report_show_start_wth_conversation", "objectives_hide_display",
    "objective_set_failed", "objective_is_active", "objective_is_complete",
    "objective_is_failed", "sub_objective_set_failed", "sub_objective_is_active",
    "sub_objective_is_complete", "sub_objective_is_failed", "mission_report_done",
    "mission_report_set_failure_tag", "remove_objective_beacon",
    "group_add_objective_beacons", "group_remove_objective_beacons",
    "clear_objective_beacons", "set_show_only_closest_objective_beacon",
    "add_minimap_blip", "remove_minimap_blip", "group_add_minimap_blips",
    "group_remove_minimap_blips", "set_minimap_blip_always_show",
    "preload_and_play_mission_conversation", "play_mission_conversation",
    "play_mission_conversation_picked", "trigger_mission_conversation",
    "clear_conversation_queue", "create_ambient_sound_object", "toggle_ambient_sound"}
function GBL_SetUpLevel()
    local none = qex.create_ambient_sound_object("NoArchetype", 1, 1)
    local long = string.rep("M", 64)
    local nan = 0 / 0
    for _, name in ipairs(rows) do
        local f = qex[name]
        pcall(f)
        pcall(f, nil)
        pcall(f, nil, nil, nil, nil, nil, nil)
        pcall(f, true, false, true, false, true, false)
        pcall(f, {}, {1, 2}, {}, {}, {}, {})
        pcall(f, nan, nan, nan, nan, nan, nan)
        pcall(f, 1e30, -1e30, 1e30, -1e30, 1e30, -1e30)
        pcall(f, none, none, none, none, none, none)
        if name ~= "mission_set_state" then
            pcall(f, long, long, long, long, long, long)
        end
    end
end
