#pragma once
// The "COLLISIONMESH" and "COLLISIONMATERIALS" record formats, shared by the
// engine's readers and the data tools' writers. Elements are big-endian and
// follow each other without gaps.
//
// "COLLISIONMESH": u32 "QORV", u32 "_COL", u32 0, u32 1, u32 object count N,
// then N times u32 type code and the object:
//   type 0 (mesh):   u32 flags, mesh
//   type 1 (MOPP):   u32 flags, f32 x 4 tree offset, u32 byte count B, B tree bytes, mesh
//   mesh:            u32 part count P, P times { u32 V, u32 T, f32 xyz[V], u16 indices[3T], u8 materials[T] }
// Flag bit 0 marks a mesh whose bounds must hold under any rotation. The tree
// bytes are the physics kit's: the data tools write the kit's own tree over
// the mesh (platform/physics/MeshTree.h), used in place at load; bytes of any
// other kit are kept opaque and the mesh builds its tree.
//
// "COLLISIONMATERIALS": u32 material count M, M times { u32 length L, L name bytes }.
#include <cstdint>

namespace Qorv {
namespace CollisionFormat {

constexpr uint32_t kHeaderMagic = 0x514F5256u; // "QORV"
constexpr uint32_t kHeaderTag = 0x5F434F4Cu;   // "_COL"
constexpr uint32_t kHeaderZero = 0;
constexpr uint32_t kHeaderOne = 1;
constexpr unsigned int kHeaderSize = 16;

constexpr uint32_t kTypeMesh = 0;
constexpr uint32_t kTypeMopp = 1;

constexpr uint32_t kFlagMaximalAabb = 0x1;

// A shape key is part << 20 | triangle: parts and triangles per part are limited by it.
constexpr unsigned int kShapeKeyTriangleBits = 20;
constexpr uint32_t kMaxParts = 1u << (32 - kShapeKeyTriangleBits);
constexpr uint32_t kMaxTrianglesPerPart = 1u << kShapeKeyTriangleBits;

constexpr unsigned int kPartHeaderSize = 8;  // V and T
constexpr unsigned int kVertexSize = 12;     // three f32
constexpr unsigned int kTriangleSize = 6;    // three u16
constexpr unsigned int kMoppHeaderSize = 20; // four f32 and the byte count

// Material names are stored in 32-byte fields; longer names are cut.
constexpr unsigned int kMaterialNameSize = 32;

} // namespace CollisionFormat
} // namespace Qorv
