#pragma once
// One object of a "COLLISIONMESH" record: a triangle mesh, plain (type 0) or
// with tree bytes (type 1), and the kit shapes made from it. A plain mesh's
// shape builds its tree at load. Tree bytes are the kit's own: our data tools
// write the kit's tree there (platform/physics/MeshTree.h), which the shape
// then uses where it lies instead of building one; bytes of any other kit
// stay opaque and the shape builds its tree. Either way the bytes are written
// back as read. Only type 1 meshes give their triangles materials, so hits on
// type 0 meshes have none.
//
// An object holds one reference to its shape and one to its bounding-volume
// wrapper, dropped by its destructor; bodies add their own.
#include <cstdint>

#include "engine/collision/CollisionMesh.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

class MaximalAabbMeshShape;
class SerialData;

class CollisionObject
{
public:
    enum EType : uint32_t
    {
        kTypeMesh = 0,
        kTypeMopp = 1,
    };

    QORV_TOKEN_NEW(CollisionMesh::GetMemoryToken())

    // maximalAabb sets flags 1, else 0.
    explicit CollisionObject(bool maximalAabb);
    virtual ~CollisionObject();
    CollisionObject(const CollisionObject&) = delete;
    CollisionObject& operator=(const CollisionObject&) = delete;

    virtual EType GetType() const = 0;
    virtual bool Write(SerialData& data) const;
    // end is the stream position where the record ends; false on damaged data.
    virtual bool Read(SerialData& data, unsigned int end);
    // Makes the object's kit shape; false when the kit refuses the mesh or its tree bytes.
    virtual bool CreateHavokShape() = 0;

    // A new object of type code 0 or 1 (flags 0); null for any other code.
    static CollisionObject* MakeObject(uint32_t type);

    uint32_t GetFlags() const { return muFlags; }
    bool IsMaximalAabb() const { return (muFlags & 1u) != 0; }
    virtual const CollisionMesh& GetMesh() const = 0;
    // Null before CreateHavokShape.
    CollisionShape* GetHavokShape() const { return mpShape; }
    // Rotation-proof bounds of a maximal-AABB object; null for others and before CreateHavokShape.
    const MaximalAabbMeshShape* GetMaximalAabbShape() const { return mpMaximalAabb; }
    // The shape inside a box of its bounds (moved to their centre when that is
    // off the origin), made on first use; one more reference for the caller.
    // Null without a shape.
    CollisionShape* GetHavokShapeWrappedInBv();

protected:
    // The mesh's kit shape (and the rotation-proof bounds when flag bit 0 is set).
    bool _createMeshShape(const CollisionMesh& mesh, bool withMaterials, PhysicsKit::MeshTree* tree = nullptr);

    uint32_t muFlags;
    CollisionShape* mpShape = nullptr;
    CollisionShape* mpWrapped = nullptr;
    MaximalAabbMeshShape* mpMaximalAabb = nullptr;
};

class CollisionMeshObject : public CollisionObject
{
public:
    explicit CollisionMeshObject(bool maximalAabb = false) : CollisionObject(maximalAabb) {}

    EType GetType() const override { return kTypeMesh; }
    bool Write(SerialData& data) const override;
    bool Read(SerialData& data, unsigned int end) override;
    bool CreateHavokShape() override;
    const CollisionMesh& GetMesh() const override { return mMesh; }

private:
    CollisionMesh mMesh;
};

// The tree code of a type 1 object: four offset words (opaque) and the tree bytes.
struct MoppCode
{
    QORV_TOKEN_NEW(CollisionMesh::GetMemoryToken())
    MoppCode() = default;
    ~MoppCode();
    MoppCode(const MoppCode&) = delete;
    MoppCode& operator=(const MoppCode&) = delete;

    float mafOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t muSize = 0;
    PhysicsKit::MeshTree* mpTree = nullptr; // the bytes in the kit's memory (one reference); null when muSize is 0
};

class MoppCodeStreamer
{
public:
    // Null when the code is cut short or its byte count passes end.
    static MoppCode* readMoppCode(SerialData& data, unsigned int end);
    static bool writeMoppCode(SerialData& data, const MoppCode& code);
};

class MoppObject : public CollisionObject
{
public:
    explicit MoppObject(bool maximalAabb = false) : CollisionObject(maximalAabb) {}
    ~MoppObject() override;

    EType GetType() const override { return kTypeMopp; }
    bool Write(SerialData& data) const override;
    bool Read(SerialData& data, unsigned int end) override;
    bool CreateHavokShape() override;
    const CollisionMesh& GetMesh() const override { return mMesh; }
    const MoppCode* GetMoppCode() const { return mpMoppCode; }

private:
    MoppCode* mpMoppCode = nullptr;
    CollisionMesh mMesh;
};

} // namespace Qorv
