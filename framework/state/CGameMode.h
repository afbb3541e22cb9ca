#pragma once
// The kind of game a level plays, driven by the frame loop. A level stream
// creates one game mode; its constructor makes it the current one.
#include "framework/state/GameState.h"

namespace Qorv {
class Camera;
}

class CGameMode
{
public:
    // Never left current once gone: the frame loop and cutscenes reach the
    // mode through GameState.
    virtual ~CGameMode()
    {
        if (GameState::GetGameMode() == this)
            GameState::SetGameMode(nullptr);
    }
    virtual bool Link() { return false; } // the result is not used
    virtual void Init() {}
    virtual void DeInit() {}
    virtual void PreRender() {}
    virtual void PerCameraPreRender(int view, Qorv::Camera* camera) {}
    virtual void Render() {}
    virtual void SystemTickUpdate() {}
    virtual void PreCollideUpdate(float dt) {}
    virtual void PostCollideUpdate(float dt) {}
    virtual void GameRunUpdate(float runTime) {}
    virtual void PostObjectInit() {}
    virtual void BeginSuspendGameplay() {}
    virtual void EndSuspendGameplay() {}
    virtual void BeginCutscene() {}
    virtual void EndCutscene() {}
    virtual void EnteringPauseMode() {}
    virtual void ExitingPauseMode() {}
    virtual void EnteringSimPauseMode() {}
    virtual void ExitingSimPauseMode() {}
};
