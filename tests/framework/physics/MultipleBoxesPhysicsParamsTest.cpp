// Params of compounds of boxes, and the bodies that follow bones.
#include <cmath>
#include <gtest/gtest.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "framework/anim/CAnimPhysics.h"
#include "framework/physics/CMultipleBoxesPhysicsParams.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

using namespace QorvTest;
using Qorv::Vector3;
using Qorv::PhysicsKit::Shape;

namespace {

class MultipleBoxesTest : public PhysicsObjectTest
{
protected:
    // A block read as from a stream: a solid simulated base box of the size, then the given boxes.
    CMultipleBoxesPhysicsParams* Read(const Vector3& baseSize, int count,
                                      std::initializer_list<std::pair<Vector3, Vector3>> sizesAndRotations = {},
                                      const Vector3& baseOffset = Vector3::ZERO)
    {
        // The shared block is filled before the object is made, because the params take their base
        // values from this static staging area and not from constructor arguments.
        CPhysicsParams::sStaging = {true, true, CPhysicsParams::kShapeBox, baseSize, 0.0f, 0.0f, 0.0f};
        auto* params = new CMultipleBoxesPhysicsParams();
        // The count includes the base box, so a count of 3 needs two entries in the list. It is
        // passed separately from the list so that tests can make the two disagree.
        params->miBoxCount = count;
        params->mOffset = baseOffset;
        int i = 0;
        for (const auto& box : sizesAndRotations)
        {
            params->maSizes[i] = box.first;
            params->maRotations[i] = box.second;
            // Offsets are not passed in but follow from the position in the list: z = 2 for the
            // first extra box, z = 4 for the second.
            params->maOffsets[i] = Vector3(0, 0, 2.0f * float(i + 1));
            ++i;
        }
        // Post-stuff checks the block and prepares it for use. After a refusal the pointer is
        // dead, so null is returned and the test has nothing to destroy.
        if (!CGameObject::StaticPostStuffOf<CMultipleBoxesPhysicsParams>(params))
            return nullptr; // the framework destroyed it
        return params;
    }

