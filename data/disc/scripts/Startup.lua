-- Start-up level script of the demo disc: a one-frame splash clip, the intro
-- cutscene and the welcome conversation with subtitles, and only then the
-- boot movies and the front end, asked for once the screen has faded to
-- black after the conversation (the front end fades in from black). A timer
-- started at set-up plays the cutscene at the first tick, and the clip then
-- holds the simulation (and with it the cutscene) until it ends. The
-- cutscene lasts under one 33 ms tick; each subtitle line shows for a second
-- and a half in the bordered "SubtitleWindow", long enough to be read. A
-- level request made while a level loads is dropped, so none is made from
-- the set-up callback itself.
-- A scene (game.get_scene_name() not "") gets the common set-up only: its
-- own Scene_ function tells its story, and the front end is not asked for
-- unless that function wants it (bSceneWantsShell).
bSceneWantsShell = false

function GBL_SetUpLevel()
    print("Startup.stream: GBL_SetUpLevel")
    local story = game.get_scene_name() == ""
    -- The game starts with subtitles off; the demo shows them.
    game.conversation_subtitles_enable(true)
    if story then
        local cutsceneTimer = game.new_timer()
        game.set_timer_script(cutsceneTimer, "Startup_PlayCutscene")
        game.start_timer(cutsceneTimer, 0)
    end
    game.set_conversation_line_times("DemoWelcome", 1.5, 1.5)
    game.set_conversation_line_script("DemoWelcome", "Startup_ConversationLine")
    if story then
        print("Startup.stream: queueing video splash")
        game.queue_video("splash", -1, "Startup_VideoDone")
    end
end

-- The welcome conversation and its subtitles, without the splash and the
-- cutscene before it; the screen fades to black after it, and the scene
-- stays there.
function Scene_subtitles()
    print("Startup.stream: conversation DemoWelcome line 1")
    game.play_conversation("DemoWelcome")
end

-- The five boot movies and then the front end, as the story ends; the
-- input presses A in them to skip what may be skipped.
function Scene_startup()
    qex.shell_flow_init()
end

function Startup_VideoDone()
    print("Startup.stream: video splash done")
end

function Startup_PlayCutscene()
    print("Startup.stream: playing cutscene Intro")
    game.cutscene_play("Intro")
end

function OnCutscene__Intro__Init()
    print("Intro cutscene: start")
end

function OnCutscene__Intro__title__1()
    print("Intro cutscene: title")
end

function OnCutscene__Intro__boom__2()
    print("Intro cutscene: boom")
end

function OnCutscene__Intro__End()
    print("Intro cutscene: end")
    print("Startup.stream: conversation DemoWelcome line 1")
    game.play_conversation("DemoWelcome")
end

function Startup_ConversationLine(name)
    print("Startup.stream: conversation " .. name .. " line " .. game.get_current_conversation_line(name))
end

function Startup_ConversationDone()
    print("Startup.stream: conversation DemoWelcome done")
    game.fullscreen_fade_to(0.5, 0, 0, 0, 255, "Startup_FadedOut")
end

function Startup_FadedOut()
    print("Startup.stream: faded to black")
    if game.get_scene_name() == "" or bSceneWantsShell then
        qex.shell_flow_init()
    end
end
