#pragma once
// The surface shaders and their shader data by id, the id graphics files
// store. Each registration creates the shader instance at once; lookups find
// the first entry of an id, so a second registration of an id is never
// reached. Filled on the main thread at start-up.
#include <cstdint>

namespace Qorv {

class ShaderData;
class SurfaceShader;

class ShaderFactory
{
public:
    static constexpr unsigned int kMaxShaders = 16;

    using CreateShaderFn = SurfaceShader* (*)();
    using DestroyShaderFn = void (*)(SurfaceShader*);
    using CreateDataFn = ShaderData* (*)();
    using DestroyDataFn = void (*)(ShaderData*);

    // False (logged) when the table is full or the shader cannot be created.
    static bool RegisterShader(uint32_t id, CreateShaderFn createShader, DestroyShaderFn destroyShader,
                               CreateDataFn createData, DestroyDataFn destroyData);
    // Null for an id never registered.
    static SurfaceShader* GetSurfaceShader(uint32_t id);
    // A new shader data with one reference; null for an unknown id or when
    // memory runs out.
    static ShaderData* CreateShaderData(uint32_t id);
    // The DestroyDataFn of a data made with new.
    static void DeleteShaderData(ShaderData* data);
    static bool IsRegistered(uint32_t id) { return _find(id) != nullptr; }

private:
    struct SEntry
    {
        uint32_t muId;
        CreateShaderFn mpCreateShader;
        DestroyShaderFn mpDestroyShader;
        CreateDataFn mpCreateData;
        DestroyDataFn mpDestroyData;
        SurfaceShader* mpShader;
    };
    static const SEntry* _find(uint32_t id);

    static SEntry saEntries[kMaxShaders];
    static unsigned int suCount;
};

} // namespace Qorv
