/*
 * Runs a visual's enable and disable hooks only on a real change of state, and disables a visual
 * before it is deleted.
 */
#include "framework/visual/CVisual.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "framework/render/RenderSys.h"

QORV_DEFINE_RUNTIME_CLASS(CVisual)
Qorv::Memory::Token CVisual::sMemToken(Qorv::Memory::kScope, "VisualObject", 16, 0);

void* CVisual::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}

void CVisual::Enable()
{
    if (mbEnabled)
        return;
    _onEnable();
    mbEnabled = true;
}

void CVisual::Disable()
{
    if (!mbEnabled)
        return;
    _onDisable();
    mbEnabled = false;
}

void CVisual::DestroyObject(CVisual* visual)
{
    if (!visual)
        return;
    // Has to precede the delete: by the time the CVisual destructor runs, the subclass part and
    // its _onDisable are gone.
    visual->Disable();
    delete visual;
}

unsigned int CVisual::_currentView()
{
    return RenderSys::uCurrentView < kNumViews ? RenderSys::uCurrentView : 0;
}
