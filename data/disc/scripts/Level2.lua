-- Second level of the demo disc. The two players' aliens, "Zeth" and "Zeth2",
-- stand at their starts, each player's view over its alien's shoulder; the
-- demo's scripted input walks Zeth through the trigger zone "Gate" and onto
-- the pickup "Coin", turns its camera, jumps and flies its jetpack, and has
-- Zeth2 hop. Entering the gate starts the placed camera shake "GateShake" and
-- turns view 1 to the Beacon and back. Four crates drop onto the
-- ground, the second onto the first, the fourth an L of two boxes, and each
-- reports where it came to rest with a blip heard from there. The spline
-- follower "CoinPath" sets off from the coin's place and loops round its
-- spline. The level fades in from black over its first second (as every
-- level does), while the screen wipe "OpeningWipe" zooms out of its picture
-- over the first half second. On the HUD the energy meter drains to three
-- quarters over two seconds, the "DEMO" banner flashes, and the pickup sets
-- the coin count. At four seconds Barrel1 is thrown at Barrel2, which breaks
-- in a blast. At six seconds the Tower collapses.
-- The gate arm at the Gate's entrance lifts as Zeth comes near it, and drops
-- across the way once Zeth has left the Gate.
-- A distance listener notices the two barrels within 2 units of each other
-- just before the throw, and the props' zone "BarrelZone", waiting below the
-- ground, is put where Barrel1 stands and notices it setting off.
-- Both aliens' electronics are knocked out for the level's first second and
-- a half; Zeth reports the EMP's start and end. Four seconds after the pickup
-- the script reports how high Zeth's jetpack took it.
-- Zeth lifts PKCrate by psychokinesis, carries it and throws it; two seconds
-- after the throw Zeth2 is killed and its player respawns at "RespawnSpot".
-- Chosen as Solo on the front end ("demo_solo.ini"), the level has one player
-- and runs the solo story: the barrels stay standing and Zeth starts on
-- UFOPad1, whence it takes the saucer and then the mech.

-- How near Zeth comes to the gate arm before it lifts.
kGateArmReach = 4
bLookedAtBeacon = false

-- Runs the named script function once, the given seconds from now.
function Level2_After(seconds, script)
    local timer = game.new_timer()
    game.set_timer_script(timer, script)
    game.start_timer(timer, seconds)
end

