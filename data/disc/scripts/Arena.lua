-- The boss mech's arena: BossMech.stream with the ground the boss fights on
-- ("ArenaMesh", its jump between JumpA and JumpB, the battle areas ArenaA
-- and ArenaB with their leash zones). Loaded after Level2.lua and
-- BossMech.lua into the same state: what is defined here is this level's own.

local kActions = {"ram_attack", "rock_throw", "emp_slam", "melee_standard", "melee_kick", "melee_stomp", "heal",
                  "taunt", "eye_beam"}

-- Only the named attack stays enabled (nil: none).
local function Arena_OnlyAction(name)
    for _, action in ipairs(kActions) do
        if action == name then
            mechboss.enable_action(action)
        else
            mechboss.disable_action(action)
        end
    end
end

function Arena_ZoneEnter(zone, other)
    print("Arena.stream: " .. game.get_object_name(other) .. " entered " .. game.get_object_name(zone) .. ", "
          .. game.trigger_zone_count_objects(zone) .. " inside")
end

function Arena_ZoneLeave(zone, other)
    print("Arena.stream: " .. game.get_object_name(other) .. " left " .. game.get_object_name(zone) .. ", "
          .. game.trigger_zone_count_objects(zone) .. " inside")
end

-- The walk in is over: the battle starts where it ended. Its behaviour is
-- made now, so the leash zones it enables find the boss already inside.
function Arena_BossReached(boss)
    print("Arena.stream: " .. game.get_object_name(boss) .. " reached its destination")
    mechboss.set_movement_behavior("stand_still")
    qex.set_attack_behavior("BossMech", "BossBattle")
end

function GBL_EyeBeamShot()
    print("Arena.stream: GBL_EyeBeamShot")
    if bArenaStopBeam then
        bArenaStopBeam = false
        mechboss.stop_eyebeam()
    end
end

function GBL_ActionSuccess(action)
    print("Arena.stream: GBL_ActionSuccess " .. action)
end

-- Each completed attack hands over to the next one the scene lists.
function GBL_ActionCompleted(action, success)
    print(string.format("Arena.stream: GBL_ActionCompleted %s %d", action, success))
    local next = tArenaNextAction and tArenaNextAction[action]
    if next ~= nil then
        Arena_OnlyAction(next or nil)
    end
    Arena_Step(action)
end

-- A scene's steps by the report that starts them, each run once.
function Arena_Step(report)
    local step = tArenaSteps and tArenaSteps[report]
    if step then
        tArenaSteps[report] = nil
        step()
    end
end

function GBL_MechKnockedDown(...)
    BossMech_Report("GBL_MechKnockedDown", ...)
    Arena_Step("GBL_MechKnockedDown")
end

function GBL_LandingPadDestroy(...)
    BossMech_Report("GBL_LandingPadDestroy", ...)
    Arena_Step("GBL_LandingPadDestroy")
end

-- A stepped fight's boss at its destination.
function Arena_StepReached(boss)
    print("Arena.stream: " .. game.get_object_name(boss) .. " reached its destination")
    Arena_Step("ReachedDestination")
end

-- Player 0 is put in the mech on GorboPad1, 7 m east of BossMechPad and
-- facing south, as in boss_shield, so that the boss shows beside the mech,
-- and, once the opening fade is over, the boss walks in: out of its free
-- zone, a jump from JumpA to JumpB, on to ArenaA_In. There it fights with
-- the eye beam alone, which is stopped after its first shot, then throws a
-- rock.
function Scene_boss_walkin()
    bMechWalkScene = true
    bArenaStopBeam = true
    tArenaNextAction = {eye_beam = "rock_throw", rock_throw = false}
    game.register_for_object_event("FreeZone", "CTriggerZone", "Leave", "Arena_ZoneLeave")
    for _, zone in ipairs({"ArenaA_Leash", "ArenaB_Leash"}) do
        game.register_for_object_event(zone, "CTriggerZone", "Enter", "Arena_ZoneEnter")
    end
    qex.set_avatar(2)
    game.teleport_to_object("Gorbo", "BossMechPad")
    local x, y, z = game.get_object_pos("BossMechPad")
    game.teleport_to_pos("Gorbo", x + 7, y, z)
    game.trigger_object("BossSpot", "UserEnable")
    game.register_for_object_event("BossMech", "CGameOidAI", "ReachedDestination", "Arena_BossReached")
    Arena_OnlyAction("eye_beam")
    Level2_After(0.5, "Arena_BossWalkIn")
    Level2_After(1.2, "Arena_JumpCamera")
    Level2_After(2.3, "Arena_JumpCameraBack")
end

-- Behind the mech the boss's head leaves the top of the view as it jumps:
-- view 0 looks at the jump from the west, 24 m off, through the shared
-- locatable camera (0), then goes back to player 0's mech camera (11).
function Arena_JumpCamera()
    game.teleport_to_pos("CameraPlayerLocatable", -10, 6, -14)
    game.set_object_rot("CameraPlayerLocatable", 90, 0, 0)
    game.view_handoff_camera(0, 0, 0)
end

function Arena_JumpCameraBack()
    game.view_handoff_camera(0, 11, 0)
end

-- The walk-in starts once the level's opening fade from black is over.
function Arena_BossWalkIn()
    qex.push_behavior("BossMech", "BossWalkIn")
end

-- Player 0 is put in the mech 7 m east of BossMechPad, as in boss_walkin, so
-- that the boss shows beside the mech, and the boss at ArenaA_In, 10 m
-- before the pad, fighting BossBattle. The fight goes one attack at a time, the
-- next when the last completes: a kick, a swing and a ram that knocks the
-- mech down. Then the boss stands still with nothing to do while the input
-- burns it down with the heat beam; knocked down, it heals from a summoned
-- rock, slams the EMP, stomps, taunts, destroys ArenaA's pad, walks to the
-- other area and is killed there.
function Scene_boss_attacks()
    bMechWalkScene = true
    tArenaNextAction = {melee_kick = "melee_standard", melee_standard = "ram_attack", ram_attack = false,
                        heal = "emp_slam", emp_slam = "melee_stomp", melee_stomp = false}
    tArenaSteps = {
        ram_attack = function() mechboss.set_movement_behavior("stand_still") end,
        GBL_MechKnockedDown = function() Arena_OnlyAction("heal") end,
        melee_stomp = function() mechboss.set_taunt_behavior(1, 1, -1) end,
        taunt = function() mechboss.set_designer_behavior("kill_landing_zone") end,
        GBL_LandingPadDestroy = function() mechboss.set_designer_behavior("change_area") end,
        ReachedDestination = function() qex.kill_gameoid("BossMech") end,
    }
    qex.set_avatar(2)
    game.teleport_to_object("Gorbo", "BossMechPad")
    local x, y, z = game.get_object_pos("BossMechPad")
    game.teleport_to_pos("Gorbo", x + 7, y, z)
    game.trigger_object("BossSpot", "UserEnable")
    game.teleport_to_object("BossMech", "ArenaA_In")
    game.register_for_object_event("BossMech", "CGameOidAI", "ReachedDestination", "Arena_StepReached")
    Arena_OnlyAction("melee_kick")
    qex.set_attack_behavior("BossMech", "BossBattle")
end
