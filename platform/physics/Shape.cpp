// Shapes of the physics kit. Boxes keep their outer extents exact: the
// library's margin is placed inside the box and only rounds its edges.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <BulletCollision/Gimpact/btGImpactShape.h>

#include "platform/physics/KitInternals.h"
#include "platform/physics/TriggerListener.h"

namespace Qorv {
namespace PhysicsKit {

namespace {

// Builds, edits and frees the kit's shapes, each a reference-counted record around a library
// shape. The Create functions check their input, take a record from NewShape, which enters it in a
// live list, and attach the library object; meshes copy their arrays and may adopt a ready-made
// tree. RemoveReference undoes this at the last reference: library objects first, then references
// to other shapes, then the record. The list head and count are plain globals changed without a
// lock, so shapes must not be created or freed on two threads at once.
ShapeImpl* gpLiveShapes = nullptr;
int giLiveShapes = 0;

// Puts the new record at the head of the live list, so linking needs no walk. The caller then
// fills in the fields its kind uses.
ShapeImpl* NewShape(Shape::Kind kind)
{
    ShapeImpl* shape = new ShapeImpl();
    shape->kind = kind;
    shape->nextLive = gpLiveShapes;
    if (gpLiveShapes)
        gpLiveShapes->prevLive = shape;
    gpLiveShapes = shape;
    ++giLiveShapes;
    return shape;
}

// A record with no predecessor is the head of the list, so the head itself moves on. The record is
// only unlinked here; RemoveReference deletes it.
void UnlinkShape(ShapeImpl* shape)
{
    if (shape->prevLive)
        shape->prevLive->nextLive = shape->nextLive;
    else
        gpLiveShapes = shape->nextLive;
    if (shape->nextLive)
        shape->nextLive->prevLive = shape->prevLive;
    --giLiveShapes;
}

float BoxMargin(const Vec3& halfExtents, float convexRadius)
{
    const float smallest = std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
    return std::max(0.0f, std::min(convexRadius, smallest));
}

} // namespace

Shape* Shape::CreateSphere(float radius)
{
    ShapeImpl* shape = NewShape(Kind::Sphere);
    shape->collision = new btSphereShape(std::max(radius, 0.0f));
    return shape;
}

// The library object is the same as for a plain sphere; only the kind tells them apart.
Shape* Shape::CreatePhantomSphere(float reachRadius)
{
    ShapeImpl* shape = NewShape(Kind::PhantomSphere);
    shape->collision = new btSphereShape(std::max(reachRadius, 0.0f));
    return shape;
}

Shape* Shape::CreateBox(const Vec3& halfExtents, float convexRadius)
{
    const Vec3 h{std::max(halfExtents.x, 0.0f), std::max(halfExtents.y, 0.0f), std::max(halfExtents.z, 0.0f)};
    ShapeImpl* shape = NewShape(Kind::Box);
    btBoxShape* box = new btBoxShape(ToLib(h));
    // The library's setMargin moves the core inward by what the margin grows, so core plus margin
    // stays at h.
    box->setMargin(BoxMargin(h, convexRadius)); // keeps the outer extents
    shape->collision = box;
    return shape;
}

Shape* Shape::CreateCylinder(float radius, float height, float convexRadius)
{
    // The library takes half-extents with the axis along Y: radius 0.5 and height 2 give 0.5, 1,
    // 0.5.
    const Vec3 h{std::max(radius, 0.0f), std::max(height * 0.5f, 0.0f), std::max(radius, 0.0f)};
    ShapeImpl* shape = NewShape(Kind::Cylinder);
    btCylinderShape* cylinder = new btCylinderShape(ToLib(h));
    cylinder->setMargin(BoxMargin(h, convexRadius)); // keeps the outer extents
    shape->collision = cylinder;
    return shape;
}

namespace {

// The moving mesh's triangles are thickened by this much: colliding triangle
// against triangle needs some thickness.
constexpr float kMovingMeshMargin = 0.01f;

} // namespace

// Later code reads indices and materials without checking them again, so whatever could lead
// outside an array must be refused here.
bool MeshPartValid(const Shape::MeshPart& part, const Shape::MeshMaterials* materials)
{
    // A triangle's index shares the shape key with its part number, so the count has to stay below
    // the limit.
    if (part.vertexCount < 0 || part.triangleCount < 0 || part.triangleCount >= kMaxMeshTriangles)
        return false;
    if (part.triangleCount > 0 && (!part.indices || !part.vertices))
        return false;
    for (int i = 0; i < part.triangleCount * 3; ++i)
        if (part.indices[i] >= part.vertexCount)
            return false;
    // A part without triangles passes even with materials and no table, as none of its material
    // indices is ever read.
    if (!part.materials || part.triangleCount == 0)
        return true;
    if (!materials || !materials->base || materials->stride <= 0)
        return false;
    // Lets GetMeshMaterial step into the table by index without a check of its own.
    for (int i = 0; i < part.triangleCount; ++i)
        if (part.materials[i] >= materials->count)
            return false;
    return true;
}

// Describes tightly packed arrays, 6 bytes per triangle and 12 per vertex, without copying them.
// The arrays must stay in place for as long as the library uses the mesh.
btIndexedMesh IndexedMesh(const float* vertices, int vertexCount, const uint16_t* indices, int triangleCount)
{
    btIndexedMesh mesh;
    mesh.m_numTriangles = triangleCount;
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices);
    mesh.m_triangleIndexStride = 3 * sizeof(uint16_t);
    mesh.m_numVertices = vertexCount;
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices);
    mesh.m_vertexStride = 3 * sizeof(float);
    mesh.m_indexType = PHY_SHORT;
    mesh.m_vertexType = PHY_FLOAT;
    return mesh;
}

