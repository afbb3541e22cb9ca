/*
 * Picks the material for an overlap notification: the touched part's own when a key is set,
 * otherwise the body's default.
 */
#include "engine/collision/SBodyEnterData.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"

const CCollisionMaterial* SBodyEnterData::GetCollisionMaterial() const
{
    if (muShapeKey != 0xFFFFFFFFu)
        return CollisionMaterialManager::GetMaterialFromShape(mpShape, muShapeKey);
    return mpBody ? mpBody->GetDefaultMaterial() : nullptr;
}
