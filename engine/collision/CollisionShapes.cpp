#include "engine/collision/CollisionShapes.h"

#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/TriggerPhantomShape.h"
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
    shape->RemoveReference();
    return compound;
}

CollisionShape* CollisionShapes::CreateTriggerVolume(CollisionShape* bounding, CRigidBodyOwner* owner)
{
    TriggerPhantomShape* trigger = new TriggerPhantomShape(owner);
    if (!trigger)
        return nullptr;
    CollisionShape* volume = CollisionShape::CreateBoundingVolume(bounding, trigger->GetKitShape());
    trigger->RemoveReference();
    return volume;
}

void CollisionShapes::Release(CollisionShape* shape)
{
    shape->RemoveReference();
}

uint32_t CollisionShapes::FilterInfo(uint32_t layer, uint32_t systemGroup)
{
    return Qorv::PhysicsKit::CalcFilterInfo(layer, systemGroup);
}