namespace {

#if !defined(__SSE__)
// The bounds of the corners in index order, as the library's search takes them:
// each coordinate replaces the bound only when strictly beyond it, so of equal
// extremes the first counts (which decides the sign of a zero).
bool MeshBoundsInOrder(const Shape::MeshPart* parts, int partCount, float (&lo)[3], float (&hi)[3])
{
    // Starts with the bounds reversed, so the first corner in range replaces both.
    for (int k = 0; k < 3; ++k)
        lo[k] = BT_LARGE_FLOAT, hi[k] = -BT_LARGE_FLOAT;
    for (int p = 0; p < partCount; ++p)
        for (int i = 0; i < parts[p].triangleCount * 3; ++i)
        {
            const float* vertex = parts[p].vertices + 3 * size_t{parts[p].indices[i]};
            for (int k = 0; k < 3; ++k)
            {
                // Written as a negated range test so that a NaN, which fails both comparisons, is
                // refused too.
                if (!(vertex[k] > -BT_LARGE_FLOAT && vertex[k] < BT_LARGE_FLOAT))
                    return false;
                // On a tie std::min returns its first argument, the bound already held, so the
                // earlier of two zeros keeps its sign.
                lo[k] = std::min(lo[k], vertex[k]);
                hi[k] = std::max(hi[k], vertex[k]);
            }
        }
    return true;
}
#else
// The same bounds with the corners taken two at a time and no branch per
// corner. Extremes other than zero are the same whichever corner gives them;
// a lower bound of zero takes its sign from the first corner in index order
// that is zero there, as the search in order does.
bool MeshBoundsWide(const Shape::MeshPart* parts, int partCount, float (&lo)[3], float (&hi)[3])
{
    const __m128 large = _mm_set1_ps(BT_LARGE_FLOAT);
    const __m128 negLarge = _mm_set1_ps(-BT_LARGE_FLOAT);
    // Two separate pairs of bounds, one for each corner of a pair, merged after the loop.
    __m128 lo0 = large, lo1 = large, hi0 = negLarge, hi1 = negLarge;
    __m128 inRange = _mm_cmpeq_ps(large, large); // all bits set
    for (int p = 0; p < partCount; ++p)
    {
        const float* vertices = parts[p].vertices;
        const uint16_t* indices = parts[p].indices;
        const int count = parts[p].triangleCount * 3;
        const int lastVertex = parts[p].vertexCount - 1;
        // All four lanes are read where a vertex follows (its x fills the fourth
        // lane, which nothing uses); the last vertex is read in three.
        auto load = [&](uint16_t index) {
            const float* v = vertices + 3 * size_t{index};
            return index < lastVertex ? _mm_loadu_ps(v) : _mm_setr_ps(v[0], v[1], v[2], 0.0f);
        };
        int i = 0;
        // A part with an odd number of triangles has an odd number of corners: one triangle gives
        // one pair and a single corner, taken below.
        for (; i + 1 < count; i += 2)
        {
            const __m128 a = load(indices[i]);
            const __m128 b = load(indices[i + 1]);
            // The masks only ever lose bits, so one bad coordinate anywhere shows in the test
            // after the loops. A NaN compares false and clears its bit as well.
            inRange = _mm_and_ps(inRange, _mm_and_ps(_mm_cmpgt_ps(a, negLarge), _mm_cmplt_ps(a, large)));
            inRange = _mm_and_ps(inRange, _mm_and_ps(_mm_cmpgt_ps(b, negLarge), _mm_cmplt_ps(b, large)));
            // The order of the arguments matters: when either is NaN or both are zero the
            // instruction returns the second, here the bound already held.
            lo0 = _mm_min_ps(a, lo0);
            hi0 = _mm_max_ps(a, hi0);
            lo1 = _mm_min_ps(b, lo1);
            hi1 = _mm_max_ps(b, hi1);
        }
        if (i < count)
        {
            const __m128 a = load(indices[i]);
            inRange = _mm_and_ps(inRange, _mm_and_ps(_mm_cmpgt_ps(a, negLarge), _mm_cmplt_ps(a, large)));
            lo0 = _mm_min_ps(a, lo0);
            hi0 = _mm_max_ps(a, hi0);
        }
    }
    // Only the x, y and z lanes count. The fourth may hold the x of a vertex that no triangle
    // uses, which must not cause a refusal.
    if ((_mm_movemask_ps(inRange) & 7) != 7)
        return false;
    alignas(16) float los[2][4], his[2][4];
    _mm_store_ps(los[0], lo0);
    _mm_store_ps(los[1], lo1);
    _mm_store_ps(his[0], hi0);
    _mm_store_ps(his[1], hi1);
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = std::min(los[0][k], los[1][k]);
        hi[k] = std::max(his[0][k], his[1][k]);
        // True for either sign of zero, and only a zero needs the second pass. For corners with x
        // of 5, -0, +0, the first pair of bounds ends at +0 and the second at -0; the merge takes
        // +0, but the first zero in index order is -0, which the pass below restores. Upper bounds
        // need no such pass, because MeshBounds turns their -0 into +0.
        if (lo[k] != 0.0f)
            continue;
        bool found = false;
        for (int p = 0; p < partCount && !found; ++p)
            for (int i = 0; i < parts[p].triangleCount * 3 && !found; ++i)
            {
                const float value = parts[p].vertices[3 * size_t{parts[p].indices[i]} + k];
                if (value == 0.0f)
                    lo[k] = value, found = true;
            }
    }
    return true;
}
#endif

} // namespace

