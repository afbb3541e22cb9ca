function GBL_SetUpLevel()
    for _, library in ipairs({qex, game}) do
        for _, f in pairs(library) do
            if type(f) == 'function' then pcall(f, {}, true, {1, 'x'}, print, {}, false, {}, true, {}, {}, {}, {}) end
        end
    end
end
