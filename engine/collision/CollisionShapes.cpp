/*
 * Translates engine vectors and rotations into the physics kit's types, then creates, queries or
 * edits kit shapes with them. A builder that wraps other shapes makes the wrapper first and only
 * then drops the references it takes over. The in-place setters check the shape's kind before
 * changing it, and the offset functions share IsOffset as their test for a single-child compound.
 * The inertia functions are plain arithmetic and touch no shape.
 */
#include "engine/collision/CollisionShapes.h"

#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "platform/physics/Shape.h"

CollisionShape* CollisionShapes::CreateSphere(float radius)
{
    return CollisionShape::CreateSphere(radius);
}

CollisionShape* CollisionShapes::CreateBox(const Qorv::Vector3& halfExtents)
{
    return CollisionShape::CreateBox(ToKit(halfExtents), Qorv::PhysicsKit::kDefaultConvexRadius);
}

CollisionShape* CollisionShapes::CreateCylinder(float radius, float height)
{
    return CollisionShape::CreateCylinder(radius, height);
}

CollisionShape* CollisionShapes::CreateOffset(CollisionShape* shape, const Qorv::Vector3& offset)
{
    const Qorv::PhysicsKit::Vec3 position = ToKit(offset);
    const Qorv::PhysicsKit::Rotation identity;
    CollisionShape* compound = CollisionShape::CreateCompound(&shape, &position, &identity, 1);
    // The reference goes even when compound is null, so after a failure the caller must not use
    // shape unless it holds another reference.
    shape->RemoveReference();
    return compound;
}

CollisionShape* CollisionShapes::CreateList(CollisionShape* const* children, const Qorv::Vector3* positions,
                                            const Qorv::Quat* rotations, int count)
{
    // Sizes the two stack arrays below; an empty list or a ninth child is refused before anything
    // is converted.
    constexpr int kMaxChildren = 8;
    if (count < 1 || count > kMaxChildren)
        return nullptr;
    Qorv::PhysicsKit::Vec3 kitPositions[kMaxChildren];
    Qorv::PhysicsKit::Rotation kitRotations[kMaxChildren];
    for (int i = 0; i < count; ++i)
    {
        kitPositions[i] = ToKit(positions[i]);
        kitRotations[i] = ToKit(rotations[i]);
    }
    CollisionShape* list = CollisionShape::CreateCompound(children, kitPositions, kitRotations, count);
    for (int i = 0; i < count; ++i)
        children[i]->RemoveReference();
    return list;
}

CollisionShape* CollisionShapes::CreateTriggerVolume(CollisionShape* bounding, CRigidBodyOwner* owner)
{
    TriggerPhantomShape* trigger = new TriggerPhantomShape(owner);
    if (!trigger)
        return nullptr;
    CollisionShape* volume = CollisionShape::CreateBoundingVolume(bounding, trigger->GetKitShape());
    // Dropped on both outcomes: a finished volume keeps the trigger alive, and a failed one leaves
    // nothing holding it.
    trigger->RemoveReference();
    return volume;
}

void CollisionShapes::AddReference(CollisionShape* shape)
{
    shape->AddReference();
}

void CollisionShapes::Release(CollisionShape* shape)
{
    shape->RemoveReference();
}

bool CollisionShapes::IsOffset(const CollisionShape* shape)
{
    // Looks only at kind and child count, so a CreateList result with one child passes as well.
    return shape && shape->GetKind() == CollisionShape::Kind::Compound && shape->GetChildCount() == 1;
}

bool CollisionShapes::SetBoxHalfExtents(CollisionShape* shape, const Qorv::Vector3& halfExtents)
{
    // Only one level is unwrapped: an offset around another offset is still a compound here and is
    // refused.
    if (IsOffset(shape))
        shape = shape->GetCompoundChild(0);
    if (!shape || shape->GetKind() != CollisionShape::Kind::Box)
        return false;
    shape->SetBoxHalfExtents(ToKit(halfExtents));
    return true;
}

bool CollisionShapes::SetSphereRadius(CollisionShape* shape, float radius)
{
    if (!shape || shape->GetKind() != CollisionShape::Kind::Sphere)
        return false;
    shape->SetSphereRadius(radius);
    return true;
}

bool CollisionShapes::SetOffset(CollisionShape* shape, const Qorv::Vector3& offset)
{
    if (!IsOffset(shape))
        return false;
    shape->SetCompoundChildPosition(0, ToKit(offset));
    return true;
}

Qorv::Vector3 CollisionShapes::GetOffset(const CollisionShape* shape)
{
    return IsOffset(shape) ? FromKit(shape->GetCompoundChildPosition(0)) : Qorv::Vector3();
}

Qorv::Vector3 CollisionShapes::GetBoxHalfExtents(const CollisionShape* shape)
{
    return shape ? FromKit(shape->GetBoxHalfExtents()) : Qorv::Vector3();
}

void CollisionShapes::GetLocalBounds(const CollisionShape* shape, Qorv::Vector3& min, Qorv::Vector3& max)
{
    Qorv::PhysicsKit::Vec3 lo, hi;
    if (shape)
        shape->GetLocalBounds(lo, hi);
    min = FromKit(lo);
    max = FromKit(hi);
}

Qorv::Vector3 CollisionShapes::BoxInertia(const Qorv::Vector3& h, float mass)
{
    // Half-extents give a divisor of 3 where full side lengths would need 12. With h = (1, 2, 3)
    // and mass 3, k is 1 and the diagonal is (13, 10, 5).
    const float k = mass / 3.0f;
    return Qorv::Vector3(k * (h.y * h.y + h.z * h.z), k * (h.x * h.x + h.z * h.z), k * (h.x * h.x + h.y * h.y));
}

Qorv::Vector3 CollisionShapes::CylinderInertia(float radius, float height, float mass)
{
    // Height is the full length, not half. Radius 2, height 6 and mass 12 give 48 across and 24
    // about Y.
    const float across = mass * (3.0f * radius * radius + height * height) / 12.0f;
    return Qorv::Vector3(across, 0.5f * mass * radius * radius, across);
}

uint32_t CollisionShapes::FilterInfo(uint32_t layer, uint32_t systemGroup)
{
    return Qorv::PhysicsKit::CalcFilterInfo(layer, systemGroup);
}