// False when a used corner is NaN or out of range, or when there are no corners at all; in that
// last case min and max hold the reversed starting bounds and mean nothing.
bool MeshBounds(const Shape::MeshPart* parts, int partCount, btVector3& min, btVector3& max)
{
    int corners = 0;
    for (int p = 0; p < partCount; ++p)
        corners += parts[p].triangleCount * 3;
    float lo[3], hi[3];
#if defined(__SSE__)
    if (!MeshBoundsWide(parts, partCount, lo, hi))
        return false;
#else
    if (!MeshBoundsInOrder(parts, partCount, lo, hi))
        return false;
#endif
    // As the library does: the mesh's zero margin added to the top corner turns -0 into +0.
    const float margin = 0.0f;
    // Subtracting +0 leaves a -0 as it is, so the sign found for the lower corner survives.
    min = btVector3(lo[0] - margin, lo[1] - margin, lo[2] - margin);
    max = btVector3(hi[0] + margin, hi[1] + margin, hi[2] + margin);
    return corners > 0;
}

// Everything that can be refused is refused before NewShape, so a null return leaves no record
// behind and no reference taken. From there on the shape owns the adopted library tree.
Shape* Shape::CreateTriangleMesh(const MeshPart* parts, int partCount, const MeshMaterials* materials, MeshTree* tree)
{
    if (partCount < 0 || partCount > kMaxMeshParts || (partCount > 0 && !parts))
        return nullptr;
    int triangles = 0;
    for (int p = 0; p < partCount; ++p)
    {
        if (!MeshPartValid(parts[p], materials))
            return nullptr;
        triangles += parts[p].triangleCount;
    }
    btOptimizedBvh* libTree = nullptr;
    btVector3 min, max;
    if (tree && tree->IsKitTree())
    {
        // Applies only with a kit tree: a mesh with no triangles is refused here, while without
        // such a tree it becomes an empty shape.
        if (!MeshBounds(parts, partCount, min, max))
            return nullptr;
        libTree = AdoptMeshTree(tree, parts, partCount, min, max);
        if (!libTree)
            return nullptr;
    }
    ShapeImpl* shape = NewShape(Kind::TriangleMesh);
    if (materials)
        shape->materialTable = *materials;
    shape->meshArray = new btTriangleIndexVertexArray();
    // Sized once before the loop, because the library mesh keeps pointers into the inner arrays,
    // which must not move afterwards.
    shape->meshVertices.resize(partCount);
    shape->meshIndices.resize(partCount);
    shape->meshMaterials.resize(partCount);
    for (int p = 0; p < partCount; ++p)
    {
        shape->meshVertices[p].assign(parts[p].vertices, parts[p].vertices + parts[p].vertexCount * 3);
        shape->meshIndices[p].assign(parts[p].indices, parts[p].indices + parts[p].triangleCount * 3);
        // A part without materials keeps an empty list, which GetMeshMaterial answers with null.
        if (parts[p].materials)
            shape->meshMaterials[p].assign(parts[p].materials, parts[p].materials + parts[p].triangleCount);
        // Points the library at the shape's copies, so the caller may free its own arrays after
        // the call.
        shape->meshArray->addIndexedMesh(IndexedMesh(shape->meshVertices[p].data(), parts[p].vertexCount,
                                                     shape->meshIndices[p].data(), parts[p].triangleCount),
                                         PHY_SHORT);
    }
    if (libTree)
    {
        // The bounds given spare the library its own search over every triangle.
        shape->meshArray->setPremadeAabb(min, max);
        // The last argument stops the library from building a tree; the adopted one is set on the
        // next line. The library does not take ownership of a tree set this way, so meshTree keeps
        // it for RemoveReference to delete.
        btBvhTriangleMeshShape* mesh = new btBvhTriangleMeshShape(shape->meshArray, true, false);
        mesh->setOptimizedBvh(libTree);
        shape->collision = mesh;
        shape->meshTree = libTree;
        shape->treeBytes = tree;
        tree->AddReference();
    }
    // The library's tree cannot be built over no triangles.
    else if (triangles == 0)
        shape->collision = new btEmptyShape();
    else
        shape->collision = new btBvhTriangleMeshShape(shape->meshArray, partCount <= kMaxQuantizedParts);
    return shape;
}

