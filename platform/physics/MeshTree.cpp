// Tree bytes of triangle meshes: written from the library's own build by the
// data tools, checked against their mesh and used where they lie at load.
//
// The library walks a tree without any checks of its own: an escape index
// past the end, or a leaf naming a part or triangle the mesh lacks, reads out
// of bounds. So before a shape uses a block, the whole tree is checked against
// the mesh in one pass: every inner node spans exactly its two subtrees, every
// triangle of the mesh is one leaf, and the bounds cover the mesh. Only then
// are the arrays swapped to host order, so a block that fails is left as read.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/physics/KitInternals.h"

namespace Qorv {
namespace PhysicsKit {

static_assert(sizeof(btScalar) == 4, "tree bounds are single precision");
static_assert(sizeof(btQuantizedBvhNode) == MeshTree::kNodeSize, "a node record is the library's node");
static_assert(sizeof(btBvhSubtreeInfo) == MeshTree::kSubtreeSize, "a subtree record is the library's");
static_assert(MeshTree::kHeaderSize % 16 == 0, "the arrays follow the header 16-byte aligned");

namespace {

constexpr int kPartShift = 31 - MAX_NUM_PARTS_IN_BITS;
constexpr uint32_t kTriangleMask = (1u << kPartShift) - 1;
constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
// The library quantizes the tree's bounds into 0..65533, with two steps to spare.
constexpr double kQuantizedSpan = 65534.0;

struct MeshTreeImpl : MeshTree
{
    int references = 1;
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    bool hostOrder = false; // the node and subtree arrays swapped for use; the header never is
};

MeshTreeImpl* Impl(MeshTree* tree)
{
    return static_cast<MeshTreeImpl*>(tree);
}

const MeshTreeImpl* Impl(const MeshTree* tree)
{
    return static_cast<const MeshTreeImpl*>(tree);
}

uint32_t LoadBig32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

float LoadBigFloat(const uint8_t* p)
{
    const uint32_t bits = LoadBig32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void StoreBig16(uint8_t*& p, uint16_t value)
{
    *p++ = uint8_t(value >> 8);
    *p++ = uint8_t(value);
}

void StoreBig32(uint8_t*& p, uint32_t value)
{
    StoreBig16(p, uint16_t(value >> 16));
    StoreBig16(p, uint16_t(value));
}

void StoreBigFloat(uint8_t*& p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StoreBig32(p, bits);
}

int32_t ToHost(int32_t value, bool hostOrder)
{
    if (hostOrder || kHostIsBigEndian)
        return value;
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value)));
}

struct STreeHeader
{
    uint32_t nodes = 0;
    uint32_t subtrees = 0;
    float min[3] = {};
    float max[3] = {};
    float quantization[3] = {};
};

bool ReadHeader(const MeshTreeImpl& tree, STreeHeader& out)
{
    if (tree.size < MeshTree::kHeaderSize || LoadBig32(tree.bytes) != MeshTree::kTag ||
        LoadBig32(tree.bytes + 4) != MeshTree::kVersion)
        return false;
    out.nodes = LoadBig32(tree.bytes + 8);
    out.subtrees = LoadBig32(tree.bytes + 12);
    for (int k = 0; k < 3; ++k)
    {
        out.min[k] = LoadBigFloat(tree.bytes + 16 + 4 * k);
        out.max[k] = LoadBigFloat(tree.bytes + 32 + 4 * k);
        out.quantization[k] = LoadBigFloat(tree.bytes + 48 + 4 * k);
    }
    return true;
}

btQuantizedBvhNode* Nodes(uint8_t* bytes)
{
    return reinterpret_cast<btQuantizedBvhNode*>(bytes + MeshTree::kHeaderSize);
}

btBvhSubtreeInfo* Subtrees(uint8_t* bytes, uint32_t nodes)
{
    return reinterpret_cast<btBvhSubtreeInfo*>(bytes + MeshTree::kHeaderSize + size_t{MeshTree::kNodeSize} * nodes);
}

// Counts and sizes that fit the mesh, and bounds that cover it with a sound quantization.
bool HeaderFits(const MeshTreeImpl& tree, const STreeHeader& header, const Shape::MeshPart* parts, int partCount,
                const btVector3& meshMin, const btVector3& meshMax)
{
    if (partCount < 1 || partCount > kMaxQuantizedParts)
        return false;
    uint64_t triangles = 0;
    for (int p = 0; p < partCount; ++p)
        triangles += static_cast<uint64_t>(parts[p].triangleCount);
    const uint64_t size = uint64_t{MeshTree::kHeaderSize} + uint64_t{MeshTree::kNodeSize} * header.nodes +
                          uint64_t{MeshTree::kSubtreeSize} * header.subtrees;
    if (triangles == 0 || header.nodes != 2 * triangles - 1 || header.subtrees > header.nodes || size != tree.size)
        return false;
    for (int k = 0; k < 3; ++k)
    {
        const float lo = header.min[k], hi = header.max[k], q = header.quantization[k];
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(q) || !(lo < hi) || !(q > 0.0f) ||
            (static_cast<double>(hi) - lo) * q > kQuantizedSpan)
            return false;
        if (lo > meshMin[k] || hi < meshMax[k])
            return false;
    }
    return true;
}

