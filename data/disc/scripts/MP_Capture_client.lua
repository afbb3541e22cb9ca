-- MP_Capture, the client's half: it only hears how the mission ended.

function CLIENT_EndCurrentMission(result)
    print("MP_Capture: CLIENT_EndCurrentMission " .. result)
end
