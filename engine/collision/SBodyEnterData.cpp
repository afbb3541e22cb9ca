#include "engine/collision/SBodyEnterData.h"

#include "engine/collision/CGameRigidBody.h"

const CCollisionMaterial* SBodyEnterData::GetCollisionMaterial() const
{
    if (muShapeKey != 0xFFFFFFFFu)
    {
        // Seam: the per-part lookup CollisionMaterialManager::GetMaterialFromShape(mpShape, muShapeKey)
        // comes with the collision materials; until then a part has no material.
        return nullptr;
    }
    return mpBody ? mpBody->GetDefaultMaterial() : nullptr;
}
