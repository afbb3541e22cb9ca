/*
 * Keeps a table of view pointers indexed by number and sets the camera number of a view through
 * it. Init sizes the table, and the other calls check their index against that size, so Init has
 * to come before registration.
 */
#include "engine/gfx/ViewManager.h"

#include "engine/core/Memory.h"
#include "engine/gfx/CView.h"

#include <cstdio>
#include <cstring>

unsigned int ViewManager::suMaxViews = 0;
CView** ViewManager::sapViews = nullptr;

void ViewManager::Init(unsigned int maxViews)
{
    // Only the table is freed: views registered earlier live on but must be registered again.
    Qorv::Memory::Free(sapViews);
    sapViews = static_cast<CView**>(Qorv::Memory::Malloc(sizeof(CView*) * maxViews, &Qorv::Memory::DefaultToken));
    // A failed allocation gives size 0, which makes each index out of range.
    suMaxViews = sapViews ? maxViews : 0;
    if (sapViews)
        std::memset(sapViews, 0, sizeof(CView*) * maxViews);
}

void ViewManager::ManageViews(float)
{
}

bool ViewManager::RegisterView(unsigned int index, CView* view)
{
    if (index >= suMaxViews)
    {
        std::fprintf(stderr, "ViewManager: view %u is beyond the %u views\n", index, suMaxViews);
        return false;
    }
    sapViews[index] = view;
    return true;
}

void ViewManager::UnregisterView(unsigned int index)
{
    if (index < suMaxViews)
        sapViews[index] = nullptr;
}

CView* ViewManager::GetView(unsigned int index)
{
    return index < suMaxViews ? sapViews[index] : nullptr;
}

void ViewManager::SetViewCamera(unsigned int view, unsigned int camera)
{
    // An empty slot or a number out of range gives null here, and the request is dropped silently.
    if (CView* target = GetView(view))
        target->SetCamera(camera);
}
