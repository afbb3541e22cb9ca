#pragma once
// The game mode of front-end streams: a view and a null camera for the menus,
// the update manager's pre-collide pass, and the game's shell start.
#include "framework/object/PlaceableClass.h"
#include "framework/state/CGameMode.h"

class CCamera;
class CView;

class CGameModeShell : public CGameMode
{
public:
    // Makes itself the current game mode and the current front-end mode.
    CGameModeShell();
    ~CGameModeShell() override;

    QORV_CLASS_PROPERTY_LIST(CGameModeShell)

    bool Link() override;
    void Init() override;
    void Render() override {}
    void SystemTickUpdate() override {}
    void PreCollideUpdate(float dt) override;
    void EnteringPauseMode() override;
    void ExitingPauseMode() override;
    virtual void Shutdown();
    virtual void PreGameSimTickUpdate(float) {}
    virtual void GameSimTickUpdate(float) {}

    void* GetMenu() const { return mpMenu; }
    static CGameModeShell* GetCurrent() { return spCurrent; }

private:
    void* mpMenu = nullptr; // "Menu", resolved at link
    CView* mpView = nullptr;
    CCamera* mpCamera = nullptr;

    static CGameModeShell* spCurrent;
};
