/*
 * Turns meshes, skins, transforms, bounding volumes and mesh instances into big-endian records,
 * each appended to the caller's writer. Skinning takes two steps: BuildSkinSource turns per-vertex
 * bones and weights into vertex records and bone runs, and WriteSkinPart lays these out in
 * fixed-size blocks. WriteMeshRecord calls WriteSkinPart itself when the mesh has bones. Optional
 * parts follow a flag or a count, so the order and width of every write are part of the format.
 */
#include "tools/lib/gfx/SceneRecordWriter.h"

#include "engine/gfx/render/SkinData.h"

#include <cstring>

namespace Qorv {
namespace Tools {

SMatrix IdentityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

SMatrix TranslationMatrix(float x, float y, float z)
{
    SMatrix m = IdentityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

namespace {

void WriteMatrix(BigEndianWriter& out, const SMatrix& m)
{
    for (float value : m)
        out.F32(value);
}

} // namespace

std::vector<uint8_t> EncodeDisplayList(const std::vector<SDisplayListDraw>& draws,
                                       const std::vector<uint32_t>& indexBytes)
{
    BigEndianWriter out;
    for (const SDisplayListDraw& draw : draws)
    {
        // The vertex count is stored in 16 bits, so one draw can hold at most 65,535 vertices.
        out.U8(draw.muPrimitive).U8(draw.muSlot).U16(static_cast<uint16_t>(draw.maVertices.size()));
        for (const std::vector<uint16_t>& vertex : draw.maVertices)
            for (size_t a = 0; a < indexBytes.size() && a < vertex.size(); ++a)
            {
                if (indexBytes[a] == 1)
                    out.U8(static_cast<uint8_t>(vertex[a]));
                else
                    out.U16(vertex[a]);
            }
    }
    std::vector<uint8_t> bytes = out.Data();
    // Rounds up to whole 32-byte units: 33 bytes become 64, while 64 stay 64 and an empty list
    // stays empty.
    bytes.resize((bytes.size() + 31) / 32 * 32, 0);
    return bytes;
}

SSkinSource BuildSkinSource(const std::vector<SSkinVertex>& vertices, uint32_t weights, bool normals)
{
    SSkinSource skin;
    skin.muVertexCount = static_cast<uint32_t>(vertices.size());
    skin.muWeights = weights;
    skin.mbNormals = normals;
    // SSkinVertex has four bone and weight slots, so a larger weight count must not index past
    // them.
    const uint32_t slots = weights < 4 ? weights : 4;
    std::vector<std::pair<uint16_t, uint16_t>> runs[4];
    for (const SSkinVertex& v : vertices)
    {
        std::vector<float> record(v.mafPosition, v.mafPosition + 3);
        if (normals)
            record.insert(record.end(), v.mafNormal, v.mafNormal + 3);
        // With a single weight nothing is stored, and WriteSkinPart leaves out the weight area
        // under the same condition.
        if (weights > 1)
            record.insert(record.end(), v.mafWeights, v.mafWeights + slots);
        skin.maVertices.push_back(record);
        for (uint32_t k = 0; k < slots; ++k)
        {
            std::vector<std::pair<uint16_t, uint16_t>>& slot = runs[k];
            // Run lengths are 16 bits wide, so a run that reaches 65,535 vertices is continued by
            // a second run with the same bone.
            if (!slot.empty() && slot.back().first == v.mauBones[k] && slot.back().second < 0xFFFF)
                ++slot.back().second;
            else
                slot.push_back({v.mauBones[k], 1});
        }
    }
    size_t next[4] = {};
    uint32_t remaining[4] = {};
    // Walks all slots in step, appending a slot's next run once its previous one is used up. With
    // slot 0 holding runs of 3 and 2 and slot 1 one run of 5, the first pass appends 3 and 5 and
    // advances 3 vertices; the second appends the 2. Each slot's runs add up to the vertex count,
    // so next stays in range.
    for (uint32_t left = skin.muVertexCount; left > 0;)
    {
        uint32_t chunk = left;
        for (uint32_t k = 0; k < slots; ++k)
        {
            if (remaining[k] == 0)
            {
                skin.maRuns.push_back(runs[k][next[k]]);
                remaining[k] = runs[k][next[k]++].second;
            }
            chunk = remaining[k] < chunk ? remaining[k] : chunk;
        }
        for (uint32_t k = 0; k < slots; ++k)
            remaining[k] -= chunk;
        left -= chunk;
    }
    return skin;
}

void WriteSkinPart(BigEndianWriter& out, const SSkinSource& skin)
{
    const uint32_t pairCount = static_cast<uint32_t>(skin.maRuns.size());
    out.U32(skin.muVertexCount).U32(skin.muWeights).U32(skin.mbNormals ? 1 : 0).U32(pairCount);
    const uint32_t position = skin.mbNormals ? 24 : 12;
    const uint32_t perVertex = position + (skin.muWeights > 1 ? 4 * skin.muWeights : 0);
    // A vertex is not split between blocks. With normals and three weights it takes 24 + 12 = 36
    // bytes, so a 4,096-byte block holds 113 vertices and its last 28 bytes stay zero.
    const uint32_t perBlock = WiiSkinData::suBlockSize / perVertex;
    const uint32_t blocks = perBlock ? (skin.muVertexCount + perBlock - 1) / perBlock : 0;
    std::vector<float> words(size_t(blocks) * WiiSkinData::suBlockSize / 4, 0.0f);
    const uint32_t floats = position / 4;
    for (uint32_t v = 0; v < skin.muVertexCount && v < skin.maVertices.size(); ++v)
    {
        const std::vector<float>& vertex = skin.maVertices[v];
        const size_t block = (v / perBlock) * WiiSkinData::suBlockSize / 4;
        const uint32_t slot = v % perBlock;
        for (uint32_t i = 0; i < floats && i < vertex.size(); ++i)
            words[block + slot * floats + i] = vertex[i];
        // Weights do not sit beside their vertex: they start after the position area of a full
        // block, perBlock * floats words in, even when the last block is partly filled.
        if (skin.muWeights > 1)
            for (uint32_t w = 0; w < skin.muWeights && floats + w < vertex.size(); ++w)
                words[block + perBlock * floats + slot * skin.muWeights + w] = vertex[floats + w];
    }
    for (float value : words)
        out.F32(value);
    // Five runs take 20 bytes and are padded to 32 with six zero halfwords.
    const uint32_t pairBytes = (pairCount * 4 + 31) / 32 * 32;
    for (const auto& run : skin.maRuns)
        out.U16(run.first).U16(run.second);
    for (uint32_t i = pairCount * 4; i < pairBytes; i += 2)
        out.U16(0);
}

void WriteMeshRecord(BigEndianWriter& out, const SMeshSource& mesh)
{
    out.U32(mesh.muFlags).U32(mesh.muVertexBuffer).U32(mesh.muIndexBuffer);
    out.U32(static_cast<uint32_t>(mesh.maBatches.size()));
    for (const SMeshBatch& batch : mesh.maBatches)
        out.U32(batch.muPrimitiveType).U32(batch.muFirst).U32(batch.muCount);
    out.U32(static_cast<uint32_t>(mesh.maBoneMatrices.size()));
    for (const SMatrix& m : mesh.maBoneMatrices)
        WriteMatrix(out, m);
    // Written once per matrix, with 0 for a missing transform, because both lists share the one
    // count written above.
    for (size_t i = 0; i < mesh.maBoneMatrices.size(); ++i)
        out.U32(i < mesh.maBoneTransforms.size() ? mesh.maBoneTransforms[i] : 0);
    out.U8(0);
    WriteMatrix(out, mesh.mLocal);
    out.U8(mesh.mbTexCoordTransform ? 1 : 0);
    for (float value : mesh.mafTexCoord)
        out.F32(value);
    out.F32(mesh.mfLongestEdge).F32(0.0f);
    out.U32(mesh.mbBox ? 1 : 0);
    if (mesh.mbBox)
        for (float value : mesh.mafBox)
            out.F32(value);
    // No flag announces the skin part; its presence follows from the bone count not being zero.
    if (!mesh.maBoneMatrices.empty())
        WriteSkinPart(out, mesh.mSkin);
    out.U32(static_cast<uint32_t>(mesh.maDisplayList.size()));
    out.Bytes(mesh.maDisplayList.data(), mesh.maDisplayList.size());
}

void WriteTransformHierarchyRecord(BigEndianWriter& out, const std::vector<STransformSource>& transforms,
                                   const std::vector<STagSource>& tags)
{
    for (const STransformSource& transform : transforms)
    {
        WriteMatrix(out, transform.mLocal);
        out.U32(transform.muParent);
    }
    for (const STagSource& tag : tags)
        out.S32(tag.miId).U32(tag.muTransform);
}

void WriteBoundingVolumeRecord(BigEndianWriter& out, const SBoundingVolumeSource& volume)
{
    out.U8(volume.mbLocalSphere ? 1 : 0);
    // The sphere takes no space when the flag is 0, so the record's length varies.
    if (volume.mbLocalSphere)
        for (float value : volume.mafSphere)
            out.F32(value);
    out.U32(volume.muTransform).U32(volume.muParent);
}

void WriteBoundingHierarchyRecord(BigEndianWriter& out, const std::vector<SBoundingVolumeSource>& volumes)
{
    out.U32(static_cast<uint32_t>(volumes.size()));
    for (const SBoundingVolumeSource& volume : volumes)
        WriteBoundingVolumeRecord(out, volume);
}

void WriteMeshInstanceRecord(BigEndianWriter& out, const SMeshInstanceSource& instance)
{
    out.U32(instance.muMesh).U32(instance.muTransform).U32(instance.muVolume).U32(instance.muShaderData);
    // The name is stored by length, without a terminator.
    out.U32(static_cast<uint32_t>(instance.mName.size()));
    out.Bytes(instance.mName.data(), instance.mName.size());
}

} // namespace Tools
} // namespace Qorv
