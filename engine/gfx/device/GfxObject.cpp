#include "engine/gfx/device/GfxObject.h"

#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/RenderObject.h"

namespace Qorv {

GfxObject::~GfxObject()
{
    for (RenderObject*& object : mapLods) {
        delete object;
        object = nullptr;
    }
}

void GfxObject::SetMatrix(Matrix4* matrix)
{
    mpMatrix = matrix;
    for (RenderObject* object : mapLods)
        if (object)
            object->mpMatrix = matrix;
}

void GfxObject::SetObjectForLod(unsigned int lod, RenderObject* object)
{
    if (lod >= kMaxLods)
        return;
    if (mapLods[lod] != object)
        delete mapLods[lod];
    mapLods[lod] = object;
    if (object)
        object->mpMatrix = mpMatrix;
}

void GfxObject::SetActiveLod(unsigned int lod)
{
    if (lod < muNumLods)
        muActiveLod = lod;
}

void GfxObject::SetBlendEnabled(bool on, unsigned char alpha)
{
    RenderObject* object = mapLods[muActiveLod];
    if (!object)
        return;
    if (on)
        object->muRenderFlags |= RenderObject::kRenderFlagBlend;
    else
        object->muRenderFlags &= ~RenderObject::kRenderFlagBlend;
    object->muAlpha = alpha;
}

LightList* GfxObject::GetOrCreateLightList()
{
    if (!mpLights)
        mpLights.reset(new LightList());
    return mpLights.get();
}

void GfxObject::FreeLightList()
{
    mpLights.reset();
}

} // namespace Qorv