// Nodes of the subtree rooted at node i (1 for a leaf); i must be below the node count.
int64_t SubtreeNodes(const btQuantizedBvhNode* nodes, uint32_t i, bool hostOrder)
{
    const int32_t value = ToHost(nodes[i].m_escapeIndexOrTriangleIndex, hostOrder);
    return value >= 0 ? 1 : -static_cast<int64_t>(value);
}

// One walk in node order: each node roots exactly the range its parent leaves
// it, an inner node has two non-empty subtrees, and the leaves name every
// triangle of the mesh once.
bool NodesFit(const MeshTreeImpl& tree, uint32_t nodeCount, const Shape::MeshPart* parts, int partCount)
{
    const btQuantizedBvhNode* nodes = Nodes(tree.bytes);
    std::vector<uint32_t> firstOfPart(static_cast<size_t>(partCount));
    uint32_t triangles = 0;
    for (int p = 0; p < partCount; ++p)
    {
        firstOfPart[static_cast<size_t>(p)] = triangles;
        triangles += static_cast<uint32_t>(parts[p].triangleCount);
    }
    std::vector<uint8_t> seen(triangles, 0);
    std::vector<uint32_t> ends{nodeCount}; // ends of the ranges still to walk, innermost last
    uint32_t i = 0;
    while (!ends.empty())
    {
        const uint32_t end = ends.back();
        ends.pop_back();
        if (i >= end)
            return false;
        const int32_t value = ToHost(nodes[i].m_escapeIndexOrTriangleIndex, tree.hostOrder);
        if (value >= 0)
        {
            const uint32_t part = static_cast<uint32_t>(value) >> kPartShift;
            const uint32_t triangle = static_cast<uint32_t>(value) & kTriangleMask;
            if (end != i + 1 || part >= static_cast<uint32_t>(partCount) ||
                triangle >= static_cast<uint32_t>(parts[part].triangleCount))
                return false;
            uint8_t& mark = seen[firstOfPart[part] + triangle];
            if (mark)
                return false;
            mark = 1;
        }
        else
        {
            const int64_t span = -static_cast<int64_t>(value);
            if (span < 3 || i + span != end)
                return false;
            const int64_t left = SubtreeNodes(nodes, i + 1, tree.hostOrder);
            if (i + 1 + left >= end)
                return false;
            ends.push_back(end);
            ends.push_back(static_cast<uint32_t>(i + 1 + left));
        }
        ++i;
    }
    return i == nodeCount;
}

// Each subtree record names a subtree of the tree by its root and size.
bool SubtreesFit(const MeshTreeImpl& tree, const STreeHeader& header)
{
    const btQuantizedBvhNode* nodes = Nodes(tree.bytes);
    const btBvhSubtreeInfo* subtrees = Subtrees(tree.bytes, header.nodes);
    for (uint32_t s = 0; s < header.subtrees; ++s)
    {
        const int32_t root = ToHost(subtrees[s].m_rootNodeIndex, tree.hostOrder);
        const int32_t size = ToHost(subtrees[s].m_subtreeSize, tree.hostOrder);
        if (root < 0 || static_cast<uint32_t>(root) >= header.nodes ||
            size != SubtreeNodes(nodes, static_cast<uint32_t>(root), tree.hostOrder))
            return false;
    }
    return true;
}

