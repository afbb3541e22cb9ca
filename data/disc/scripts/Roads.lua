-- The roads level: the second level with placed vehicles of its own. Loaded
-- after Level2.lua into the same state, so Level2's helpers serve here too.

-- road_rules: the sedan placed at RoadSedanSpot (Sedan1) drives round
-- "RoadNav" from half a second in, and nine seconds in Light1 on the road's
-- near side is switched on, so the sedan, coming round on red, is held there
-- until the road's green comes back. Police1, placed at Police1Spot, drives
-- fast up and down "SpurMesh" north-west of the road with its siren on; ten
-- seconds in the script lets its two officers out. Van2 stands disabled at
-- Van2Spot east of the road until Zeth, walking towards it from VanWatch
-- (27 m west of it, just inside the arena's west wall), comes within its 25 m
-- fade distance. View 0 looks from south of the road over the light to the
-- spur, both out of sight of Zeth's own camera by the west wall.
function Scene_road_rules()
    game.teleport_to_object("Zeth", "VanWatch")
    game.teleport_to_pos("CameraPlayerLocatable", -15, 5.5, -12)
    game.set_object_rot("CameraPlayerLocatable", -12, 12, 0)
    game.view_handoff_camera(0, 0, 0)
    game.trigger_object("Police1Spot", "UserEnable")
    game.register_for_object_event("Police1", "CGameOidAICar", "Dropoff", "Roads_PoliceDropoff")
    game.register_for_object_event("Police1", "CGameOidAICar", "DropoffFinish", "Roads_PoliceDropoffFinish")
    Level2_After(0.5, "Roads_StartSedan1")
    Level2_After(9, "Roads_Light1On")
    Level2_After(10, "Roads_PoliceStop")
end

function Roads_StartSedan1()
    game.trigger_object("RoadSedanSpot", "UserEnable")
end

function Roads_PoliceStop()
    qex.dropoff_passengers("Police1")
end

function Roads_PoliceDropoff(car, person)
    print("Roads.stream: " .. game.get_object_name(car) .. " let out a passenger")
end

function Roads_PoliceDropoffFinish(car)
    print("Roads.stream: " .. game.get_object_name(car) .. " drop-off finished")
end

function Roads_Light1On()
    game.trigger_object("Light1", "UserEnable")
    print("Roads.stream: Light1 switched on")
end
