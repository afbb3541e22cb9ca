-- Second level of the demo disc.
function GBL_SetUpLevel()
    local s, c = core.math_sin_cos(90)
    print("Level2.stream: GBL_SetUpLevel, sin 90 =", core.math_floor(s + 0.5))
end
