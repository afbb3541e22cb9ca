#include "engine/gfx/ViewManager.h"

unsigned int ViewManager::suMaxViews = 0;

void ViewManager::Init(unsigned int maxViews)
{
    suMaxViews = maxViews;
}

void ViewManager::ManageViews(float)
{
}
