-- The open-world maps of the demo disc are stand-ins: a level that a loaded
-- save can start in, with nothing in it yet.
function GBL_SetUpLevel()
    print("Map: GBL_SetUpLevel")
end
