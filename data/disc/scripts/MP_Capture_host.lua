-- MP_Capture, the host's half: a 20-second round in which each player scores
-- for the time they hold CapBeacon. The two aliens start either side of it;
-- the round starts once the start window is done, and at its end each
-- player hears the outcome and the mission completes (once, for the first
-- player told).

bCompleted = false

local function say(text)
    print("MP_Capture: " .. text)
end

mp.zeth_teleport_to_object(0, "Start1")
mp.zeth_teleport_to_object(1, "Start2")
mp.set_round_duration(20)
-- The split HUD's score texts and their labels stand hidden until a match
-- shows them.
game.trigger_object("ScoreLabel1", "UserEnable")
game.trigger_object("ScoreLabel2", "UserEnable")
game.trigger_object("ScoreText1", "UserEnable")
game.trigger_object("ScoreText2", "UserEnable")
mp.set_player_score_hud_text("ScoreText")
mp.set_end_of_round_callback("MP_RoundEnd")
qex.set_mission_report_start_state_done_callback("MP_StartWindowDone")
qex.mission_report_show_start()
say("host script loaded")

function MP_StartWindowDone()
    say("start window done, round of 20 s")
    mp.start_round()
end

-- The beacon's owners count from 1; -1 for nobody.
function MP_OnCapture(beacon, oldOwner, newOwner)
    say(string.format("MP_OnCapture %s %d %d", beacon, oldOwner, newOwner))
end

function MP_RoundEnd(player, outcome)
    say(string.format("MP_RoundEnd %d %d", player, outcome))
    if not bCompleted then
        bCompleted = true
        qex.mission_complete_current()
    end
end

function HOST_EndCurrentMission(result)
    say("HOST_EndCurrentMission " .. result)
end
