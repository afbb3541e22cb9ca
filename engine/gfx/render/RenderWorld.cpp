/*
 * Reads a world of sectors, gathers their mesh instances into one sorted draw list and marks each
 * enabled sector against a camera. Read fills the sectors in stream order, records the streamed
 * ones in their SectorStreamer and ends with OrganizeForRendering, which also stores the box and
 * longest edge that CullSectors later tests. The sector objects point at the world's matrix, and
 * the draw list points at their instances without owning them. Loading leans on the shared loading
 * lists, three of which are cleared before every sector.
 */
#include "engine/gfx/render/RenderWorld.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/view/Camera.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Qorv {

Memory::Token SectorStreamerToken(Memory::kScope, "SectorStreamer", 0xFFFFFFFFu, 0);

namespace {

constexpr const char* kChannel = "RenderWorld";

// Segment sizes of the per-sector lists, as the file reader creates them.
constexpr int32_t kMeshSegment = 1024;
constexpr int32_t kVertexBufferSegment = 1024;
constexpr int32_t kIndexBufferSegment = 256;

bool WorldFail(Status* status, const char* what, uint32_t value)
{
    Log::Error(kChannel, "%s (%u)", what, value);
    Status(Status::kFailure, 0).CopyTo(status);
    return false;
}

// Streamer paths come from the file: only relative paths that stay inside
// the disc root are opened.
bool IsSafeRelativePath(const char* path)
{
    if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':'))
        return false;
    const char* part = path;
    for (const char* p = path;; ++p)
        if (*p == '/' || *p == '\\' || *p == '\0')
        {
            // Only a whole component of two dots is refused: in "a/../b" part and p are 2 apart at
            // the second slash, while "a/..b" has a component of length 3 and passes.
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            part = p + 1;
        }
}

// Raw big-endian words of the streaming file.
bool ReadWord(FileIO::File* file, uint32_t& value)
{
    uint8_t bytes[4];
    Status status(Status::kSuccess, 0);
    if (FileIO::Read(file, bytes, 4, &status) != 4 || !status.Succeeded())
        return false;
    // The first byte is the highest, so 00 00 01 02 gives 258 whatever the host's byte order.
    value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

// Arrays made by SectorStreamer::Create carry their count in front.
constexpr size_t kArrayHeader = 16;

} // namespace

// --- Sector streamers ---

SectorStreamer::~SectorStreamer()
{
    _free();
    if (mpFile)
        FileIO::Close(mpFile, nullptr);
}

void SectorStreamer::_free()
{
    // Only the pointer arrays are freed, as AddSector takes no references on the meshes. They go
    // before mpSectors, which holds the pointers to them, and the zero count makes a repeated call
    // or a later AddSector do nothing.
    for (uint32_t i = 0; i < muSectorCount; ++i)
        Memory::Free(mpSectors[i].mppMeshes);
    Memory::Free(mpSectors);
    mpSectors = nullptr;
    muSectorCount = 0;
}

SectorStreamer* SectorStreamer::Create(unsigned int n)
{
    // One block holds the count and the array: with n of 3, the word 3 sits at offset 0 and the
    // first streamer at offset 16, which keeps the block's 16-byte alignment. The returned pointer
    // is thus not the block's start and must be given back through Destroy.
    void* block = Memory::Malloc(kArrayHeader + sizeof(SectorStreamer) * n, &SectorStreamerToken, 16);
    if (!block)
        return nullptr;
    *static_cast<uint32_t*>(block) = n;
    SectorStreamer* streamers = reinterpret_cast<SectorStreamer*>(static_cast<uint8_t*>(block) + kArrayHeader);
    for (unsigned int i = 0; i < n; ++i)
        new (&streamers[i]) SectorStreamer();
    return streamers;
}

void SectorStreamer::Destroy(SectorStreamer* streamers)
{
    if (!streamers)
        return;
    uint8_t* block = reinterpret_cast<uint8_t*>(streamers) - kArrayHeader;
    const uint32_t n = *reinterpret_cast<uint32_t*>(block);
    for (uint32_t i = 0; i < n; ++i)
        streamers[i].~SectorStreamer();
    Memory::Free(block);
}

