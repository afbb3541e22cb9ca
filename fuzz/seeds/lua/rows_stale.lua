function GBL_SetUpLevel()
    for _, library in ipairs({qex, game}) do
        for _, f in pairs(library) do
            if type(f) == 'function' then pcall(f, stale, stale, stale, stale, stale, stale, stale, stale, stale, stale, stale, stale) end
        end
    end
end
