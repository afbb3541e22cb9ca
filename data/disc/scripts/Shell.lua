-- Front-end script of the demo disc, shared by the wide and standard shell
-- streams (each names itself in kShellStream). The menu "FrontEndMenu" starts
-- on page "Main" (Play, Options, Solo and Versus, with Load and New beside
-- them); with a saved game in slot 1 it shows "MainContinue" instead, which
-- adds Continue. Nobody pressing anything for thirty seconds plays, and the
-- first press stops the attract timer, leaving the player on the menu. With
-- nobody at the keys (game.is_attended() false: a headless run, or input
-- played from a file) three seconds do, so the demo goes on to the second
-- level. A scene (game.get_scene_name() not "") waits for its own presses:
-- only a Scene_ function that wants the attract timer starts it.
kAttractSeconds = 30
kUnattendedAttractSeconds = 3
kMusicStep = 10 -- volume_music units per block of the music slider
kMusicBlocks = 10 -- the slider's blocks
kNewGameSlot = 2 -- New starts its game here, leaving the demo's slot 1 alone

local chosen = false
local attractPresses = nil -- the menus' command count as the attract timer started

local function say(text)
    print(kShellStream .. ": " .. text)
end

function GBL_SetUpLevel()
    say("GBL_SetUpLevel")
    if game.get_scene_name() == "" then
        FrontEnd_StartAttract()
    end
end

function FrontEnd_StartAttract()
    attractPresses = game.shell_command_count()
    local attract = game.new_timer()
    game.set_timer_script(attract, "FrontEnd_Attract")
    game.start_timer(attract, game.is_attended() and kAttractSeconds or kUnattendedAttractSeconds)
end

-- Any press on a menu since the timer started has stopped it.
function FrontEnd_Attract()
    if game.shell_command_count() ~= attractPresses then
        say("attract timer stopped by a press")
        return
    end
    FrontEnd_Play()
end

-- Main's entry commands: a saved game offers Continue.
function FrontEnd_OnMain()
    if qex.save_slot_in_use(1) then
        game.shell_gotopage("MainContinue")
    end
end

-- Play: the save files are set up on the first run (five empty slots and the
-- banner), the demo's settings are read (the front end left one player), and
-- the second level is asked for. Taken once, however it was chosen.
function FrontEnd_Play()
    if chosen then
        return
    end
    chosen = true
    say("Play")
    qex.construct_or_confirm_save_state()
    game.load_ini_file("demo.ini")
    game.load_level("Level2.stream")
end

-- Solo: the second level with one player, whose settings ("demo_solo.ini")
-- the level's script recognises to play its one-player story.
function FrontEnd_Solo()
    if chosen then
        return
    end
    chosen = true
    say("Solo")
    qex.construct_or_confirm_save_state()
    game.load_ini_file("demo_solo.ini")
    game.load_level("Level2.stream")
end

-- Versus: the two players' capture match on a stream of its own, with the
-- demo's two-player settings; the mission manager starts "MP_Capture" there.
function FrontEnd_Versus()
    if chosen then
        return
    end
    chosen = true
    say("Versus")
    qex.construct_or_confirm_save_state()
    game.load_ini_file("demo.ini")
    qex.load_stream_with_mission("Versus.stream", "MP_Capture")
end

-- Continue: the game saved in slot 1 starts on its map.
function FrontEnd_Continue()
    if chosen then
        return
    end
    chosen = true
    say("Continue")
    qex.construct_or_confirm_save_state()
    game.load_ini_file("demo.ini")
    game.wii_load(1)
end

-- The stick steps the music slider as the +Control Pad does, round at either end.
function FrontEnd_MusicStep(by)
    local blocks = game.get_shell_integer("volume_music") / kMusicStep + by
    if blocks > kMusicBlocks then
        blocks = 1
    elseif blocks < 1 then
        blocks = kMusicBlocks
    end
    game.set_shell_integer("volume_music", blocks * kMusicStep)
end

function FrontEnd_MusicLeft()
    FrontEnd_MusicStep(-1)
end

function FrontEnd_MusicRight()
    FrontEnd_MusicStep(1)
end

-- Leaving Options reports the music volume in slider blocks.
function FrontEnd_OptionsBack()
    say(string.format("volume_music %d", game.get_shell_integer("volume_music") / kMusicStep))
end

-- Load: the five save slots listed on their own page, the first one lit
-- (B goes back).
function FrontEnd_Load()
    say("Load")
    qex.wii_setup_slot_text()
    game.shell_gotopage("Load")
end

