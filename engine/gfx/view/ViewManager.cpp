/*
 * Keeps the game's views in an array of slots and passes per-frame work and camera removal on to
 * the occupied ones. Registering a view gives it its slot number as context id, and leaving the
 * slot takes the id away, so slot and id stay in step. Init must come first: with a count of 0,
 * registration fails and lookups return null.
 */
#include "engine/gfx/view/ViewManager.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/view/CView.h"
#include "platform/Log.h"

#include <cstring>

unsigned int ViewManager::suMaxViews = 0;
CView** ViewManager::sapViews = nullptr;

void ViewManager::Init(unsigned int maxViews)
{
    Qorv::Memory::Free(sapViews);
    sapViews = static_cast<CView**>(Qorv::Memory::Malloc(sizeof(CView*) * maxViews, &Qorv::Memory::DefaultToken));
    // A failed allocation leaves the count at 0, which keeps the loops and index checks off the
    // null array.
    suMaxViews = sapViews ? maxViews : 0;
    if (sapViews)
        std::memset(sapViews, 0, sizeof(CView*) * maxViews);
}

void ViewManager::ManageViews(float dt)
{
    for (unsigned int i = 0; i < suMaxViews; ++i)
    {
        if (sapViews[i])
            sapViews[i]->Manage(dt);
    }
}

CView* ViewManager::GetNthView(unsigned int n)
{
    for (unsigned int i = 0; i < suMaxViews; ++i)
    {
        // The countdown moves only on occupied slots, because the pointer is tested first. With
        // views in slots 0, 2 and 5, n = 1 returns the one in slot 2.
        if (sapViews[i] && n-- == 0)
            return sapViews[i];
    }
    return nullptr;
}

void ViewManager::OnCameraRemove(CCamera* camera)
{
    for (unsigned int i = 0; i < suMaxViews; ++i)
    {
        if (sapViews[i])
            sapViews[i]->OnCameraRemove(camera);
    }
}

bool ViewManager::RegisterView(unsigned int index, CView* view)
{
    if (index >= suMaxViews)
    {
        Qorv::Log::Warning("ViewManager", "view %u is beyond the %u views", index, suMaxViews);
        return false;
    }
    // A view pushed out by another loses its context id; registering the same view again skips
    // this.
    if (sapViews[index] && sapViews[index] != view)
        sapViews[index]->SetContextID(CView::kNoContext);
    sapViews[index] = view;
    // A null view is accepted and simply empties the slot.
    if (view)
        view->SetContextID(index);
    return true;
}

void ViewManager::UnregisterView(unsigned int index)
{
    if (index >= suMaxViews || !sapViews[index])
        return;
    sapViews[index]->SetContextID(CView::kNoContext);
    sapViews[index] = nullptr;
}

CView* ViewManager::GetView(unsigned int index)
{
    return index < suMaxViews ? sapViews[index] : nullptr;
}

void ViewManager::SetViewCamera(unsigned int view, unsigned int camera)
{
    CView* target = GetView(view);
    if (!target)
    {
        Qorv::Log::Warning("ViewManager", "no view %u to look through camera %u", view, camera);
        return;
    }
    target->SetCamera(camera);
}
