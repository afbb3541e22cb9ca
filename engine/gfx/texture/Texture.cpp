/*
 * Creates reference-counted textures, fills them from serialized records and puts their sampling
 * state on a render context's stages. Create hands out a texture with one reference; Read then
 * loads the names, looks the raster up by name and mirrors the filters and wraps into the embedded
 * state, which is the part Bind gives to the context. Because the context works with a bare
 * pointer to that state, the last RemoveRef detaches it before the memory goes.
 */
#include "engine/gfx/texture/Texture.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterManager.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

const uint32_t seTextureFilter[6] = {0, 1, 2, 3, 4, 5};
const uint32_t seTextureWrap[2] = {0, 1};

// Being noexcept, a null from Malloc makes the new expression skip the constructor, and Create
// returns null.
void* Texture::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void Texture::operator delete(void* block)
{
    Memory::Free(block);
}

Texture* Texture::Create()
{
    return new Texture();
}

GrowableArraySegmented<Texture*> Texture::LoadingManager;

Texture::~Texture()
{
    if (mpRaster)
        mpRaster->RemoveRef();
    // The state releases its own reference.
}

void Texture::RemoveRef()
{
    if (--miRefCount != 0)
        return;
    // The state is a member of this object, so a stage that kept its address would point into
    // freed memory after the delete.
    if (RenderContext* context = RenderContext::GetCurrent())
        for (uint32_t stage = 0; stage < 2; ++stage)
            if (context->GetTextureState(stage) == &mState)
                context->SetTextureState(stage, nullptr);
    delete this;
}

void Texture::SetRaster(Raster* raster)
{
    // Adding before releasing keeps the raster alive when the one already held is set again.
    if (raster)
        raster->AddRef();
    if (mpRaster)
        mpRaster->RemoveRef();
    mpRaster = raster;
    mState.SetRaster(raster);
    mState.mbModified = true;
}

void Texture::Bind(Texture* texture, uint32_t stage)
{
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetTextureState(stage, texture ? &texture->mState : nullptr);
}

bool Texture::Read(SerialData* data, Status* status)
{
    uint32_t values[4] = {};
    if (!data->ReadBytes(macName, kNameSize) || !data->ReadBytes(macRasterName, kNameSize) ||
        !data->ReadU32(values[0]) || !data->ReadU32(values[1]) || !data->ReadU32(values[2]) ||
        !data->ReadU32(values[3]))
    {
        Status(Status::kFailure, SerialData::kDetailReadFailed).CopyTo(status);
        return false;
    }
    macName[kNameSize - 1] = '\0';
    macRasterName[kNameSize - 1] = '\0';
    // The values index the tables of 6 filters and 2 wraps, so a filter of 6 or a wrap of 2 has to
    // stop here. At this point the names are already replaced, while the raster and sampling
    // settings are still the old ones.
    if (values[0] > kFilterLinearMipLinear || values[1] > kFilterLinearMipLinear || values[2] > 1 || values[3] > 1)
    {
        Log::Error("Gfx", "texture \"%s\": filters %u, %u and wraps %u, %u", macName, values[0], values[1], values[2],
                   values[3]);
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    RasterManager* manager = RasterManager::GetInstance();
    // A name that is not found also drops the raster held before.
    SetRaster(manager ? manager->FindRaster(macRasterName, nullptr) : nullptr);
    if (!mpRaster && macRasterName[0] != '\0')
        Log::Warning("Gfx", "texture \"%s\": no raster \"%s\" is loaded", macName, macRasterName);
    muMinFilter = values[0];
    muMagFilter = values[1];
    muWrapS = values[2];
    muWrapT = values[3];
    mState.muMinFilter = seTextureFilter[muMinFilter];
    mState.muMagFilter = seTextureFilter[muMagFilter];
    mState.muWrapS = seTextureWrap[muWrapS];
    mState.muWrapT = seTextureWrap[muWrapT];
    mState.mbModified = true;
    return true;
}

} // namespace Qorv
