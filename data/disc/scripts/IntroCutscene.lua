-- Script of the demo disc's short cutscene: the cutscene calls these as it
-- starts, at its timed events and as it ends.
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
end
