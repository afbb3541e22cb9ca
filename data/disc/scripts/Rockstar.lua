-- The rock star's stream: the second level with Rocky, its arena south-east
-- of the square. Loaded after Level2.lua into the same state.

-- Rocky comes with Zeth 20 m west of it and its two amplifier boxes behind
-- it, in reach of its solo's shock wave; 8 s in Zeth stands 6 m off, inside
-- the solo's range, and 16 s in 2.5 m off, inside the bash's.
function Scene_rockstar()
    game.teleport_to_object("Zeth", "RockyView20")
    game.trigger_object("RockyAmp1Spot", "UserEnable")
    game.trigger_object("RockyAmp2Spot", "UserEnable")
    game.trigger_object("RockySpot", "UserEnable")
    print("Rockstar.stream: Rocky comes")
    Level2_After(8, "Rockstar_ZethCloser")
    Level2_After(16, "Rockstar_ZethClose")
end

function Rockstar_ZethCloser()
    game.teleport_to_object("Zeth", "RockyView6")
    print("Rockstar.stream: Zeth 6 m from Rocky")
end

-- So close, the camera behind Zeth sees Zeth alone: view 0 looks at the two
-- from the side instead, through the shared locatable camera (0), 5 m south
-- of them at chest height.
function Rockstar_ZethClose()
    game.teleport_to_object("Zeth", "RockyView2")
    game.teleport_to_pos("CameraPlayerLocatable", 18.75, 1.6, -21)
    game.set_object_rot("CameraPlayerLocatable", 180, 0, 0)
    game.view_handoff_camera(0, 0, 0)
    print("Rockstar.stream: Zeth 2.5 m from Rocky")
end
