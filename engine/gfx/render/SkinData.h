#pragma once
// The CPU skin data of a skinned mesh: bind-pose vertices (with normals when
// present) and their weights packed in 4,096-byte blocks, and the list of
// (bone, run length) pairs that says which bone drives the next run.
//
// Block layout: V vertex records of P bytes (x, y, z and nx, ny, nz when
// there are normals), then, with several weights, V records of W floats. The
// last block is padded to full size. Each weight slot runs through the pair
// list with a run stream of its own; the streams take their next pair in the
// order in which their runs end (slot order when several end together).
#include "engine/core/io/SerialData.h"

#include <cstdint>

namespace Qorv {

class WiiSkinData
{
public:
    static constexpr uint32_t suBlockSize = 4096;
    static constexpr uint32_t kMaxWeights = 4;
    // The run list must fit its 1,536-byte area while skinning.
    static constexpr uint32_t kMaxPairListBytes = 1536;

    // From the skin header; null when the header is outside what skinning
    // handles or memory runs out.
    static WiiSkinData* Create(uint32_t vertexCount, uint32_t weightsPerVertex, uint32_t pairCount, bool hasNormals);
    void AddRef() { ++miRefCount; }
    void RemoveRef();

    // The blocks as 4-byte elements, then the run list as 2-byte elements.
    bool Read(SerialData* stream);
    // True when every slot's runs cover every vertex from the pairs there are,
    // with no empty run and no bone at or beyond boneCount.
    bool Validate(uint32_t boneCount) const;

    // V for a vertex layout: 4,096 / (P + 4W when W > 1).
    static uint32_t VerticesPerBlock(uint32_t weightsPerVertex, bool hasNormals);

    uint32_t GetVertexCount() const { return muVertexCount; }
    uint32_t GetWeightsPerVertex() const { return muWeights; }
    uint32_t GetVerticesPerBlock() const { return muVerticesPerBlock; }
    uint32_t GetBlockCount() const { return muBlockCount; }
    uint32_t GetPairCount() const { return muPairCount; }
    uint32_t GetPairListBytes() const { return muPairBytes; }
    bool HasNormals() const { return mbNormals; }
    // Bytes one vertex takes in the skinning output.
    uint32_t GetOutputStride() const { return mbNormals ? 24u : 12u; }
    uint8_t* GetBlocks() const { return mpBlocks; }
    // Bone, run, bone, run, ...
    uint16_t* GetPairs() const { return mpPairs; }

private:
    WiiSkinData() = default;
    ~WiiSkinData();

    uint8_t* mpBlocks = nullptr;
    uint32_t muVertexCount = 0;
    uint32_t muWeights = 0;
    int32_t miRefCount = 1;
    uint32_t muBlockCount = 0;
    uint32_t muVerticesPerBlock = 0;
    uint16_t* mpPairs = nullptr;
    uint32_t muPairCount = 0;
    uint32_t muPairBytes = 0;
    bool mbNormals = false;
};

} // namespace Qorv
