/*
 * The view fade calls have empty bodies, so they change nothing.
 */
#include "engine/gfx/ViewFadeManager.h"

void ViewFadeManager::Init()
{
}

void ViewFadeManager::Update(float)
{
}

void ViewFadeManager::Render()
{
}

void ViewFadeManager::Flush()
{
}