// Reverses the bytes of each field of count records: six 16-bit bounds, then
// words 32-bit words; eight bytes of bounds at a time. Host order is little-endian here.
void SwapRecords(uint8_t* record, uint32_t count, uint32_t recordSize, int words)
{
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    for (uint32_t r = 0; r < count; ++r, record += recordSize)
    {
        uint64_t bounds;
        std::memcpy(&bounds, record, sizeof bounds);
        bounds = ((bounds & kLowBytes) << 8) | ((bounds >> 8) & kLowBytes);
        std::memcpy(record, &bounds, sizeof bounds);
        uint32_t last;
        std::memcpy(&last, record + 8, sizeof last);
        last = ((last & 0x00FF00FFu) << 8) | ((last >> 8) & 0x00FF00FFu);
        std::memcpy(record + 8, &last, sizeof last);
        for (int w = 0; w < words; ++w)
        {
            uint32_t word;
            std::memcpy(&word, record + 12 + 4 * w, sizeof word);
            word = __builtin_bswap32(word);
            std::memcpy(record + 12 + 4 * w, &word, sizeof word);
        }
    }
}

// Turns the node and subtree arrays of a block between file and host order;
// bytes need no alignment.
void SwapArrays(uint8_t* bytes, const STreeHeader& header)
{
    if (kHostIsBigEndian)
        return;
    uint8_t* nodes = bytes + MeshTree::kHeaderSize;
    SwapRecords(nodes, header.nodes, MeshTree::kNodeSize, 1);
    SwapRecords(nodes + size_t{MeshTree::kNodeSize} * header.nodes, header.subtrees, MeshTree::kSubtreeSize, 2);
}

// The library's tree over arrays it does not own: neither built nor freed here.
class InPlaceTree : public btOptimizedBvh
{
public:
    InPlaceTree(const MeshTreeImpl& tree, const STreeHeader& header)
    {
        m_bvhAabbMin = btVector3(header.min[0], header.min[1], header.min[2]);
        m_bvhAabbMax = btVector3(header.max[0], header.max[1], header.max[2]);
        m_bvhQuantization = btVector3(header.quantization[0], header.quantization[1], header.quantization[2]);
        m_useQuantization = true;
        m_curNodeIndex = static_cast<int>(header.nodes);
        m_quantizedContiguousNodes.initializeFromBuffer(Nodes(tree.bytes), m_curNodeIndex, m_curNodeIndex);
        m_subtreeHeaderCount = static_cast<int>(header.subtrees);
        m_SubtreeHeaders.initializeFromBuffer(Subtrees(tree.bytes, header.nodes), m_subtreeHeaderCount,
                                              m_subtreeHeaderCount);
    }
};

// The library's build, read out in the file's layout.
class TreeWriter : public btOptimizedBvh
{
public:
    std::vector<uint8_t> Write(int triangles) const
    {
        const int subtrees = m_SubtreeHeaders.size();
        if (!m_useQuantization || m_curNodeIndex != 2 * triangles - 1)
            return {};
        std::vector<uint8_t> out(MeshTree::kHeaderSize + size_t{MeshTree::kNodeSize} * m_curNodeIndex +
                                 size_t{MeshTree::kSubtreeSize} * subtrees);
        uint8_t* p = out.data();
        StoreBig32(p, MeshTree::kTag);
        StoreBig32(p, MeshTree::kVersion);
        StoreBig32(p, static_cast<uint32_t>(m_curNodeIndex));
        StoreBig32(p, static_cast<uint32_t>(subtrees));
        for (const btVector3* v : {&m_bvhAabbMin, &m_bvhAabbMax, &m_bvhQuantization})
        {
            for (int k = 0; k < 3; ++k)
                StoreBigFloat(p, (*v)[k]);
            StoreBig32(p, 0);
        }
        for (int i = 0; i < m_curNodeIndex; ++i)
        {
            const btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            for (unsigned short value : node.m_quantizedAabbMin)
                StoreBig16(p, value);
            for (unsigned short value : node.m_quantizedAabbMax)
                StoreBig16(p, value);
            StoreBig32(p, static_cast<uint32_t>(node.m_escapeIndexOrTriangleIndex));
        }
        for (int s = 0; s < subtrees; ++s)
        {
            const btBvhSubtreeInfo& subtree = m_SubtreeHeaders[s];
            for (unsigned short value : subtree.m_quantizedAabbMin)
                StoreBig16(p, value);
            for (unsigned short value : subtree.m_quantizedAabbMax)
                StoreBig16(p, value);
            StoreBig32(p, static_cast<uint32_t>(subtree.m_rootNodeIndex));
            StoreBig32(p, static_cast<uint32_t>(subtree.m_subtreeSize));
            p += 12; // zero
        }
        return out;
    }
};

} // namespace

