#pragma once
// The common 16-byte graphics file header, and the per-file loading lists:
// while a graphics file is read, each record is appended to its class's
// static LoadingManager, which holds the record's creation reference; later
// records name earlier ones by 1-based position (0 for none). When the file
// has been read every list releases its references, so only what the file's
// result references survives.
#include <cstdint>

#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/gfx/device/GfxMemTokens.h"

namespace Qorv {

class SerialData;

class GfxFileUtil
{
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr char kMagic[5] = "QORV";
    // A file holds at most this many segments of each kind.
    static constexpr int32_t kMaxSegments = 64;

    // Sets up the lists of every kind, each empty with its first segment
    // allocated; false when one of them cannot be.
    static bool CreateLoadingManagers();
    // Releases bounding volumes first and meshes last.
    static void DestroyLoadingManagers();

    // One list, with the loading token, 4-byte alignment and kMaxSegments.
    template <class T>
    static bool CreateManager(GrowableArraySegmented<T*>& list, int32_t segmentSize);
    // Every listed object, in list order, loses the list's reference; then the
    // list is empty. Entries cleared while the file was read (their array was
    // freed under the list) are skipped.
    template <class T>
    static void CleanupManager(GrowableArraySegmented<T*>& list);
    // Releases every entry and starts the list again from position 1, keeping
    // it usable for the rest of the file.
    template <class T>
    static bool ClearManager(GrowableArraySegmented<T*>& list, int32_t segmentSize)
    {
        return CreateManager(list, segmentSize);
    }
    // The object at 1-based position k; null for 0 or beyond the count.
    template <class T>
    static T* GetListed(GrowableArraySegmented<T*>& list, uint32_t position)
    {
        if (position == 0 || position > static_cast<uint32_t>(list.GetCount()))
            return nullptr;
        return list[static_cast<int32_t>(position - 1)];
    }

    // Reads the header; false on a short stream. The type and versions come
    // back as read (type in the file's byte order of characters).
    static bool ReadHeader(SerialData& data, char type[4], uint32_t& version1, uint32_t& version2, bool& magicMatches);
    static uint32_t FourCC(const char text[4])
    {
        return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
               uint8_t(text[3]);
    }
};

template <class T>
bool GfxFileUtil::CreateManager(GrowableArraySegmented<T*>& list, int32_t segmentSize)
{
    CleanupManager(list);
    list.Init(&GfxOsMemTokenLoading, 4, segmentSize, kMaxSegments, true, kMaxSegments, kMaxSegments, kGrowDouble, 0);
    return list._addSegment();
}

template <class T>
void GfxFileUtil::CleanupManager(GrowableArraySegmented<T*>& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (T* object = list[i])
            object->RemoveRef();
    list.~GrowableArraySegmented<T*>();
    new (&list) GrowableArraySegmented<T*>();
}

} // namespace Qorv