function GBL_SetUpLevel()
    -- The plaza's spawn waits for the open world after the mission (each load
    -- of the level, the mission's reload too, makes it afresh).
    game.trigger_object("Plaza", "UserDisable")
    -- The mission's own scripts set the square up: the open world's story waits.
    if qex.mission_get_current_name() == "ClearTheSquare" then
        print("Level2.stream: ClearTheSquare runs")
        return
    end
    bLookedAtBeacon = false
    local s, c = core.math_sin_cos(90)
    print("Level2.stream: GBL_SetUpLevel, sin 90 =", core.math_floor(s + 0.5))
    -- Player numbers count from 1: a player who does not play has no view.
    print("Level2.stream: target " .. qex.get_target() .. ", viewports " .. qex.get_player_viewport_number(1) .. " "
          .. qex.get_player_viewport_number(2) .. " " .. qex.get_player_viewport_number(3))
    -- Every prop near the players stands from the first tick, the humans
    -- among them on the AI schedule together.
    qex.spawn_all_in_outer_radius()
    game.register_for_object_event("Gate", "CTriggerZone", "Enter", "Level2_GateEnter")
    game.register_for_object_event("Gate", "CTriggerZone", "Leave", "Level2_GateLeave")
    game.register_for_object_event("BarrelZone", "CTriggerZone", "Enter", "Level2_BarrelZoneEnter")
    local wipe = game.create_object("OpeningWipe")
    game.register_for_object_event(wipe, "CScreenWipe", "WipeEnd", "Level2_WipeEnd")
    game.trigger_object(wipe, "UserEnable")
    game.hud_meter_set_progress_in_time("EnergyMeter", 0.75, 2)
    -- A split screen gives the second player its own row in its own view.
    if qex.get_player_viewport_number(2) >= 0 then
        game.hud_meter_set_progress_in_time("EnergyMeter2", 0.75, 2)
    end
    game.trigger_object("DemoText", "FlashStart")
    for _, crate in ipairs({"Crate1", "Crate2", "Crate3", "Crate4"}) do
        game.register_for_object_event(crate, "CScriptedBody", "Rest", "Level2_CrateRest")
    end
    -- A scene tells a story of its own from its Scene_ function: none of the
    -- long story's timers run.
    if game.get_scene_name() ~= "" then
        Level2_WatchThePlayers()
        -- A scene played from the front end comes here through Solo; the
        -- players are placed at their starts after this set-up.
        if game.get_scene_name() == "shrink_ray" then
            Level2_After(0.1, "Level2_ShrinkRayView")
        end
        return
    end
    -- Solo keeps the barrels standing: their blast would hurl Zeth off UFOPad1.
    local solo = game.get_last_parsed_ini_file() == "demo_solo.ini"
    -- The two players' last leg, on the rock star's stream (the only level
    -- with Rocky's spot): its units instead of the story's timers.
    if not solo and game.does_object_exist("RockySpot") then
        Level2_UnitsLeg()
        return
    end
    if not solo then
        Level2_After(4, "Level2_ThrowBarrel")
    end
    Level2_After(0.5, "Level2_WatchGateArm")
    Level2_After(6, "Level2_KillTower")
    Level2_After(3.5, "Level2_WatchBarrels")
    game.register_for_object_event("Zeth", "CGameOidLocalAvatar", "EMPOn", "Level2_ZethEMPOn")
    game.register_for_object_event("Zeth", "CGameOidLocalAvatar", "EMPOff", "Level2_ZethEMPOff")
    qex.zeth_apply_emp_effect(1.5)
    qex.set_zeth_weapon_empty_ratio_callback("Level2_HalfEmpty", "disintegrator", 0.5)
    Level2_WatchThePlayers()
    if solo then
        Level2_SoloStory()
    else
        Level2_After(53.2, "Level2_ToStageB")
        Level2_SetUpStageC()
        Level2_After(90, "Level2_ToSquare")
        Level2_SquareAwake()
        -- The square's people stand from the first tick, after the set-up.
        Level2_After(1, "Level2_SendSoldier2ToTheWell")
        -- The barrels stand from the first tick: a second in they can be named.
        Level2_After(1, "Level2_InspectBarrels")
    end
end

-- What the long story and every scene read: the players' events and Zeth2's
-- respawn point (a scene has none of the story's timers, the EMP or the
-- square's people).
function Level2_WatchThePlayers()
    sPKCarried = ""
    game.register_for_object_event("Zeth", "CGameOidZeth", "Throw", "Level2_ZethThrew")
    game.register_for_object_event("Zeth2", "CGameOidZeth", "PlayerRespawn", "Level2_Zeth2Respawned")
    game.register_for_object_event("Zeth", "CGameOidZeth", "Enter_BodySnatch", "Level2_ZethTookOver")
    game.register_for_object_event("Zeth", "CGameOidZeth", "Leave_BodySnatch", "Level2_ZethLeft")
    qex.set_player_respawn_point(1, 0, "RespawnSpot")
end

-- Zeth hops and flies its jetpack where it starts, in the open; five
-- seconds on, landed, the script reports how high the jetpack took it.
function Scene_jetpack()
    print("Level2.stream: Zeth stands ready to fly")
    Level2_After(5, "Level2_ReportFlight")
end

-- Barrel3 stands behind Barrel1; TargetBarrel, Zeth's mark, warns as its
-- health runs below half.
function Level2_InspectBarrels()
    print("Level2.stream: Barrel3 " .. qex.get_prop_archetype_name("Barrel3") .. " " .. qex.get_prop_type("Barrel3"))
    qex.set_gameoid_health_callback("TargetBarrel", 15, "Level2_TargetBarrelLow")
end

function Level2_TargetBarrelLow()
    print("Level2.stream: TargetBarrel below 15")
end

-- The weapons' stage: Zeth stands at StageB before Ion1 and Ion2, Ball1, and
-- the humans Dummy2 to Dummy4. Dummy1, walked off by the body snatch, goes
-- back to its spot, out of the stage.
function Level2_ToStageB()
    game.teleport_to_object("Zeth", "StageB")
    game.teleport_to_object("Dummy1", "Dummy1Spot")
end

-- The solo story (Solo on the front end, one player): the saucer and the
-- mech take only one player. Zeth starts on UFOPad1, where its entry menu
-- summons the saucer, opens again in the saucer's zone and takes Zeth
-- aboard. The saucer flies 8 m above AbBarrel, whose health its abduction
-- ray drains, then takes Dummy5 aboard; in AbductZone it drains with nothing
-- held, and it comes back over UFOPad1 to let Zeth out. Zeth summons the
-- mech to GorboPad1 and climbs in.
function Level2_SoloStory()
    bSoloSaucerFlown = false
    bSoloUnlocked = false
    iConesDead = 0
    -- Only the solo story has them: nothing of the two-player run moves for them.
    for _, name in ipairs({"AbBarrelSpot", "Dummy5Spot", "AbductZone", "Ray1Spot", "Ray2Spot", "Cone1Spot",
                           "Cone2Spot", "Cone3Spot", "Split1Spot", "Heat1Spot"}) do
        game.trigger_object(name, "UserEnable")
    end
    game.teleport_to_object("Zeth", "UFOPad1")
    print("Level2.stream: Zeth waits on UFOPad1")
end

-- The saucer cloaks and uncloaks: the level's one saucer is "UFO".
function GBL_OnUFOCloak(ufo)
    print("Level2.stream: GBL_OnUFOCloak UFO")
    if bSaucerCloakScene then
        bSaucerCloakScene = false
        Level2_After(2, "Level2_SaucerCloakEMP")
    end
end

function GBL_OnUFOUncloak(ufo)
    print("Level2.stream: GBL_OnUFOUncloak UFO")
end

function GBL_OnUFOEntered(ufo)
    print("Level2.stream: GBL_OnUFOEntered " .. game.get_object_name(ufo))
    if bSoloSaucerFlown ~= false then
        return
    end
    bSoloSaucerFlown = true
    sSoloPadX, sSoloPadY, sSoloPadZ = game.get_object_pos(ufo)
    if bSoloWeaponsFirst then
        Level2_ToRay1()
        return
    end
    local x, y, z = game.get_object_pos("AbBarrel")
    game.teleport_to_pos(ufo, x, y + 8, z)
    print("Level2.stream: UFO over AbBarrel")
    -- View 0 looks down on the ray's work through the shared locatable camera (0).
    game.teleport_to_pos("CameraPlayerLocatable", x - 4, y + 9, z - 7)
    game.set_object_rot("CameraPlayerLocatable", 30, 45, 0)
    game.view_handoff_camera(0, 0, 0)
end

-- Zeth is out of the saucer: the solo story's unlocks fire together (the
-- notifier shows them one at a time) and the map's once more a second later,
-- when it is unlocked already. The energy cells appear on the ground between
-- UFOPad1 and the mech's pad.
function GBL_OnUFOExited()
    print("Level2.stream: GBL_OnUFOExited UFO")
    if bSoloSaucerFlown ~= true or bSoloUnlocked then
        return
    end
    Level2_SoloUnlocks()
end

function Level2_SoloUnlocks()
    bSoloUnlocked = true
    qex.trigger_triggerobject("SoloUnlocks")
    for _, name in ipairs({"Cell1", "Cell2", "Cell3"}) do
        game.trigger_object(name, "UserEnable")
    end
    Level2_After(1, "Level2_UnlockMapAgain")
end

function Level2_UnlockMapAgain()
    qex.trigger_triggerobject("UnlockMap")
end

function GBL_OnAbductionRayPickup(object)
    print("Level2.stream: GBL_OnAbductionRayPickup " .. game.get_object_name(object))
end

function GBL_OnAbductionRayRelease(object)
    print("Level2.stream: GBL_OnAbductionRayRelease " .. game.get_object_name(object))
end

-- Dummy5 is aboard: the saucer moves into AbductZone.
function GBL_OnAbductionRayAbduct(human)
    print("Level2.stream: GBL_OnAbductionRayAbduct " .. game.get_object_name(human))
    local x, y, z = game.get_object_pos("AbductZone")
    game.teleport_to_pos("UFO", x, y, z)
end

function GBL_SpecialAbductionDrainBegin()
    print("Level2.stream: GBL_SpecialAbductionDrainBegin")
end

-- The drain is over: the saucer turns its weapons on the level's targets.
function GBL_SpecialAbductionDrainEnd()
    print("Level2.stream: GBL_SpecialAbductionDrainEnd")
    Level2_ToRay1()
end

-- The saucer faces north and aims 26 degrees down: it hovers where its aim
-- meets Ray1's middle, and view 0 looks at the beam's path from the side,
-- 16 m off, far enough back to hold the whole hull and Ray1.
function Level2_ToRay1()
    local x, y, z = game.get_object_pos("Ray1")
    game.teleport_to_pos("UFO", x, y + 6, z - 12.3)
    game.teleport_to_pos("CameraPlayerLocatable", x - 16, 4.5, z - 6.15)
    game.set_object_rot("CameraPlayerLocatable", 90, 5, 0)
    game.view_handoff_camera(0, 0, 0)
    print("Level2.stream: UFO aims at Ray1")
end

-- 10 m over the Cone props: the electro cone reaches down to all three, and
-- view 0 stands back far enough to hold the hull and the props under it.
function Level2_ToCones()
    game.teleport_to_pos("UFO", 16, 10, -1.5)
    game.teleport_to_pos("CameraPlayerLocatable", -1, 5, -1.5)
    game.set_object_rot("CameraPlayerLocatable", 90, 0, 0)
    game.view_handoff_camera(0, 0, 0)
    print("Level2.stream: UFO 10 m over the Cone props")
end

-- The splitter's shots leave 2.4 m below the saucer's middle, clear of its hull.
function Level2_ToSplit1()
    local x, y, z = game.get_object_pos("Split1")
    game.teleport_to_pos("UFO", x, y + 5.4, z - 6.15)
    game.teleport_to_pos("CameraPlayerLocatable", x - 10, 4, z - 6)
    game.set_object_rot("CameraPlayerLocatable", 90, 5, 0)
    game.view_handoff_camera(0, 0, 0)
    print("Level2.stream: UFO aims at Split1")
end

-- The weapons' work is done: the saucer goes back where Zeth boarded it,
-- and view 0 to player 0's saucer camera (6; its on-foot camera, 3, would
-- follow Zeth's hidden body inside the hull).
function Level2_BackToPad()
    game.teleport_to_pos("UFO", sSoloPadX, sSoloPadY, sSoloPadZ)
    game.view_handoff_camera(0, 6, 0)
    print("Level2.stream: UFO back over UFOPad1")
end

-- Climbing into the mech ends the solo story's mission.
function GBL_OnGorboExited(forced)
    print("Level2.stream: GBL_OnGorboExited " .. forced)
end

function GBL_OnGorboEntered(gorbo)
    print("Level2.stream: GBL_OnGorboEntered " .. game.get_object_name(gorbo))
    if qex.mission_get_current_name() == "SoloStory" and not bMechWalkScene and not bHudSoloScene then
        qex.mission_complete_current()
    end
end

function GBL_PKPickupAttempted(target)
    print("Level2.stream: GBL_PKPickupAttempted " .. game.get_object_name(target))
end

function GBL_OnPKPickup(target)
    sPKCarried = game.get_object_name(target)
    print("Level2.stream: GBL_OnPKPickup " .. sPKCarried)
end

function GBL_OnPKDrop(target, notify)
    print(string.format("Level2.stream: GBL_OnPKDrop %s %d", game.get_object_name(target), notify))
end

-- The throw event names the thrower; the thrown object is the one carried.
-- Two seconds later Zeth2 dies.
function Level2_ZethThrew(zeth)
    print("Level2.stream: " .. game.get_object_name(zeth) .. " threw " .. sPKCarried)
    Level2_After(2, "Level2_KillZeth2")
end

function Level2_KillZeth2()
    qex.kill_gameoid("Zeth2")
end

function GBL_OnPlayerDying()
    print("Level2.stream: GBL_OnPlayerDying")
    if bSaucerDamageScene then
        Level2_WatchTheCrash()
    end
end

function GBL_OnPlayerDeath(kind)
    print("Level2.stream: GBL_OnPlayerDeath " .. kind)
    if bSaucerDamageScene then
        Level2_After(0.1, "Level2_WatchTheCrash")
    end
end

function Level2_Zeth2Respawned(zeth)
    local x, y, z = game.get_object_pos(zeth)
    print(string.format("Level2.stream: %s respawned at %.1f %.1f %.1f", game.get_object_name(zeth), x, y, z))
end

-- Zeth's disintegrator holds six shots: the third leaves it half empty.
function Level2_HalfEmpty()
    print("Level2.stream: disintegrator half empty")
end

function Level2_ZethEMPOn()
    print("Level2.stream: Zeth EMPOn")
end

function Level2_ZethEMPOff()
    print("Level2.stream: Zeth EMPOff")
end

-- The gate's arm lifts as Zeth comes up to the Gate and drops once it has
-- gone through. The arm's prop is spawned by its locator as the level starts.
function Level2_WatchGateArm()
    qex.create_distance_listener("Zeth", "GateArm", kGateArmReach, "Level2_RaiseGateArm")
end

function Level2_RaiseGateArm()
    qex.raise_locatorprop_gate_arm("GateArmSpot")
    print("Level2.stream: gate arm raised")
end

-- At six seconds the Tower beside the Beacon collapses into its rubble.
function Level2_KillTower()
    qex.kill_gameoid("Tower")
end

function GBL_OnBuildingDestroyed(building, name)
    print("Level2.stream: GBL_OnBuildingDestroyed " .. name)
end

-- The barrels stand 1 apart: the listener's first tick finds them near.
function Level2_WatchBarrels()
    qex.create_distance_listener("Barrel1", "Barrel2", 2, "Level2_BarrelsNear")
end

-- At Barrel2 beside it, with a little lift and a little aside, clear of Barrel3 behind it.
function Level2_ThrowBarrel()
    game.teleport_to_pos("BarrelZone", 7, 0.6, 3)
    qex.throw_prop("Barrel1", 4, 1, -1)
    print("Level2.stream: threw Barrel1")
end

function Level2_BarrelsNear()
    print("Level2.stream: Barrel1 within 2 of Barrel2")
end

function Level2_BarrelZoneEnter(zone, other)
    print("Level2.stream: " .. game.get_object_name(other) .. " entered " .. game.get_object_name(zone))
end

-- The last of the zapper's line answers with a scripted zap from ZapA to
-- ZapB, drawn with player 0's zapper tuning for two seconds.
function GBL_OnPropDeath(prop, kind, damage)
    local name = game.get_object_name(prop)
    print(string.format("Level2.stream: %s died, %s, %s", name, kind, damage))
    if name == "Zap3" and damage == "ZAPPER" then
        Level2_ScriptedZap()
    elseif damage == "UFO_ABDUCTION_DRAIN" then
        -- Drained to nothing: no husk is left for the ray to find again.
        game.destroy_object(prop)
    elseif name == "Ray2" then
        Level2_ToCones()
    elseif damage == "UFO_ELECTRO_CONE" then
        iConesDead = iConesDead + 1
        -- The trigger is still held: the firing loop keeps rising a while.
        if iConesDead == 3 then
            Level2_After(1.2, "Level2_ToSplit1")
        end
    elseif name == "Split1" and sSoloPadX then
        Level2_BackToPad()
    end
    if kind == "Type_Soldier" then
        Level2_SoldierDown()
    end
    -- Item 4, the damage the players have dealt: with two players the
    -- inventory keeps no progress.
    if name == "TargetBarrel" then
        print("Level2.stream: damage dealt " .. qex.inventorymanager_get_current_item_count(0, 4, 0))
    end
end

function Level2_ScriptedZap()
    local ax, ay, az = game.get_object_pos("ZapA")
    local bx, by, bz = game.get_object_pos("ZapB")
    zScriptedZap = qex.create_zapper_effect(ax, ay, az, bx, by, bz)
    if zScriptedZap then
        print("Level2.stream: zapper effect from ZapA to ZapB")
        Level2_After(2, "Level2_ScriptedZapEnd")
    end
end

function Level2_ScriptedZapEnd()
    qex.destroy_zapper_effect(zScriptedZap)
    zScriptedZap = nil
end

-- The square calms down once every soldier on it is down: in the open world
-- its two and the two reinforcements, in the mission its two alone.
function Level2_SoldierDown()
    iSoldiersDown = (iSoldiersDown or 0) + 1
    local soldiers = qex.mission_get_current_name() == "ClearTheSquare" and 2 or 4
    if iSoldiersDown == soldiers then
        qex.set_heat_level(0)
    end
end

function GBL_HeatUp()
    print("Level2.stream: heat up to " .. qex.get_heat_level())
end

function GBL_HeatDown()
    print("Level2.stream: heat down to " .. qex.get_heat_level())
    -- The square is calm: the two players' mission there begins, once.
    if qex.get_heat_level() == 0 and qex.mission_is_open_world() and not bSquareMissionDone
       and game.get_last_parsed_ini_file() ~= "demo_solo.ini" then
        Level2_StartClearTheSquare()
    end
end

function Level2_PlayersSeen()
    print("Level2.stream: the players are seen")
end

function Level2_PlayersNotSeen()
    print("Level2.stream: the players are no longer seen")
end

function GBL_OnPropDeathFinished(prop)
    print("Level2.stream: " .. game.get_object_name(prop) .. " death finished")
end

function Level2_CrateRest(crate)
    local x, y, z = game.get_object_pos(crate)
    local name = game.get_object_name(crate)
    print(string.format("Level2.stream: %s rests at %.1f %.1f %.1f", name, x, y, z))
    game.play_fire_and_forget("Blip", x, y, z)
    print("Level2.stream: Blip at " .. name)
end

function Level2_WipeEnd()
    print("Level2.stream: the opening wipe is done")
    if bPauseDialogScene then
        bPauseDialogScene = false
        qex.confirm_dialog_open("DIALOG_SOLO_START", "Level2_SoloStart")
    end
end

-- View 1 turns from its alien to the Beacon over a second, through the
-- players' shared look-at camera (1), which stands where the level's
-- "CameraPlayerLookat_CameraOb" does and looks at "CameraPlayerLookat_LookatOb".
-- 0.3 s into the turn it turns back: the players' hand-off handler
-- reverses the blend from where it is, so the way back takes as long as the
-- way out had taken.
function Level2_LookAtBeacon()
    game.view_handoff_camera(1, 1, 1)
    print("Level2.stream: view 1 hands over to the Beacon camera")
    Level2_After(0.3, "Level2_ViewBack")
end

-- Camera 21 is player 1's alien camera, the first of the cameras it owns.
function Level2_ViewBack()
    game.view_handoff_camera(1, 21, 1)
    print("Level2.stream: view 1 turns back to player 1's camera")
end

function Level2_CoinOnPath()
    local x, y, z = game.get_object_pos("CoinPath")
    print(string.format("Level2.stream: CoinPath is at %.1f %.1f %.1f", x, y, z))
end

-- Item 38 of the inventory: the highest the jetpack has taken an alien, in
-- whole units above the ground.
function Level2_ReportFlight()
    print("Level2.stream: Zeth flew " .. qex.inventorymanager_get_current_item_count(0, 38, 0) .. " m high")
end

function Level2_GateEnter(zone, other)
    local name = game.get_object_name(other)
    print("Level2.stream: " .. name .. " entered " .. game.get_object_name(zone)
          .. ", " .. game.trigger_zone_count_objects(zone) .. " inside")
    game.start_camera_shake("GateShake")
    print("Level2.stream: GateShake started")
    if name == "Zeth" and not bLookedAtBeacon then
        bLookedAtBeacon = true
        Level2_LookAtBeacon()
    end
end

function Level2_GateLeave(zone, other)
    local name = game.get_object_name(other)
    print("Level2.stream: " .. name .. " left " .. game.get_object_name(zone)
          .. ", " .. game.trigger_zone_count_objects(zone) .. " inside")
    if name == "Zeth" then
        qex.lower_locatorprop_gate_arm("GateArmSpot")
        print("Level2.stream: gate arm lowered")
    end
end

-- The coin is progress: it is saved to slot 1. Its message shows for two
-- seconds, and player 0's remote gives a short pulse ("CoinRumble"). The
-- spline follower is reported 1.5 s later, Zeth's flight 4 s later.
function GBL_OnPickup(pickup, kind, player)
    -- The game's own pickups (brains, energy cells) report to GBL_OnPickupObtained.
    if game.get_object_name(pickup) ~= "Coin" then
        return
    end
    print("Level2.stream: player " .. player .. " picked up " .. kind .. " " .. game.get_object_name(pickup))
    qex.vibration_play("CoinRumble", 0)
    -- The count in the view of the player who picked the coin up.
    if player > 0 then
        game.set_hud_text_numeric("CoinCount" .. (player + 1), "1")
    else
        game.set_hud_text_numeric("CoinCount", "1")
    end
    -- In the player's own item window: the HUD stream of each layout places
    -- one in each player's view.
    local window = "TextWindow_ItemAcquired"
    if player > 0 then
        window = window .. (player + 1)
    end
    game.gui_text_window_show(window, 2, "PICKUP_Coin")
    print("Level2.stream: " .. window .. " shown")
    game.wii_save(1)
    Level2_After(1.5, "Level2_CoinOnPath")
    Level2_After(4, "Level2_ReportFlight")
end

-- A pickup of the game's kinds has been taken: its custom tag and its type
-- (0 DNA, 6 energy cell). The game shows its text in the HUD itself.
function GBL_OnPickupObtained(tag, kind)
    print("Level2.stream: GBL_OnPickupObtained " .. tag .. " " .. kind)
end

-- Stage C: at 73.2 s Zeth is put at "StageC" among four boxes, and the cars
-- are made: the tank "Tank1" and the launcher car "Launcher1" by the west
-- wall open fire at it, and the laser car "Laser1" sweeps the sky over the
-- saucer, parked at "UFOParkSpot" as Zeth leaves it. Made no earlier, they draw nothing from the random numbers
-- that the story before them uses. At 87 s the two stop firing, their last
-- shots landing before the story moves on.
function Level2_SetUpStageC()
    Level2_After(73.2, "Level2_StageC")
    Level2_After(87, "Level2_StageCCeaseFire")
end

function Level2_StageC()
    game.teleport_to_object("Zeth", "StageC")
    game.teleport_to_object("UFO", "UFOParkSpot")
    qex.spawn_car("TankType", "Tank1", "Tank1Spot")
    qex.spawn_car("LauncherType", "Launcher1", "Launcher1Spot")
    qex.spawn_car("LaserType", "Laser1", "Laser1Spot")
    game.trigger_object("Laser1", "UserEnable")
    game.trigger_object("Tank1", "UserEnable")
    game.trigger_object("Launcher1", "UserEnable")
    print("Level2.stream: Zeth at StageC, Tank1 and Launcher1 open fire")
end

-- They hold their fire where they stand: switched off, they would vanish
-- before the player's eyes.
function Level2_StageCCeaseFire()
    qex.tank_enable_weapons("Tank1", false, false)
    qex.tank_enable_weapons("Launcher1", false, false)
    print("Level2.stream: Tank1 and Launcher1 cease fire")
end

-- The square: after stage C Zeth stands 8 m east of its centre, facing the
-- three civilians and two soldiers, who notice him only now. Dummy5, blind
-- like every Dummy, comes to stand between them and notices nobody. The
-- spawn area "ReinforceArea" on the square's far side sends two soldiers
-- once the heat is up to 3.
function Level2_ToSquare()
    game.teleport_to_object("Zeth", "SquareView")
    game.trigger_object("Dummy5Spot", "UserEnable")
    game.trigger_object("ReinforceArea", "UserEnable")
    print("Level2.stream: Zeth by the square")
end

-- The two players' mission at the square: it starts through a reload of
-- the placed objects, after which the mission's scripts run the square.
function Level2_StartClearTheSquare()
    qex.mission_debug_set_mission_name("ClearTheSquare")
    print("Level2.stream: starting ClearTheSquare")
    qex.mission_restart_current()
end

-- A mission has ended and the level's script state is fresh. The story's
-- progress as the inventory keeps it: the story missions started (item 30),
-- then the story and datacore counts over all maps and on this map (map 1).
function GBL_ReturnToOpenWorld()
    print("Level2.stream: back in the open world")
    -- The fresh script state lasts to the next load: the mission is not offered again.
    bSquareMissionDone = true
    local function count(group, index, data)
        return qex.inventorymanager_get_current_item_count(group, index, data)
    end
    print("Level2.stream: story missions started " .. count(0, 30, 0) .. ", story " .. count(2, 0, 0)
          .. ", datacores " .. count(2, 0, 3) .. ", on map 1 story " .. count(2, 1, 0)
          .. ", datacores " .. count(2, 1, 3))
    -- With two players the inventory keeps no progress to read.
    if game.get_last_parsed_ini_file() == "demo_solo.ini" then
        print("Level2.stream: last story mission " .. qex.mission_get_last_completed_story_mission())
    else
        Level2_WakeThePlaza()
        -- Once the plaza's story is told the two players go on to the units'
        -- leg; a scene ends with the plaza.
        if game.get_scene_name() == "" then
            Level2_After(kUnitsLegAfter, "Level2_ToTheUnits")
        end
    end
end

-- The units' leg: 50 s into the wake, after the barrel's blast and the
-- zombies it leaves, the players travel to the rock star's stream (the
-- second level with Rocky). There Zeth stands 20 m west of Rocky, who sees
-- it and takes out its guitar; Zeth2 stands 25 m south of the Gate, where
-- the pop-up Turret1 rises against it; and Sedan1 drives round "RoadNav"
-- from half a second in. Light1 is switched on 9.5 s in, once the sedan has
-- gone round the road's near side and out of the light's zone: coming round
-- on red, it is held there.
kUnitsLegAfter = 50

