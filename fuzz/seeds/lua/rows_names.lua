function GBL_SetUpLevel()
    for _, library in ipairs({qex, game}) do
        for _, f in pairs(library) do
            if type(f) == 'function' then pcall(f, 'Helper', 'Spot', 'Helper', 'Nobody', 'Helper', 'Spot', 'Helper', 'Spot', 'Helper', 'Spot', 'Helper', 'Spot') end
        end
    end
end
