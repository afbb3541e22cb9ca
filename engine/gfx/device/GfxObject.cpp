#include "engine/gfx/device/GfxObject.h"

#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/RenderObject.h"

namespace Qorv {

GfxObject::GfxObject() = default;
GfxObject::~GfxObject() = default;

void GfxObject::SetMatrix(Matrix4* matrix)
{
    mpMatrix = matrix;
    for (const std::unique_ptr<RenderObject>& object : mapLods)
        if (object)
            object->SetMatrix(matrix);
}

void GfxObject::SetObjectForLod(unsigned int lod, RenderObject* object)
{
    if (lod >= kMaxLods)
        return;
    if (mapLods[lod].get() != object)
        mapLods[lod].reset(object);
    if (object)
        object->SetMatrix(mpMatrix);
}

void GfxObject::SetActiveLod(unsigned int lod)
{
    if (lod < muNumLods)
        muActiveLod = lod;
}

void GfxObject::SetBlendEnabled(bool on, unsigned char alpha)
{
    RenderObject* object = mapLods[muActiveLod].get();
    if (!object)
        return;
    uint16_t flags =
        object->GetRenderFlags() & uint16_t(~(RenderObject::kRenderFlagBlend | RenderObject::kRenderFlagAlphaMask));
    if (on)
        flags |= RenderObject::kRenderFlagBlend;
    object->SetRenderFlags(uint16_t(flags | alpha));
}

void GfxObject::Render()
{
    ++muRenders;
    RenderObject* object = mapLods[muActiveLod].get();
    if (!object || (muFlags & kHiddenFlags))
        return;
    object->SetLightList(mpLights.get());
    object->Render();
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
