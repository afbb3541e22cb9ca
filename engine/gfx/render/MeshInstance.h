#pragma once
// One drawn piece of a render object: a mesh with its material, placed by one
// transform of the hierarchy (rigid) or by its mesh's bone table (skinned).
#include <cstdint>

namespace Qorv {

class Mesh;
class ShaderData;

class MeshInstance
{
public:
    static constexpr unsigned int kFlagHidden = 0x1;

    MeshInstance() = default;
    MeshInstance(const Mesh* mesh, ShaderData* shader, int transformIndex)
        : mpMesh(mesh), mpShaderData(shader), miTransformIndex(transformIndex)
    {}

    int GetTransformIndex() const { return miTransformIndex; }
    void SetFlags(unsigned int flags) { muFlags |= flags; }
    void ClearFlags(unsigned int flags) { muFlags &= ~flags; }
    unsigned int GetFlags() const { return muFlags; }

    const Mesh* mpMesh = nullptr;       // not owned
    ShaderData* mpShaderData = nullptr; // not owned

private:
    int miTransformIndex = 0;
    unsigned int muFlags = 0;
};

} // namespace Qorv