function Level2_ToTheUnits()
    print("Level2.stream: on to the rock star's stream")
    -- The square's mission is told: the new level starts in the open world.
    qex.mission_debug_set_mission_name("")
    game.load_level("Rockstar.stream")
end

function Level2_UnitsLeg()
    Level2_WatchThePlayers()
    game.teleport_to_object("Zeth", "RockyView20")
    game.teleport_to_object("Zeth2", "TankFireView")
    qex.spawn_car("TurretType", "Turret1", "Turret1Spot")
    game.trigger_object("Turret1", "UserEnable")
    game.trigger_object("RockySpot", "UserEnable")
    Level2_After(0.5, "Level2_StartSedan1")
    Level2_After(9.5, "Level2_Light1On")
    print("Level2.stream: the units' leg: Rocky, Turret1 and Sedan1")
end

-- The plaza south-west of TargetBarrel sleeps through the story and the mission:
-- its humans would draw on the shared random numbers the story's throws and
-- fights depend on. Back in the open world the three placed locals take to
-- "PlazaNav", the controller "Plaza" fills its spots by the Bench and the
-- locator "Lookout" sends Local4 to "GateWP". Each placed local reports how
-- far it stands from TargetBarrel now; 45 s later TargetBarrel blows up, and
-- each reports its distance again 2 s after it first takes fright.
kLocals = {"Local1", "Local2", "Local3"}

function Level2_LocalFromBarrel(name, local_)
    local x, y, z = game.get_object_pos(local_)
    local bx, by, bz = game.get_object_pos("TargetBarrelSpot")
    local dx, dz = x - bx, z - bz
    print(string.format("Level2.stream: %s is %.1f m from TargetBarrel", name, (dx * dx + dz * dz) ^ 0.5))
end

