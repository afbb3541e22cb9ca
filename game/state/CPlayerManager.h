#pragma once
// The owner of all players of a game: smiNumPlayers in all, of which the
// machine's own (the local mask's bits) are local players. It makes them when
// the main game mode initialises, fans the mode's phases out to them in list
// order, and deletes them when the mode de-initialises. It also owns the two
// shared cameras at ids 0 (a locatable camera that scripts and cutscenes
// move) and 1 (a look-at camera), and makes the game HUD for the local
// players.
//
// The lists and GetLocalPlayer are defined in state/CPlayerManagerData.cpp,
// as every room reads them; the rest with the players.
#include "game/state/CPlayer.h"

class CCameraLocatable;
class CCameraLookat;
class CLocalPlayer;

class CPlayerManager
{
public:
    static constexpr int kMaxPlayers = 2;
    static constexpr int kMaxLocalPlayers = 2;
    static constexpr unsigned int kSharedLocatableCameraId = 0;
    static constexpr unsigned int kSharedLookatCameraId = 1;

    static void Init(int numPlayers, unsigned int localMask);
    static void Shutdown();
    // Local player 0 gets the mode, every other local player the alien.
    static void SetStartingAvatars(CPlayer::EAvatarMode mode);
    static void SystemTickUpdate();
    static void GameSimTickUpdate(float dt);
    static void GameRunUpdate(float dt);
    static void BeginSuspendGameplay();
    static void EndSuspendGameplay();
    static void BeginCutscene();
    static void EndCutscene();

    // Local player i, or null.
    static CLocalPlayer* GetLocalPlayer(int index);
    static CCameraLocatable* GetSharedLocatableCamera() { return spLocatableCamera; }
    static CCameraLookat* GetSharedLookatCamera() { return spLookatCamera; }

    static CPlayer* smapPlayerList[kMaxPlayers];
    static CLocalPlayer* smapLocalPlayerList[kMaxLocalPlayers];
    static int smiNumPlayers;
    static int smiNumLocalPlayers;

private:
    static void _createSharedCameras();
    static void _destroySharedCameras();

    static CCameraLocatable* spLocatableCamera;
    static CCameraLookat* spLookatCamera;
};
