/*
 * Defines the shared session flags, which start as no multiplayer game and free to advance.
 */
#include "framework/NetGame.h"

bool NetGame::sbInMultiplayerGame = false;
bool NetGame::sbCanAdvance = true;

void NetGame::Init(const char*, unsigned int)
{
}

void NetGame::Update(float)
{
}

void NetGame::PerTickUpdate()
{
}

void NetGame::SetPause(bool)
{
}

void NetGame::Flush()
{
}

void NetGame::QueueLeaveGame()
{
}
