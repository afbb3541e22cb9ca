#pragma once
// Collision shapes of the physics kit, shared by reference count: a creator
// holds one reference, a body or wrapper that uses the shape holds another,
// and the shape is freed when the last one is removed.
//
// Sizes are exact: a box of half-extents h occupies exactly [-h, h] on each
// axis, and a sphere of radius r exactly r. (The library's collision margin is
// kept inside the shape; only a box's edges are rounded by its convex radius.)
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

class MeshTree;
class TriggerListener;

class Shape
{
public:
    enum class Kind : uint8_t
    {
        Sphere,
        Box,
        Trigger,        // no extent of its own; reports overlaps of its bounding volume
        BoundingVolume, // a bounding shape tested first and a child shape inside it (a trigger collides as
                        // its bounding shape, any other child as itself)
        Compound,       // convex children at local poses; child i has shape key i
        Cylinder,       // along the local Y axis
        TriangleMesh,   // parts of triangles; triangle t of part p has shape key p << 20 | t
        PhantomSphere,  // collides with nothing; its body lists the bodies near it (Body::GetNearby)
    };

    // One part of a triangle mesh: xyz vertex triples, three 16-bit indices per
    // triangle and, optionally, one material index per triangle.
    struct MeshPart
    {
        const float* vertices = nullptr;
        int vertexCount = 0;
        const uint16_t* indices = nullptr;
        int triangleCount = 0;
        const uint8_t* materials = nullptr; // null: the part's triangles have no material
    };

    // The caller's material records that a mesh's material indices select; the
    // records are not copied and must outlive the shape.
    struct MeshMaterials
    {
        const void* base = nullptr;
        int stride = 0;
        int count = 0;
    };

    static Shape* CreateSphere(float radius);
    // A body of this shape pushes nothing, is passed by rays and never enters
    // triggers; each step it lists the bodies whose bounds meet its own.
    static Shape* CreatePhantomSphere(float reachRadius);
    // The convex radius rounds the edges inside the exact extents (clamped to the smallest half-extent).
    static Shape* CreateBox(const Vec3& halfExtents, float convexRadius = kDefaultConvexRadius);
    // The listener must outlive every body built on the shape.
    static Shape* CreateTrigger(TriggerListener* listener);
    // Takes one reference to each part.
    static Shape* CreateBoundingVolume(Shape* bounding, Shape* child);
    // Exact radius and height; the convex radius rounds the rims inside.
    static Shape* CreateCylinder(float radius, float height, float convexRadius = kDefaultConvexRadius);
    // Copies the data. A dynamic body of it collides through a moving form of
    // the same triangles (same shape keys), made when first needed, whose
    // triangles are 0.01 thick; that needs triangles in every part. Null when an index or
    // a material index is out of range, or a part has materials but no table is given.
    // A mesh without triangles collides with nothing. Given a kit tree
    // (MeshTree::IsKitTree), the shape takes a reference to it and uses it in
    // place of the tree it would build; null when the tree is damaged or does
    // not fit the parts. Other tree bytes are ignored.
    static Shape* CreateTriangleMesh(const MeshPart* parts, int partCount, const MeshMaterials* materials = nullptr,
                                     MeshTree* tree = nullptr);
    // Takes one reference to each child; the children must be convex (sphere, box or cylinder).
    static Shape* CreateCompound(Shape* const* children, const Vec3* positions, const Rotation* rotations, int count);

    void AddReference();
    void RemoveReference();
    int GetReferenceCount() const;
    // Shapes not yet freed, for leak checks (shapes owned by level data that
    // the program drops wholesale stay listed, and so reachable, until then).
    static int GetLiveShapeCount();

    Kind GetKind() const;
    Vec3 GetBoxHalfExtents() const; // zero for other kinds
    // Resizes a box in place; bodies see the new size once their shape is set again.
    void SetBoxHalfExtents(const Vec3& halfExtents);
    float GetSphereRadius() const;               // spheres and phantom spheres; zero for other kinds
    // Resizes a sphere or phantom sphere in place (a negative radius is 0); nothing for other kinds.
    void SetSphereRadius(float radius);
    Shape* GetBoundingShape() const;             // bounding volumes only, else null
    Shape* GetChildShape() const;                // bounding volumes only, else null
    TriggerListener* GetTriggerListener() const; // triggers only, else null
    int GetChildCount() const;                   // compounds only, else 0
    Shape* GetCompoundChild(uint32_t shapeKey) const;
    Vec3 GetCompoundChildPosition(uint32_t shapeKey) const;     // zero for a missing child
    Rotation GetCompoundChildRotation(uint32_t shapeKey) const; // identity for a missing child
    // Moves a compound child in place; bodies see it once their shape is set again.
    void SetCompoundChildPosition(uint32_t shapeKey, const Vec3& position);
    // Compounds keep the bounds made when their children last moved (true, the
    // default); without them, bounds are made anew from the children whenever
    // asked, so children resized in place are covered.
    void SetUseCachedBounds(bool use);
    bool GetUseCachedBounds() const; // false for other kinds
    // Triangle meshes: the three vertices, in the shape's frame, of the
    // triangle with this shape key; false for another kind or a key out of range.
    bool GetMeshTriangle(uint32_t shapeKey, Vec3 (&vertices)[3]) const;
    // Triangle meshes: true when the shape uses a tree from bytes rather than one it built.
    bool HasMeshTreeFromBytes() const;
    // Triangle meshes: the material record of the triangle with this shape key,
    // or null (another kind, a part without materials, a key out of range).
    const void* GetMeshMaterial(uint32_t shapeKey) const;
    // Bounds in the shape's own frame; empty (all zero) for a trigger.
    void GetLocalBounds(Vec3& min, Vec3& max) const;

protected:
    Shape() = default;
    ~Shape() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
