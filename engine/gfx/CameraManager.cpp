#include "engine/gfx/CameraManager.h"

unsigned int CameraManager::suMaxCameras = 0;

void CameraManager::Init(unsigned int maxCameras)
{
    suMaxCameras = maxCameras;
}

void CameraManager::ManageCameras(float)
{
}