bool Shape::HasMeshTreeFromBytes() const
{
    return Impl(this)->meshTree != nullptr;
}

// Makes the moving form on the first call and keeps it until the shape is freed. Other kinds, and
// meshes with a part that has no triangles, get their ordinary library shape instead.
btCollisionShape* ShapeImpl::GetDynamicMesh()
{
    if (dynamicMesh || kind != Kind::TriangleMesh)
        return dynamicMesh ? dynamicMesh : collision;
    // The moving mesh's tree cannot be built over a part without triangles.
    if (meshIndices.empty())
        return collision;
    for (const std::vector<uint16_t>& part : meshIndices)
        if (part.empty())
            return collision;
    btGImpactMeshShape* mesh = new btGImpactMeshShape(meshArray);
    // Set before updateBound, so that the bounds include the thickness.
    mesh->setMargin(kMovingMeshMargin);
    mesh->updateBound();
    dynamicMesh = mesh;
    return dynamicMesh;
}

// Splits the key into part and triangle: key 2097157 is 2 << 20 | 5, triangle 5 of part 2. The
// result points into the caller's table; material index 3 with a stride of 16 lies 48 bytes from
// its base.
const void* Shape::GetMeshMaterial(uint32_t shapeKey) const
{
    const ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::TriangleMesh || shapeKey == kInvalidShapeKey)
        return nullptr;
    const uint32_t part = shapeKey >> 20;
    const uint32_t triangle = shapeKey & (kMaxMeshTriangles - 1);
    if (part >= shape->meshMaterials.size() || triangle >= shape->meshMaterials[part].size())
        return nullptr;
    const MeshMaterials& table = shape->materialTable;
    return static_cast<const uint8_t*>(table.base) + shape->meshMaterials[part][triangle] * table.stride;
}

// Makes no library shape, so code that asks a trigger for one must expect null; GetLocalBounds
// does.
Shape* Shape::CreateTrigger(TriggerListener* listener)
{
    ShapeImpl* shape = NewShape(Kind::Trigger);
    shape->listener = listener;
    return shape;
}

