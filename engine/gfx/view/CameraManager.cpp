/*
 * Keeps the game's cameras in two parallel arrays indexed by slot: the camera pointer and a mask
 * of the contexts it is active in. Init sizes both, and until it succeeds the count is 0, so
 * lookups find nothing. Registration fills a slot with an empty mask; the context calls then find
 * the slot by pointer, and a mask going from 0 to nonzero or back starts or stops the camera.
 * ManageCameras reads both arrays.
 */
#include "engine/gfx/view/CameraManager.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/view/CCamera.h"
#include "engine/gfx/view/ViewManager.h"
#include "platform/Log.h"

#include <cstring>

unsigned int CameraManager::suMaxCameras = 0;
CCamera** CameraManager::sapCameras = nullptr;
uint32_t* CameraManager::sauContexts = nullptr;

namespace {

constexpr unsigned int kContextBits = 32;

// Shifting a 32-bit value by 32 or more is undefined, so such contexts map to an empty mask.
// Context 3 gives 8.
uint32_t contextBit(unsigned int context)
{
    return context < kContextBits ? 1u << context : 0u;
}

} // namespace

void CameraManager::Init(unsigned int maxCameras)
{
    Qorv::Memory::Free(sapCameras);
    Qorv::Memory::Free(sauContexts);
    sapCameras =
        static_cast<CCamera**>(Qorv::Memory::Malloc(sizeof(CCamera*) * maxCameras, &Qorv::Memory::DefaultToken));
    sauContexts =
        static_cast<uint32_t*>(Qorv::Memory::Malloc(sizeof(uint32_t) * maxCameras, &Qorv::Memory::DefaultToken));
    // If either allocation fails, both arrays go and the count drops to 0, so the index checks
    // turn callers away before they reach a null array.
    if (!sapCameras || !sauContexts)
    {
        Qorv::Memory::Free(sapCameras);
        Qorv::Memory::Free(sauContexts);
        sapCameras = nullptr;
        sauContexts = nullptr;
        suMaxCameras = 0;
        return;
    }
    suMaxCameras = maxCameras;
    std::memset(sapCameras, 0, sizeof(CCamera*) * maxCameras);
    std::memset(sauContexts, 0, sizeof(uint32_t) * maxCameras);
}

void CameraManager::ManageCameras(float dt)
{
    for (unsigned int i = 0; i < suMaxCameras; ++i)
    {
        // Both tests are needed: UnregisterCamera clears the pointer but leaves the mask as it
        // was.
        if (sapCameras[i] && sauContexts[i] != 0)
            sapCameras[i]->Manage(dt);
    }
}

bool CameraManager::RegisterCamera(unsigned int index, CCamera* camera)
{
    if (index >= suMaxCameras)
    {
        Qorv::Log::Warning("CameraManager", "camera %u is beyond the %u cameras", index, suMaxCameras);
        return false;
    }
    // A replaced camera must not stay current in a view: its creator may delete it.
    if (sapCameras[index] && sapCameras[index] != camera)
        ViewManager::OnCameraRemove(sapCameras[index]);
    sapCameras[index] = camera;
    // The mask may be left over from the slot's last camera. Cleared, it makes the first
    // SetActiveInContext activate the new one.
    sauContexts[index] = 0;
    return true;
}

void CameraManager::UnregisterCamera(unsigned int index)
{
    if (index >= suMaxCameras || !sapCameras[index])
        return;
    ViewManager::OnCameraRemove(sapCameras[index]);
    sapCameras[index] = nullptr;
}

CCamera* CameraManager::GetCamera(unsigned int index)
{
    return index < suMaxCameras ? sapCameras[index] : nullptr;
}

// Null is turned away first because empty slots hold null and would match it.
int CameraManager::_slotOf(const CCamera* camera)
{
    if (!camera)
        return -1;
    for (unsigned int i = 0; i < suMaxCameras; ++i)
    {
        if (sapCameras[i] == camera)
            return static_cast<int>(i);
    }
    return -1;
}

void CameraManager::SetActiveInContext(CCamera* camera, unsigned int context)
{
    const int slot = _slotOf(camera);
    if (slot < 0)
        return;
    if (sauContexts[slot] == 0)
    {
        camera->Activate();
        camera->Manage(0.0f);
    }
    sauContexts[slot] |= contextBit(context);
}

void CameraManager::SetInactiveInContext(CCamera* camera, unsigned int context)
{
    const int slot = _slotOf(camera);
    if (slot < 0)
        return;
    // With mask 5 (contexts 0 and 2), leaving context 0 gives 4 and the camera stays active;
    // leaving context 2 as well gives 0.
    sauContexts[slot] &= ~contextBit(context);
    if (sauContexts[slot] == 0)
        camera->Deactivate();
}

bool CameraManager::IsActiveInContext(const CCamera* camera, unsigned int context)
{
    const int slot = _slotOf(camera);
    return slot >= 0 && (sauContexts[slot] & contextBit(context)) != 0;
}