void SectorStreamer::Read(const char* path)
{
    Status status(Status::kSuccess, 0);
    mpFile = FileIO::Open(FileIO::kDevice0, path, FileIO::kOpenFlagsRead, &status);
    if (!mpFile || !status.Succeeded())
    {
        Log::Warning(kChannel, "sector streaming file \"%s\" cannot be opened; its sectors stay unrecorded", path);
        mpFile = nullptr;
        return;
    }
    uint32_t count = 0;
    if (!ReadWord(mpFile, count) || count > kMaxSectors)
    {
        Log::Warning(kChannel, "sector streaming file \"%s\" has no readable count", path);
        return;
    }
    mpSectors = static_cast<StreamedSectorInfo*>(Memory::Malloc(sizeof(StreamedSectorInfo) * (count ? count : 1),
                                                                &SectorStreamerToken,
                                                                Memory::ObjectAlignment<StreamedSectorInfo>()));
    if (!mpSectors)
        return;
    for (uint32_t i = 0; i < count; ++i)
        new (&mpSectors[i]) StreamedSectorInfo();
    // Set only after the entries are constructed, because _platformRead and _free loop up to it.
    muSectorCount = count;
    if (!_platformRead())
    {
        Log::Warning(kChannel, "sector streaming file \"%s\" is cut short", path);
        _free();
    }
}

bool SectorStreamer::_platformRead()
{
    if (!ReadWord(mpFile, muFileValue))
        return false;
    // The tables lie one after another, not sector by sector: with two sectors the six words are
    // table 0 for sectors 0 and 1, then table 1 for both, then table 2.
    for (uint32_t table = 0; table < 3; ++table)
        for (uint32_t i = 0; i < muSectorCount; ++i)
            if (!ReadWord(mpFile, mpSectors[i].mauTables[table]))
                return false;
    return true;
}

void SectorStreamer::AddSector(unsigned int index, RenderObject* object)
{
    if (index >= muSectorCount)
        return;
    StreamedSectorInfo& info = mpSectors[index];
    // A slot can be recorded again, so its old array goes first; a failed allocation below then
    // leaves a mesh count of 0 with the object still set.
    Memory::Free(info.mppMeshes);
    info.mppMeshes = nullptr;
    info.muMeshCount = 0;
    info.mpObject = object;
    // Takes the meshes listed at this moment, so it must run after a sector is read and before the
    // next one clears the list. The pointers are borrowed.
    const uint32_t meshes = static_cast<uint32_t>(Mesh::LoadingManager.GetCount());
    if (meshes == 0)
        return;
    info.mppMeshes = static_cast<Mesh**>(
        Memory::Malloc(sizeof(Mesh*) * meshes, &SectorStreamerToken, Memory::ObjectAlignment<Mesh*>()));
    if (!info.mppMeshes)
        return;
    for (uint32_t i = 0; i < meshes; ++i)
        info.mppMeshes[i] = Mesh::LoadingManager[int32_t(i)];
    info.muMeshCount = meshes;
}

// --- Sectors ---

RenderWorld::SectorEntry::SectorEntry() : mpObject(new RenderObject()), mpBounds(BoundingVolume::Create())
{}

RenderWorld::SectorEntry::~SectorEntry()
{
    Memory::Free(mpName);
    if (mpObject)
        mpObject->RemoveRef();
    if (mpBounds)
        mpBounds->RemoveRef();
}

void RenderWorld::SectorEntry::SetEnabled(bool enabled)
{
    // The object's visible bit follows the flag, and CullSectors passes over disabled sectors, so
    // culling does not make one visible again.
    muFlags = enabled ? (muFlags | kFlagEnabled) : (muFlags & ~kFlagEnabled);
    if (mpObject)
        mpObject->SetVisible(enabled);
}

// --- The world ---