Shape* Shape::CreateBoundingVolume(Shape* bounding, Shape* child)
{
    if (!bounding || !child || !Impl(bounding)->GetLibShape())
        return nullptr;
    // Only a trigger may come without a library shape, since it collides as its bounding shape.
    if (Impl(child)->kind != Kind::Trigger && !Impl(child)->GetLibShape())
        return nullptr;
    ShapeImpl* shape = NewShape(Kind::BoundingVolume);
    shape->bounding = Impl(bounding);
    shape->child = Impl(child);
    // Taken after both checks, so a refused call leaves the counts as they were. The caller still
    // holds its own references.
    bounding->AddReference();
    child->AddReference();
    return shape;
}

// The three arrays must hold count entries, with no null child. Children go into the library
// compound and the children list in the same order, so one shape key indexes both.
Shape* Shape::CreateCompound(Shape* const* children, const Vec3* positions, const Rotation* rotations, int count)
{
    ShapeImpl* shape = NewShape(Kind::Compound);
    // False turns off the library's tree over the children; count only reserves room.
    btCompoundShape* compound = new btCompoundShape(false, count);
    for (int i = 0; i < count; ++i)
    {
        ShapeImpl* child = Impl(children[i]);
        btTransform pose(ToLib(rotations[i]), ToLib(positions[i]));
        compound->addChildShape(pose, child->GetLibShape());
        // The library compound does not own its child shapes, so this reference keeps them alive.
        child->AddReference();
        shape->children.push_back(child);
    }
    shape->collision = compound;
    return shape;
}

void Shape::AddReference()
{
    ++Impl(this)->references;
}

void Shape::RemoveReference()
{
    ShapeImpl* shape = Impl(this);
    if (--shape->references > 0)
        return;
    // The library mesh refers to the tree and the vertex array, so it goes before them, and a
    // compound goes before the children it points at.
    delete shape->collision;
    delete shape->meshTree;
    delete shape->dynamicMesh;
    delete shape->meshArray;
    if (shape->treeBytes)
        shape->treeBytes->RemoveReference();
    if (shape->bounding)
        shape->bounding->RemoveReference();
    if (shape->child)
        shape->child->RemoveReference();
    for (ShapeImpl* child : shape->children)
        child->RemoveReference();
    // Read before the record is deleted. The listener is told last, when the shape has already
    // left the live list and count, and must therefore still exist when the final reference is
    // removed.
    TriggerListener* listener = shape->kind == Kind::Trigger ? shape->listener : nullptr;
    UnlinkShape(shape);
    delete shape;
    if (listener)
        listener->OnTriggerShapeFreed();
}

int Shape::GetLiveShapeCount()
{
    return giLiveShapes;
}

int Shape::GetReferenceCount() const
{
    return Impl(this)->references;
}

Shape::Kind Shape::GetKind() const
{
    return Impl(this)->kind;
}

Vec3 Shape::GetBoxHalfExtents() const
{
    const ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Box)
        return Vec3{};
    // Adds the margin back to the core: 0.95 plus 0.05 gives the 1 the box was made with. The kind
    // test above is what makes the cast valid.
    return FromLib(static_cast<const btBoxShape*>(shape->collision)->getHalfExtentsWithMargin());
}

void Shape::SetBoxHalfExtents(const Vec3& halfExtents)
{
    ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Box)
        return;
    btBoxShape* box = static_cast<btBoxShape*>(shape->collision);
    const Vec3 h{std::max(halfExtents.x, 0.0f), std::max(halfExtents.y, 0.0f), std::max(halfExtents.z, 0.0f)};
    // The present margin serves as the convex radius, cut down if the new box is too thin for it:
    // 0.05 becomes 0.02 for a half-extent of 0.02.
    const float margin = BoxMargin(h, box->getMargin());
    // With no margin the core is the whole box, so h can be set directly; restoring the margin
    // then moves the core inward. For h of 1 and a margin of 0.05 the core ends at 0.95 and the
    // outer extent at 1.
    box->setMargin(0.0f);
    box->setImplicitShapeDimensions(ToLib(h));
    box->setMargin(margin);
}

float Shape::GetSphereRadius() const
{
    const ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Sphere && shape->kind != Kind::PhantomSphere)
        return 0.0f;
    return static_cast<const btSphereShape*>(shape->collision)->getRadius();
}

void Shape::SetSphereRadius(float radius)
{
    ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Sphere && shape->kind != Kind::PhantomSphere)
        return;
    // Both kinds accepted above hold a btSphereShape, so one cast serves them.
    static_cast<btSphereShape*>(shape->collision)->setUnscaledRadius(std::max(radius, 0.0f));
}

