/*
 * Keeps a sprite limit for each HUD layer in one shared instance; the other steps have empty
 * bodies.
 */
#include "framework/CHudManager.h"

void CHudManager::Init()
{
}

CHudManager& CHudManager::Instance()
{
    static CHudManager sInstance;
    return sInstance;
}

void CHudManager::InitializeHud(EHudLayer layer, unsigned int maxSprites)
{
    // Layers 0 and 1 are stored; a higher value is ignored.
    if (layer < kNumLayers)
        mauMaxSprites[layer] = maxSprites;
}

void CHudManager::Update()
{
}

void CHudManager::Render(EHudLayer)
{
}

void CHudManager::Start()
{
}

void CHudManager::Stop()
{
}
