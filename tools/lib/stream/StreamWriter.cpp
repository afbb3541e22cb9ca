/*
 * Collects asset records, attached-id lists and objects in memory and serialises each group in the
 * order it was added. Build lays out the two inflated chunks, then Assemble compresses them and
 * puts the header in front. Building changes nothing in the writer, so more can be added and built
 * again afterwards.
 */
#include "tools/lib/stream/StreamWriter.h"

#include <zlib.h>

namespace Qorv {
namespace Tools {

void StreamWriter::AddAsset(uint64_t id, const std::string& type, const std::vector<uint8_t>& payload)
{
    AddAssetWithSize(id, type, payload, static_cast<uint32_t>(payload.size()));
}

void StreamWriter::AddAssetWithSize(uint64_t id, const std::string& type, const std::vector<uint8_t>& payload,
                                    uint32_t declaredSize)
{
    mAssets.push_back(SAsset{id, type, payload, declaredSize});
}

void StreamWriter::AddAttachedList(uint64_t owner, const std::vector<uint64_t>& ids)
{
    mAttached.push_back(SAttached{owner, ids});
}

// The reference points into mObjects, and the next AddObject may move that storage, so fill in the
// record's lists before adding another object.
SObjectRecord& StreamWriter::AddObject(uint64_t id, const std::string& className, const std::string& name)
{
    mObjects.emplace_back();
    SObjectRecord& object = mObjects.back();
    object.id = id;
    object.className = className;
    object.name = name;
    return object;
}

std::vector<uint8_t> StreamWriter::BuildAssetChunk() const
{
    DiscBytes out;
    out.PutU32(0);
    for (const SAsset& asset : mAssets)
    {
        out.PutU64(asset.id);
        out.PutName(asset.type);
        // The declared size is written as given while the payload always goes out whole, so the
        // two can differ on purpose.
        out.PutU32(asset.declaredSize);
        out.PutBytes(asset.payload);
    }
    // The chunk holds no asset count; id 0 marks its end, so a real asset needs a nonzero id.
    if (mbTerminateAssets)
        out.PutU64(0);
    return out.Bytes();
}

void StreamWriter::EncodeObject(const SObjectRecord& object, DiscBytes& out)
{
    out.PutU64(object.id);
    out.PutName(object.className);
    out.PutName(object.name);
    // The list count is a single byte, so an object can have at most 255 lists.
    out.PutU8(static_cast<uint8_t>(object.lists.size()));
    for (const auto& list : object.lists)
    {
        out.PutName(list.first);
        list.second.Encode(out);
    }
}

std::vector<uint8_t> StreamWriter::BuildInstanceChunk() const
{
    DiscBytes out;
    out.PutU32(0);
    out.PutU32(static_cast<uint32_t>(mAttached.size()));
    for (const SAttached& list : mAttached)
    {
        out.PutU64(list.owner);
        out.PutU32(static_cast<uint32_t>(list.ids.size()));
        for (uint64_t id : list.ids)
            out.PutU64(id);
    }
    // An override changes only this number; the loop below still writes each object added.
    out.PutU32(mbOverrideCount ? muObjectCount : static_cast<uint32_t>(mObjects.size()));
    for (const SObjectRecord& object : mObjects)
        EncodeObject(object, out);
    return out.Bytes();
}

std::vector<uint8_t> StreamWriter::Build(uint32_t version) const
{
    return Assemble(BuildAssetChunk(), BuildInstanceChunk(), version);
}

std::vector<uint8_t> StreamWriter::Assemble(const std::vector<uint8_t>& assetChunk,
                                            const std::vector<uint8_t>& instanceChunk, uint32_t version)
{
    std::vector<uint8_t> assets = Compress(assetChunk);
    std::vector<uint8_t> instances = Compress(instanceChunk);
    DiscBytes out;
    // Taken from the inflated chunks, not the compressed ones: chunks of 100 and 200 bytes give 12
    // + 100 + 200 = 312.
    out.PutU32(static_cast<uint32_t>(StreamHandler::kHeaderProgress + assetChunk.size() + instanceChunk.size()));
    out.PutU32(version);
    out.PutZeros(StreamHandler::kHeaderUnusedSize);
    out.PutU32(static_cast<uint32_t>(assets.size()));
    out.PutBytes(assets);
    out.PutU32(static_cast<uint32_t>(instances.size()));
    out.PutBytes(instances);
    return out.Bytes();
}

std::vector<uint8_t> StreamWriter::Compress(const std::vector<uint8_t>& bytes)
{
    // compressBound gives the worst-case length, so the buffer cannot be too small. compress2 then
    // replaces size with the length really used, and the resize below trims to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

} // namespace Tools
} // namespace Qorv
