/*
 * Turns one object of a collision record into physics shapes and writes it back. MakeObject picks
 * the class from the type code, Read fills the flags, any tree code and the mesh in that order,
 * and CreateHavokShape builds the shape from the mesh, which must therefore be read first. The
 * wrapped shape is derived from that shape on first request. Shapes and trees are reference
 * counted, and the destructors drop the references held here.
 */
#include "engine/collision/CollisionObject.h"

#include <cmath>

#include "engine/collision/MaximalAabbMeshShape.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/Vector3.h"
#include "platform/Log.h"
#include "platform/physics/MeshTree.h"
#include "platform/physics/Shape.h"

namespace Qorv {

namespace {

// A bounding box centred closer than this to the shape's origin is used as it stands.
constexpr float kCentredTolerance = 0.001f;

} // namespace

// ---- CollisionObject ----

CollisionObject::CollisionObject(bool maximalAabb) : muFlags(maximalAabb ? 1u : 0u)
{}

CollisionObject::~CollisionObject()
{
    if (mpWrapped)
        mpWrapped->RemoveReference();
    if (mpShape)
        mpShape->RemoveReference();
    delete mpMaximalAabb;
}

CollisionObject* CollisionObject::MakeObject(uint32_t type)
{
    switch (type)
    {
        case kTypeMesh:
            // The flag given here is provisional: Read replaces the flags with those of the
            // record.
            return new CollisionMeshObject(false);
        case kTypeMopp:
            return new MoppObject(false);
        default:
            return nullptr;
    }
}

bool CollisionObject::Write(SerialData& data) const
{
    return data._write(&muFlags, 4, 1, nullptr) == 1;
}

bool CollisionObject::Read(SerialData& data, unsigned int)
{
    return data.ReadU32(muFlags);
}

bool CollisionObject::_createMeshShape(const CollisionMesh& mesh, bool withMaterials, PhysicsKit::MeshTree* tree)
{
    // A repeated call keeps the existing shape and counts as success.
    if (mpShape)
        return true;
    mpShape = mesh.CreateShape(withMaterials, tree);
    if (!mpShape)
        return false;
    if (IsMaximalAabb() && !mpMaximalAabb)
        mpMaximalAabb = new MaximalAabbMeshShape(mesh);
    return true;
}

CollisionShape* CollisionObject::GetHavokShapeWrappedInBv()
{
    if (!mpWrapped && mpShape)
    {
        PhysicsKit::Vec3 min, max;
        mpShape->GetLocalBounds(min, max);
        const Vector3 lo(min.x, min.y, min.z);
        const Vector3 hi(max.x, max.y, max.z);
        // Bounds from (0, 0, 0) to (2, 4, 6) give (1, 2, 3) both as centre and as half extents.
        // The box is made from the half extents alone, so it needs the offset to cover the shape;
        // within the tolerance on all three axes the offset is left out.
        const Vector3 centre = (lo + hi) * 0.5f;
        CollisionShape* bounding = CollisionShapes::CreateBox((hi - lo) * 0.5f);
        if (bounding && (std::fabs(centre.x) >= kCentredTolerance || std::fabs(centre.y) >= kCentredTolerance ||
                         std::fabs(centre.z) >= kCentredTolerance))
            bounding = CollisionShapes::CreateOffset(bounding, centre);
        if (!bounding)
            return nullptr;
        mpWrapped = CollisionShape::CreateBoundingVolume(bounding, mpShape);
        // This drops the local hold on the box. The reference in mpWrapped belongs to the object,
        // hence the extra one added for the caller below.
        bounding->RemoveReference();
    }
    if (mpWrapped)
        mpWrapped->AddReference();
    return mpWrapped;
}

// ---- CollisionMeshObject ----

bool CollisionMeshObject::Write(SerialData& data) const
{
    return CollisionObject::Write(data) && mMesh.Write(data);
}

bool CollisionMeshObject::Read(SerialData& data, unsigned int end)
{
    return CollisionObject::Read(data, end) && mMesh.Read(data, end);
}

bool CollisionMeshObject::CreateHavokShape()
{
    return _createMeshShape(mMesh, false);
}

// ---- MoppObject ----

MoppCode::~MoppCode()
{
    if (mpTree)
        mpTree->RemoveReference();
}

MoppCode* MoppCodeStreamer::readMoppCode(SerialData& data, unsigned int end)
{
    float offset[4];
    uint32_t size = 0;
    if (data._read(offset, 4, 4, nullptr) != 4 || !data.ReadU32(size))
        return nullptr;
    // The size comes from the record, so it is checked before a block of that size is created.
    if (size > data.BytesLeftBefore(end))
    {
        Log::Warning("Collision", "tree code of %u bytes: %u bytes left", size, data.BytesLeftBefore(end));
        return nullptr;
    }
    MoppCode* code = new MoppCode();
    if (!code)
        return nullptr;
    for (int i = 0; i < 4; ++i)
        code->mafOffset[i] = offset[i];
    if (size > 0)
    {
        // Read straight into the kit's block, where a shape can use the tree in place.
        code->mpTree = PhysicsKit::MeshTree::Create(size);
        code->muSize = size;
        // Deleting the code also drops the tree's reference through its destructor, so a short
        // read leaves nothing behind.
        if (!code->mpTree || !data.ReadBytes(code->mpTree->GetBytes(), size))
        {
            delete code;
            return nullptr;
        }
    }
    return code;
}

bool MoppCodeStreamer::writeMoppCode(SerialData& data, const MoppCode& code)
{
    if (data._write(code.mafOffset, 4, 4, nullptr) != 4 || data._write(&code.muSize, 4, 1, nullptr) != 1)
        return false;
    // Having no tree is valid: the offsets and a zero count are then followed directly by the
    // mesh.
    if (code.muSize == 0)
        return true;
    // The count just written promises this many bytes, so a missing tree or one of another size
    // fails the write.
    if (!code.mpTree || code.mpTree->GetSize() != code.muSize)
        return false;
    // A tree in use lies in host order: write the bytes as they were read.
    uint8_t* bytes = static_cast<uint8_t*>(Memory::Malloc(code.muSize, CollisionMesh::GetMemoryToken(), 4));
    if (!bytes)
        return false;
    code.mpTree->CopyFileBytes(bytes);
    const bool written = data._write(bytes, 1, code.muSize, nullptr) == code.muSize;
    Memory::Free(bytes);
    return written;
}

MoppObject::~MoppObject()
{
    delete mpMoppCode;
}

bool MoppObject::Write(SerialData& data) const
{
    if (!mpMoppCode)
        return false;
    return CollisionObject::Write(data) && MoppCodeStreamer::writeMoppCode(data, *mpMoppCode) && mMesh.Write(data);
}

bool MoppObject::Read(SerialData& data, unsigned int end)
{
    if (!CollisionObject::Read(data, end))
        return false;
    delete mpMoppCode;
    // The tree code lies before the mesh in the record, so if it cannot be read the mesh cannot be
    // found and reading stops.
    mpMoppCode = MoppCodeStreamer::readMoppCode(data, end);
    return mpMoppCode && mMesh.Read(data, end);
}

bool MoppObject::CreateHavokShape()
{
    // A code of size 0 has a null tree, and the shape is then requested without one.
    return _createMeshShape(mMesh, true, mpMoppCode ? mpMoppCode->mpTree : nullptr);
}

} // namespace Qorv
