#pragma once
// One object of a "COLLISIONMESH" record: a triangle mesh, plain (type 0) or
// with the tree bytes of the console's physics kit (type 1), and the kit
// shapes made from it. Our kit builds its own tree from the mesh at load; the
// tree bytes are kept only to be written back unchanged. Only type 1 meshes
// give their triangles materials, so hits on type 0 meshes have none.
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
    // Makes the object's kit shape; false when the kit refuses the mesh.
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
    bool _createMeshShape(const CollisionMesh& mesh, bool withMaterials);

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

// The physics kit's tree code as the console's kit stores it: four offset words and the bytes.
struct MoppCode
{
    QORV_TOKEN_NEW(CollisionMesh::GetMemoryToken())
    ~MoppCode();

    float mafOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t muSize = 0;
    uint8_t* mpBytes = nullptr;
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