function Level2_WakeThePlaza()
    Level2_WakeTheLocals()
    Level2_After(30, "Level2_ZethFacesLocal1")
    Level2_After(10, "Level2_SpawnTheCrowd")
    Level2_After(45, "Level2_BlowTargetBarrel")
    Level2_WakeTheVehicles()
    Level2_StartTheCabs()
end

-- The plaza's people without its timers: the placed locals, the controller's
-- and the lookout's, with Zeth2 where the lookout will tail it.
function Level2_WakeTheLocals()
    -- The flee callback of the story's set-up went with the mission's reload.
    qex.set_behavior_callback("flee", "Level2_Flee")
    tLocalsAway = {}
    for _, name in ipairs(kLocals) do
        -- Until it is enabled the marker holds the name, where its local stands.
        Level2_LocalFromBarrel(name, name)
        _G["Level2_" .. name .. "Away"] = function() Level2_LocalFromBarrel(name, tLocalsAway[name]) end
        game.trigger_object(name, "UserEnable")
    end
    game.trigger_object("Plaza", "UserEnable")
    game.trigger_object("Lookout", "UserEnable")
    -- Zeth2 waits south-west of the gate, in reach of the lookout that will tail it.
    game.teleport_to_object("Zeth2", "TailSpot")
    game.register_for_object_event("Local4", "CGameOidAI", "ReachedDestination", "Level2_LookoutReached")
    game.register_for_object_event("Local1", "CGameOidAIHuman", "Hypnotized", "Level2_Local1Hypnotized")
end

-- The vehicles wake with the plaza, far enough from its locals that no shell
-- or blast of theirs scares them: the van "Van1" at "Van1Spot" in the west
-- and the bomber "Bomber1", made at "BomberPost" by the east edge only now
-- (its bomb with it), wait until 5 s later the script sends the van to
-- "DropSpot" by "VanDrop" and the bomber to "BombSpot" by "BombRun"; Tank1
-- stands again, in the north-west corner, sweeping its gun over its window by
-- "Sweep" from the start.
function Level2_WakeTheVehicles()
    qex.spawn_car("VanType", "Van1", "Van1Spot")
    game.trigger_object("Van1", "UserEnable")
    qex.spawn_car("TankType", "Tank1", "Tank1SweepSpot")
    game.trigger_object("Tank1", "UserEnable")
    qex.push_behavior("Tank1", "Sweep")
    game.trigger_object("BomberPost", "UserEnable")
    Level2_After(5, "Level2_SendTheVehicles")
end

function Level2_SendTheVehicles()
    print("Level2.stream: Van1 and Bomber1 set off")
    qex.push_behavior("Van1", "VanDrop")
    qex.push_behavior("Bomber1", "BombRun")
end

function GBL_OnPropCarrierDropping(carrier, bomb, kind)
    print("Level2.stream: " .. game.get_object_name(carrier) .. " drops its bomb")
end

-- 10 s into the wake three strollers join from the group "Crowd" on the
-- plaza's far side. Their archetype neither chats nor takes the Bench, which
-- stays for the locals.
function Level2_SpawnTheCrowd()
    print("Level2.stream: Crowd spawned " .. select("#", qex.spawn_ai("Crowd", 3)))
end

