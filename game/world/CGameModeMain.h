#pragma once
// The main game mode: runs the game's actors in the simulation ticks.
#include "framework/main/CGameMode.h"

#include <cstddef>

class CPickupManager;

class CGameModeMain : public CGameMode
{
public:
    CGameModeMain();
    ~CGameModeMain() override;
    void Init() override;
    void DeInit() override;
    void EnteringPauseMode() override;
    void ExitingPauseMode() override;
    void PreCollideUpdate(float dt) override;
    void PostCollideUpdate(float dt) override;
    // Moves listener 0 to view 0's camera.
    void GameRunUpdate(float runTime) override;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    CPickupManager* mpPickupManager;
};
