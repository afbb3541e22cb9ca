#pragma once
// One drawn piece of a render object: a mesh with its shader data and the
// shader that draws it, placed by one transform of the owner's hierarchy
// (rigid) or by its mesh's bone table (skinned). Instances live in their
// owner's array and are reference counted.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {

class BoundingVolume;
class Mesh;
class RenderObject;
class SerialData;
class ShaderData;
class Status;
class SurfaceShader;

class MeshInstance
{
public:
    static constexpr uint32_t kFlagHidden = 0x1;
    // Accepted by the deferred skinning for this frame.
    static constexpr uint32_t kFlagSkinningRequested = 0x2;
    // Longer names in a record are taken for corruption.
    static constexpr uint32_t kMaxNameLength = 1024;
    // A nameless record: mesh, transform, volume, shader data, name length.
    static constexpr uint32_t kMinRecordBytes = 5 * 4;

    // One reference; null when memory runs out.
    static MeshInstance* Create();
    // dst takes src's mesh, shader data, shader, transform index and volume.
    static void Copy(MeshInstance* dst, MeshInstance* src);

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    void SetOwner(RenderObject* owner) { mpOwner = owner; }
    RenderObject* GetOwner() const { return mpOwner; }
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const { return mpMesh; }
    void SetBoundingVolume(BoundingVolume* volume);
    BoundingVolume* GetBoundingVolume() const { return mpVolume; }
    void SetShaderData(ShaderData* data);
    ShaderData* GetShaderData() const { return mpShaderData; }
    void SetShader(SurfaceShader* shader) { mpShader = shader; }
    SurfaceShader* GetShader() const { return mpShader; }
    void SetTransformIndex(unsigned int index) { muTransformIndex = index; }
    unsigned int GetTransformIndex() const { return muTransformIndex; }

    // The selection when the shader data has a texture for it, else 0.
    void SelectTexture(unsigned short index);
    uint16_t GetSelectedTexture() const { return muSelectedTexture; }

    void SetFlags(uint32_t flags) { muFlags |= flags; }
    void ClearFlags(uint32_t flags) { muFlags &= ~flags; }
    uint32_t GetFlags() const { return muFlags; }
    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }

    const char* GetName() const { return mpName; }
    // Copies n characters into an owned, terminated buffer; false when memory runs out.
    bool SetName(const char* name, uint32_t n);

    // This frame's deferred skinning output, or none.
    void SetSkinResults(float* results) { mpSkinResults = results; }
    float* GetSkinResults() const { return mpSkinResults; }
    // One mesh-instance record; its references name items read earlier from
    // the same file. False on a short record, a missing mesh or a reference
    // beyond what was read.
    bool Read(SerialData* stream, Status* status);

    // Asks for this frame's skinning unless it was accepted already.
    void PrepareSkinningBuffer();
    // The skinning palette of this instance's mesh posed by the owner's hierarchy.
    void SetupSkinningMatrices();
    // Loads the instance's matrices into the render context; false for a
    // skinned instance that has no skinning output this frame.
    bool TransformRenderSetup();

    // Where skinning requests go: returns the output block of size bytes or
    // none. Tests install one; without it requests go to the deferred skinning manager.
    using SkinRequestFn = float* (*)(MeshInstance* instance, uint32_t size);
    static SkinRequestFn spSkinRequest;

private:
    MeshInstance() = default;
    ~MeshInstance() = default;

    uint32_t muRefCount = 1;
    uint32_t muFlags = 0;
    uint32_t muTransformIndex = 0;
    Mesh* mpMesh = nullptr;
    RenderObject* mpOwner = nullptr;
    BoundingVolume* mpVolume = nullptr;
    ShaderData* mpShaderData = nullptr;
    SurfaceShader* mpShader = nullptr;
    uint16_t muSelectedTexture = 0;
    uint32_t muNameLength = 0;
    char* mpName = nullptr;
    float* mpSkinResults = nullptr;
};

} // namespace Qorv
