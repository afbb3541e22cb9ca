#include "framework/visual/DynamicShadowManager.h"

int DynamicShadowManager::siMaxShadows = 0;
int DynamicShadowManager::siMaxHighDetail = 0;
Qorv::Vector3 DynamicShadowManager::sLightDirection(0.0f, -0.70710677f, -0.70710677f);

void DynamicShadowManager::Initialize(int casters, int highDetail)
{
    siMaxShadows = casters;
    siMaxHighDetail = highDetail;
}

void DynamicShadowManager::Update()
{}
