function GBL_SetUpLevel()
    for _, library in ipairs({qex, game}) do
        for _, f in pairs(library) do
            if type(f) == 'function' then pcall(f, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30) end
        end
    end
end