-- A on a slot's row: a saved game there starts on its map, as Continue does
-- for slot 1; a free slot holds nothing to load.
function FrontEnd_LoadSlot(slot)
    if chosen or not qex.save_slot_in_use(slot) then
        return
    end
    chosen = true
    say(string.format("Load slot %d", slot))
    qex.construct_or_confirm_save_state()
    game.load_ini_file("demo.ini")
    game.wii_load(slot)
end

function FrontEnd_LoadSlot1() FrontEnd_LoadSlot(1) end
function FrontEnd_LoadSlot2() FrontEnd_LoadSlot(2) end
function FrontEnd_LoadSlot3() FrontEnd_LoadSlot(3) end
function FrontEnd_LoadSlot4() FrontEnd_LoadSlot(4) end
function FrontEnd_LoadSlot5() FrontEnd_LoadSlot(5) end

-- New: a new game on kNewGameSlot, asking first when the slot holds a game.
-- The slot table is listed again here, as the check reads it.
function FrontEnd_New()
    if chosen then
        return
    end
    say("New")
    qex.construct_or_confirm_save_state()
    qex.wii_setup_slot_text()
    qex.wii_confirm_on_overwrite(kNewGameSlot, "FrontEnd_NewGame()")
end

-- The confirmed new game: a clean save in the slot, the opening movie, then
-- the first map.
function FrontEnd_NewGame()
    if chosen then
        return
    end
    chosen = true
    say(string.format("New game on slot %d", kNewGameSlot))
    game.load_ini_file("demo.ini")
    qex.wii_new_on_slot(kNewGameSlot, "Main")
end

-- Scenes: shell

-- The menu on Main, waiting for remote 0.
function Scene_frontend()
    say("the menu waits")
end

function Scene_frontend_solo()
    say("the menu waits")
end

function Scene_frontend_stick()
    say("the menu waits")
end

-- A game saved in slot 1 (on the front end, so its map is the first one),
-- then Main again, which offers Continue for it.
function FrontEnd_SaveToSlotOne()
    qex.construct_or_confirm_save_state()
    game.wii_save(1)
    game.shell_gotopage("Main")
end

function Scene_continue()
    FrontEnd_SaveToSlotOne()
end

-- Load and New on a save directory whose slot 1 holds a game; the attract
-- timer runs, and the press that opens Load stops it.
function Scene_slots()
    FrontEnd_SaveToSlotOne()
    FrontEnd_StartAttract()
end

-- The capture match, as Versus on Main starts it: from a timer, as a level
-- asked for while the front end is still being set up would be dropped.
function Scene_versus()
    local versus = game.new_timer()
    game.set_timer_script(versus, "FrontEnd_Versus")
    game.start_timer(versus, 0)
end

-- Extras: the statistics and the unlockables, each an arrow list; back
-- reports what the page holds.
function FrontEnd_StatsBack()
    say(string.format("stats back, %d rows", game.get_shell_integer("scroll_field_height") / 24))
end

function FrontEnd_UnlockablesBack()
    say(string.format("unlockables back, %d rows", game.get_shell_integer("scroll_field_height") / 24))
end

-- A on an unlockable's row: the list has switched it already.
function FrontEnd_UnlockableAccept()
    for u = 0, 21 do
        local unlocked, on = qex.inventorymanager_get_unlockable(u)
        if unlocked and on then
            say(string.format("unlockable %d unlocked, on", u))
        end
    end
end

-- Multiplayer: the level list steps "level_select" (0-9); A hosts it.
kMultiplayerLevels = 10

function FrontEnd_LevelStep(by)
    local level = (game.get_shell_integer("level_select") + by) % kMultiplayerLevels
    game.set_shell_integer("level_select", level)
end

function FrontEnd_LevelDown()
    FrontEnd_LevelStep(1)
end

function FrontEnd_LevelUp()
    FrontEnd_LevelStep(-1)
end

function FrontEnd_Host()
    qex.lobby_on_server_choose_level()
    say(string.format("hosting level %d", game.get_shell_integer("level_select")))
end

function FrontEnd_StartReady()
    say("start button ready")
end

function FrontEnd_MultiplayerBack()
    say(string.format("multiplayer back, level %d", game.get_shell_integer("level_select")))
    qex.lobby_on_exit()
end

function FrontEnd_Browse()
    qex.lobby_available_games_page_enter()
end

function FrontEnd_Join()
    qex.lobby_on_client_choose_join()
end

function FrontEnd_GamesBack()
    say("games back")
end

-- The attract timer runs: the first press, before it ends, stops it.
-- The shrink ray switched on among the unlockables by its code, then Solo:
-- the second level sets the rest up (Level2_ShrinkRayView).
function Scene_shrink_ray()
    say("the menu waits")
end

function Scene_front_extras()
    say("the menu waits")
    FrontEnd_StartAttract()
end
