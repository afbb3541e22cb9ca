/*
 * Keeps the view table as two parallel arrays, one of view pointers and one of ids, where the id
 * entry decides whether a slot is in use. Registration, lookup and removal go through the linear
 * search in _slotOfId, while the per-frame and camera-removal passes walk the whole table. Init
 * has to run before a view can be registered, since suNumViews starts at 0 and bounds every loop
 * here.
 */
#include "framework/camera/ViewManager.h"

#include "engine/core/memory/Memory.h"
#include "framework/camera/CView.h"
#include "platform/Log.h"

unsigned int ViewManager::suNumViews = 0;
CView** ViewManager::papViewList = nullptr;
unsigned int* ViewManager::pauIDList = nullptr;

namespace {

constexpr uint32_t kViewListAlignment = 4;

} // namespace

void ViewManager::Init(unsigned int count)
{
    // Sized once at start-up; a second Init (tests) starts over.
    Qorv::Memory::Free(papViewList);
    Qorv::Memory::Free(pauIDList);
    papViewList = static_cast<CView**>(
        Qorv::Memory::Malloc(sizeof(CView*) * count, &Qorv::Memory::DefaultToken, kViewListAlignment));
    pauIDList = static_cast<unsigned int*>(
        Qorv::Memory::Malloc(sizeof(unsigned int) * count, &Qorv::Memory::DefaultToken, kViewListAlignment));
    // If either allocation fails the count is 0, so no loop touches a missing array and
    // RegisterView returns false.
    suNumViews = (papViewList && pauIDList) ? count : 0;
    for (unsigned int i = 0; i < suNumViews; ++i)
    {
        papViewList[i] = nullptr;
        pauIDList[i] = kFreeSlot;
    }
}

int ViewManager::_slotOfId(unsigned int id)
{
    // RegisterView passes kFreeSlot to find the first empty slot. UnregisterView and GetView
    // reject that value beforehand, or an empty slot would count as a match.
    for (unsigned int i = 0; i < suNumViews; ++i)
    {
        if (pauIDList[i] == id)
            return static_cast<int>(i);
    }
    return -1;
}

void ViewManager::ManageViews(float dt)
{
    for (unsigned int i = 0; i < suNumViews; ++i)
    {
        if (pauIDList[i] != kFreeSlot && papViewList[i])
            papViewList[i]->Manage(dt);
    }
}

bool ViewManager::RegisterView(unsigned int id, CView* view)
{
    if (id == kFreeSlot || !view)
        return false;
    const int slot = _slotOfId(kFreeSlot);
    if (slot < 0)
        return false;
    papViewList[slot] = view;
    view->SetContextID(static_cast<unsigned int>(slot));
    pauIDList[slot] = id;
    return true;
}

void ViewManager::UnregisterView(unsigned int id)
{
    if (id == kFreeSlot)
        return;
    const int slot = _slotOfId(id);
    if (slot < 0)
        return;
    // The view is told while the slot still points to it; the next line drops the table's only
    // pointer to it.
    papViewList[slot]->SetContextID(CView::kNoContext);
    papViewList[slot] = nullptr;
    pauIDList[slot] = kFreeSlot;
}

CView* ViewManager::GetView(unsigned int id)
{
    if (id == kFreeSlot)
        return nullptr;
    const int slot = _slotOfId(id);
    return slot < 0 ? nullptr : papViewList[slot];
}

CView* ViewManager::GetNthView(unsigned int n)
{
    for (unsigned int i = 0; i < suNumViews; ++i)
    {
        // The && skips the decrement for free slots, so n counts registered views only. With slots
        // used, free, used and n = 1, slot 0 lowers n to 0 and slot 2 is returned.
        if (pauIDList[i] != kFreeSlot && n-- == 0)
            return papViewList[i];
    }
    return nullptr;
}

void ViewManager::OnCameraRemove(CCamera* camera)
{
    for (unsigned int i = 0; i < suNumViews; ++i)
    {
        if (pauIDList[i] != kFreeSlot)
            papViewList[i]->OnCameraRemove(camera);
    }
}

void ViewManager::SetViewCamera(unsigned int viewId, unsigned int cameraId)
{
    CView* view = GetView(viewId);
    if (!view)
    {
        Qorv::Log::Warning("ViewManager", "no view %u to look through camera %u", viewId, cameraId);
        return;
    }
    view->SetCamera(cameraId);
}
