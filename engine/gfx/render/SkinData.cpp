#include "engine/gfx/render/SkinData.h"

#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

SkinData* SkinData::Create(uint32_t vertexCount, uint32_t weightsPerVertex, uint32_t pairCount, bool hasNormals)
{
    const uint64_t pairBytes = (uint64_t(pairCount) * 4 + 31) / 32 * 32;
    if (weightsPerVertex == 0 || weightsPerVertex > kMaxWeights || pairBytes > kMaxPairListBytes)
    {
        Log::Error("Gfx", "skin of %u vertices, %u weights, %u runs is beyond what skinning handles", vertexCount,
                   weightsPerVertex, pairCount);
        return nullptr;
    }
    void* block = Memory::Malloc(sizeof(SkinData), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    SkinData* skin = new (block) SkinData();
    const uint32_t perVertex = (hasNormals ? 24u : 12u) + (weightsPerVertex > 1 ? 4u * weightsPerVertex : 0u);
    skin->muVertexCount = vertexCount;
    skin->muWeights = weightsPerVertex;
    skin->mbNormals = hasNormals;
    skin->muVerticesPerBlock = kBlockSize / perVertex;
    skin->muBlockCount = (vertexCount + skin->muVerticesPerBlock - 1) / skin->muVerticesPerBlock;
    skin->muPairCount = pairCount;
    skin->muPairBytes = static_cast<uint32_t>(pairBytes);
    if (skin->muBlockCount > 0)
        skin->mpBlocks =
            static_cast<uint8_t*>(Memory::Malloc(uint64_t(skin->muBlockCount) * kBlockSize, &GfxOsMemTokenDefault, 32));
    if (skin->muPairBytes > 0)
        skin->mpPairs = static_cast<uint16_t*>(Memory::Malloc(skin->muPairBytes, &GfxOsMemTokenDefault, 32));
    if ((skin->muBlockCount > 0 && !skin->mpBlocks) || (skin->muPairBytes > 0 && !skin->mpPairs))
    {
        skin->RemoveRef();
        return nullptr;
    }
    return skin;
}

SkinData::~SkinData()
{
    Memory::Free(mpBlocks);
    Memory::Free(mpPairs);
}

void SkinData::RemoveRef()
{
    if (--miRefCount > 0)
        return;
    this->~SkinData();
    Memory::Free(this);
}

bool SkinData::Read(SerialData* stream)
{
    const uint32_t words = muBlockCount * (kBlockSize / 4);
    if (words > 0 && !stream->ReadElements(mpBlocks, 4, words))
        return false;
    const uint32_t halves = muPairBytes / 2;
    return halves == 0 || stream->ReadElements(mpPairs, 2, halves);
}

} // namespace Qorv
