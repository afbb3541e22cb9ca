-- The special units' level: the second level with the boss tank, a scooter,
-- a torpedo and an exploding chicken of its own. Loaded after Level2.lua into
-- the same script state: what it defines here holds for this level only.

-- Every prop's death is told as on the second level, under this level's name.
function GBL_OnPropDeath(prop, kind, damage)
    print(string.format("Units.stream: %s died, %s, %s", game.get_object_name(prop), kind, damage))
end

-- The scooter's rider has thrown.
function GBL_OnScooterDoneThrowing(scooter)
    print("Units.stream: GBL_OnScooterDoneThrowing " .. game.get_object_name(scooter))
end

-- Zeth stands 15 m east of Ravek1 (Tank1's spot), looking at it. Ravek1 of
-- "RavekType" faces Zeth and stands against it, charging every shot for a
-- second with its 4000 Hz charge loop; Scooter1 drives the road round the
-- plaza ("RoadNav"); Torpedo1 runs east across the Pond for its 3 m range;
-- Chicken1 stands west of the stage, between two boxes, beeping every half
-- second until its 4 s wick burns down. Six seconds in the scooter's rider
-- throws.
function Scene_special_units()
    game.teleport_to_object("Zeth", "UnitsView")
    qex.spawn_car("RavekType", "Ravek1", "Ravek1Spot")
    qex.spawn_car("ScooterType", "Scooter1", "Scooter1Spot")
    qex.set_navigation_mesh("Scooter1", "RoadNav")
    qex.spawn_car("TorpedoType", "Torpedo1", "Torpedo1Spot")
    qex.spawn_car("ChickenType", "Chicken1", "Chicken1Spot")
    for i = 1, 3 do
        game.trigger_object("UnitsBox" .. i .. "Spot", "UserEnable")
    end
    -- Zeth stands still where it was put: the boxes about it stand from now.
    qex.spawn_all_in_outer_radius()
    for _, unit in ipairs({"Ravek1", "Scooter1", "Torpedo1", "Chicken1"}) do
        game.trigger_object(unit, "UserEnable")
    end
    Level2_After(6, "Units_ScooterThrows")
end

function Units_ScooterThrows()
    qex.scooter_play_throw_anim("Scooter1")
end
