// What the vehicle tests drive on: a flat fixed ground and the box body of a
// car, the car's driving model being forces on a dynamic body.
#pragma once

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Vector3.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/props/CParamBlockProp.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"

namespace QorvTest {

// A fixed box of the half-extents whose top lies at the height, in the physics world while it lives.
class CarGround final : public CRigidBodyOwner
{
public:
    explicit CarGround(float halfSize = 200.0f, float top = 0.0f,
                       const Qorv::Vector3& centre = Qorv::Vector3(0.0f, 0.0f, 0.0f), float halfHeight = 0.5f)
    {
        using namespace Qorv::PhysicsKit;
        BodyDesc desc;
        desc.shape = Shape::CreateBox(Vec3{halfSize, halfHeight, halfSize});
        desc.position = Vec3{centre.x, top - halfHeight, centre.z};
        desc.motion = MotionKind::Fixed;
        mpBody = CGameRigidBody::Create(desc, this);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpBody);
    }
    ~CarGround() { mpBody->Release(); }
    CarGround(const CarGround&) = delete;
    CarGround& operator=(const CarGround&) = delete;
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }

    CGameRigidBody* mpBody = nullptr;
};

// A car's body: a dynamic box 2 wide, 1.5 high and 4 long of a tonne, standing on its position.
inline void MakeCarBody(CPhysicsParams& box, CParamBlockProp& prop)
{
    box.muShapeKind = CPhysicsParams::kShapeBox;
    box.mDimensions = Qorv::Vector3(2.0f, 1.5f, 4.0f);
    box.mOffset = Qorv::Vector3(0.0f, 0.75f, 0.0f);
    box.muMotionType = CPhysicsParams::kMotionDynamic;
    box.mfMass = 1000.0f;
    prop.mpPhysicsParams = &box;
    prop.mfTorsoHeight = 1.0f;
    prop.muFlagsB = static_cast<uint8_t>(prop.muFlagsB | CParamBlockProp::kShadowOffAlways);
}

} // namespace QorvTest
