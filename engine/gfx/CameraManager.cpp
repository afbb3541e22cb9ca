/*
 * Keeps a table of camera pointers indexed by number. Init allocates the table and sets its size;
 * the other calls check their index against that size, so nothing can be registered before Init.
 */
#include "engine/gfx/CameraManager.h"

#include "engine/core/Memory.h"

#include <cstdio>
#include <cstring>

unsigned int CameraManager::suMaxCameras = 0;
CCamera** CameraManager::sapCameras = nullptr;

void CameraManager::Init(unsigned int maxCameras)
{
    // A repeated Init drops the old table but not the cameras in it, so they must be registered
    // again.
    Qorv::Memory::Free(sapCameras);
    sapCameras =
        static_cast<CCamera**>(Qorv::Memory::Malloc(sizeof(CCamera*) * maxCameras, &Qorv::Memory::DefaultToken));
    // After a failed allocation the size is 0, so later calls refuse each index instead of
    // reaching a null table.
    suMaxCameras = sapCameras ? maxCameras : 0;
    if (sapCameras)
        std::memset(sapCameras, 0, sizeof(CCamera*) * maxCameras);
}

void CameraManager::ManageCameras(float)
{
}

bool CameraManager::RegisterCamera(unsigned int index, CCamera* camera)
{
    if (index >= suMaxCameras)
    {
        std::fprintf(stderr, "CameraManager: camera %u is beyond the %u cameras\n", index, suMaxCameras);
        return false;
    }
    sapCameras[index] = camera;
    return true;
}

void CameraManager::UnregisterCamera(unsigned int index)
{
    if (index < suMaxCameras)
        sapCameras[index] = nullptr;
}

CCamera* CameraManager::GetCamera(unsigned int index)
{
    return index < suMaxCameras ? sapCameras[index] : nullptr;
}
