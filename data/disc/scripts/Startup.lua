-- Start-up level script of the demo disc.
function GBL_SetUpLevel()
end
