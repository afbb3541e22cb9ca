/*
 * Keeps the camera table as three parallel arrays with one index: pointer, id and mask of active
 * contexts. Init sizes them, RegisterCamera fills a free slot and UnregisterCamera empties it
 * after the views have let go. Views set and clear their own bit in the mask, and the changes from
 * and to 0 activate and deactivate the camera. ManageCameras then runs the cameras somebody looks
 * through. Lookups are linear scans in slot order.
 */
#include "framework/camera/CameraManager.h"

#include "engine/core/memory/Memory.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/ViewManager.h"

unsigned int CameraManager::suNumCameras = 0;
CCamera** CameraManager::papCameraList = nullptr;
uint32_t* CameraManager::pauIDList = nullptr;
uint32_t* CameraManager::pauActiveContextsList = nullptr;

namespace {

constexpr unsigned int kContextBits = 32;
constexpr uint32_t kManagerAlignment = 4;

// Context 3 gives 8. From 32 up, which includes the id of an unregistered view, the result is 0,
// because shifting a 32-bit value that far is undefined.
uint32_t contextBit(unsigned int context)
{
    return context < kContextBits ? 1u << context : 0u;
}

template <typename T>
T* allocate(unsigned int count)
{
    // The pointer list needs its 8-byte alignment on this host.
    constexpr uint32_t alignment = alignof(T) > kManagerAlignment ? uint32_t(alignof(T)) : kManagerAlignment;
    return static_cast<T*>(Qorv::Memory::Malloc(sizeof(T) * count, &Qorv::Memory::DefaultToken, alignment));
}

} // namespace

void CameraManager::Init(unsigned int count)
{
    // Sized once at start-up; a second Init (tests) starts over.
    Qorv::Memory::Free(papCameraList);
    Qorv::Memory::Free(pauIDList);
    Qorv::Memory::Free(pauActiveContextsList);
    papCameraList = allocate<CCamera*>(count);
    pauIDList = allocate<uint32_t>(count);
    pauActiveContextsList = allocate<uint32_t>(count);
    // If one allocation fails the count becomes 0: the scans then find nothing and RegisterCamera
    // returns false, so the missing arrays are not touched.
    suNumCameras = (papCameraList && pauIDList && pauActiveContextsList) ? count : 0;
    for (unsigned int i = 0; i < suNumCameras; ++i)
    {
        papCameraList[i] = nullptr;
        pauIDList[i] = kFreeSlot;
        pauActiveContextsList[i] = 0;
    }
}

void CameraManager::ManageCameras(float dt)
{
    for (unsigned int i = 0; i < suNumCameras; ++i)
    {
        // The id is tested first because an empty slot holds a null pointer.
        if (pauIDList[i] != kFreeSlot && pauActiveContextsList[i] != 0)
            papCameraList[i]->Manage(dt);
    }
}

int CameraManager::_slotOfId(unsigned int id)
{
    for (unsigned int i = 0; i < suNumCameras; ++i)
    {
        if (pauIDList[i] == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool CameraManager::RegisterCamera(unsigned int id, CCamera* camera)
{
    // The free marker would make the slot look free while it holds a camera.
    if (id == kFreeSlot)
        return false;
    // Searching for the free marker as if it were an id finds the first empty slot.
    const int slot = _slotOfId(kFreeSlot);
    if (slot < 0)
        return false;
    papCameraList[slot] = camera;
    // UnregisterCamera does not reset the mask itself, so a reused slot starts clean here.
    pauActiveContextsList[slot] = 0;
    pauIDList[slot] = id;
    return true;
}

void CameraManager::UnregisterCamera(unsigned int id)
{
    if (id == kFreeSlot)
        return;
    const int slot = _slotOfId(id);
    if (slot < 0)
        return;
    // Must come before the slot is cleared: the views find the camera's mask through its
    // registration, and an unregistered camera counts as inactive. With duplicate ids just the
    // first slot is removed.
    ViewManager::OnCameraRemove(papCameraList[slot]);
    papCameraList[slot] = nullptr;
    pauIDList[slot] = kFreeSlot;
}

CCamera* CameraManager::GetCamera(unsigned int id)
{
    if (id == kFreeSlot)
        return nullptr;
    const int slot = _slotOfId(id);
    return slot < 0 ? nullptr : papCameraList[slot];
}

unsigned int CameraManager::GetCameraId(const CCamera* camera)
{
    const int slot = _slotOf(camera);
    return slot < 0 ? kFreeSlot : pauIDList[slot];
}

int CameraManager::_slotOf(const CCamera* camera)
{
    if (!camera)
        return -1;
    for (unsigned int i = 0; i < suNumCameras; ++i)
    {
        if (pauIDList[i] != kFreeSlot && papCameraList[i] == camera)
            return static_cast<int>(i);
    }
    return -1;
}

void CameraManager::SetActiveInContext(CCamera* camera, unsigned int context)
{
    const int slot = _slotOf(camera);
    if (slot < 0)
        return;
    // The camera is managed before a view copies its data, so a camera that was idle does not show
    // a stale picture. With mask 0, context 2 activates it and gives 4; context 0 then gives 5
    // without a second activation.
    if (pauActiveContextsList[slot] == 0)
    {
        camera->Activate();
        camera->Manage(0.0f);
    }
    pauActiveContextsList[slot] |= contextBit(context);
}

void CameraManager::SetInactiveInContext(CCamera* camera, unsigned int context)
{
    const int slot = _slotOf(camera);
    if (slot < 0)
        return;
    // From mask 5, losing context 2 leaves 1 and the camera keeps running; losing context 0 as
    // well leaves 0 and deactivates it.
    pauActiveContextsList[slot] &= ~contextBit(context);
    if (pauActiveContextsList[slot] == 0)
        camera->Deactivate();
}

bool CameraManager::IsActiveInContext(const CCamera* camera, unsigned int context)
{
    const int slot = _slotOf(camera);
    return slot >= 0 && (pauActiveContextsList[slot] & contextBit(context)) != 0;
}