-- 30 s into the wake (the Bench has had its first sitter: a daze restarts
-- the dazed locals' wait for it), Zeth stands 8 m from Local1 facing it,
-- wherever its stroll has taken it: north, south, east or west of it,
-- whichever side keeps it farthest from the other locals (the placed ones and
-- the Bench's spots), out of their sight. Each side has its locator, turned
-- to face Local1; the input plays the hypnosis from there.
kPowersReach = 8
kPowersSides = {{"PowersSpot", 0, 1}, {"PowersSouth", 0, -1}, {"PowersEast", 1, 0}, {"PowersWest", -1, 0}}

function Level2_ZethFacesLocal1()
    local x, y, z = game.get_object_pos("Local1")
    local others = {}
    for _, other in ipairs({"Local2", "Local3", "PlazaSpot1", "PlazaSpot2", "PlazaSpot3"}) do
        local ox, oy, oz = game.get_object_pos(other)
        others[#others + 1] = {ox, oz}
    end
    local best, bestRoom = nil, nil
    for _, side in ipairs(kPowersSides) do
        local sx, sz = x + kPowersReach * side[2], z + kPowersReach * side[3]
        local room = nil
        for _, o in ipairs(others) do
            local d = (sx - o[1]) ^ 2 + (sz - o[2]) ^ 2
            if room == nil or d < room then
                room = d
            end
        end
        if bestRoom == nil or room > bestRoom then
            best, bestRoom = side, room
        end
    end
    game.teleport_to_pos(best[1], x + kPowersReach * best[2], 0, z + kPowersReach * best[3])
    game.teleport_to_object("Zeth", best[1])
    print("Level2.stream: Zeth faces Local1")
end

function Level2_Local1Hypnotized(human)
    print("Level2.stream: " .. game.get_object_name(human) .. " hypnotized " .. tostring(qex.is_hypnotized(human)))
    Level2_After(1, "Level2_ZethLeavesThePlaza")
    Level2_After(9, "Level2_ZethFacesDummy4")
end

-- Its daze spread, Zeth goes back by the square, out of the locals' sight:
-- an alien among them would send them running. View 0 cuts to it there
-- (its camera would trail from the plaza for seconds, the Tower between).
function Level2_ZethLeavesThePlaza()
    game.teleport_to_object("Zeth", "SquareView")
    game.view_handoff_camera(0, 3, 0)
    print("Level2.stream: Zeth back by the square")
end

-- As TargetBarrel is about to blow, Dummy4 (standing again since the
-- mission's reload) is put 3 m south-east of the lookout, and Zeth 6 m
-- farther south-east and a metre aside, both facing north-west, Zeth out of
-- sight of the plaza; the input shoots Dummy4 with the zombie gun. The zombie
-- goes for the nearest human, the lookout, over open ground.
kDiagonal = 0.7071

function Level2_ZethFacesDummy4()
    local x, y, z = game.get_object_pos("Local4")
    local dx, dz = x + 3 * kDiagonal, z - 3 * kDiagonal
    game.teleport_to_pos("ZombieSpot", dx, 0.9, dz)
    game.teleport_to_object("Dummy4", "ZombieSpot")
    game.teleport_to_pos("ZombieShotSpot", dx + 7 * kDiagonal, 0, dz - 5 * kDiagonal)
    game.teleport_to_object("Zeth", "ZombieShotSpot")
    bPlazaZombie = true
    print("Level2.stream: Zeth faces Dummy4 by the lookout")
end

-- The zombie gun's target at StageB stands where it turns: free, it would go
-- for the humans about the stage and the square before the mission.
function GBL_OnZombieProjectileTransform(human)
    if not bPlazaZombie then
        qex.push_behavior(human, "StandIdle")
    end
end

-- Two cabs of "CabType" wander the road graph "RoadNav" round the plaza,
-- honking at the locals who cross it. They are made only now: any earlier,
-- their driving behaviours' draws would move the story. Cab1's way is summed
-- over half-second legs, and told 10 s after the wake.
kCabLeg = 0.5
kCabLegs = 20

-- A vehicle of the archetype, named, made at the spot and driving on the
-- navigation mesh from now on.
function Level2_StartVehicle(archetype, name, spot, mesh)
    qex.spawn_car(archetype, name, spot)
    qex.set_navigation_mesh(name, mesh)
    game.trigger_object(name, "UserEnable")
end

function Level2_StartTheCabs()
    for _, name in ipairs({"Cab1", "Cab2"}) do
        Level2_StartVehicle("CabType", name, name .. "Spot", "RoadNav")
    end
    fCab1Way = 0
    iCab1Legs = 0
    fCab1X, _, fCab1Z = game.get_object_pos("Cab1")
    Level2_After(kCabLeg, "Level2_Cab1Leg")
end

function Level2_Cab1Leg()
    local x, _, z = game.get_object_pos("Cab1")
    local dx, dz = x - fCab1X, z - fCab1Z
    fCab1Way = fCab1Way + (dx * dx + dz * dz) ^ 0.5
    fCab1X, fCab1Z = x, z
    iCab1Legs = iCab1Legs + 1
    if iCab1Legs < kCabLegs then
        Level2_After(kCabLeg, "Level2_Cab1Leg")
    else
        print(string.format("Level2.stream: Cab1 drove %.1f m", fCab1Way))
    end
end

-- At "GateWP" the lookout turns to tail Zeth2 by "TailZeth2" (2 m behind),
-- and 5 s later tells how close it keeps. Only its first arrival counts.
function Level2_LookoutReached(lookout)
    if bLookoutFollows then
        return
    end
    bLookoutFollows = true
    qex.ai_follow(lookout, "TailZeth2", "Zeth2")
    print("Level2.stream: Lookout follows Zeth2")
    tLookout = lookout
    Level2_After(5, "Level2_LookoutTails")
end

function Level2_LookoutTails()
    local x, y, z = game.get_object_pos(tLookout)
    local zx, zy, zz = game.get_object_pos("Zeth2")
    local dx, dz = x - zx, z - zz
    print(string.format("Level2.stream: Lookout is %.1f m from Zeth2", (dx * dx + dz * dz) ^ 0.5))
end

function Level2_BlowTargetBarrel()
    print("Level2.stream: TargetBarrel blows up by the plaza")
    qex.kill_gameoid("TargetBarrel")
end

-- The square's people as they take fright, go to look or fight; a plaza
-- local's first flight is timed.
function Level2_Flee(human)
    local name = game.get_object_name(human)
    print("Level2.stream: " .. name .. " flees")
    if tLocalsAway and _G["Level2_" .. name .. "Away"] and not tLocalsAway[name] then
        tLocalsAway[name] = human
        Level2_After(2, "Level2_" .. name .. "Away")
    end
end

function Level2_Investigate(human)
    print("Level2.stream: " .. game.get_object_name(human) .. " investigates")
end

-- The armed ones open fire.
function Level2_Combat(human)
    print("Level2.stream: " .. game.get_object_name(human) .. " fights")
end

-- A second into the level Soldier2 walks over the square's waypoints
-- "SquareNav" to the well and, once there, back to the square, long before
-- Zeth comes; then it guards its post again.
function Level2_SendSoldier2ToTheWell()
    sSoldier2Goal = "WP_Well"
    qex.set_navigation_mesh("Soldier2", "SquareNav")
    game.register_for_object_event("Soldier2", "CGameOidAI", "ReachedDestination", "Level2_Soldier2Reached")
    qex.travel_to_waypoint("Soldier2", sSoldier2Goal, "WALK")
end

function Level2_Soldier2Reached(soldier)
    print("Level2.stream: " .. game.get_object_name(soldier) .. " reached " .. sSoldier2Goal)
    if sSoldier2Goal == "WP_Well" then
        sSoldier2Goal = "WP_Square"
        qex.travel_to_waypoint("Soldier2", sSoldier2Goal, "WALK")
    end
end

-- The body snatch: Zeth wears Dummy1 until it hops out, warned once as the
-- worn body's health runs below half.
function Level2_ZethTookOver(human)
    print("Level2.stream: Zeth took over " .. game.get_object_name(human))
end

function GBL_OnBodySnatchLowHealthWarning(zeth)
    print("Level2.stream: GBL_OnBodySnatchLowHealthWarning")
end

function Level2_ZethLeft(human)
    print("Level2.stream: Zeth left " .. game.get_object_name(human))
end

-- Scenes: onfoot

-- Zeth walks from its start through the Gate onto the Coin while the crates
-- drop: the gate arm lifts as it comes near and drops once it has gone
-- through, the Gate's shake starts and view 1 turns to the Beacon and back,
-- and the pickup sets the coin count, shows its message and saves.
function Scene_gate()
    bLookedAtBeacon = false
    Level2_After(0.5, "Level2_WatchGateArm")
    print("Level2.stream: Zeth sets off for the Gate")
end

-- The players stand at their starts while Barrel1 is thrown at Barrel2,
-- which breaks in a blast, and the Tower collapses, at the long run's times:
-- four and six seconds in, once the crates have come to rest.
function Scene_barrels()
    Level2_After(3.5, "Level2_WatchBarrels")
    Level2_After(4, "Level2_ThrowBarrel")
    Level2_After(6, "Level2_KillTower")
    print("Level2.stream: the barrels stand by the Beacon")
end

-- Zeth stands at "DisintSpot" (the coin put away), west of the gate arm,
-- which faces north-north-west: TargetBarrel stands 6.5 m off, right of Zeth,
-- near enough to be seen under the reticle. The script hears the disintegrator half empty and the barrel's
-- health run below 15.
function Scene_disintegrator()
    game.trigger_object("Coin", "UserDisable")
    game.teleport_to_object("Zeth", "DisintSpot")
    qex.set_zeth_weapon_empty_ratio_callback("Level2_HalfEmpty", "disintegrator", 0.5)
    -- The props stand from the level's first update: a second in they can be named.
    Level2_After(1, "Level2_InspectBarrels")
    print("Level2.stream: Zeth faces TargetBarrel")
end

-- Both aliens face north, Zeth2 ten metres east of Zeth (a third of the
-- minimap's range on foot), TargetBarrel six metres ahead of Zeth.
function Scene_hud_split()
    game.trigger_object("Coin", "UserDisable")
    game.teleport_to_object("Zeth", "HudSplitSpot")
    game.teleport_to_object("Zeth2", "HudSplitSpot2")
    print("Level2.stream: Zeth and Zeth2 face north")
end

-- Scenes: powers

-- Zeth stands by the Coin as after its flight, turned to PKCrate; the
-- throw starts the timer that kills Zeth2 (Level2_ZethThrew).
function Scene_psychokinesis()
    game.teleport_to_object("Zeth", "PKView")
    print("Level2.stream: Zeth faces PKCrate")
end

-- Zeth stands by the Coin, turned to the line of Zap1 to Zap3, its zapper in hand.
function Scene_zapper()
    game.teleport_to_object("Zeth", "ZapView")
    print("Level2.stream: Zeth faces the zap line")
end

-- Zeth stands by the Coin's spot, turned to MogBarrel and Dummy1, and
-- Zeth2 where it respawned, looking away from the battle. The coin was taken
-- before this story: the snatched body's walk passes its spot.
function Scene_brainbattle()
    game.destroy_object("Coin")
    game.teleport_to_object("Zeth", "MogView")
    game.teleport_to_object("Zeth2", "RespawnSpot")
    print("Level2.stream: Zeth faces MogBarrel")
end

-- The weapons' stage, the zapper in hand.
function Scene_weapons()
    Level2_ToStageB()
    print("Level2.stream: Zeth at StageB")
end

-- Stage C from its start: the cars open fire at once and cease 13.8 s
-- later, as the long story's timers have them.
function Scene_stagec()
    Level2_StageC()
    Level2_After(13.8, "Level2_StageCCeaseFire")
    -- Behind Zeth the shells' markers about its feet fell under the view's
    -- bottom edge: view 0 looks back at Zeth from 8 m west, through the
    -- shared locatable camera (0).
    game.teleport_to_pos("CameraPlayerLocatable", -23, 2, -17)
    game.set_object_rot("CameraPlayerLocatable", 90, 0, 0)
    game.view_handoff_camera(0, 0, 0)
end

-- Scenes: square

-- The square's people in the two players' open world: the behaviour
-- callbacks and the heat manager's sightings heard, and the spawn point, which
-- keeps two passers-by about the square, sitting on PasserBySeat and
-- PasserBySeat2 until the square comes alive. The soldiers calm the square
-- once all four are down.
function Level2_SquareAwake()
    qex.set_behavior_callback("flee", "Level2_Flee")
    qex.set_behavior_callback("investigate", "Level2_Investigate")
    qex.set_behavior_callback("combat", "Level2_Combat")
    iSoldiersDown = 0
    game.trigger_object("PasserBySeat", "UserEnable")
    game.trigger_object("PasserBySeat2", "UserEnable")
    game.trigger_object("CivilianPoint", "UserEnable")
    game.register_for_object_event("HeatManager", "CHeatManager", "PlayerSeen", "Level2_PlayersSeen")
    game.register_for_object_event("HeatManager", "CHeatManager", "PlayerNotSeen", "Level2_PlayersNotSeen")
end

-- The fight at the square: the passers-by take their seats, the Tower falls
-- and raises the heat to 1 and then 2, and 6.5 s in, 3 s after the second
-- rise (a rise waits 3 s for the last), Zeth stands by the square. Its
-- people notice him, the civilians flee and the soldiers fight; the
-- reinforcements come at heat 3, and once all four are down the heat drops
-- and the mission starts.
function Scene_square_fight()
    Level2_SquareAwake()
    Level2_KillTower()
    Level2_After(6.5, "Level2_SquareFightToSquare")
end

-- A tick after Zeth stands by the square, view 0 looks through its on-foot
-- camera (3) afresh, which sets the camera behind him at once: left to
-- follow, it swung for over a second across the open ground from his start.
function Level2_SquareFightToSquare()
    Level2_ToSquare()
    Level2_After(0.01, "Level2_SnapCameraBehindZeth")
end

function Level2_SnapCameraBehindZeth()
    game.view_set_camera(0, 3)
end

-- Soldier2's walk over the square's waypoints to the well and back, Zeth
-- far off at its start. The square's people stand from the first tick.
function Scene_square_patrol()
    Level2_After(0.1, "Level2_SendSoldier2ToTheWell")
end

-- The two players' mission at the square, started as the calm square starts
-- it: the start window, the guards under their beacons, the zapper on both
-- and the success window, then the open world again.
function Scene_square_mission()
    iSoldiersDown = 0
    Level2_StartClearTheSquare()
end

-- Scenes: plaza

-- The plaza wakes as it does back in the open world after the mission, with
-- the square's people heard as the mission left them; Zeth waits at the
-- weapons' stage, out of sight of the plaza and the square.
function Level2_WakeThePlazaForScene()
    game.teleport_to_object("Zeth", "StageB")
    qex.set_behavior_callback("investigate", "Level2_Investigate")
    qex.set_behavior_callback("combat", "Level2_Combat")
    print("Level2.stream: the plaza wakes")
    Level2_WakeTheLocals()
end

-- The locals stroll and chat, the lookout tails Zeth2 and the crowd joins;
-- some time after 20 s of strolling a local takes the Bench, and at 40 s
-- TargetBarrel's blast sends them running. The crowd comes a second in, not
-- ten as in the long story, so that it has strolled its own 20 s too when the
-- Bench is taken: its archetype leaves it to the locals.
function Scene_plaza()
    Level2_WakeThePlazaForScene()
    Level2_After(1, "Level2_SpawnTheCrowd")
    Level2_After(40, "Level2_BlowTargetBarrel")
end

-- The mission left the square's guards dead: Zeth, put back by the square
-- after the hypnosis, meets no fight there. They stand from the first tick.
function Level2_SquareAfterTheMission()
    for _, name in ipairs({"Soldier1", "Soldier2"}) do
        qex.kill_gameoid(name)
    end
end

-- Three seconds into the wake Zeth faces Local1 and the input hypnotises it.
function Scene_hypnosis()
    Level2_After(0.2, "Level2_SquareAfterTheMission")
    Level2_WakeThePlazaForScene()
    Level2_After(3, "Level2_ZethFacesLocal1")
    Level2_After(6.9, "Level2_HypnosisCamera")
    Level2_After(7.9, "Level2_HypnosisViewBack")
end

-- Hypnotised, Local1 and the humans about it stand dazed 8 m beyond Zeth,
-- whose body hides them: view 0 looks at them from the side, 6 m off,
-- through the shared locatable camera (0), until Zeth is back by the square.
function Level2_HypnosisCamera()
    local lx, ly, lz = game.get_object_pos("Local1")
    local zx, zy, zz = game.get_object_pos("Zeth")
    Level2_SideCamera(zx, zz, lx, lz, lx, lz, 6, 1.7)
end

-- View 0 through the shared locatable camera (0), standing off the way from
-- (ax, az) to (bx, bz) by distance metres at height, level, looking back
-- across it at (x, z).
function Level2_SideCamera(ax, az, bx, bz, x, z, distance, height)
    local ux, uz = bx - ax, bz - az
    local square = ux * ux + uz * uz
    if square < 0.01 then
        ux, uz, square = 1, 0, 1
    end
    local length = square
    for _ = 1, 20 do
        length = (length + square / length) / 2
    end
    local px, pz = uz / length, -ux / length
    game.teleport_to_pos("CameraPlayerLocatable", x + distance * px, height, z + distance * pz)
    game.set_object_rot("CameraPlayerLocatable", Level2_HeadingOf(-px, -pz), 0, 0)
    game.view_handoff_camera(0, 0, 0)
end

-- Player 0's on-foot camera (3) follows Zeth again.
function Level2_HypnosisViewBack()
    game.view_handoff_camera(0, 3, 0)
end

-- Five seconds into the wake, the lookout tailing Zeth2, Dummy4 stands by it
-- and Zeth, holding the zombie gun, shoots it.
function Scene_zombie()
    Level2_WakeThePlazaForScene()
    Level2_After(5, "Level2_ZethFacesDummy4")
    Level2_After(8.1, "Level2_ZombieCamera")
end

-- The heading in degrees (0 north, +z; 90 east, +x) of the way (x, z),
-- within a fraction of a degree: the scripts have no maths library.
function Level2_HeadingOf(x, z)
    local ax, az = x < 0 and -x or x, z < 0 and -z or z
    if ax + az < 0.0001 then
        return 0
    end
    local t = ax < az and ax / az or az / ax
    local angle = 45 * t - t * (t - 1) * (14.02 + 3.80 * t)
    if ax > az then
        angle = 90 - angle
    end
    if z < 0 then
        angle = 180 - angle
    end
    if x < 0 then
        angle = 360 - angle
    end
    return angle
end

-- Shot, Dummy4 goes for the lookout, where Zeth's own body hides the two:
-- view 0 looks at them from the side, 5 m off the way between them, through
-- the shared locatable camera (0).
function Level2_ZombieCamera()
    local dx, dy, dz = game.get_object_pos("Dummy4")
    local lx, ly, lz = game.get_object_pos("Local4")
    Level2_SideCamera(dx, dz, lx, lz, (dx + lx) / 2, (dz + lz) / 2, 5, 1.6)
end

-- The cabs wander the road round the woken plaza.
function Scene_cabs()
    Level2_WakeThePlazaForScene()
    Level2_StartTheCabs()
end

-- The van, the bomber and the sweeping tank wake; 5 s on the van and the
-- bomber set off.
function Scene_vehicles()
    game.teleport_to_object("Zeth", "StageB")
    print("Level2.stream: the vehicles wake")
    Level2_WakeTheVehicles()
    Level2_After(0.5, "Level2_VehiclesCameras")
end

-- The players stand far from the vehicles: view 0 looks at each in turn
-- through the shared locatable camera (0): west at Tank1 and the van as it
-- sets off, then north at BombSpot as the bomber comes and its bomb goes off.
function Level2_VehiclesCameras()
    Level2_VehiclesCamera(-16, 3, 20, 270, 0)
    game.view_handoff_camera(0, 0, 0)
    Level2_After(5.1, "Level2_VehiclesAtBombSpot")
end

function Level2_VehiclesCamera(x, y, z, heading, pitch)
    game.teleport_to_pos("CameraPlayerLocatable", x, y, z)
    game.set_object_rot("CameraPlayerLocatable", heading, pitch, 0)
end

function Level2_VehiclesAtBombSpot()
    Level2_VehiclesCamera(14, 2.5, -14, 34, 0)
end

-- Scenes: solo

-- Zeth waits on UFOPad1 as the solo story starts: its entry menu summons the
-- saucer and takes it aboard, and the ray abducts over AbBarrel. The Tower
-- falls at once, while Zeth is still on foot (the saucer's heat levels lie
-- higher), and the heat rises twice.
function Scene_abduction()
    Level2_SoloStory()
    Level2_After(0.5, "Level2_KillTower")
end

-- Zeth stands on UFOPad1 with the saucer landed there, in its zone: the
-- pause menu's guide opens its first entry (the zapper's, unlocked here);
-- the entry menu offers research and the navigation computer, which travels
-- to the first map of its list. The navigation computer waits for no
-- mission to run: the solo story's is completed at once. Zeth's own camera
-- would stand among the landed saucer's legs: view 0 looks on from 10 m
-- south through the shared locatable camera (0).
function Scene_pause_travel()
    qex.inventorymanager_unlock_hint_by_name("GUIDE_ZAPPER")
    game.teleport_to_object("Zeth", "UFOPad1")
    qex.move_ufo_to_landing_zone("UFOPad1")
    qex.set_switch_to_ufo_allowed(true)
    qex.mission_complete_current()
    game.teleport_to_pos("CameraPlayerLocatable", 12.5, 4.5, -8)
    game.set_object_rot("CameraPlayerLocatable", 0, 15, 0)
    game.view_handoff_camera(0, 0, 0)
end

-- The research menu's page shows the alien's own upgrades; B tells which
-- upgradeable was shown last and closes the menu.
function Research_OnPage()
    qex.research_set_current_upgradegroup(0)
end

function Research_Back()
    print("Level2.stream: research portrait " .. game.get_shell_integer("portrait"))
    qex.research_screen_done()
end

-- As the abduction scene, but aboard the saucer turns straight to the
-- weapons' targets, and brings Zeth back over UFOPad1 to leave.
function Scene_saucer_weapons()
    Level2_SoloStory()
    bSoloWeaponsFirst = true
end

-- The saucer stands landed on UFOPad1, player 0 put in it, and Split1 waits
-- north of the pad; two seconds in the saucer faces Split1 as the weapons'
-- story has it, for the sonic boom this time.
function Scene_saucer_sonic()
    game.trigger_object("Split1Spot", "UserEnable")
    game.teleport_to_object("Zeth", "UFOPad1")
    qex.move_ufo_to_landing_zone("UFOPad1")
    qex.set_avatar(1)
    Level2_After(2, "Level2_ToSplit1")
end

-- The saucer stands landed on UFOPad1 with the death ray unlocked, and
-- player 0 is put in it; it flies north, climbs, banks round to
-- the right and comes to rest in UFOHover.
function Scene_saucer_flight()
    game.teleport_to_object("Zeth", "UFOPad1")
    qex.move_ufo_to_landing_zone("UFOPad1")
    qex.trigger_triggerobject("UnlockDeathRay")
    -- Only this story's: the zone stands in no other run's physics.
    game.trigger_object("UFOHover", "UserEnable")
    game.register_for_object_event("UFOHover", "CTriggerZone", "Enter", "Level2_UFOHoverEnter")
    qex.set_avatar(1)
end

function Level2_UFOHoverEnter(zone, other)
    if game.get_object_name(other) ~= "UFO" then
        return
    end
    print("Level2.stream: UFO entered " .. game.get_object_name(zone) .. ", "
          .. game.trigger_zone_count_objects(zone) .. " inside")
end

-- Player 0 takes the saucer on UFOPad1 and it rises; SaucerLauncher1, 15 m
-- north and aimed at the saucer, fires its homing missiles at it. The saucer
-- hears each coming, its smoke thickens as its health falls past 80, 60, 40
-- and 20, its warning sounds below 30, and its last hit sends it down.
function Scene_saucer_damage()
    bSaucerDamageScene = true
    game.teleport_to_object("Zeth", "UFOPad1")
    qex.move_ufo_to_landing_zone("UFOPad1")
    qex.set_avatar(1)
    qex.spawn_car("SaucerLauncherType", "SaucerLauncher1", "SaucerLauncherSpot")
    game.trigger_object("SaucerLauncher1", "UserEnable")
    for _, health in ipairs({80, 30}) do
        qex.set_gameoid_health_callback("UFO", health, "Level2_SaucerBelow" .. health)
    end
end

-- The saucer's last hit: view 0 looks on from 16 m south of the pad, through
-- the shared locatable camera (0), as the hull falls, lies wrecked and blows
-- up; the respawn gives view 0 back to the saucer, put back in the air 30 m
-- over LOC_UFOStartPos, whose camera would look out past the arena's edge:
-- view 0 looks at the wreck's place again.
function Level2_WatchTheCrash()
    game.teleport_to_pos("CameraPlayerLocatable", 13.5, 4, -14)
    game.set_object_rot("CameraPlayerLocatable", -14, 0, 0)
    game.view_handoff_camera(0, 0, 0)
end

function Level2_SaucerBelow80()
    print("Level2.stream: the saucer's health below 80")
end

function Level2_SaucerBelow30()
    print("Level2.stream: the saucer's health below 30")
end

-- The saucer parked at LOC_UFOStartPos: Zeth stands 10 m west of it, facing
-- it as PowersWest faces, inside the range in which a parked saucer shows
-- itself; Zeth2 stands beside Zeth facing as PowersEast does, turned away.
function Scene_saucer_parked()
    local x, y, z = game.get_object_pos("LOC_UFOStartPos")
    game.teleport_to_object("Zeth", "PowersWest")
    game.teleport_to_pos("Zeth", x - 10, 0, z)
    game.teleport_to_object("Zeth2", "PowersEast")
    game.teleport_to_pos("Zeth2", x - 10, 0, z + 2)
    print(string.format("Level2.stream: Zeth %.1f m from the parked saucer", game.dist_between_objects_xz("Zeth", "UFO")))
    Level2_After(8, "Level2_ZethOnSaucer")
end

-- Zeth has flown its jetpack onto the parked saucer: where it stands.
function Level2_ZethOnSaucer()
    local _, y, _ = game.get_object_pos("Zeth")
    local _, top, _ = game.get_object_pos("UFO")
    print(string.format("Level2.stream: Zeth stands %.1f m above the ground, %.1f m from the saucer's centre",
                        y, game.dist_between_objects_xz("Zeth", "UFO")))
    print(string.format("Level2.stream: the saucer's centre %.1f m above the ground", top))
end

-- Zeth stands on UFOPad1 with no mission; the saucer stays parked at
-- LOC_UFOStartPos, over 20 m away, until Zeth summons it.
function Scene_saucer_summon()
    game.teleport_to_object("Zeth", "UFOPad1")
    print("Level2.stream: Zeth waits on UFOPad1")
end

-- With two players the saucer stays away: Zeth stands on UFOPad1, and Up
-- opens no menu and summons nothing.
function Scene_saucer_two_players()
    game.teleport_to_object("Zeth", "UFOPad1")
    print("Level2.stream: Zeth waits on UFOPad1")
end

-- Zeth has just left the saucer, summoned to UFOPad1 beside it: the unlocks
-- are told, the cells lie on the way to the mech's pad, and the mech takes
-- Zeth. The saucer lands over Zeth and the cells lie under its rim, where
-- Zeth's own camera would stand among its legs: view 0 looks on from 10 m
-- south through the shared locatable camera (0) until the mech's camera
-- takes over.
function Scene_mech()
    Level2_SoloStory()
    qex.summon_ufo_to_landing_zone()
    bSoloSaucerFlown = true
    Level2_SoloUnlocks()
    -- Ahead of the mech and to its left, where its back does not hide the beam.
    game.teleport_to_pos("Heat1Spot", 18.5, 0.6, 5)
    game.teleport_to_pos("CameraPlayerLocatable", 12.5, 4.5, -8)
    game.set_object_rot("CameraPlayerLocatable", 0, 15, 0)
    game.view_handoff_camera(0, 0, 0)
end

-- The mech stands on GorboPad1 facing Heat1's spot, CrushCan on its way,
-- and player 0 is put in it; the walk crosses MechWalk and the hop lands on
-- the can. The solo story's mission is left running: the entry does not
-- complete it.
function Scene_mech_walk()
    bMechWalkScene = true
    game.trigger_object("CrushCanSpot", "UserEnable")
    game.teleport_to_object("Gorbo", "GorboPad1")
    game.register_for_object_event("MechWalk", "CTriggerZone", "Enter", "Level2_MechWalkEnter")
    qex.set_avatar(2)
end

function Level2_MechWalkEnter(zone, other)
    -- The mech's own attack zones pass through unnamed.
    if game.get_object_name(other) ~= "Gorbo" then
        return
    end
    print("Level2.stream: " .. game.get_object_name(other) .. " entered " .. game.get_object_name(zone) .. ", "
          .. game.trigger_zone_count_objects(zone) .. " inside")
end

-- The charged mech stands on GorboPad1 and player 0 is put in it; the script
-- hears its low-battery warning. The entry completes nothing.
function Scene_mech_battery()
    bMechWalkScene = true
    game.teleport_to_object("Gorbo", "GorboPad1")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "BatteryLowWarning", "Level2_MechBatteryLow")
    qex.set_avatar(2)
end

function Level2_MechBatteryLow(gorbo)
    print("Level2.stream: " .. game.get_object_name(gorbo) .. " BatteryLowWarning")
end

-- No mission runs. The mech, its belch and its heat beam are unlocked; Zeth
-- stands 8 m south of GorboPad1 and calls the mech there: it lands among the
-- pad crates, and the hop barrels wait north of the pad.
function Scene_mech_summon()
    bMechWalkScene = true
    qex.set_switch_to_biggorbo_allowed(true)
    qex.trigger_triggerobject("UnlockBelch")
    qex.trigger_triggerobject("UnlockHeatBeam")
    for _, name in ipairs({"PadCrate1Spot", "PadCrate2Spot", "HopBarrel1Spot", "HopBarrel2Spot"}) do
        game.trigger_object(name, "UserEnable")
    end
    game.teleport_to_object("Zeth", "MechSummonSpot")
    qex.summon_gorbo_to_landing_zone()
end

-- Zeth stands 12 m before the parked mech, facing it, and walks into it for
-- three seconds: the mech's chest sphere holds it off.
function Scene_mech_parked()
    game.teleport_to_object("Zeth", "LOC_GorboStartPos")
    local x, y, z = game.get_object_pos("LOC_GorboStartPos")
    game.teleport_to_pos("Zeth", x, y, z + 12) -- the start faces south, toward Zeth
    Level2_After(4, "Level2_ZethHeldByGorbo")
end

function Level2_ZethHeldByGorbo()
    print(string.format("Level2.stream: Zeth held %.1f m from Gorbo", game.dist_between_objects_xz("Zeth", "Gorbo")))
end

-- Zeth stands on foot by UFOPad1, facing AbBarrel, with the saucer parked away
-- from the pads and the mech at its start; AbBarrel is the mission's object on the HUD
-- (a yellow blip and the health bar), though no mission runs for it, and
-- taking the mech completes none. After the shots the script kills and
-- destroys the barrel, and a second later puts player 0 in the mech.
function Scene_hud_solo()
    bHudSoloScene = true
    game.trigger_object("AbBarrelSpot", "UserEnable")
    game.teleport_to_object("Zeth", "HudSoloSpot")
    qex.set_switch_to_ufo_allowed(true)
    Level2_HudSoloParkUfo()
    Level2_After(1, "Level2_HudSoloMission")
    Level2_After(4.6, "Level2_HudSoloBarrelGone")
    Level2_After(5.6, "Level2_HudSoloMech")
    print("Level2.stream: Zeth faces AbBarrel")
end

-- The saucer may be driven; parked away from the pads, its blip stands
-- apart from theirs.
function Level2_HudSoloParkUfo()
    game.teleport_to_object("UFO", "UFOParkSpot")
end

-- The square's people, who stand about AbBarrel, go before anyone fires.
function Level2_HudSoloMission()
    for _, name in ipairs({"Civ1", "Civ2", "Civ3", "Soldier1", "Soldier2"}) do
        game.destroy_object(name)
    end
    qex.add_minimap_blip("AbBarrel", "MISSION")
    qex.hud_set_mission_gameoid("AbBarrel")
    qex.mission_health_on()
end

function Level2_HudSoloBarrelGone()
    qex.kill_gameoid("AbBarrel")
    game.destroy_object("AbBarrel")
end

function Level2_HudSoloMech()
    qex.set_avatar(2)
end

-- Scenes: shell

-- Zeth a few steps short of the Coin, on the save directory Play sets up:
-- walked onto it, the pickup saves the game to slot 1.
function Scene_save()
    qex.construct_or_confirm_save_state()
    local x, y, z = game.get_object_pos("Coin")
    game.teleport_to_pos("Zeth", x - 1.5, y, z)
    print("Level2.stream: Zeth short of the Coin")
end

-- Zeth on the Coin's spot with its disintegrator, where the long story has
-- it land from its flight; the input turns the camera to TargetBarrel and
-- shoots it. The inventory keeps no progress with two players.
function Scene_progress()
    local x, y, z = game.get_object_pos("Coin")
    game.teleport_to_pos("Zeth", x, y, z)
    print("Level2.stream: Zeth on the Coin's spot")
end

-- Local1 stands on the plaza, Zeth 8 m from it and facing it, as after the
-- long story's hypnosis; the input hands Local1 to the debug pad and back.
-- Where view 0 looks from is reported as the input holds C and Z, while
-- the pad walks Local1, and after it is handed back.
function Scene_debugpad()
    game.trigger_object("Local1", "UserEnable")
    Level2_ZethFacesLocal1()
    Level2_After(1.4, "Level2_ReportView")
    Level2_After(2.5, "Level2_ReportView")
    Level2_After(3.4, "Level2_ReportView")
end

function Level2_ReportView()
    local function at(x, y, z)
        return string.format("%.2f %.2f %.2f", x, y, z)
    end
    print("Level2.stream: view 0 at " .. at(game.view_get_pos(0)) .. ", Local1 at " .. at(game.get_object_pos("Local1"))
          .. ", Zeth at " .. at(game.get_object_pos("Zeth")))
end

-- Scenes: pause_dialog

-- The dialog's buttons answer it (the HUD's "Dialogs" pages call these).
function confirm_dialog_ok()
    qex.confirm_dialog_ok()
end

function confirm_dialog_cancel()
    qex.confirm_dialog_cancel()
end

-- No mission: Zeth stands at StageB while the dialog asks whether to play
-- on; its answer starts three seconds of the game's clock. The dialog opens
-- once the opening wipe is done: it pauses the game, the wipe with it, and
-- would stay hidden under the wipe until answered.
function Scene_pause_dialog()
    Level2_ToStageB()
    bPauseDialogScene = true
end

function Level2_SoloStart()
    print("Level2.stream: solo start confirmed")
    Level2_After(3, "Level2_ThreeSeconds")
end

function Level2_ThreeSeconds()
    print("Level2.stream: three seconds of play")
end

-- The saucer stands on UFOPad2 with the death ray and the cloak unlocked,
-- Zeth beside it to fly it in; two seconds after it first cloaks, an EMP
-- strikes it for a second and a half.
function Scene_saucer_cloak()
    qex.move_ufo_to_landing_zone("UFOPad2")
    game.teleport_to_object("Zeth", "UFOPad2")
    qex.trigger_triggerobject("UnlockDeathRay")
    qex.trigger_triggerobject("UnlockCloak")
    bSaucerCloakScene = true
end

function Level2_SaucerCloakEMP()
    print("Level2.stream: an EMP strikes the saucer")
    qex.ufo_apply_emp_effect(1.5)
end

-- The mech stands at MechArena facing north, BelchBox 14 m before it, and
-- player 0 is put in it with the belch, the first attack, in use. No mission
-- is run for it: the entry completes nothing. Once it has belched, view 0
-- looks down on the ground it walked.
function Scene_mech_belch()
    bMechWalkScene = true
    game.trigger_object("BelchBoxSpot", "UserEnable")
    game.teleport_to_object("Gorbo", "MechArena")
    qex.set_avatar(2)
    Level2_After(5.5, "Level2_MechBelchLookBack")
end

-- 7 m over the first metres of the walk, looking almost straight down: the
-- mech stands beyond the view's top edge.
function Level2_MechBelchLookBack()
    local x, y, z = game.get_object_pos("MechArena")
    game.teleport_to_pos("CameraPlayerLocatable", x, y + 7, z + 3)
    game.set_object_rot("CameraPlayerLocatable", 0, 80, 0)
    game.view_handoff_camera(0, 0, 0)
    print("Level2.stream: view 0 looks down on the mech's walk")
end

-- Scene shrink_ray: Zeth, with the shrink ray switched on among the
-- unlockables on the front end, stands 6 m north of ShrinkBoxSpot facing it;
-- the box spawns as Zeth comes within reach.
function Level2_ShrinkRayView()
    game.teleport_to_object("Zeth", "ShrinkView")
    -- Behind Zeth its body hides the box: view 0 looks at the two from the
    -- side, 6 m east of the way between them, through the shared locatable
    -- camera (0).
    local x, y, z = game.get_object_pos("ShrinkView")
    game.teleport_to_pos("CameraPlayerLocatable", x + 6, 1.2, z - 1.25)
    game.set_object_rot("CameraPlayerLocatable", 270, 0, 0)
    game.view_handoff_camera(0, 0, 0)
    print("Level2.stream: Zeth faces ShrinkBoxSpot")
end

-- The mech stands at MechArena facing north, player 0 in it, with BelchBox
-- moved to 3.5 m before its feet, inside the wind breaker's gas. The entry
-- completes nothing.
function Scene_mech_wind()
    bMechWalkScene = true
    local x, y, z = game.get_object_pos("MechArena")
    game.teleport_to_pos("BelchBoxSpot", x, 0.6, z + 3.5)
    game.trigger_object("BelchBoxSpot", "UserEnable")
    game.teleport_to_object("Gorbo", "MechArena")
    qex.set_avatar(2)
    -- Once the ring has chosen, the squat and its gas are seen from the side.
    Level2_After(2.3, "Level2_MechClubCamera")
end

-- The mech stands at MechArena facing north, MechCrate 4 m before it and
-- BelchBox beside the crate, a metre to the right, where the club's blow
-- falls; player 0 is put in it, and the script hears what it picks up,
-- swings and throws.
function Scene_mech_club()
    bMechWalkScene = true
    local x, y, z = game.get_object_pos("MechArena")
    game.teleport_to_pos("BelchBoxSpot", x + 1, 0.6, z + 4)
    for _, name in ipairs({"MechCrateSpot", "BelchBoxSpot"}) do
        game.trigger_object(name, "UserEnable")
    end
    game.teleport_to_object("Gorbo", "MechArena")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "PickedUpObject", "Level2_MechPickedUp")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "Club", "Level2_MechClubbed")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "Throw", "Level2_MechThrew")
    qex.set_avatar(2)
    Level2_After(0.5, "Level2_MechClubCamera")
