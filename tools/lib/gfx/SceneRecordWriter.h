#pragma once
// Writes the scene records as the engine's readers take them: meshes (with
// their display lists), transform hierarchies and bounding-volume
// hierarchies, in big-endian words.
#include "tools/lib/io/BigEndianWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

using SMatrix = std::array<float, 16>; // row by row, translation in row 3

SMatrix IdentityMatrix();
SMatrix TranslationMatrix(float x, float y, float z);

// One draw of a display list: a primitive code (1 triangles, 2 strip, 3 fan,
// 4 quads, 5 lines, 6 line strip, 7 points) and, per vertex, one index per
// attribute the format fetches.
struct SDisplayListDraw
{
    uint8_t muPrimitive = 1;
    uint8_t muSlot = 0;
    std::vector<std::vector<uint16_t>> maVertices;
};

// The list's bytes, padded with zeros to a multiple of 32; indexBytes gives
// each attribute's index width (1 or 2).
std::vector<uint8_t> EncodeDisplayList(const std::vector<SDisplayListDraw>& draws,
                                       const std::vector<uint32_t>& indexBytes);

struct SMeshBatch
{
    uint32_t muPrimitiveType = 0;
    uint32_t muFirst = 0;
    uint32_t muCount = 0;
};

struct SSkinSource
{
    uint32_t muVertexCount = 0;
    uint32_t muWeights = 1;
    bool mbNormals = false;
    // Each vertex's x, y, z (and nx, ny, nz), then its weights when there
    // are several.
    std::vector<std::vector<float>> maVertices;
    std::vector<std::pair<uint16_t, uint16_t>> maRuns; // bone, run length
};

// One vertex of a skinned model as the model source gives it: the bone and
// weight of each weight slot.
struct SSkinVertex
{
    float mafPosition[3] = {};
    float mafNormal[3] = {0.0f, 0.0f, 1.0f};
    uint16_t mauBones[4] = {};
    float mafWeights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};

// The skin part of the vertices: records with their weights, and the runs of
// each slot merged into one list in the order in which the runs end (slot
// order when several end on the same vertex).
SSkinSource BuildSkinSource(const std::vector<SSkinVertex>& vertices, uint32_t weights, bool normals);

struct SMeshSource
{
    uint32_t muFlags = 0;
    uint32_t muVertexBuffer = 0; // 1-based, 0 = none
    uint32_t muIndexBuffer = 0;
    std::vector<SMeshBatch> maBatches;
    std::vector<SMatrix> maBoneMatrices;
    std::vector<uint32_t> maBoneTransforms;
    SMatrix mLocal = IdentityMatrix();
    bool mbTexCoordTransform = false;
    float mafTexCoord[4] = {1.0f, 1.0f, 0.0f, 0.0f}; // scale s, t, offset s, t
    float mfLongestEdge = 0.0f;
    bool mbBox = false;
    float mafBox[6] = {}; // minimum x, y, z, maximum x, y, z
    SSkinSource mSkin;    // written when there are bones
    std::vector<uint8_t> maDisplayList;
};

void WriteMeshRecord(BigEndianWriter& out, const SMeshSource& mesh);
// The skin part alone: header, 4,096-byte blocks, padded run list.
void WriteSkinPart(BigEndianWriter& out, const SSkinSource& skin);

struct STransformSource
{
    SMatrix mLocal = IdentityMatrix();
    uint32_t muParent = 0; // 1-based over the file's transforms, 0 = root
};

struct STagSource
{
    int32_t miId = 0;
    uint32_t muTransform = 0;
};

// The transforms and tags; the counts are written by the enclosing record.
void WriteTransformHierarchyRecord(BigEndianWriter& out, const std::vector<STransformSource>& transforms,
                                   const std::vector<STagSource>& tags);

struct SBoundingVolumeSource
{
    bool mbLocalSphere = false;
    float mafSphere[4] = {}; // centre x, y, z, radius
    uint32_t muTransform = 0;
    uint32_t muParent = 0; // 1-based over the file's volumes, 0 = none
};

void WriteBoundingVolumeRecord(BigEndianWriter& out, const SBoundingVolumeSource& volume);
// The volume count, then each volume.
void WriteBoundingHierarchyRecord(BigEndianWriter& out, const std::vector<SBoundingVolumeSource>& volumes);

struct SMeshInstanceSource
{
    uint32_t muMesh = 1; // 1-based over the file's meshes
    uint32_t muTransform = 0;
    uint32_t muVolume = 0;     // 1-based over the file's volumes, 0 = none
    uint32_t muShaderData = 0; // 1-based over the file's shader data, 0 = none
    std::string mName;
};

void WriteMeshInstanceRecord(BigEndianWriter& out, const SMeshInstanceSource& instance);

} // namespace Tools
} // namespace Qorv
