/*
 * Has the current lighting strategy choose the world's lights and passes them to the light
 * manager, or turns lighting off when no strategy is enabled.
 */
#include "framework/visual/CLightingStrategy.h"

#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"

CRuntimeTypeInfo CLightingStrategy::s_ClassInfo("CLightingStrategy");
CLightingStrategy* CLightingStrategy::smpCurrent = nullptr;

CLightingStrategy::CLightingStrategy()
{
    // The first strategy stays current; one made later does not replace it.
    if (!smpCurrent)
        smpCurrent = this;
}

CLightingStrategy::~CLightingStrategy()
{
    if (smpCurrent == this)
        smpCurrent = nullptr;
}

void CLightingStrategy::FreeCurrent()
{
    CLightingStrategy* current = smpCurrent;
    // Cleared before the delete, so nothing can reach the strategy through smpCurrent while it is
    // being destroyed.
    smpCurrent = nullptr;
    delete current;
}

bool CLightingStrategy::SetupWorldLighting(Qorv::LightList& list)
{
    CLightingStrategy* strategy = smpCurrent;
    if (!strategy || !strategy->IsWorldLightingEnabled())
    {
        Qorv::LightManager::EnableLighting(false);
        return false;
    }
    // The list is refilled every frame, not added to.
    list.Clear();
    strategy->FindLightsForWorld(list);
    Qorv::LightManager::EnableLighting(true);
    Qorv::LightManager::SetupRenderState(&list);
    return true;
}