RenderWorld* RenderWorld::Create()
{
    void* block = Memory::Malloc(sizeof(RenderWorld), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    RenderWorld* world = new (block) RenderWorld();
    if (!world->mpHierarchy)
    {
        world->RemoveRef();
        return nullptr;
    }
    return world;
}

RenderWorld::RenderWorld() : mpHierarchy(TransformHierarchy::Create(1, 0))
{}

RenderWorld::~RenderWorld()
{
    SectorStreamer::Destroy(mpStreamers);
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    if (mpSectors)
        FreeSectors();
    // The list owns its array but not the instances, which belong to the sector objects.
    Memory::Free(mDrawList.mppItems);
}

void RenderWorld::RemoveRef()
{
    if (--muRefCount > 0)
        return;
    // Create built the world in a block from Memory, so the destructor is called by hand and the
    // block returned the same way.
    this->~RenderWorld();
    Memory::Free(this);
}

void RenderWorld::FreeSectors()
{
    for (uint32_t i = 0; i < muSectorCount; ++i)
        mpSectors[i].~SectorEntry();
    Memory::Free(mpSectors);
    mpSectors = nullptr;
    muSectorCount = 0;
}

void RenderWorld::Render()
{
    MeshRenderer::WorldLoop(SurfaceShader::Opaque, &mDrawList);
}

// Merges the mesh boxes just as the meshes store them, with no transform applied, and takes the
// largest edge: lengths 2, 7 and 3 give 7. Instances without a mesh are passed over, a mesh
// without a box still counts for its edge, and an object with no meshes keeps its former box and
// length.
void ComputeWorldInfo(RenderObject* object)
{
    AxisAlignedBox box;
    float longest = 0.0f;
    bool any = false;
    for (unsigned int i = 0; i < object->GetNumMeshInstances(); ++i)
    {
        const Mesh* mesh = object->GetMeshInstance(i)->GetMesh();
        if (!mesh)
            continue;
        if (mesh->GetBoundingBox())
        {
            box.Expand(mesh->GetBoundingBox()->mMin);
            box.Expand(mesh->GetBoundingBox()->mMax);
        }
        longest = any ? std::max(longest, mesh->GetLongestEdgeLength()) : mesh->GetLongestEdgeLength();
        any = true;
    }
    if (!any)
        return;
    object->SetBox(box);
    object->SetLongestEdge(longest);
}

void RenderWorld::OrganizeForRendering()
{
    // The queue is emptied before the early returns, so neither a world without meshes nor a
    // failed allocation leaves a pointer to the freed array.
    Memory::Free(mDrawList.mppItems);
    mDrawList = MeshRenderer::RenderQueue();
    muMeshInstanceCount = 0;
    for (uint32_t i = 0; i < muSectorCount; ++i)
    {
        ComputeWorldInfo(mpSectors[i].mpObject);
        muMeshInstanceCount += mpSectors[i].mpObject->GetNumMeshInstances();
    }
    if (muMeshInstanceCount == 0)
        return;
    mDrawList.mppItems = static_cast<MeshInstance**>(
        Memory::Malloc(sizeof(MeshInstance*) * muMeshInstanceCount, &GfxOsMemTokenDefault, 16));
    if (!mDrawList.mppItems)
    {
        Log::Error(kChannel, "no memory for a draw list of %u meshes; the world draws nothing", muMeshInstanceCount);
        return;
    }
    // The counting loop above sized the array, and this one must visit the same instances: sectors
    // with 3, 0 and 2 give 5 slots and end with n at 5.
    uint32_t n = 0;
    for (uint32_t i = 0; i < muSectorCount; ++i)
    {
        const RenderObject* object = mpSectors[i].mpObject;
        for (unsigned int k = 0; k < object->GetNumMeshInstances(); ++k)
            mDrawList.mppItems[n++] = object->GetMeshInstance(k);
    }
    mDrawList.muCount = mDrawList.muCapacity = n;
    // Sorted once here; a shader or transparency changed later does not move an instance until the
    // list is rebuilt.
    std::sort(mDrawList.mppItems, mDrawList.mppItems + n, RenderObject::MeshInstanceCompare);
}

void RenderWorld::CullSectors(Camera* camera)
{
    const Frustum& view = camera->GetFrustum();
    constexpr uint8_t kAll = RenderObject::kStateVisible | RenderObject::kStateWhollyInside |
                             RenderObject::kStateCulled | RenderObject::kStateClipCandidate;
    for (uint32_t i = 0; i < muSectorCount; ++i)
    {
        if (!mpSectors[i].IsEnabled())
            continue;
        RenderObject* object = mpSectors[i].mpObject;
        const AxisAlignedBox& box = object->GetBox();
        // Results of the previous cull are dropped first, since SetStateBits only adds bits. A
        // sector outside the view therefore ends with all four clear.
        object->ClearStateBits(kAll);
        const int result = view.TestAxisAlignedBox(box);
        if (result == Frustum::Inside)
        {
            object->SetStateBits(RenderObject::kStateVisible | RenderObject::kStateWhollyInside |
                                 RenderObject::kStateCulled);
            continue;
        }
        if (result == Frustum::Outside)
            continue;
        object->SetStateBits(RenderObject::kStateVisible);
        // The box crosses the view's edge but lies wholly within the guard band: kStateCulled is
        // set without kStateWhollyInside, and the edge test below is skipped.
        if (camera->GetGuardBandFrustum().TestAxisAlignedBox(box) == Frustum::Inside)
        {
            object->SetStateBits(RenderObject::kStateCulled);
            continue;
        }
        const Vector3& c = camera->GetPosition();
        Vector3 corner;
        view.GetCullingAcceleratorVertex(box, Frustum::Near, corner);
        const float depth = Dot(corner - c, camera->GetAt());
        const Vector3 above = c - box.mMax;
        const Vector3 below = box.mMin - c;
        // Largest gap between the camera and the box along one axis, or 0 when the camera is
        // inside. With the camera at (4, 2, 2) and a box from (10, 0, 0) to (20, 5, 5), below.x is
        // 6 and the other differences are negative, so the result is 6.
        const float distance = std::max({0.0f, above.x, above.y, above.z, below.x, below.y, below.z});
        // The larger of the two bounds is used, so the longest edge must reach both before the
        // sector becomes a clip candidate: an edge of 5 against bounds of 3 and 6 leaves it
        // unmarked.
        const float threshold =
            std::max(depth * camera->GetShortestGuardDistance(), distance * camera->GetGuardBandSine());
        if (object->GetLongestEdge() >= threshold)
            object->SetStateBits(RenderObject::kStateClipCandidate);
    }
}

bool RenderWorld::_readStreamers(SerialData* stream)
{
    for (uint32_t j = 0; j < muStreamerCount; ++j)
    {
        if (!stream->ReadU32(mauFirstSectors[j]))
            return WorldFail(nullptr, "streamer first sectors cut short", j);
        // First sectors must rise strictly and stay below muSectorCount, as Read compares them in
        // turn with a climbing index: with 12 sectors 0, 4, 9 passes and 0, 4, 4 does not.
        if ((j > 0 && mauFirstSectors[j] <= mauFirstSectors[j - 1]) || mauFirstSectors[j] >= muSectorCount)
            return WorldFail(nullptr, "streamer first sector out of order or beyond the sectors", mauFirstSectors[j]);
    }
    for (uint32_t j = 0; j < muStreamerCount; ++j)
    {
        uint32_t length = 0;
        if (!stream->ReadU32(length) || length > kMaxPathLength)
            return WorldFail(nullptr, "streamer path length missing or too long", length);
        char path[kMaxPathLength + 1] = {};
        if (!stream->ReadBytes(path, length))
            return WorldFail(nullptr, "streamer path cut short", j);
        // The buffer is zeroed and one byte longer than the limit, so it stays terminated. A zero
        // byte inside the path makes strlen fall short: "ab", a zero and "cd" give 2 against a
        // length of 5 and are refused.
        if (std::strlen(path) != length || !IsSafeRelativePath(path))
        {
            Log::Error(kChannel, "streamer path \"%s\" is not a plain path inside the disc", path);
            return false;
        }
        mpStreamers[j].Read(path);
    }
    return true;
}

// The sector's volume is read for the file's sake but linked to nothing:
// nothing reads it, and a parent in a render object's hierarchy would tie
// the two objects' lifetimes together.
bool RenderWorld::_readSector(SerialData* stream, Status* status, SectorEntry& sector)
{
    uint32_t length = 0;
    if (!stream->ReadU32(length) || length > kMaxNameLength)
        return WorldFail(status, "sector name length missing or too long", length);
    if (length > 0)
    {
        sector.mpName = static_cast<char*>(Memory::Malloc(length + 1, &GfxOsMemTokenDefault, 16));
        if (!sector.mpName || !stream->ReadBytes(sector.mpName, length))
            return WorldFail(status, "sector name cut short", length);
        sector.mpName[length] = '\0';
    }
    if (!sector.mpObject->Read(stream, status))
        return WorldFail(status, "sector render object unreadable", 0);
    uint8_t valid = 0;
    Sphere sphere;
    uint32_t transform = 0, parent = 0;
    // The four sphere floats are present only when valid is nonzero, so this part takes 25 bytes
    // with a sphere and 9 without one.
    if (!stream->ReadU8(valid) ||
        (valid && (!stream->ReadF32(sphere.mCenter.x) || !stream->ReadF32(sphere.mCenter.y) ||
                   !stream->ReadF32(sphere.mCenter.z) || !stream->ReadF32(sphere.mfRadius))) ||
        !stream->ReadU32(transform) || !stream->ReadU32(parent))
        return WorldFail(status, "sector bounding volume cut short", 0);
    if (parent > static_cast<uint32_t>(BoundingVolume::LoadingManager.GetCount()))
        return WorldFail(status, "sector bounding volume names a parent beyond the file", parent);
    sector.mpBounds->SetValidLocalSphere(valid != 0);
    sector.mpBounds->SetLocalSphere(sphere);
    sector.mpBounds->SetTransformIndex(transform);
    return true;
}

bool RenderWorld::Read(SerialData* stream, Status* status)
{
    // This reference is for the loading list. Listing the hierarchy before the sectors are read
    // lets their render-object records name it by index.
    mpHierarchy->AddRef();
    if (!TransformHierarchy::LoadingManager.PushBack(mpHierarchy))
    {
        mpHierarchy->RemoveRef();
        return WorldFail(status, "no room for the world's hierarchy", 0);
    }
    uint32_t sectors = 0;
    if (!stream->ReadU32(sectors) || !stream->ReadU32(muStreamerCount))
        return WorldFail(status, "render world counts cut short", 0);
    if (sectors > kMaxSectors)
        return WorldFail(status, "too many sectors", sectors);
    if (muStreamerCount > kMaxStreamers)
    {
        const uint32_t count = muStreamerCount;
        // The count was read straight into the member, so it goes back to 0 when no streamers
        // exist to match it.
        muStreamerCount = 0;
        return WorldFail(status, "too many sector streamers", count);
    }
    mWorldMatrix = Matrix4::IDENTITY;
    if (sectors > 0)
    {
        mpSectors = static_cast<SectorEntry*>(Memory::Malloc(sizeof(SectorEntry) * sectors, &GfxOsMemTokenDefault, 16));
        if (!mpSectors)
            return WorldFail(status, "no memory for the sectors", sectors);
        for (uint32_t i = 0; i < sectors; ++i)
            new (&mpSectors[i]) SectorEntry();
        // Set after construction, as FreeSectors destroys exactly this many entries.
        muSectorCount = sectors;
    }
    if (muStreamerCount > 0)
    {
        mpStreamers = SectorStreamer::Create(muStreamerCount);
        if (!mpStreamers)
        {
            muStreamerCount = 0;
            return WorldFail(status, "no memory for the streamers", 0);
        }
    }
    for (uint32_t i = 0; i < muSectorCount; ++i)
    {
        if (!mpSectors[i].mpObject || !mpSectors[i].mpBounds)
            return WorldFail(status, "no memory for sector", i);
        mpSectors[i].mpObject->SetHierarchy(mpHierarchy);
        // The objects keep the member's address, so one change to mWorldMatrix reaches them all.
        mpSectors[i].mpObject->SetMatrix(&mWorldMatrix);
    }
    if (muStreamerCount > 0 && !_readStreamers(stream))
        return WorldFail(status, "bad sector streamers", muStreamerCount);

    int32_t streamer = -1;
    uint32_t k = 0;
    for (uint32_t i = 0; i < muSectorCount; ++i)
    {
        // Meshes and buffers are numbered per sector; everything else file-wide.
        if (!GfxFileUtil::ClearManager(IndexBuffer::LoadingManager, kIndexBufferSegment) ||
            !GfxFileUtil::ClearManager(VertexBuffer::LoadingManager, kVertexBufferSegment) ||
            !GfxFileUtil::ClearManager(Mesh::LoadingManager, kMeshSegment))
            return WorldFail(status, "no memory for the loading lists", i);
        if (!_readSector(stream, status, mpSectors[i]))
            return WorldFail(status, "sector unreadable", i);
        if (muStreamerCount == 0)
            continue;
        // With first sectors 2 and 5 out of 7, sectors 0 and 1 have no streamer and are not
        // disabled here, 2 to 4 go to streamer 0 as k 0 to 2, and 5 and 6 go to streamer 1 as k 0
        // and 1.
        if (streamer + 1 < int32_t(muStreamerCount) && i == mauFirstSectors[streamer + 1])
        {
            ++streamer;
            k = 0;
        }
        if (streamer >= 0)
        {
            mpStreamers[streamer].AddSector(k, mpSectors[i].mpObject);
            mpSectors[i].SetEnabled(false);
            ++k;
        }
    }
    OrganizeForRendering();
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

} // namespace Qorv
