#pragma once
// The triangle data of one collision object: parts of vertices, triangles of
// three 16-bit vertex indices and one material index per triangle, read from
// and written to a "COLLISIONMESH" record (CollisionObjectFormat.h).
//
// The material indices select records of the current mesh material table: a
// placeholder until the level's materials are registered, then the
// collision-material table. A mesh takes the table current when its shape is
// built, and a triangle's material index must lie below the count current when
// it is read. Parts and their arrays are allocated on the "Collision" token.
#include <cstdint>

#include "engine/collision/CollisionShapes.h"

namespace Qorv {

class SerialData;
struct Vector3;
namespace Memory {
class Token;
}

class CollisionMeshPart
{
public:
    CollisionMeshPart() = default;
    ~CollisionMeshPart();
    CollisionMeshPart(const CollisionMeshPart&) = delete;
    CollisionMeshPart& operator=(const CollisionMeshPart&) = delete;

    // Reads the part; end is the stream position where the record ends. False
    // (the part left empty) when the counts need more bytes than are left, an
    // index is not below the vertex count or a material is not below the table's count.
    bool Read(SerialData& data, unsigned int end);
    bool Write(SerialData& data) const;

    uint32_t GetVertexCount() const { return muVertexCount; }
    uint32_t GetTriangleCount() const { return muTriangleCount; }
    const float* GetVertices() const { return mpVertices; }
    const uint16_t* GetTriangles() const { return mpTriangles; }
    const uint8_t* GetMaterials() const { return mpMaterials; }
    // The three vertex indices of triangle i; null when i is out of range.
    const uint16_t* GetTriangle(int i) const;
    // Vertex i, or (0, 0, 0) when i is out of range.
    void GetVertex(int i, Vector3& out) const;

private:
    void _free();

    uint32_t muVertexCount = 0;
    uint32_t muTriangleCount = 0;
    float* mpVertices = nullptr;     // xyz per vertex
    uint16_t* mpTriangles = nullptr; // three per triangle
    uint8_t* mpMaterials = nullptr;  // one per triangle
};

class CollisionMesh
{
public:
    CollisionMesh() = default;
    ~CollisionMesh();
    CollisionMesh(const CollisionMesh&) = delete;
    CollisionMesh& operator=(const CollisionMesh&) = delete;

    // False when the record is damaged (see CollisionMeshPart::Read); the mesh keeps what was read.
    bool Read(SerialData& data, unsigned int end);
    bool Write(SerialData& data) const;

    uint32_t GetPartCount() const { return muPartCount; }
    const CollisionMeshPart* GetPart(uint32_t i) const { return i < muPartCount ? &mpParts[i] : nullptr; }

    // A kit mesh shape over the parts (shape key part << 20 | triangle), with one
    // reference for the caller; its triangles take their materials from the
    // current table when withMaterials is set. A kit tree in tree is used in
    // place of building one (CollisionObject.h). Null when the kit refuses the
    // data or the tree.
    CollisionShape* CreateShape(bool withMaterials, PhysicsKit::MeshTree* tree = nullptr) const;

    // The mesh material table: recordSize bytes per record, count records from base.
    static void SetMaterialTable(const void* base, uint32_t count, uint32_t recordSize);
    static const void* GetMaterialBase() { return spMaterialBase; }
    static uint32_t GetMaterialCount() { return suMaterialCount; }
    static uint32_t GetMaterialRecordSize() { return suMaterialRecordSize; }

    // "Collision": collision objects, meshes, parts and their arrays.
    static Memory::Token* GetMemoryToken();

private:
    void _free();

    uint32_t muPartCount = 0;
    CollisionMeshPart* mpParts = nullptr;

    static const void* spMaterialBase;
    static uint32_t suMaterialCount;
    static uint32_t suMaterialRecordSize;
};

} // namespace Qorv