MeshTree* MeshTree::Create(uint32_t size)
{
    if (size == 0)
        return nullptr;
    // Whole 16-byte blocks: the library's arrays keep their alignment.
    void* bytes = std::aligned_alloc(16, (size_t{size} + 15) & ~size_t{15});
    if (!bytes)
        return nullptr;
    MeshTreeImpl* tree = new MeshTreeImpl();
    tree->size = size;
    tree->bytes = static_cast<uint8_t*>(bytes);
    return tree;
}

void MeshTree::AddReference()
{
    ++Impl(this)->references;
}

void MeshTree::RemoveReference()
{
    MeshTreeImpl* tree = Impl(this);
    if (--tree->references > 0)
        return;
    std::free(tree->bytes);
    delete tree;
}

uint8_t* MeshTree::GetBytes()
{
    return Impl(this)->bytes;
}

uint32_t MeshTree::GetSize() const
{
    return Impl(this)->size;
}

bool MeshTree::IsKitTree() const
{
    STreeHeader header;
    return ReadHeader(*Impl(this), header);
}

void MeshTree::CopyFileBytes(uint8_t* out) const
{
    const MeshTreeImpl* tree = Impl(this);
    std::memcpy(out, tree->bytes, tree->size);
    STreeHeader header;
    if (tree->hostOrder && ReadHeader(*tree, header))
        SwapArrays(out, header);
}

std::vector<uint8_t> MeshTree::Build(const Shape::MeshPart* parts, int partCount)
{
    if (!parts || partCount < 1 || partCount > kMaxQuantizedParts)
        return {};
    int triangles = 0;
    btTriangleIndexVertexArray array;
    for (int p = 0; p < partCount; ++p)
    {
        Shape::MeshPart plain = parts[p];
        plain.materials = nullptr;
        if (!MeshPartValid(plain, nullptr))
            return {};
        triangles += plain.triangleCount;
        array.addIndexedMesh(IndexedMesh(plain.vertices, plain.vertexCount, plain.indices, plain.triangleCount),
                             PHY_SHORT);
    }
    btVector3 min, max;
    if (!MeshBounds(parts, partCount, min, max))
        return {};
    // The bounds the library finds for the shape, which its own build quantizes over.
    btBvhTriangleMeshShape shape(&array, true, false);
    TreeWriter tree;
    tree.build(&array, true, shape.getLocalAabbMin(), shape.getLocalAabbMax());
    return tree.Write(triangles);
}

btOptimizedBvh* AdoptMeshTree(MeshTree* kitTree, const Shape::MeshPart* parts, int partCount, const btVector3& meshMin,
                              const btVector3& meshMax)
{
    MeshTreeImpl& tree = *Impl(kitTree);
    STreeHeader header;
    if (!ReadHeader(tree, header) || !HeaderFits(tree, header, parts, partCount, meshMin, meshMax) ||
        !NodesFit(tree, header.nodes, parts, partCount) || !SubtreesFit(tree, header))
        return nullptr;
    if (!tree.hostOrder)
        SwapArrays(tree.bytes, header);
    tree.hostOrder = true;
    return new InPlaceTree(tree, header);
}

} // namespace PhysicsKit
} // namespace Qorv
