-- ClearTheSquare, the client's half: it only hears how the mission ended.

function CLIENT_EndCurrentMission(result)
    print("ClearTheSquare: CLIENT_EndCurrentMission " .. result)
end
