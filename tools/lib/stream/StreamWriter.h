#pragma once
// Writes ".stream" level files: a header, a zlib-compressed asset chunk and a
// zlib-compressed instance chunk (attached-id lists and object records).
//
// The progress total in the header is the work the loader counts: 12 for the
// header plus the inflated size of both chunks, so a loading bar that follows
// it ends at exactly 100 %.
#include "engine/core/asset/StreamHandler.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qorv {
namespace Tools {

// One placed object: id, class, name and its property lists, one per class of
// its hierarchy that has properties.
struct SObjectRecord
{
    uint64_t id = 0;
    std::string className;
    std::string name;
    std::vector<std::pair<std::string, PropertyListBuilder>> lists;

    SObjectRecord& List(const std::string& listName, const PropertyListBuilder& properties)
    {
        lists.emplace_back(listName, properties);
        return *this;
    }
};

class StreamWriter
{
public:
    // An asset record. declaredSize overrides the size field, for records whose
    // size disagrees with their payload.
    void AddAsset(uint64_t id, const std::string& type, const std::vector<uint8_t>& payload);
    void AddAssetWithSize(uint64_t id, const std::string& type, const std::vector<uint8_t>& payload,
                          uint32_t declaredSize);
    void AddAttachedList(uint64_t owner, const std::vector<uint64_t>& ids);
    SObjectRecord& AddObject(uint64_t id, const std::string& className, const std::string& name);

    // Leaves the id-0 terminator off the asset chunk (a damaged chunk).
    void OmitAssetTerminator() { mbTerminateAssets = false; }
    // Writes this count instead of the number of objects added.
    void OverrideObjectCount(uint32_t count)
    {
        mbOverrideCount = true;
        muObjectCount = count;
    }

    // The inflated chunks, starting with their unused first word.
    std::vector<uint8_t> BuildAssetChunk() const;
    std::vector<uint8_t> BuildInstanceChunk() const;

    // The whole file.
    std::vector<uint8_t> Build(uint32_t version = StreamHandler::kVersion) const;

    // Puts a file together from inflated chunks.
    static std::vector<uint8_t> Assemble(const std::vector<uint8_t>& assetChunk,
                                         const std::vector<uint8_t>& instanceChunk,
                                         uint32_t version = StreamHandler::kVersion);
    // One zlib stream (with header and checksum) of the bytes.
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes);

    // Encodes one object record (id, class, name, list count and lists).
    static void EncodeObject(const SObjectRecord& object, DiscBytes& out);

private:
    struct SAsset
    {
        uint64_t id;
        std::string type;
        std::vector<uint8_t> payload;
        uint32_t declaredSize;
    };
    struct SAttached
    {
        uint64_t owner;
        std::vector<uint64_t> ids;
    };

    std::vector<SAsset> mAssets;
    std::vector<SAttached> mAttached;
    std::vector<SObjectRecord> mObjects;
    bool mbTerminateAssets = true;
    bool mbOverrideCount = false;
    uint32_t muObjectCount = 0;
};

} // namespace Tools
} // namespace Qorv
