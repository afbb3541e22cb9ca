// The player list that every room reads; making the players and fanning the
// game mode's phases out to them stay with the players.
#include "game/state/CPlayerManager.h"

CPlayer* CPlayerManager::smapPlayerList[kMaxPlayers] = {};
CLocalPlayer* CPlayerManager::smapLocalPlayerList[kMaxLocalPlayers] = {};
int CPlayerManager::smiNumPlayers = 0;
int CPlayerManager::smiNumLocalPlayers = 0;
CCameraLocatable* CPlayerManager::spLocatableCamera = nullptr;
CCameraLookat* CPlayerManager::spLookatCamera = nullptr;

CLocalPlayer* CPlayerManager::GetLocalPlayer(int index)
{
    return index >= 0 && index < kMaxLocalPlayers ? smapLocalPlayerList[index] : nullptr;
}
