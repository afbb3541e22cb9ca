-- ClearTheSquare, the host's half: the two soldiers guarding the square must
-- go down. The start window holds play until it is skipped; once it has
-- faded, the objective and its two guards show for six seconds, and a tenth
-- of a second into play a beacon floats over each guard, which reports when
-- its health drops below 15.
-- Each guard's "Destroyed" event completes its sub-objective; the second
-- completes the objective and the mission.

iGuardsDown = 0

-- The reload put everyone back at their starts: the square is set up again
-- as the open world's story left it, Zeth by the square wherever it stood,
-- and the square's people heard as they take fright, go to look or fight.
-- The level's script, loaded with the level, names the handlers.
-- The square's people stand from the first tick after the start window.
qex.spawn_all_in_outer_radius()
Level2_ToSquare()
-- The start window holds play from here, before any tick has placed the
-- aliens' models and cameras: Zeth2 is put where it stands, which places its
-- model and sets its camera behind it, as Zeth's move did, and each view looks
-- through its player's on-foot camera afresh, which shows it at once (player
-- 0's cameras are 3 to 20, player 1's 21 to 38).
if qex.get_player_viewport_number(2) >= 1 then
    game.teleport_to_object("Zeth2", "Zeth2")
end
for player = 1, 2 do
    local viewport = qex.get_player_viewport_number(player)
    if viewport >= 1 then
        game.view_set_camera(viewport - 1, 3 + 18 * (player - 1))
    end
end
qex.set_behavior_callback("flee", "Level2_Flee")
qex.set_behavior_callback("investigate", "Level2_Investigate")
qex.set_behavior_callback("combat", "Level2_Combat")
game.register_for_object_event("HeatManager", "CHeatManager", "PlayerSeen", "Level2_PlayersSeen")
game.register_for_object_event("HeatManager", "CHeatManager", "PlayerNotSeen", "Level2_PlayersNotSeen")
qex.set_mission_report_start_state_done_callback("CTS_StartWindowDone")
qex.mission_report_show_start()
print("ClearTheSquare: host script loaded")

function CTS_StartWindowDone()
    print("ClearTheSquare: start window done")
    qex.mission_set_state("guards")
    print(string.format("ClearTheSquare: story %s, side %s", tostring(qex.mission_is_story()),
                        tostring(qex.mission_is_side())))
    -- The guards fall long before it: the mission's end takes the timer along.
    local limitTimer = qex.new_mission_timer()
    game.set_timer_script(limitTimer, "CTS_OutOfTime")
    game.start_timer(limitTimer, 120)
    print("ClearTheSquare: 120 s mission timer started")
    qex.mission_set_description("DEMO_MISSION_SQUARE_DESC")
    qex.objective_set_active(0)
    qex.sub_objective_set_active(0, 0)
    qex.sub_objective_set_active(0, 1)
    qex.objectives_show_display(6)
    -- The guards are spawned by the first tick of play, which follows.
    local watchTimer = qex.new_mission_timer()
    game.set_timer_script(watchTimer, "CTS_WatchGuards")
    game.start_timer(watchTimer, 0.1)
end

function OnMissionState_guards()
    print("ClearTheSquare: OnMissionState_guards")
end

function CTS_OutOfTime()
    print("ClearTheSquare: out of time")
    qex.mission_fail_current()
end

function CTS_WatchGuards()
    for _, guard in ipairs({"Soldier1", "Soldier2"}) do
        qex.register_for_object_mission_event(guard, "CGameOid", "Destroyed", "CTS_" .. guard .. "Down")
        qex.add_objective_beacon(guard)
        qex.set_gameoid_health_callback(guard, 15, "CTS_" .. guard .. "Below", "")
    end
end

function CTS_Soldier1Below()
    print("ClearTheSquare: Soldier1 below 15")
end

function CTS_Soldier2Below()
    print("ClearTheSquare: Soldier2 below 15")
end

function CTS_GuardDown(index, name)
    print("ClearTheSquare: " .. name .. " down")
    qex.sub_objective_set_complete(0, index)
    iGuardsDown = iGuardsDown + 1
    if iGuardsDown == 2 then
        qex.objective_set_complete(0, true)
        print("ClearTheSquare: objective 0 complete")
        print("ClearTheSquare: objective 0 complete " .. tostring(qex.objective_is_complete(0)))
        qex.mission_complete_current()
    end
end

function CTS_Soldier1Down()
    CTS_GuardDown(0, "Soldier1")
end

function CTS_Soldier2Down()
    CTS_GuardDown(1, "Soldier2")
end

function HOST_EndCurrentMission(result)
    print("ClearTheSquare: HOST_EndCurrentMission " .. result)
end