    struct Owner : CRigidBodyOwner
    {
        int GetRigidBodyOwnerType() const override { return 18; }
    } mOwner;
};

TEST_F(MultipleBoxesTest, BlocksThatWouldBuildNoListOrOverflowOneAreRejected)
{
    // Each case is read with one extra box of size 1. Counting the base box that covers a count of
    // 2, so in the last case the third box has no size.
    const struct
    {
        const char* what;
        Vector3 base;
        int count;
    } cases[] = {{"base box of width 0", {0, 1, 1}, 1},
                 {"no boxes", {1, 1, 1}, 0},
                 {"nine boxes", {1, 1, 1}, 9},
                 {"a counted box never given", {1, 1, 1}, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, Read(c.base, c.count, {{Vector3(1, 1, 1), Vector3::ZERO}})) << c.what;
}

TEST_F(MultipleBoxesTest, OneBoxIsAListOfTheBaseBoxCarryingTheBaseOffset)
{
    CMultipleBoxesPhysicsParams* params = Read(Vector3(2, 4, 6), 1, {}, Vector3(0, 1, 0));
    ASSERT_NE(nullptr, params);
    EXPECT_EQ(CPhysicsParams::kShapeMultipleBoxes, params->muShapeKind);
    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(params, 11, 0, &mOwner, 0));
    EXPECT_TRUE(body.IsDynamic());
    // Even a single box becomes a compound with one child, so code that walks the children needs
    // no special case.
    const Shape* list = body.GetRigidBody()->GetKitBody()->GetShape();
    ASSERT_EQ(Shape::Kind::Compound, list->GetKind());
    ASSERT_EQ(1, list->GetChildCount());
    // Child 0 is the base box; its height of 4 gives a half extent of 2.
    EXPECT_FLOAT_EQ(2.0f, list->GetCompoundChild(0)->GetBoxHalfExtents().y);
    // The base offset sits on the child itself. Applying it to the whole compound as well would
    // move the box by 2 instead of 1.
    EXPECT_FLOAT_EQ(1.0f, list->GetCompoundChildPosition(0).y) << "not wrapped a second time";
    CGameObject::DestroyObject(params);
}

TEST_F(MultipleBoxesTest, RotationsInDegreesTurnAChildOnlyAboveTheThreshold)
{
    CMultipleBoxesPhysicsParams* params =
        Read(Vector3(1, 1, 1), 3, {{Vector3(1, 2, 3), Vector3(90, 0, 0)}, {Vector3(1, 1, 1), Vector3(0.0001f, 0, 0)}});
    ASSERT_NE(nullptr, params);
    // Post-stuff turns the degrees into radians in place, so 90 reads back as half of pi. Running
    // it twice on the same params would convert twice.
    EXPECT_NEAR(1.5707963f, params->maRotations[0].x, 1e-5f);
    Qorv::PhysicsKit::BodyDesc desc;
    ASSERT_TRUE(params->SetupShape(desc));
    ASSERT_EQ(3, desc.shape->GetChildCount());
    Qorv::Quat expected;
    Qorv::QuatFromEuler(expected, Vector3(1.5707963f, 0, 0));
    // Child indices are one ahead of the arrays, because the base box is child 0: child 1 comes
    // from maRotations[0].
    const Qorv::PhysicsKit::Rotation turned = desc.shape->GetCompoundChildRotation(1);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1, not the single components.
    EXPECT_NEAR(
        std::fabs(expected.x * turned.x + expected.y * turned.y + expected.z * turned.z + expected.w * turned.w), 1.0f,
        1e-5f);
    EXPECT_FLOAT_EQ(2.0f, desc.shape->GetCompoundChildPosition(1).z);
    const Qorv::PhysicsKit::Rotation straight = desc.shape->GetCompoundChildRotation(2);
    // The comparison is exact on purpose: a skipped rotation leaves w at precisely 1.
    EXPECT_EQ(1.0f, straight.w) << "0.0001 degrees is below the threshold";
    EXPECT_FLOAT_EQ(4.0f, desc.shape->GetCompoundChildPosition(2).z) << "but still moved by its offset";
    EXPECT_GT(desc.inertiaDiagonal.x, 0.0f);
    // The shape from SetupShape carries a reference that belongs to the caller, and no body takes
    // it over here.
    desc.shape->RemoveReference();
    CGameObject::DestroyObject(params);
}

TEST_F(MultipleBoxesTest, ScalingMovesAndResizesTheBoxesAndGrowingAcrossXOrYDropsTheCachedBounds)
{
    CMultipleBoxesPhysicsParams* params = Read(Vector3(1, 1, 1), 2, {{Vector3(2, 2, 2), Vector3::ZERO}});
    ASSERT_NE(nullptr, params);
    // Doubling along z and growing by 1 percent across y keep the cached bounds; growing by half
    // across x drops them.
    const struct
    {
        Vector3 scale;
        bool cached;
    } cases[] = {{{1.0f, 1.0f, 2.0f}, true}, {{1.0f, 1.01f, 1.0f}, true}, {{1.5f, 1.0f, 1.0f}, false}};
    for (const auto& c : cases)
    {
        // A new body for each case starts from the unscaled params again, so the scales do not
        // multiply from one case to the next.
        CPhysicsBody body;
        ASSERT_TRUE(body.SetupPhysicsBody(params, 11, 0, &mOwner, 0));
        body.ModifyScale(params, c.scale, true);
        const Shape* list = body.GetRigidBody()->GetKitBody()->GetShape();
        EXPECT_EQ(c.cached, list->GetUseCachedBounds()) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        // The scale applies to the offsets too: z = 2 becomes 4 in the first case, so the gaps
        // between boxes grow along with the boxes.
        EXPECT_FLOAT_EQ(2.0f * c.scale.z, list->GetCompoundChildPosition(1).z);
        // The extra box has size 2 and so half extent 1, which makes its scaled half extent the
        // scale itself; the base box of size 1 starts from 0.5.
        EXPECT_FLOAT_EQ(c.scale.x, list->GetCompoundChild(1)->GetBoxHalfExtents().x);
        EXPECT_FLOAT_EQ(0.5f * c.scale.z, list->GetCompoundChild(0)->GetBoxHalfExtents().z);
    }
    CGameObject::DestroyObject(params);
}

// Bones of the test model: the mesh's placement moves and scales them.
TEST_F(MultipleBoxesTest, ABoneBodyFollowsItsBoneUnscaledAndEnablesOnce)
{
    // Declared first and so destroyed last: the mesh and the part must not outlive the manager.
    CUpdateManager updates;
    CMeshArchetype* archetype = MakeMeshArchetype();
    CMesh mesh;
    ASSERT_EQ(0u, mesh.Init(*archetype));
    mesh.SetPos(Vector3(1, 2, 3));
    // The bones are scaled by 2 with the mesh; the check of the box's half extents below relies on
    // this scale being different from 1.
    mesh.SetVisualScale(Vector3(2, 2, 2));
    CPhysicsParams box;
    box.mDimensions = Vector3(1, 1, 1);
    CAnimPhysics part(&box, &mesh, 11, 14, 5);
    ASSERT_GE(part.GetBoneIndex(), 0);
    EXPECT_EQ(kRigidBodyOwnerAnimPhysics, part.GetRigidBodyOwnerType());
    CGameRigidBody* body = part.GetPhysicsBody()->GetRigidBody();
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, body->GetMotionKind());
    // Construction makes the body but leaves it out of the physics world until Enable.
    EXPECT_EQ(nullptr, body->GetKitBody()->GetWorld());

