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

function Rockstar_ZethClose()
    game.teleport_to_object("Zeth", "RockyView2")
    print("Rockstar.stream: Zeth 2.5 m from Rocky")
end
