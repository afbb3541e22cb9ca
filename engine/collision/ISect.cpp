#include "engine/collision/ISect.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "platform/physics/Body.h"
#include "platform/physics/World.h"

uint32_t ISect::suSphereLayer = 4;
uint32_t ISect::suGroundLayer = 6;
uint32_t ISect::suRaycastLayer = 4;
uint32_t ISect::suSphereMask = 0xFFFFFFFFu;
float ISect::sfRaycastDistance = 40.0f;
CGameRigidBody* ISect::spLastRaycastHit = nullptr;

void ISect::SphereColInit(uint32_t sphereLayer, uint32_t groundLayer, uint32_t raycastLayer, uint32_t sphereMask)
{
    suSphereLayer = sphereLayer;
    suGroundLayer = groundLayer;
    suRaycastLayer = raycastLayer;
    suSphereMask = sphereMask;
}

// A hit reports the material of the triangle it struck, or its body's default where the shape has none.
bool ISect::DoRayISect(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit, Qorv::Vector3& normal,
                       const CCollisionMaterial** material, uint32_t filterInfo)
{
    if (material)
        *material = nullptr;
    Qorv::PhysicsKit::RayHit result;
    if (!PhysicsManager::gpWorld || !PhysicsManager::gpWorld->CastRay(ToKit(from), ToKit(to), filterInfo, result))
    {
        spLastRaycastHit = nullptr;
        hit = to;
        normal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
        return false;
    }
    spLastRaycastHit = CGameRigidBody::FromKitBody(result.body);
    hit = FromKit(result.point);
    normal = FromKit(result.normal);
    if (material)
    {
        *material = result.body
                        ? CollisionMaterialManager::GetMaterialFromShape(result.body->GetShape(), result.shapeKey)
                        : nullptr;
        if (!*material && spLastRaycastHit)
            *material = spLastRaycastHit->GetDefaultMaterial();
    }
    return true;
}

bool ISect::DoRayISectWorld(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit,
                            Qorv::Vector3& normal, const CCollisionMaterial** material, uint16_t systemGroup)
{
    return DoRayISect(from, to, hit, normal, material, Qorv::PhysicsKit::CalcFilterInfo(suRaycastLayer, systemGroup));
}

bool ISect::DoGroundISect(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                          const CCollisionMaterial** material, float up, float rayLength, uint16_t systemGroup,
                          CGroundFindPhantom*)
{
    const Qorv::Vector3 from(point.x, point.y + up, point.z);
    const Qorv::Vector3 to(point.x, point.y + up - rayLength, point.z);
    if (DoRayISect(from, to, hit, normal, material, Qorv::PhysicsKit::CalcFilterInfo(suGroundLayer, systemGroup)))
        return true;
    hit = Qorv::Vector3(point.x, 0.0f, point.z);
    return false;
}

float ISect::GroundHeightCheck(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                               const CCollisionMaterial** material, uint16_t systemGroup, CGroundFindPhantom* phantom)
{
    if (DoGroundISect(point, hit, normal, material, 0.0f, sfRaycastDistance, systemGroup, phantom))
        return point.y - hit.y;
    hit = point;
    return -1.0f;
}
