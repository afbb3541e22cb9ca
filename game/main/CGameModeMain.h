#pragma once
// The main game mode: runs the game's actors in the simulation ticks.
#include "framework/state/CGameMode.h"

#include <cstddef>

#include "framework/object/PlaceableClass.h"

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
    // The sun measures and draws for the view being drawn.
    void PerCameraPreRender(int view, Qorv::Camera* camera) override;
    void Render() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    QORV_CLASS_PROPERTY_LIST(CGameModeMain)

    // The current main game mode, or null.
    static CGameModeMain* spMain;

    float mfWaterHeight = -80.0f; // "Water Height": the sea level

private:
    // Gravity from the level's "WorldParams" and the spatial grid over the physics world.
    void _setUpWorld();

    CPickupManager* mpPickupManager;
};
