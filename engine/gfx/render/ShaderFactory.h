#pragma once
// The surface shaders by id. Each registration creates the shader instance at
// once; a lookup finds the first entry of an id, so a second registration of
// the same id is never reached. Main thread, at start-up.
namespace Qorv {

class SurfaceShader;

class ShaderFactory
{
public:
    static constexpr unsigned int kMaxShaders = 16;

    using CreateShaderFn = SurfaceShader* (*)();
    using DestroyShaderFn = void (*)(SurfaceShader*);

    // False (logged) when the table is full or the shader cannot be created.
    static bool RegisterShader(unsigned int id, CreateShaderFn create, DestroyShaderFn destroy);
    // Null for an id never registered.
    static SurfaceShader* GetSurfaceShader(unsigned int id);

private:
    struct SEntry
    {
        unsigned int muId;
        SurfaceShader* mpShader;
        DestroyShaderFn mpDestroy;
    };
    static SEntry saEntries[kMaxShaders];
    static unsigned int suCount;
};

} // namespace Qorv
