#include "framework/visual/DynamicShadowManager.h"

int DynamicShadowManager::siMaxShadows = 0;
int DynamicShadowManager::siMaxHighDetail = 0;

void DynamicShadowManager::Initialize(int casters, int highDetail)
{
    siMaxShadows = casters;
    siMaxHighDetail = highDetail;
}

void DynamicShadowManager::Update()
{}
