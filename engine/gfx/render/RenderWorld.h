#pragma once
// The static geometry of a level, cut into sectors. Each sector is a render
// object drawn in world space with the world's identity matrix; at load the
// mesh instances of every sector are gathered into one draw list sorted by
// shader and shader data. Per view, CullSectors classifies each sector's box
// against the camera's view and guard-band frustums, and Render draws the
// list through the world loop, which skips invisible sectors and box-tests
// the meshes of crossing ones. Sectors handed to a sector streamer start
// disabled and stay so: nothing loads streamed sectors.
#include "engine/core/math/Matrix4.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/render/MeshRenderer.h"

#include <cstdint>

namespace Qorv {

class BoundingVolume;
class Camera;
class Mesh;
class RenderObject;
class SerialData;
class Status;
class TransformHierarchy;

namespace FileIO {
class File;
}

extern Memory::Token SectorStreamerToken;

struct StreamedSectorInfo
{
    Mesh** mppMeshes = nullptr; // the sector's meshes, not referenced
    uint32_t muMeshCount = 0;
    RenderObject* mpObject = nullptr;
    uint32_t mauTables[3] = {};
    int32_t miSlot = -1;
};

// A streaming file: a count, a value and three per-sector tables. The file
// stays open for the streamer's life.
class SectorStreamer
{
public:
    static constexpr uint32_t kMaxSectors = 65536;

    SectorStreamer() = default;
    virtual ~SectorStreamer();
    SectorStreamer(const SectorStreamer&) = delete;
    SectorStreamer& operator=(const SectorStreamer&) = delete;

    static SectorStreamer* Create(unsigned int n); // null when memory runs out
    static void Destroy(SectorStreamer* streamers);

    // A file that cannot be opened or read leaves the streamer empty: its
    // sectors are still disabled, only nothing is recorded for them.
    void Read(const char* path);
    // Records the object and the meshes now on the mesh loading list; an
    // index beyond the file's count is dropped.
    void AddSector(unsigned int index, RenderObject* object);

    unsigned int GetNumSectors() const { return muSectorCount; }
    const StreamedSectorInfo* GetSector(unsigned int index) const
    {
        return index < muSectorCount ? &mpSectors[index] : nullptr;
    }
    bool IsOpen() const { return mpFile != nullptr; }

private:
    bool _platformRead();
    void _free();

    StreamedSectorInfo* mpSectors = nullptr;
    uint32_t muSectorCount = 0;
    FileIO::File* mpFile = nullptr;
    uint32_t muFileValue = 0;
};

class RenderWorld
{
public:
    static constexpr uint32_t kMaxStreamers = 16;
    // Far above any level; bounds what a corrupt count makes the reader build.
    static constexpr uint32_t kMaxSectors = 16384;
    static constexpr uint32_t kMaxNameLength = 255;
    static constexpr uint32_t kMaxPathLength = 255;

    struct SectorEntry
    {
        enum : uint32_t
        {
            kFlagEnabled = 0x1,
        };
        SectorEntry();
        ~SectorEntry();
        SectorEntry(const SectorEntry&) = delete;
        SectorEntry& operator=(const SectorEntry&) = delete;
        // The render object's visible bit follows.
        void SetEnabled(bool enabled);
        bool IsEnabled() const { return (muFlags & kFlagEnabled) != 0; }

        uint32_t muFlags = kFlagEnabled;
        char* mpName = nullptr;
        RenderObject* mpObject = nullptr;
        BoundingVolume* mpBounds = nullptr;
    };

    static RenderWorld* Create(); // one reference; null when memory runs out
    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    void FreeSectors();
    void Render();
    void CullSectors(Camera* camera);
    void OrganizeForRendering();
    // Reads a body over the current file's loading lists. False on a short or
    // corrupt body: more than kMaxStreamers streamers, first-sector indexes
    // that do not increase or pass the sector count, a streamer path that is
    // absolute or leaves the disc root, a bad sector record.
    bool Read(SerialData* stream, Status* status);

    uint32_t GetNumSectors() const { return muSectorCount; }
    SectorEntry* GetSector(uint32_t index) const { return index < muSectorCount ? &mpSectors[index] : nullptr; }
    uint32_t GetNumMeshInstances() const { return muMeshInstanceCount; }
    const MeshRenderer::RenderQueue& GetDrawList() const { return mDrawList; }
    uint32_t GetNumStreamers() const { return muStreamerCount; }
    SectorStreamer* GetStreamer(uint32_t index) const
    {
        return index < muStreamerCount ? &mpStreamers[index] : nullptr;
    }
    TransformHierarchy* GetHierarchy() const { return mpHierarchy; }

private:
    RenderWorld();
    ~RenderWorld();
    bool _readStreamers(SerialData* stream);
    bool _readSector(SerialData* stream, Status* status, SectorEntry& sector);

    Matrix4 mWorldMatrix = Matrix4::IDENTITY;
    uint32_t muRefCount = 1;
    TransformHierarchy* mpHierarchy = nullptr;
    uint32_t muSectorCount = 0;
    uint32_t muMeshInstanceCount = 0;
    SectorEntry* mpSectors = nullptr;
    MeshRenderer::RenderQueue mDrawList;
    SectorStreamer* mpStreamers = nullptr;
    uint32_t muStreamerCount = 0;
    uint32_t mauFirstSectors[kMaxStreamers] = {};
};

// Sets the object's box and longest edge from its meshes; an object without
// instances keeps both.
void ComputeWorldInfo(RenderObject* object);

} // namespace Qorv
