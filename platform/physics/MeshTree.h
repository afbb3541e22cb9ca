#pragma once
// The bounding-volume tree of a triangle mesh as bytes: the library's
// quantized tree, built once by the data tools and used where it lies at load
// in place of a tree built from the triangles (Shape::CreateTriangleMesh).
//
// The bytes are big-endian like every file, in records of 16 and 32 bytes so
// that, with the block 16-byte aligned, the node and subtree arrays are the
// library's own arrays once swapped to host order:
//   header (64):   u32 "QBVH", u32 version 1, u32 node count N, u32 subtree count S,
//                  f32 tree bounds min xyz, u32 0, f32 max xyz, u32 0, f32 quantization xyz, u32 0
//   N nodes (16):  u16 quantized min xyz, u16 max xyz, i32 leaf: part << 21 | triangle,
//                  inner node: -(nodes in its subtree)
//   S subtrees (32): u16 min xyz, u16 max xyz, i32 root node, i32 node count, 12 zero bytes
// Nodes are in depth-first order, an inner node followed by its two subtrees;
// a mesh of T triangles has 2T - 1 nodes.
//
// A block is reference counted: its creator holds one reference and every
// shape that uses it another. A shape that uses it turns its arrays to host
// order; CopyFileBytes always gives the bytes as the file holds them.
#include <cstdint>
#include <vector>

#include "platform/physics/Shape.h"

namespace Qorv {
namespace PhysicsKit {

class MeshTree
{
public:
    // Tree bytes of the console's kit, and of other versions of these, are kept
    // opaque: meshes given them build their own tree.
    static constexpr uint32_t kTag = 0x51425648u; // "QBVH"
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 64;
    static constexpr uint32_t kNodeSize = 16;
    static constexpr uint32_t kSubtreeSize = 32;

    // A block of size bytes (16-byte aligned, contents undefined) with one
    // reference; null when size is 0 or there is no memory.
    static MeshTree* Create(uint32_t size);
    void AddReference();
    void RemoveReference();

    // To be filled from the file before any shape uses the block.
    uint8_t* GetBytes();
    uint32_t GetSize() const;
    // True when the bytes carry the tag and version of a tree this kit uses.
    bool IsKitTree() const;
    // Copies the GetSize() bytes as the file holds them.
    void CopyFileBytes(uint8_t* out) const;

    // The data tools: the tree bytes of the tree CreateTriangleMesh would build
    // over these parts (materials are ignored). Empty when such a mesh takes
    // no tree from bytes: invalid parts, no triangles, more than 1,024 parts,
    // or a coordinate that is not finite or beyond 1e18 in size.
    static std::vector<uint8_t> Build(const Shape::MeshPart* parts, int partCount);

protected:
    MeshTree() = default;
    ~MeshTree() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
