#pragma once
// The common 16-byte graphics file header, and the per-file loading lists:
// while a graphics file is read, each record is appended to its kind's list,
// which holds the record's creation reference; later records name earlier
// ones by 1-based position (0 for none). When the file has been read every
// list releases its references, so only what the file's result references
// survives.
#include <cstdint>

#include "engine/core/containers/GrowableArraySegmented.h"

namespace Qorv {

class SerialData;

// A list of reference-counted objects in segments of the loading token, with
// a directory of at most kMaxSegments. Objects are released through the
// function given at Create.
class GfxLoadingList
{
public:
    using ReleaseFn = void (*)(void* object);
    static constexpr int32_t kMaxSegments = 64;

    GfxLoadingList() = default;
    GfxLoadingList(const GfxLoadingList&) = delete;
    GfxLoadingList& operator=(const GfxLoadingList&) = delete;
    ~GfxLoadingList() { Cleanup(); }

    // Empty, with the first segment allocated. False when that fails.
    bool Create(int32_t segmentSize, ReleaseFn release);
    // False when the list is full (or out of memory): the caller fails its
    // file rather than shift every later position.
    bool Append(void* object);
    // The object at 1-based position k, null for 0 or beyond the count.
    void* Get(uint32_t position);
    uint32_t GetCount() const { return mpArray ? static_cast<uint32_t>(mpArray->GetCount()) : 0; }
    uint32_t GetSegmentCount() const { return mpArray ? static_cast<uint32_t>(mpArray->GetSegmentCount()) : 0; }
    // Releases every object in list order and frees the segments.
    void Cleanup();

private:
    GrowableArraySegmented<void*>* mpArray = nullptr;
    ReleaseFn mpRelease = nullptr;
};

class GfxFileUtil
{
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr char kMagic[5] = "QORV";

    // The lists CreateLoadingManagers sets up, in its order.
    enum EList : uint32_t
    {
        kMeshes,
        kVertexBuffers,
        kIndexBuffers,
        kShaderData,
        kTextures,
        kPropertyAnims,
        kTransforms,
        kTransformHierarchies,
        kBoundingVolumes,
        kListCount
    };
    static const int32_t saSegmentSizes[kListCount];

    // The class of each kind names how its objects are released (RemoveRef);
    // a kind without one only forgets its objects.
    static void SetRelease(EList list, GfxLoadingList::ReleaseFn release);
    static bool CreateLoadingManagers();
    // Releases bounding volumes first and meshes last.
    static void DestroyLoadingManagers();
    static GfxLoadingList& GetList(EList list);

    // Reads the header; false on a short stream. The type and versions come
    // back as read (type in the file's byte order of characters).
    static bool ReadHeader(SerialData& data, char type[4], uint32_t& version1, uint32_t& version2, bool& magicMatches);
    static uint32_t FourCC(const char text[4])
    {
        return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
               uint8_t(text[3]);
    }
};

} // namespace Qorv
