#include "framework/visual/CDynamicShadow.h"

bool CDynamicShadow::sbSupported = true;

void CDynamicShadow::PrePhysicsUpdate(float)
{}

bool CDynamicShadow::AddShadowCaster(Qorv::RenderObject* caster)
{
    for (Qorv::RenderObject*& slot : mapCasters)
        if (!slot)
        {
            slot = caster;
            return true;
        }
    return false;
}

void CDynamicShadow::RemoveShadowCaster(Qorv::RenderObject* caster)
{
    for (Qorv::RenderObject*& slot : mapCasters)
        if (slot == caster)
            slot = nullptr;
}

bool CDynamicShadow::HasShadowCaster(const Qorv::RenderObject* caster) const
{
    for (Qorv::RenderObject* slot : mapCasters)
        if (caster && slot == caster)
            return true;
    return false;
}
