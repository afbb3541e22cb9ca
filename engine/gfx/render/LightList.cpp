/*
 * Keeps one reference per filled slot, taken on adding and dropped on clearing or replacement.
 */
#include "engine/gfx/render/LightList.h"

#include "engine/gfx/render/Light.h"

namespace Qorv {

void LightList::Clear()
{
    for (Light*& light : mapLights)
        if (light)
        {
            light->RemoveRef();
            light = nullptr;
        }
    muCount = 0;
}

void LightList::AddLight(Light* light)
{
    if (!light)
        return;
    // Taken before the last slot is released, so adding again the light already held there cannot
    // delete it.
    light->AddRef();
    for (Light*& slot : mapLights)
        if (!slot)
        {
            slot = light;
            ++muCount;
            return;
        }
    mapLights[kMaxLights - 1]->RemoveRef();
    mapLights[kMaxLights - 1] = light;
}

} // namespace Qorv
