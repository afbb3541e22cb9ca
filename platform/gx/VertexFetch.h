#pragma once
// The vertex side of a backend: follows the descriptor, attribute formats and
// arrays the commands set, and turns a recorded draw (one index per present
// attribute per vertex) into plain vertices and an element list. Each distinct
// index tuple becomes one vertex, so shared corners are fetched and decoded
// once; quads become two triangles each. Pure CPU, no GL.
#include "platform/gx/Gx.h"

#include <cstdint>
#include <vector>

namespace Qorv {
namespace Gx {

enum EFetchedPrimitive : uint32_t
{
    kFetchedTriangles,
    kFetchedTriangleStrip,
    kFetchedTriangleFan,
    kFetchedLines,
    kFetchedLineStrip,
    kFetchedPoints,
};

class VertexFetch
{
public:
    // Takes the descriptor, format and array commands; false for any other.
    bool Track(const Command& command);

    // Resolves the kCmdDraw command being executed with its index stream.
    // False (nothing to draw) for an unknown primitive or slot, a stream
    // shorter than the count asks for, or no position array. The results stay
    // valid until the next call; their storage is reused.
    bool Resolve(const Command& draw, const uint8_t* stream, uint32_t bytes);

    const std::vector<Vertex>& GetVertices() const { return maVertices; }
    // Per vertex, its normal (x, y, z); (0, 0, 1) without a normal attribute.
    const std::vector<float>& GetNormals() const { return mafNormals; }
    const std::vector<uint32_t>& GetElements() const { return maElements; }
    EFetchedPrimitive GetPrimitive() const { return mePrimitive; }
    bool IsCulled() const { return mePrimitive <= kFetchedTriangleFan; } // faces, not lines or points

private:
    struct SFormat
    {
        uint32_t muCount = 0;
        uint32_t muType = 0;
        uint8_t muFrac = 0;
    };
    struct SArray
    {
        const uint8_t* mpBase = nullptr;
        uint32_t muStride = 0;
    };
    struct SEntry
    {
        uint64_t muKey;
        uint32_t muVertex;
    };

    void _decode(const uint16_t* indices, uint32_t slot, Vertex& vertex, float* normal) const;
    uint32_t _vertexFor(uint64_t key, const uint16_t* indices, uint32_t slot);

    uint32_t mauDesc[kNumStreamAttrs] = {};
    SFormat maaFormats[kMaxVtxFmtSlots][kNumStreamAttrs];
    SArray maArrays[kNumStreamAttrs];
    EFetchedPrimitive mePrimitive = kFetchedTriangles;
    std::vector<Vertex> maVertices;
    std::vector<float> mafNormals;
    std::vector<uint32_t> maElements;
    std::vector<uint32_t> maOrder; // per stream vertex, its resolved vertex
    std::vector<SEntry> maTable;   // open addressing; muKey ~0 marks a free entry
};

} // namespace Gx
} // namespace Qorv
