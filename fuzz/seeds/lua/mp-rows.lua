function GBL_SetUpLevel()
    local long = string.rep("R", 80)
    local nan = 0 / 0
    for _, f in pairs(mp) do
        pcall(f)
        pcall(f, nil, nil)
        pcall(f, {}, true)
        pcall(f, nan, nan)
        pcall(f, 1e30, 'Spot')
        pcall(f, -1e30, 'Spot')
        pcall(f, long, 3)
        pcall(f, stale, stale)
        pcall(f, 'Helper', 'Spot')
    end
    mp.set_end_of_round_callback(long)
    mp.start_round()
    mp.force_end_of_round(2)
end
