-- The boss mech's level: the second level with the boss mech "BossMech"
-- placed at BossSpot, 20 m south of GorboPad1, in its free zone "FreeZone".
-- BossMechPad lies on GorboPad1, turned to face BossSpot. Loaded after
-- Level2.lua into the same state: Level2's set-up has run, and what is
-- defined here is this level's own.

-- The zone reports what enters it, as Level2 reports the Gate.
function BossMech_FreeZoneEnter(zone, other)
    print("BossMech.stream: " .. game.get_object_name(other) .. " entered " .. game.get_object_name(zone)
          .. ", " .. game.trigger_zone_count_objects(zone) .. " inside")
end

-- The boss mech's reports, each printed with its arguments: numbers whole
-- (health and shield are fractions of a blow), anything else as it stands.
-- Every level built on this one hears them the same way.
function BossMech_Report(name, ...)
    local line = "BossMech.stream: " .. name
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        if type(value) == "number" then
            value = string.format("%.0f", value)
        end
        line = line .. " " .. tostring(value)
    end
    print(line)
end

for _, name in ipairs({"GBL_ShieldDamaged", "GBL_ShieldDestroyed", "GBL_ShieldRecharging", "GBL_HealthDamaged",
                       "GBL_MechKnockedDown", "GBL_TeleportToZeth", "GBL_ActionCompleted", "GBL_ActionSuccess",
                       "GBL_EyeBeamShot", "GBL_LandingPadDestroy"}) do
    _G[name] = function(...) BossMech_Report(name, ...) end
end

-- Every prop's death is told as on the second level, under this level's name.
function GBL_OnPropDeath(prop, kind, damage)
    print(string.format("BossMech.stream: %s died, %s, %s", game.get_object_name(prop), kind, damage))
end

-- Player 0 is put in the mech on GorboPad1, 7 m east of BossMechPad and
-- facing south as the pad does, and the boss is enabled at BossSpot: its
-- stone shield stands about it. Off the pad's line the boss stands left of
-- the mech on screen, not hidden behind it. The mech is moved once player 0
-- is in it, so that it keeps BossMechPad's heading. The entry completes
-- nothing.
function Scene_boss_shield()
    bMechWalkScene = true
    game.register_for_object_event("FreeZone", "CTriggerZone", "Enter", "BossMech_FreeZoneEnter")
    qex.set_avatar(2)
    game.teleport_to_object("Gorbo", "BossMechPad")
    local x, y, z = game.get_object_pos("BossMechPad")
    game.teleport_to_pos("Gorbo", x + 7, y, z)
    game.trigger_object("BossSpot", "UserEnable")
end

-- The boss is enabled at BossSpot as in boss_shield, Zeth 30 m north of it,
-- turned as BossMechPad is, facing it, and its script table "mechboss" is
-- tried: names in any case, a name outside its table answers nothing, a
-- call with too few arguments is a script error that pcall catches, and the
-- pathing sub-state takes the sprint.
function Scene_boss_library()
    game.teleport_to_object("Zeth", "BossMechPad")
    local x, y, z = game.get_object_pos("BossMechPad")
    game.teleport_to_pos("Zeth", x, y, z + 10)
    game.trigger_object("BossSpot", "UserEnable")
    -- Behind Zeth the player's camera looks down and cuts off the boss's
    -- head: view 0 looks over Zeth from further back, level, at the whole boss.
    game.teleport_to_pos("CameraPlayerLocatable", x + 3, y + 3.5, z + 17)
    game.set_object_rot("CameraPlayerLocatable", 180, 7, 0)
    game.view_handoff_camera(0, 0, 0)
    mechboss.enable_action("EMP_SLAM")
    print("BossMech.stream: emp_slam enabled " .. tostring(mechboss.is_action_enabled("emp_slam")))
    print("BossMech.stream: bogus gives " .. select("#", mechboss.is_action_enabled("bogus")) .. " results")
    if not pcall(mechboss.set_movement_params, "zeth") then
        print("BossMech.stream: set_movement_params refused")
    end
    mechboss.set_movement_substate("Pathing", "sprint")
    print("BossMech.stream: movement substate set")
end

-- Set up as boss_shield; the input lets the beam go as the bare boss falls
-- and burns it again as it lies until it dies: it gets up, falls dead and
-- blows up.
function Scene_boss_knockdown()
    Scene_boss_shield()
end