end

-- As mech_eat's, a little further off to hold BelchBox before the mech's feet
-- too. The mech takes its own camera back at each change of what its hands do
-- (the grab, the carry, the swing): it is handed back each frame.
function Level2_MechClubCamera()
    game.teleport_to_pos("CameraPlayerLocatable", 10.5, 2.5, -28.5)
    game.set_object_rot("CameraPlayerLocatable", 225, 0, 0)
    game.view_handoff_camera(0, 0, 0)
    Level2_After(0.03, "Level2_MechClubCamera")
end

function Level2_MechClubbed(gorbo)
    print("Level2.stream: " .. game.get_object_name(gorbo) .. " Club")
end

-- The mech stands at MechArena facing north, the human Meal (a dummy the
-- mech may carry; only this story's) 4 m before it; player 0 is put in it,
-- and the script hears what it picks up.
function Scene_mech_eat()
    bMechWalkScene = true
    game.trigger_object("MealSpot", "UserEnable")
    game.teleport_to_object("Gorbo", "MechArena")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "PickedUpObject", "Level2_MechPickedUp")
    qex.set_avatar(2)
    Level2_After(0.5, "Level2_MechArenaCamera")
end

-- Behind the mech its back hides what it grabs, swings and eats: view 0 looks
-- at it from ahead and to the right of MechArena, through the shared
-- locatable camera (0), once the mech's own camera has settled behind it (the
-- mech fades by that camera's distance).
function Level2_MechArenaCamera()
    game.teleport_to_pos("CameraPlayerLocatable", 8, 3, -30)
    game.set_object_rot("CameraPlayerLocatable", 225, 0, 0)
    game.view_handoff_camera(0, 0, 0)
