-- a level's set-up with its helpers
local counts = {}
function Count(name)
    counts[name] = (counts[name] or 0) + 1
    return counts[name]
end
function GBL_SetUpLevel()
    for i = 1, 10 do Count("tick" .. (i % 3)) end
    local parts = {}
    for word in string.gmatch("a b c", "%a+") do table.insert(parts, word) end
    return table.concat(parts, ",")
end
