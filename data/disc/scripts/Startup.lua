-- Start-up level script of the demo disc. Once the level is set up, a timer
-- asks for the second level (a request made while a level loads is dropped,
-- so it cannot be made from the set-up callback itself).
function GBL_SetUpLevel()
    print("Startup.stream: GBL_SetUpLevel")
    local timer = game.new_timer()
    game.set_timer_script(timer, "Startup_LoadNextLevel")
    game.start_timer(timer, 0)
end

function Startup_LoadNextLevel()
    print("Startup.stream: requesting Level2.stream")
    game.load_level("Level2.stream")
end
