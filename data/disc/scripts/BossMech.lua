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

-- Player 0 is put in the mech on GorboPad1 facing BossSpot, and the boss is
-- enabled there: its stone shield stands about it. The mech is moved once
-- player 0 is in it, so that it keeps BossMechPad's heading. The entry
-- completes nothing.
function Scene_boss_shield()
    bMechWalkScene = true
    game.register_for_object_event("FreeZone", "CTriggerZone", "Enter", "BossMech_FreeZoneEnter")
    qex.set_avatar(2)
    game.teleport_to_object("Gorbo", "BossMechPad")
    game.trigger_object("BossSpot", "UserEnable")
end
