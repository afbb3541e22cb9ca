/*
 * Reads, checks and writes the triangle parts of a collision mesh, and builds physics shapes from
 * them. A mesh reads its part count, constructs that many empty parts and lets each fill itself
 * from the stream; CreateShape later describes the same arrays to the physics kit. The static
 * material table is shared by all meshes: its count bounds the material indices Read accepts and
 * CreateShape passes its records on, so a table must be set before meshes with triangles are read.
 */
#include "engine/collision/CollisionMesh.h"

#include <new>

#include "engine/collision/CollisionObjectFormat.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"
#include "platform/physics/MeshTree.h"
#include "platform/physics/Shape.h"

namespace Qorv {

const void* CollisionMesh::spMaterialBase = nullptr;
uint32_t CollisionMesh::suMaterialCount = 0;
uint32_t CollisionMesh::suMaterialRecordSize = 0;

namespace {

Memory::Token gCollisionToken(Memory::kScope, "Collision", Memory::kCategoryNone, Memory::kTokenFlagCPU);

template <typename T>
T* AllocArray(uint32_t count)
{
    // Null here means nothing to allocate, so callers must look at the count before they treat
    // null as out of memory. The memory is raw, which suits only plain number types.
    if (count == 0)
        return nullptr;
    return static_cast<T*>(Memory::Malloc(sizeof(T) * static_cast<unsigned long>(count), &gCollisionToken, alignof(T)));
}

// Moves count elements; nothing to move is success (the stream refuses empty transfers).
bool ReadElements(SerialData& data, void* destination, unsigned int elementSize, uint32_t count)
{
    return count == 0 || data._read(destination, elementSize, count, nullptr) == count;
}

bool WriteElements(SerialData& data, const void* source, unsigned int elementSize, uint32_t count)
{
    return count == 0 || data._write(source, elementSize, count, nullptr) == count;
}

} // namespace

Memory::Token* CollisionMesh::GetMemoryToken()
{
    return &gCollisionToken;
}

// ---- CollisionMeshPart ----

CollisionMeshPart::~CollisionMeshPart()
{
    _free();
}

// Also serves as the reset at the start of Read and on its failure paths; zeroing the counts with
// the pointers keeps the getters' range checks true for an empty part.
void CollisionMeshPart::_free()
{
    Memory::Free(mpVertices);
    Memory::Free(mpTriangles);
    Memory::Free(mpMaterials);
    mpVertices = nullptr;
    mpTriangles = nullptr;
    mpMaterials = nullptr;
    muVertexCount = 0;
    muTriangleCount = 0;
}

bool CollisionMeshPart::Read(SerialData& data, unsigned int end)
{
    _free();
    uint32_t vertices = 0;
    uint32_t triangles = 0;
    if (!data.ReadU32(vertices) || !data.ReadU32(triangles))
        return false;
    // Each vertex takes 12 bytes and each triangle 6 for indices plus 1 for its material: 4
    // vertices and 2 triangles need 48 + 14 = 62. The sum is 64-bit so that huge counts cannot
    // wrap and pass the check, which also keeps the 3 * count products below within 32 bits.
    const unsigned long long need = static_cast<unsigned long long>(CollisionFormat::kVertexSize) * vertices +
                                    static_cast<unsigned long long>(CollisionFormat::kTriangleSize + 1) * triangles;
    if (triangles >= CollisionFormat::kMaxTrianglesPerPart || need > data.BytesLeftBefore(end))
    {
        Log::Warning("Collision", "mesh part of %u vertices and %u triangles: %u bytes left", vertices, triangles,
                     data.BytesLeftBefore(end));
        return false;
    }
    mpVertices = AllocArray<float>(3 * vertices);
    mpTriangles = AllocArray<uint16_t>(3 * triangles);
    mpMaterials = AllocArray<uint8_t>(triangles);
    muVertexCount = vertices;
    muTriangleCount = triangles;
    if ((vertices && !mpVertices) || (triangles && (!mpTriangles || !mpMaterials)))
    {
        Log::Error("Collision", "no memory for a mesh part of %u vertices and %u triangles", vertices, triangles);
        _free();
        return false;
    }
    if (!ReadElements(data, mpVertices, 4, 3 * vertices) || !ReadElements(data, mpTriangles, 2, 3 * triangles) ||
        !ReadElements(data, mpMaterials, 1, triangles))
    {
        _free();
        return false;
    }
    // The loop runs over single indices, so i / 3 gives the triangle to report: index 7 belongs to
    // triangle 2.
    for (uint32_t i = 0; i < 3 * triangles; ++i)
        if (mpTriangles[i] >= vertices)
        {
            Log::Warning("Collision", "triangle %u names vertex %u of %u", i / 3, mpTriangles[i], vertices);
            _free();
            return false;
        }
    for (uint32_t i = 0; i < triangles; ++i)
        if (mpMaterials[i] >= CollisionMesh::GetMaterialCount())
        {
            Log::Warning("Collision", "triangle %u has material %u of %u", i, mpMaterials[i],
                         CollisionMesh::GetMaterialCount());
            _free();
            return false;
        }
    return true;
}

bool CollisionMeshPart::Write(SerialData& data) const
{
    uint32_t counts[2] = {muVertexCount, muTriangleCount};
    return WriteElements(data, counts, 4, 2) && WriteElements(data, mpVertices, 4, 3 * muVertexCount) &&
           WriteElements(data, mpTriangles, 2, 3 * muTriangleCount) &&
           WriteElements(data, mpMaterials, 1, muTriangleCount);
}

const uint16_t* CollisionMeshPart::GetTriangle(int i) const
{
    if (i < 0 || static_cast<uint32_t>(i) >= muTriangleCount)
        return nullptr;
    // Points into the part's own array, so it holds only until the part is read again or
    // destroyed; triangle 2 starts at element 6.
    return mpTriangles + 3 * i;
}

void CollisionMeshPart::GetVertex(int i, Vector3& out) const
{
    if (i < 0 || static_cast<uint32_t>(i) >= muVertexCount)
    {
        out = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    out = Vector3(mpVertices[3 * i], mpVertices[3 * i + 1], mpVertices[3 * i + 2]);
}

// ---- CollisionMesh ----

CollisionMesh::~CollisionMesh()
{
    _free();
}

void CollisionMesh::_free()
{
    // The parts were built by placement new in a raw block, so their destructors, which free the
    // arrays, must run by hand before the block goes.
    for (uint32_t i = 0; i < muPartCount; ++i)
        mpParts[i].~CollisionMeshPart();
    Memory::Free(mpParts);
    mpParts = nullptr;
    muPartCount = 0;
}

bool CollisionMesh::Read(SerialData& data, unsigned int end)
{
    _free();
    uint32_t parts = 0;
    if (!data.ReadU32(parts))
        return false;
    // Bounds the allocation early: each part has at least its 8 bytes of counts, so 3 parts need
    // 24 bytes left. Part numbers must also fit the 12 bits above the triangle bits in a shape
    // key.
    if (parts > CollisionFormat::kMaxParts ||
        static_cast<unsigned long long>(parts) * CollisionFormat::kPartHeaderSize > data.BytesLeftBefore(end))
    {
        Log::Warning("Collision", "mesh of %u parts: %u bytes left", parts, data.BytesLeftBefore(end));
        return false;
    }
    if (parts > 0)
    {
        mpParts = static_cast<CollisionMeshPart*>(
            Memory::Malloc(sizeof(CollisionMeshPart) * static_cast<unsigned long>(parts), &gCollisionToken,
                           alignof(CollisionMeshPart)));
        if (!mpParts)
            return false;
        // All parts are constructed before muPartCount is set and the first one is read, so a read
        // that fails part way leaves a mesh that _free can clear.
        for (uint32_t i = 0; i < parts; ++i)
            new (&mpParts[i]) CollisionMeshPart();
        muPartCount = parts;
    }
    for (uint32_t i = 0; i < parts; ++i)
        if (!mpParts[i].Read(data, end))
            return false;
    return true;
}

bool CollisionMesh::Write(SerialData& data) const
{
    if (!WriteElements(data, &muPartCount, 4, 1))
        return false;
    for (uint32_t i = 0; i < muPartCount; ++i)
        if (!mpParts[i].Write(data))
            return false;
    return true;
}

CollisionShape* CollisionMesh::CreateShape(bool withMaterials, PhysicsKit::MeshTree* tree) const
{
    PhysicsKit::Shape::MeshPart* kitParts = nullptr;
    if (muPartCount > 0)
    {
        kitParts = static_cast<PhysicsKit::Shape::MeshPart*>(
            Memory::Malloc(sizeof(PhysicsKit::Shape::MeshPart) * static_cast<unsigned long>(muPartCount),
                           &gCollisionToken, alignof(PhysicsKit::Shape::MeshPart)));
        if (!kitParts)
            return nullptr;
    }
    for (uint32_t i = 0; i < muPartCount; ++i)
    {
        PhysicsKit::Shape::MeshPart& kit = *new (&kitParts[i]) PhysicsKit::Shape::MeshPart();
        kit.vertices = mpParts[i].GetVertices();
        kit.vertexCount = static_cast<int>(mpParts[i].GetVertexCount());
        kit.indices = mpParts[i].GetTriangles();
        kit.triangleCount = static_cast<int>(mpParts[i].GetTriangleCount());
        kit.materials = withMaterials ? mpParts[i].GetMaterials() : nullptr;
    }
    PhysicsKit::Shape::MeshMaterials table;
    table.base = spMaterialBase;
    table.stride = static_cast<int>(suMaterialRecordSize);
    table.count = static_cast<int>(suMaterialCount);
    CollisionShape* shape = PhysicsKit::Shape::CreateTriangleMesh(kitParts, static_cast<int>(muPartCount),
                                                                  withMaterials ? &table : nullptr, tree);
    // Only the descriptor array is released, whether or not a shape came back; the vertex and
    // index arrays it pointed to still belong to the parts.
    Memory::Free(kitParts);
    if (!shape && tree && tree->IsKitTree())
        Log::Warning("Collision", "tree of %u bytes damaged or not built for this mesh of %u parts", tree->GetSize(),
                     muPartCount);
    else if (!shape)
        Log::Warning("Collision", "the physics kit refused a mesh of %u parts", muPartCount);
    return shape;
}

void CollisionMesh::SetMaterialTable(const void* base, uint32_t count, uint32_t recordSize)
{
    spMaterialBase = base;
    // Without a base the count is forced to 0, so Read then refuses any part with triangles. The
    // pointer is kept as given, so the caller's records must stay in place while they are the
    // table.
    suMaterialCount = base ? count : 0;
    suMaterialRecordSize = recordSize;
}

} // namespace Qorv
