/*
 * Keeps a fixed table of shader ids, each with one shared shader instance and the functions that
 * make its data. Entries are added but not removed or moved, so the pointers _find returns stay
 * valid.
 */
#include "engine/gfx/shader/ShaderFactory.h"

#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/SurfaceShader.h"
#include "platform/Log.h"

namespace Qorv {

ShaderFactory::SEntry ShaderFactory::saEntries[kMaxShaders] = {};
unsigned int ShaderFactory::suCount = 0;

bool ShaderFactory::RegisterShader(uint32_t id, CreateShaderFn createShader, DestroyShaderFn destroyShader,
                                   CreateDataFn createData, DestroyDataFn destroyData)
{
    // Every start-up registers the built-in shaders again: an id keeps its
    // first entry rather than taking a second slot.
    if (_find(id))
        return true;
    if (suCount >= kMaxShaders)
    {
        Log::Error("ShaderFactory", "shader %u not registered: the table holds %u", id, kMaxShaders);
        return false;
    }
    // The instance is made before a slot is taken, so a failure leaves the table unchanged and the
    // id can be registered later.
    SurfaceShader* shader = createShader ? createShader() : nullptr;
    if (!shader)
    {
        Log::Error("ShaderFactory", "shader %u could not be created", id);
        return false;
    }
    saEntries[suCount++] = {id, createShader, destroyShader, createData, destroyData, shader};
    return true;
}

// Searches just the suCount filled entries; the zeroed ones behind them would otherwise answer to
// id 0.
const ShaderFactory::SEntry* ShaderFactory::_find(uint32_t id)
{
    for (unsigned int i = 0; i < suCount; ++i)
        if (saEntries[i].muId == id)
            return &saEntries[i];
    return nullptr;
}

SurfaceShader* ShaderFactory::GetSurfaceShader(uint32_t id)
{
    const SEntry* entry = _find(id);
    return entry ? entry->mpShader : nullptr;
}

ShaderData* ShaderFactory::CreateShaderData(uint32_t id)
{
    const SEntry* entry = _find(id);
    return entry && entry->mpCreateData ? entry->mpCreateData() : nullptr;
}

void ShaderFactory::DeleteShaderData(ShaderData* data)
{
    // Deletes outright, whatever the reference count; holders of a counted reference use RemoveRef
    // instead.
    delete data;
}

} // namespace Qorv
