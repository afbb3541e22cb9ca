// Physics params and the bodies built from them.
#include <gtest/gtest.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/physics/CBasePickup.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

using namespace QorvTest;
using Qorv::PhysicsKit::MotionKind;
using Qorv::PhysicsKit::Shape;

namespace {

struct Owner : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 5; }
};

class PhysicsBodyTest : public PhysicsObjectTest
{
protected:
    Owner mOwner;
};

TEST_F(PhysicsBodyTest, StagedPropertiesBecomeTheParamsShapeSolidityAndMotion)
{
    CPhysicsParams::sStaging = {false, true, CPhysicsParams::kShapeBox, Qorv::Vector3(2, 4, 6), 0.0f, 0.0f, 0.0f};
    CPhysicsParams* params = new CPhysicsParams();
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CPhysicsParams>(params));
    EXPECT_EQ(CPhysicsParams::kShapeBox, params->muShapeKind);
    EXPECT_EQ(CPhysicsParams::kMotionDynamic, params->muMotionType);
    EXPECT_EQ(0u, params->muFlags);

    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(params, 9, 0, &mOwner, 0));
    const Shape* shape = body.GetRigidBody()->GetKitBody()->GetShape();
    ASSERT_EQ(Shape::Kind::BoundingVolume, shape->GetKind()); // not solid: a trigger volume
    EXPECT_EQ(Shape::Kind::Trigger, shape->GetChildShape()->GetKind());
    EXPECT_FLOAT_EQ(2.0f, shape->GetBoundingShape()->GetBoxHalfExtents().y);
    EXPECT_TRUE(body.IsDynamic());
    EXPECT_EQ(9u, body.GetRigidBody()->GetKitBody()->GetFilterInfo());
    CGameObject::DestroyObject(params);
}

TEST_F(PhysicsBodyTest, OffsetsInertiaAndFixedOnlyBodies)
{
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeSphere;
    params.mDimensions = Qorv::Vector3(1, 0, 0);
    params.mOffset = Qorv::Vector3(0, 0.5f, 0);
    params.mfMass = 3.0f;
    params.mfInertiaRadius = 2.0f;
    Qorv::PhysicsKit::BodyDesc desc;
    ASSERT_TRUE(params.SetupShape(desc));
    EXPECT_EQ(Shape::Kind::Compound, desc.shape->GetKind());
    EXPECT_FLOAT_EQ(12.0f, desc.inertiaDiagonal.x);
    desc.shape->RemoveReference();

    CPhysicsBody fixed;
    ASSERT_TRUE(fixed.SetupPhysicsBody(&params, 0, 0, &mOwner, CPhysicsBody::kOptionFixedOnly));
    fixed.ChangeMotionType(CPhysicsParams::kMotionDynamic);
    fixed.ChangeMotionType(CPhysicsParams::kMotionKeyframed);
    EXPECT_EQ(MotionKind::Fixed, fixed.GetRigidBody()->GetMotionKind());
    fixed.Add();
    fixed.Add();
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    fixed.DestroyPhysicsBody();
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
    EXPECT_EQ(nullptr, fixed.GetRigidBody());
}

TEST_F(PhysicsBodyTest, PickupBodiesMadeAfterDisablingUniqueGroupsShareOneNewGroup)
{
    const uint32_t next = PhysicsManager::gpFilter->GetNextFreeSystemGroup();
    CBasePickup::DisableUniqueCollisionGroups();
    EXPECT_EQ(next, CBasePickup::suCollisionGroup);
    EXPECT_EQ(next + 1, PhysicsManager::gpFilter->GetNextFreeSystemGroup());
    const uint32_t a = Qorv::PhysicsKit::CalcFilterInfo(15, CBasePickup::suCollisionGroup);
    const uint32_t b = Qorv::PhysicsKit::CalcFilterInfo(27, CBasePickup::suCollisionGroup);
    EXPECT_FALSE(PhysicsManager::gpFilter->IsCollisionEnabled(a, b));
    CBasePickup::suCollisionGroup = 0;
}

} // namespace