// Adds no reference for the caller; the pointer is good while this shape holds its own.
Shape* Shape::GetBoundingShape() const
{
    return Impl(this)->bounding;
}

Shape* Shape::GetChildShape() const
{
    return Impl(this)->child;
}

TriggerListener* Shape::GetTriggerListener() const
{
    return Impl(this)->listener;
}

int Shape::GetChildCount() const
{
    return static_cast<int>(Impl(this)->children.size());
}

// Only compounds fill the children list, so for other kinds the range test alone gives null.
Shape* Shape::GetCompoundChild(uint32_t shapeKey) const
{
    const ShapeImpl* shape = Impl(this);
    return shapeKey < shape->children.size() ? shape->children[shapeKey] : nullptr;
}

Vec3 Shape::GetCompoundChildPosition(uint32_t shapeKey) const
{
    const ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Compound || shapeKey >= shape->children.size())
        return Vec3{};
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape->collision);
    return FromLib(compound->getChildTransform(static_cast<int>(shapeKey)).getOrigin());
}

void Shape::SetCompoundChildPosition(uint32_t shapeKey, const Vec3& position)
{
    ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Compound || shapeKey >= shape->children.size())
        return;
    btCompoundShape* compound = static_cast<btCompoundShape*>(shape->collision);
    // Starts from the present pose so that the child's rotation is kept.
    btTransform pose = compound->getChildTransform(static_cast<int>(shapeKey));
    pose.setOrigin(ToLib(position));
    // The last argument makes the library renew the compound's stored bounds at once, which cached
    // bounds rely on.
    compound->updateChildTransform(static_cast<int>(shapeKey), pose, true);
}

Rotation Shape::GetCompoundChildRotation(uint32_t shapeKey) const
{
    const ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::Compound || shapeKey >= shape->children.size())
        return Rotation{};
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape->collision);
    // The library stores a matrix and derives the quaternion from it, so the result may have the
    // opposite sign to the one given, for the same rotation.
    const btQuaternion q = compound->getChildTransform(static_cast<int>(shapeKey)).getRotation();
    return Rotation{q.x(), q.y(), q.z(), q.w()};
}

void Shape::SetUseCachedBounds(bool use)
{
    ShapeImpl* shape = Impl(this);
    if (shape->kind == Kind::Compound)
        shape->cachedBounds = use;
}

bool Shape::GetUseCachedBounds() const
{
    const ShapeImpl* shape = Impl(this);
    return shape->kind == Kind::Compound && shape->cachedBounds;
}

// Reads the shape's own copies and takes the key apart as GetMeshMaterial does. On false the
// vertices are left untouched.
bool Shape::GetMeshTriangle(uint32_t shapeKey, Vec3 (&vertices)[3]) const
{
    const ShapeImpl* shape = Impl(this);
    if (shape->kind != Kind::TriangleMesh || shapeKey == kInvalidShapeKey)
        return false;
    const uint32_t part = shapeKey >> 20;
    const uint32_t triangle = shapeKey & (kMaxMeshTriangles - 1);
    if (part >= shape->meshIndices.size() || triangle * 3 + 2 >= shape->meshIndices[part].size())
        return false;
    const std::vector<float>& points = shape->meshVertices[part];
    for (int corner = 0; corner < 3; ++corner)
    {
        // Three floats per vertex: index 4 starts at float 12. MeshPartValid has already checked
        // the index against the vertex count.
        const size_t index = shape->meshIndices[part][triangle * 3 + static_cast<uint32_t>(corner)] * size_t{3};
        vertices[corner] = Vec3{points[index], points[index + 1], points[index + 2]};
    }
    return true;
}

void Shape::GetLocalBounds(Vec3& min, Vec3& max) const
{
    // The method is const, but renewing a compound's bounds writes to the library object.
    ShapeImpl* const impl = const_cast<ShapeImpl*>(Impl(this));
    // Children resized in place do not tell the compound, so without cached bounds they are
    // gathered again before being read.
    if (impl->kind == Kind::Compound && !impl->cachedBounds)
        static_cast<btCompoundShape*>(impl->collision)->recalculateLocalAabb();
    const btCollisionShape* lib = impl->GetLibShape();
    if (!lib)
    {
        min = max = Vec3{};
        return;
    }
    btVector3 lo, hi;
    lib->getAabb(btTransform::getIdentity(), lo, hi);
    min = FromLib(lo);
    max = FromLib(hi);
}

} // namespace PhysicsKit
} // namespace Qorv