end

-- The mech stands at MechArena facing north with MechCrate before it,
-- ThrowTarget 12 m beyond the crate and 3 m to the left, where the mech's
-- head does not hide it, and Heat1 off to the right; player 0 is put in it,
-- and the script hears what it picks up and throws. The props spawn at their
-- locators only after this runs, so the locators are what move.
function Scene_mech_throw()
    bMechWalkScene = true
    game.teleport_to_pos("Heat1Spot", -2.5, 0.6, -23.5)
    game.teleport_to_pos("ThrowTargetSpot", 5, 0.6, -22)
    for _, name in ipairs({"MechCrateSpot", "ThrowTargetSpot", "Heat1Spot"}) do
        game.trigger_object(name, "UserEnable")
    end
    game.teleport_to_object("Gorbo", "MechArena")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "PickedUpObject", "Level2_MechPickedUp")
    game.register_for_object_event("Gorbo", "CGameOidGorbo", "Throw", "Level2_MechThrew")
    qex.set_avatar(2)
end

function Level2_MechPickedUp(gorbo, object, kind)
    print("Level2.stream: " .. game.get_object_name(gorbo) .. " PickedUpObject " .. game.get_object_name(object) .. " "
          .. kind)
end

function Level2_MechThrew(gorbo)
    print("Level2.stream: " .. game.get_object_name(gorbo) .. " Throw")
