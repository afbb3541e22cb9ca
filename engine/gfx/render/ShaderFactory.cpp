/*
 * Keeps shader instances in a fixed table filled from the front and searched linearly by id.
 */
#include "engine/gfx/render/ShaderFactory.h"

#include "engine/gfx/render/SurfaceShader.h"
#include "platform/Log.h"

namespace Qorv {

ShaderFactory::SEntry ShaderFactory::saEntries[kMaxShaders] = {};
unsigned int ShaderFactory::suCount = 0;

bool ShaderFactory::RegisterShader(unsigned int id, CreateShaderFn create, DestroyShaderFn destroy)
{
    // Tested before create is called, so a full table leaves no new instance without an owner.
    if (suCount >= kMaxShaders)
    {
        Log::Error("ShaderFactory", "shader %u not registered: the table holds %u", id, kMaxShaders);
        return false;
    }
    SurfaceShader* shader = create ? create() : nullptr;
    if (!shader)
    {
        Log::Error("ShaderFactory", "shader %u could not be created", id);
        return false;
    }
    // The count is both the next free slot and the search limit: with two entries, the third goes
    // to index 2.
    saEntries[suCount++] = {id, shader, destroy};
    return true;
}

SurfaceShader* ShaderFactory::GetSurfaceShader(unsigned int id)
{
    for (unsigned int i = 0; i < suCount; ++i)
        if (saEntries[i].muId == id)
            return saEntries[i].mpShader;
    return nullptr;
}

} // namespace Qorv
