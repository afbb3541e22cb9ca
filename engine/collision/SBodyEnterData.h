#pragma once
// What a trigger tells an owner about the other party of an overlap. Built on
// the stack for one notification.
#include <cstdint>

namespace Qorv {
namespace PhysicsKit {
class Shape;
}
} // namespace Qorv

class CCollisionMaterial;
class CGameRigidBody;

struct SBodyEnterData
{
    CGameRigidBody* mpBody = nullptr;           // the other party, null when it is no game body
    Qorv::PhysicsKit::Shape* mpShape = nullptr; // its root shape
    uint32_t muShapeKey = 0xFFFFFFFFu;          // the part that touched; 0xFFFFFFFF: the whole shape

    // The material of the part that touched; for the whole shape, the body's
    // default material (null without a body or a default).
    const CCollisionMaterial* GetCollisionMaterial() const;
};
