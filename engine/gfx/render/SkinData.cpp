/*
 * Builds the CPU skin data of a mesh and checks it before it is used for skinning. Create sizes
 * and allocates the two arrays from the header counts, Read fills them from the stream without
 * judging the values, and Validate then tests them against the layout Create fixed. The calls
 * therefore belong in that order. Object, blocks and pair list are separate allocations, released
 * together with the last reference.
 */
#include "engine/gfx/render/SkinData.h"

#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Qorv {

namespace {

// Largest skin the loader accepts: 65,535 vertices, the most a mesh indexes.
constexpr uint32_t kMaxSkinVertices = 0xFFFF;

} // namespace

// A single weight is not stored, so it adds nothing to the record. Positions alone give 4096 / 12
// = 341 vertices; normals and four weights take 24 + 16 = 40 bytes and give 102.
uint32_t WiiSkinData::VerticesPerBlock(uint32_t weightsPerVertex, bool hasNormals)
{
    const uint32_t perVertex = (hasNormals ? 24u : 12u) + (weightsPerVertex > 1 ? 4u * weightsPerVertex : 0u);
    return suBlockSize / perVertex;
}

WiiSkinData* WiiSkinData::Create(uint32_t vertexCount, uint32_t weightsPerVertex, uint32_t pairCount, bool hasNormals)
{
    // Rounded up to 32 bytes: 5 pairs take 32, not 20, and the limit allows 384 pairs. The sum is
    // 64-bit because a huge pairCount times 4 would wrap in 32 bits and slip under the limit.
    const uint64_t pairBytes = (uint64_t(pairCount) * 4 + 31) / 32 * 32;
    if (weightsPerVertex == 0 || weightsPerVertex > kMaxWeights || pairBytes > kMaxPairListBytes ||
        vertexCount > kMaxSkinVertices)
    {
        Log::Error("Gfx", "skin of %u vertices, %u weights, %u runs is beyond what skinning handles", vertexCount,
                   weightsPerVertex, pairCount);
        return nullptr;
    }
    void* block = Memory::Malloc(sizeof(WiiSkinData), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    WiiSkinData* skin = new (block) WiiSkinData();
    skin->muVertexCount = vertexCount;
    skin->muWeights = weightsPerVertex;
    skin->mbNormals = hasNormals;
    skin->muVerticesPerBlock = VerticesPerBlock(weightsPerVertex, hasNormals);
    // Rounds up: 1,000 vertices at 102 per block need 10 blocks, the last holding 82. Without
    // vertices there are no blocks and mpBlocks stays null.
    skin->muBlockCount = (vertexCount + skin->muVerticesPerBlock - 1) / skin->muVerticesPerBlock;
    skin->muPairCount = pairCount;
    skin->muPairBytes = static_cast<uint32_t>(pairBytes);
    if (skin->muBlockCount > 0)
        skin->mpBlocks = static_cast<uint8_t*>(
            Memory::Malloc(uint64_t(skin->muBlockCount) * suBlockSize, &GfxOsMemTokenDefault, 32));
    if (skin->muPairBytes > 0)
        skin->mpPairs = static_cast<uint16_t*>(Memory::Malloc(skin->muPairBytes, &GfxOsMemTokenDefault, 32));
    if ((skin->muBlockCount > 0 && !skin->mpBlocks) || (skin->muPairBytes > 0 && !skin->mpPairs))
    {
        // The count is still its initial 1, so this destroys the half-built object along with
        // whichever array was obtained.
        skin->RemoveRef();
        return nullptr;
    }
    return skin;
}

WiiSkinData::~WiiSkinData()
{
    Memory::Free(mpBlocks);
    Memory::Free(mpPairs);
}

void WiiSkinData::RemoveRef()
{
    if (--miRefCount > 0)
        return;
    // Create used placement new in a Memory block, so the object is destroyed by hand and the
    // block freed.
    this->~WiiSkinData();
    Memory::Free(this);
}

bool WiiSkinData::Read(SerialData* stream)
{
    const uint32_t words = muBlockCount * (suBlockSize / 4);
    if (words > 0 && !stream->ReadElements(mpBlocks, 4, words))
        return false;
    const uint32_t halves = muPairBytes / 2;
    return halves == 0 || stream->ReadElements(mpPairs, 2, halves);
}

namespace {

bool allFinite(const uint8_t* bytes, uint32_t floats)
{
    for (uint32_t i = 0; i < floats; ++i)
    {
        float value;
        std::memcpy(&value, bytes + 4 * i, sizeof value);
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

} // namespace

bool WiiSkinData::Validate(uint32_t boneCount) const
{
    // A position, normal or weight that is not a number spreads through every
    // bone it is blended with; the padding of the last block is not read.
    const uint32_t vertexFloats = mbNormals ? 6u : 3u;
    const uint32_t weightFloats = muWeights > 1 ? muWeights : 0u;
    for (uint32_t block = 0, first = 0; block < muBlockCount; ++block, first += muVerticesPerBlock)
    {
        const uint8_t* bytes = mpBlocks + uint64_t(block) * suBlockSize;
        const uint32_t count = muVertexCount - first < muVerticesPerBlock ? muVertexCount - first : muVerticesPerBlock;
        // Weights start after room for all V vertex records, even in a short last block: with
        // normals and V = 102 that is byte 2,448.
        if (!allFinite(bytes, count * vertexFloats) ||
            !allFinite(bytes + muVerticesPerBlock * vertexFloats * 4, count * weightFloats))
        {
            Log::Error("Gfx", "skin block %u holds a position, normal or weight that is not a finite number", block);
            return false;
        }
    }

    // Walk the run streams the way the skinning routines do; block edges do
    // not change when a run ends, so the whole mesh is one chunk sequence.
    uint32_t remaining[kMaxWeights] = {};
    uint32_t next = 0;
    uint32_t left = muVertexCount;
    // Each pass takes the longest chunk in which no slot changes bone. With 10 vertices, two
    // weights and pairs (0,6), (1,10), (2,4), the first chunk is 6; slot 0 then takes the third
    // pair and the second chunk is 4.
    while (left > 0)
    {
        uint32_t chunk = left;
        for (uint32_t slot = 0; slot < muWeights; ++slot)
        {
            if (remaining[slot] == 0)
            {
                if (next >= muPairCount)
                {
                    Log::Error("Gfx", "skin runs end %u vertices before the mesh does", left);
                    return false;
                }
                const uint16_t bone = mpPairs[2 * next];
                remaining[slot] = mpPairs[2 * next + 1];
                ++next;
                // Refusing empty runs keeps every chunk at one vertex or more, so left shrinks on
                // each pass.
                if (bone >= boneCount || remaining[slot] == 0)
                {
                    Log::Error("Gfx", "skin run %u names bone %u of %u with %u vertices", next - 1, bone, boneCount,
                               remaining[slot]);
                    return false;
                }
            }
            if (remaining[slot] < chunk)
                chunk = remaining[slot];
        }
        for (uint32_t slot = 0; slot < muWeights; ++slot)
            remaining[slot] -= chunk;
        left -= chunk;
    }
    return true;
}

} // namespace Qorv