    part.Enable();
    // The second call must change nothing; adding the body again would give a count of 2.
    part.Enable();
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    EXPECT_TRUE(part.IsActive());
    Qorv::Matrix4 bone;
    mesh.GetBoneMatrix(part.GetBoneIndex(), bone);
    const Qorv::PhysicsKit::Vec3 at = body->GetKitBody()->GetPosition();
    // Elements 12 to 14 of the bone matrix hold its translation.
    EXPECT_NEAR(bone.m[12], at.x, 1e-5f);
    EXPECT_NEAR(bone.m[13], at.y, 1e-5f);
    EXPECT_NEAR(bone.m[14], at.z, 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, body->GetKitBody()->GetShape()->GetBoxHalfExtents().x) << "the bone's scale is dropped";

    mesh.SetPos(Vector3(4, 2, 3));
    // The part moves its keyframed body by giving it the velocity that reaches the bone within the
    // step, not by setting its position. Moving x from 1 to 4 in a thirtieth of a second takes 3 *
    // 30 = 90 units per second.
    part.PreCollideUpdate(1.0f / 30.0f);
    EXPECT_NEAR(90.0f, body->GetKitBody()->GetLinearVelocity().x, 1e-2f) << "3 units over one tick";
    // The physics step carries the body along with that velocity; before it, the body is still at
    // the old place.
    Tick();
    mesh.GetBoneMatrix(part.GetBoneIndex(), bone);
    EXPECT_NEAR(bone.m[12], body->GetKitBody()->GetPosition().x, 1e-4f) << "on the bone at the step's end";

    part.ChangeGroup(9);
    // Only the group changes, while the 14 given at construction stays in the filter info.
    EXPECT_EQ(Qorv::PhysicsKit::CalcFilterInfo(14, 9), body->GetKitBody()->GetFilterInfo());
    part.Disable();
    // Like Enable, a repeated Disable has no further effect.
    part.Disable();
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
    EXPECT_FALSE(part.IsActive());
}

} // namespace