end

-- Boat1 wanders PondNav from Boat1Spot, Zeth on the pond's shore; 5 s on
-- the script tells how far it went (in half-second legs), then lifts it 1 m
-- above the water and tells how far it goes while it hangs there: its model
-- drives only afloat.
function Scene_boat_pond()
    game.teleport_to_object("Zeth", "PondShore")
    Level2_After(1.2, "Level2_Boat1SetsOff")
end

-- Made once the level has faded in, so that the view is seen before the boat
-- gets under way.
function Level2_Boat1SetsOff()
    Level2_StartVehicle("BoatType", "Boat1", "Boat1Spot", "PondNav")
    fBoat1Way = 0
    iBoat1Legs = 0
    fBoat1X, _, fBoat1Z = game.get_object_pos("Boat1")
    Level2_After(0.5, "Level2_Boat1Leg")
end

function Level2_Boat1Leg()
    local x, _, z = game.get_object_pos("Boat1")
    local dx, dz = x - fBoat1X, z - fBoat1Z
    fBoat1Way = fBoat1Way + (dx * dx + dz * dz) ^ 0.5
    fBoat1X, fBoat1Z = x, z
    iBoat1Legs = iBoat1Legs + 1
    if iBoat1Legs < 10 then
        Level2_After(0.5, "Level2_Boat1Leg")
        return
    end
    print(string.format("Level2.stream: Boat1 moved %.1f m", fBoat1Way))
    game.teleport_to_pos("Boat1", x, 1.25, z)
    Level2_After(0.3, "Level2_Boat1Hangs")
end

function Level2_Boat1Hangs()
    local x, _, z = game.get_object_pos("Boat1")
    local dx, dz = x - fBoat1X, z - fBoat1Z
    print(string.format("Level2.stream: Boat1 moved %.1f m", (dx * dx + dz * dz) ^ 0.5))
end

-- Zeth stands 25 m south of the Gate, where the pop-up "Turret1" stands,
-- and 25 m behind Tank1, which faces west; both stand against Zeth: the
-- turret rises and fires, Tank1 turns its turret (its limits keep it to the
-- rear) and fires, and its machine gun, slower to turn, spins up once it
-- bears. Four boxes about Zeth show where the shells burst.
function Scene_tank_fire()
    game.teleport_to_object("Zeth", "TankFireView")
    qex.spawn_car("TankType", "Tank1", "Tank1FireSpot")
    qex.spawn_car("TurretType", "Turret1", "Turret1Spot")
    game.trigger_object("Tank1", "UserEnable")
    game.trigger_object("Turret1", "UserEnable")
    for i = 1, 4 do
        game.trigger_object("TankFireBox" .. i .. "Spot", "UserEnable")
    end
end

-- Sedan1 of "SedanType" drives round "RoadNav" (one way) from Sedan1Spot, facing its way
-- north; Local1 steps onto the road just ahead of it. Zeth stands 8 m west of
-- the road's far leg, facing "RoadMarker" across it. Each time the sedan
-- crosses the marker is told; on its second way out it is killed.
function Scene_sedan_road()
    game.teleport_to_object("Zeth", "RoadWatch")
    -- Placed switched off: no other story's physics meets it.
    game.trigger_object("RoadMarker", "UserEnable")
    game.register_for_object_event("RoadMarker", "CTriggerZone", "Enter", "Level2_RoadMarkerEnter")
    game.register_for_object_event("RoadMarker", "CTriggerZone", "Leave", "Level2_RoadMarkerLeave")
    qex.spawn_car("SedanType", "Sedan1", "Sedan1Spot")
    qex.set_navigation_mesh("Sedan1", "RoadNav")
    game.trigger_object("Local1", "UserEnable")
    game.teleport_to_pos("Local1", -10.3, 0, 3.5)
    game.trigger_object("Sedan1", "UserEnable")
    iSedan1Laps = 0
end

-- Sedan1 drives round "RoadNav" as in sedan_road, but with nobody in its
-- way, setting off half a second in; seven seconds in, once it has driven off
-- the road's near side, the traffic light "Light1" there is switched on. Its
-- green lies along the road for five seconds, then across it for five: the
-- sedan, coming round on red, is held at the light until the road's green
-- comes back.
function Scene_sedan_light()
    game.teleport_to_object("Zeth", "RoadWatch")
    Level2_After(0.5, "Level2_StartSedan1")
    Level2_After(7, "Level2_Light1On")
end

function Level2_StartSedan1()
    Level2_StartVehicle("SedanType", "Sedan1", "Sedan1Spot", "RoadNav")
end

function Level2_Light1On()
    game.trigger_object("Light1", "UserEnable")
    print("Level2.stream: Light1 switched on")
end

function Level2_RoadMarkerEnter(zone, other)
    print("Level2.stream: " .. game.get_object_name(other) .. " entered " .. game.get_object_name(zone)
          .. ", " .. game.trigger_zone_count_objects(zone) .. " inside")
end

function Level2_RoadMarkerLeave(zone, other)
    local name = game.get_object_name(other)
    print("Level2.stream: " .. name .. " left " .. game.get_object_name(zone)
          .. ", " .. game.trigger_zone_count_objects(zone) .. " inside")
    if name ~= "Sedan1" then
        return
    end
    iSedan1Laps = iSedan1Laps + 1
    if iSedan1Laps == 2 then
        qex.kill_gameoid("Sedan1")
    end
end

-- Every popup hint that leaves the screen, and every one the game needs not
-- show, ends here: the word ("completed", "timed" or "supressed") goes to the
-- log only, never to the player's screen.
function GBL_HintCompleted(name, word)
    print("Level2.stream: GBL_HintCompleted " .. name .. " " .. word)
end

-- Zeth stands 6 m south of GorboPad1, in line with the mech's entry zone 2 m
-- west of the pad's centre, and calls the mech there; the jump hint shows at
-- once, and the entry hint waits for Zeth in the entry zone.
-- The level's hints are placed switched off, so no other story meets them.
function Scene_hints()
    for _, name in ipairs({"HintJump", "HintMechEnter"}) do
        game.trigger_object(name, "UserEnable")
    end
    qex.set_switch_to_biggorbo_allowed(true)
    local x, y, z = game.get_object_pos("GorboPad1")
    game.teleport_to_pos("Zeth", x - 2, y, z - 5.66)
    qex.summon_gorbo_to_landing_zone()
    Level2_After(0.1, "Level2_ShowJumpHint")
end

-- The enable is applied at the end of the frame: the hint is asked for a frame later.
function Level2_ShowJumpHint()
    qex.trigger_hint("HintJump")
end

-- The saucer stands landed on UFOPad1 and player 0 is put in it, and the
-- climb hint is asked for; four and a half seconds later, its weapon menu
-- closed, the script puts player 0 in the mech on GorboPad1, where the
-- heat-beam hint waits for the heat beam. The mech's entry does not complete
-- the solo story.
function Scene_weapon_rings()
    bMechWalkScene = true
    for _, name in ipairs({"HintClimb", "HintHeatBeam"}) do
        game.trigger_object(name, "UserEnable")
    end
    game.teleport_to_object("Zeth", "UFOPad1")
    qex.move_ufo_to_landing_zone("UFOPad1")
    qex.set_avatar(1)
    Level2_After(0.1, "Level2_ShowClimbHint")
    Level2_After(4.5, "Level2_WeaponRingsMech")
end

-- The enable is applied at the end of the frame: the hint is asked for a frame later.
function Level2_ShowClimbHint()
    qex.trigger_hint("HintClimb")
end

function Level2_WeaponRingsMech()
    game.teleport_to_object("Gorbo", "GorboPad1")
    qex.set_avatar(2)
end
