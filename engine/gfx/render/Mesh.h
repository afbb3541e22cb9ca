#pragma once
// One drawable piece of geometry with one material: a vertex buffer, an
// optional index buffer, the batches that cover them and usually a display
// list that draws the whole mesh. A skinned mesh (flag 1) also carries bone
// offset matrices, the transform index each bone follows and its CPU skin
// data. Meshes are read from render-object files and shared by reference.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Matrix4.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/DisplayList.h"

#include <cstdint>

namespace Qorv {

class WiiSkinData;

class Mesh
{
public:
    static constexpr uint32_t kFlagSkinned = 0x1;
    static constexpr uint32_t kFlagClip = 0x2;
    // The skinning palette holds this many bones.
    static constexpr uint32_t kMaxBones = 32;

    enum SkinRoutine : uint8_t
    {
        kSkinNone = 0,
        kSkinOneWeight,
        kSkinGeneral,
        kSkinWithNormalsOneWeight,
        kSkinWithNormalsTwoWeights,
        kSkinWithNormals,
    };

    static GrowableArraySegmented<Mesh*> LoadingManager;
    // The palette of the mesh being skinned.
    static Matrix4 sgBoneMatrixArray[kMaxBones];

    static Mesh* Create(); // one reference; null when memory runs out
    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint16_t GetRefCount() const { return muRefCount; }

    // A new mesh with the source's flags, batches and bones, copies of its
    // buffers and its skin data shared; no display list, UV transform or box.
    static Mesh* Clone(Mesh* source);

    bool AllocateBatches(uint32_t count);
    uint32_t GetBatchCount() const { return muBatchCount; }
    Batch* GetBatch(uint32_t i) const { return i < muBatchCount ? &mpBatches[i] : nullptr; }
    void SetVertexBuffer(VertexBuffer* buffer);
    void SetIndexBuffer(IndexBuffer* buffer);
    VertexBuffer* GetVertexBuffer() const { return mpVertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return mpIndexBuffer; }
    bool AllocateBoneMatrices(uint32_t count); // false above kMaxBones or out of memory
    uint32_t GetBoneCount() const { return muBoneCount; }
    Matrix4* GetBoneMatrices() const { return mpBoneMatrices; }
    uint32_t* GetBoneTransformIndices() const { return mpBoneIndices; }

    uint32_t GetFlags() const { return muFlags; }
    void SetFlags(uint32_t flags) { muFlags = flags; }
    float GetLongestEdgeLength() const { return mfLongestEdge; }
    const AxisAlignedBox* GetBoundingBox() const { return mpBox; }
    const Matrix4& GetLocalMatrix() const { return mLocal; }
    bool HasTexCoordTransform() const { return muTexCoordTransform != 0; }
    // Scale s, t then offset s, t.
    const float* GetTexCoordTransform() const { return mafTexCoord; }
    const DisplayList& GetDisplayList() const { return mDisplayList; }
    uint32_t GetDisplayListSize() const { return muDisplayListSize; }

    WiiSkinData* GetSkinData() const { return mpSkinData; }
    SkinRoutine GetSkinRoutine() const { return meSkinRoutine; }
    uint32_t GetNumSkinVerts() const;
    bool HasSkinNormals() const;
    // This frame's skinning output: positions (and normals) per vertex,
    // GetSkinResultStride() bytes apart; drawing takes positions and normals
    // from here and colours and texture coordinates from the vertex buffer.
    void SetSkinResults(float* results) { mpSkinResults = results; }
    float* GetSkinResults() const { return mpSkinResults; }
    uint32_t GetSkinResultStride() const;
    // Bytes DoSkin writes for this mesh, before padding.
    uint32_t GetSkinOutputBytes() const;

    // Skins the whole mesh with the palette in sgBoneMatrixArray, writing
    // x, y, z (and nx, ny, nz) per vertex at out and advancing it; returns
    // the bytes written.
    uint32_t DoSkin(float*& out) const;
    // Where each weight slot stands in its run while skinning.
    struct SkinCursor;

    // The mesh record; buffers come from their loading lists. False on a
    // short record, a buffer reference beyond the buffers read, more than
    // kMaxBones bones, a bad skin part or a bad display list.
    bool Read(SerialData* stream, Status* status);
    // The skin part and the display list.
    bool PlatformRead(SerialData* stream, Status* status);

    // Draws through the display list, else the batches. Skinned drawing
    // belongs to the skinning pass: a mesh with skin data draws nothing here
    // without skin results.
    void Render(bool textured);

private:
    Mesh();
    ~Mesh();
    void _freeArrays();

    Matrix4 mLocal;
    float mafTexCoord[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t muFlags = 0;
    Batch* mpBatches = nullptr;
    VertexBuffer* mpVertexBuffer = nullptr;
    IndexBuffer* mpIndexBuffer = nullptr;
    Matrix4* mpBoneMatrices = nullptr;
    uint32_t* mpBoneIndices = nullptr;
    DisplayList mDisplayList;
    uint32_t muDisplayListSize = 0;
    SkinRoutine meSkinRoutine = kSkinNone;
    uint32_t _skinOneWeight(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const;
    uint32_t _skin(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const;
    uint32_t _skinWithNormalsOneWeight(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const;
    uint32_t _skinWithNormalsTwoWeights(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const;
    uint32_t _skinWithNormals(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const;

    WiiSkinData* mpSkinData = nullptr;
    float* mpSkinResults = nullptr;
    float mfLongestEdge = 0.0f;
    float mfSecond = 0.0f;
    AxisAlignedBox* mpBox = nullptr;
    uint16_t muRefCount = 1;
    uint16_t muBatchCount = 0;
    uint16_t muBoneCount = 0;
    uint8_t muSpare = 0;
    uint8_t muTexCoordTransform = 0;
};

} // namespace Qorv
