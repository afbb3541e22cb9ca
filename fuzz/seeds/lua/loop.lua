function GBL_SetUpLevel()
    local n = 0
    while n < 1000 do n = n + 1 end
end
