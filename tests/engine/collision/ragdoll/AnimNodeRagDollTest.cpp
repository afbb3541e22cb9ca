// The ragdoll animation node: activation, poses from the particles, shared
// bind data and the frozen pose.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/AnimNodeRagDoll.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "tools/lib/CollisionWriter.h"

using Qorv::AnimNodeRagDoll;
using Qorv::Vector3;

namespace {

// A bind pose whose body frame is the model frame: first hip to +X, up +Y.
const Vector3 kBind[17] = {
    {0, 0, 0},        {0, 1.0f, 0},      {0, 1.2f, 0},      {0, 1.5f, 0},      {0, 1.8f, 0},       {0.19f, 1.6f, 0},
    {0.53f, 1.6f, 0}, {0.53f, 1.37f, 0}, {-0.19f, 1.6f, 0}, {-0.53f, 1.6f, 0}, {-0.53f, 1.37f, 0}, {0.1f, 0.98f, 0},
    {0.1f, 0.62f, 0}, {0.1f, 0.08f, 0},  {-0.1f, 0.98f, 0}, {-0.1f, 0.62f, 0}, {-0.1f, 0.08f, 0},
};

void expectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Vector3 normalised(const Vector3& v)
{
    return v * (1.0f / std::sqrt(Qorv::Dot(v, v)));
}

class AnimNodeRagDollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Qorv::AnimFactory::Init(nullptr);
        PhysicsManager::Init(0.0f);
        PhysicsManager::CreateWorldWithBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
        CRagDoll::InitManagement();
        AnimNodeRagDoll::ClearBindData();
        for (unsigned int e = 0; e < 17; ++e)
        {
            Qorv::Matrix4 inverse;
            Qorv::MatrixTranslate(inverse, kBind[e] * -1.0f);
            AnimNodeRagDoll::AddBindMatrix(e, inverse);
        }
        mMatrix = Qorv::Matrix4::IDENTITY;
        mGfx.SetMatrix(&mMatrix);
        mGfx.SetNumLods(1);
        mGfx.SetObjectForLod(0, new Qorv::RenderObject());
        mTree = std::make_unique<Qorv::AnimTree>(&mGfx, 1);
        mNode = static_cast<AnimNodeRagDoll*>(AnimNodeRagDoll::CreateRagDollNode(mTree.get(), &mGfx, 0));
        mPose.reset(Qorv::AnimPose::Create(1, 17));
    }
    void TearDown() override
    {
        if (mTree->GetRootNode() != mNode)
            delete mNode; // not handed to the tree
        mTree.reset();
        CRagDoll::DestroyRagDoll(mpRagDoll);
        CRagDoll::ShutDownManagement();
        PhysicsManager::Shutdown();
        AnimNodeRagDoll::ClearBindData();
    }
    void Activate()
    {
        mpRagDoll = CRagDoll::CreateRagDoll(&mGfx, Vector3(0, 10, 0));
        mNode->Activate(true);
    }
    // Puts the particles on the bind pose, leant forward by lean radians about
    // X, at the body matrix's origin (height up, less one fall step).
    void PlaceOnBindPose(float lean = 0.0f, float height = 10.0f)
    {
        const float c = std::cos(lean), s = std::sin(lean);
        auto joint = [&](unsigned int j) {
            const Vector3& b = kBind[AnimNodeRagDoll::suPoseEntryByRagDollJoint[j]];
            return Vector3(b.x, b.y * c - b.z * s, b.y * s + b.z * c);
        };
        for (unsigned int j = 0; j < 12; ++j)
            mpRagDoll->SetParticlePosition(j, joint(j) + Vector3(0, height, 0), true);
        mpRagDoll->EarlyUpdate();
        mpRagDoll->Update(); // the frame from these positions, less one uniform fall step
        const Qorv::Matrix4& body = mpRagDoll->GetBodyMatrix();
        const Vector3 origin(body(3, 0), body(3, 1), body(3, 2));
        for (unsigned int j = 0; j < 12; ++j)
            mpRagDoll->SetParticlePosition(j, joint(j) + origin, true);
    }

    Qorv::Matrix4 mMatrix;
    Qorv::GfxObject mGfx;
    std::unique_ptr<Qorv::AnimTree> mTree;
    AnimNodeRagDoll* mNode = nullptr;
    CRagDoll* mpRagDoll = nullptr;
    std::unique_ptr<Qorv::AnimPose> mPose;
};

TEST_F(AnimNodeRagDollTest, ActivationTakesTheOwnersRagDollAndStartsItFromTheAnimatedJoints)
{
    ASSERT_NE(nullptr, mNode);
    mMatrix(3, 0) = 5.0f; // the animated joints all lie at the object's origin here
    Activate();
    EXPECT_TRUE(mNode->IsActive());
    EXPECT_EQ(mpRagDoll, mNode->GetRagDoll());
    EXPECT_TRUE(mpRagDoll->IsNodeActive());
    for (unsigned int j = 0; j < 12; ++j)
        EXPECT_NEAR(5.0f, mpRagDoll->GetParticlePosition(j).x, 0.7f) << j;

    mTree->SetRootNode(mNode); // already active: the ragdoll stays, and it takes a step
    const unsigned int phase = mpRagDoll->GetContext().muPhase;
    mTree->Update(); // one step per tree update
    EXPECT_EQ((phase + 1) % 3, mpRagDoll->GetContext().muPhase);

    mNode->Activate(false);
    EXPECT_EQ(nullptr, mNode->GetRagDoll());
    EXPECT_FALSE(mpRagDoll->IsNodeActive());
}

TEST_F(AnimNodeRagDollTest, WithoutARagDollActivationDoesNothingAndPosesTheSavedPose)
{
    mNode->Activate(true);
    EXPECT_EQ(nullptr, mNode->GetRagDoll());
    mNode->Update();
    mNode->Pose(mPose.get());
    EXPECT_EQ(0u, mPose->GetOffset());
    ASSERT_EQ(17u, mPose->GetNumResults());
    for (unsigned int e = 0; e < 17; ++e)
    {
        EXPECT_EQ(Vector3(), mPose->GetKeyframes()[e].mPosition);
        EXPECT_EQ(1.0f, mPose->GetKeyframes()[e].mRotation.w);
    }
    // A pose too small for the skeleton is left alone rather than overrun.
    std::unique_ptr<Qorv::AnimPose> small(Qorv::AnimPose::Create(1, 5));
    mNode->Pose(small.get());
    EXPECT_EQ(5u, small->GetNumResults());
}

TEST_F(AnimNodeRagDollTest, BindDataIsTakenOnceAndEntriesBeyondTheSkeletonAreIgnored)
{
    Qorv::Matrix4 other;
    Qorv::MatrixTranslate(other, Vector3(7, 7, 7));
    AnimNodeRagDoll::AddBindMatrix(5, other); // entry 5 already has data: the first wins
    AnimNodeRagDoll::AddBindMatrix(17, other);
    AnimNodeRagDoll::AddBindMatrix(0xFFFFFFFFu, other);
    EXPECT_EQ(0x1FFFFu, AnimNodeRagDoll::suBindMatrixFlag);
    expectNear(kBind[5], Vector3(AnimNodeRagDoll::saBindMatrices[5](3, 0), AnimNodeRagDoll::saBindMatrices[5](3, 1),
                                 AnimNodeRagDoll::saBindMatrices[5](3, 2)));
    Activate();
    EXPECT_TRUE(AnimNodeRagDoll::sbHasSavedBindMatrices);
    // The spine entries lie on the line from the shoulders' midpoint (0) to the hips' (1).
    EXPECT_NEAR((1.6f - 1.0f) / (1.6f - 0.98f), AnimNodeRagDoll::safNonRagDollBlend[0], 1e-4f);
    EXPECT_NEAR((1.6f - 1.8f) / (1.6f - 0.98f), AnimNodeRagDoll::safNonRagDollBlend[3], 1e-4f);

    // Another model's node reuses the same tables.
    Qorv::GfxObject otherGfx;
    std::unique_ptr<Qorv::AnimTree> otherTree = std::make_unique<Qorv::AnimTree>(&otherGfx, 1);
    std::unique_ptr<AnimNodeRagDoll> otherNode(
        static_cast<AnimNodeRagDoll*>(AnimNodeRagDoll::CreateRagDollNode(otherTree.get(), &otherGfx, 0)));
    otherNode->Activate(true);
    EXPECT_EQ(0x1FFFFu, AnimNodeRagDoll::suBindMatrixFlag);
    expectNear(kBind[12], Vector3(AnimNodeRagDoll::saBindMatrices[12](3, 0), AnimNodeRagDoll::saBindMatrices[12](3, 1),
                                  AnimNodeRagDoll::saBindMatrices[12](3, 2)));
}

TEST_F(AnimNodeRagDollTest, LimbSegmentsAimAtTheirChildJointsAndKeepTheirBindLengths)
{
    Activate();
    PlaceOnBindPose();
    mNode->Pose(mPose.get());
    const Qorv::AnimKeyframe* keys = mPose->GetKeyframes();
    // On the bind pose every segment keeps its bind transform.
    for (unsigned int e = 1; e < 17; ++e)
    {
        expectNear(kBind[e] - kBind[AnimNodeRagDoll::suParent[e]], keys[e].mPosition, 1e-3f);
        EXPECT_NEAR(1.0f, std::fabs(keys[e].mRotation.w), 1e-3f) << e;
    }

    // The first knee swings forward: the thigh (entry 11) turns towards it, the shin keeps its length.
    const Vector3 hip = mpRagDoll->GetParticlePosition(0);
    mpRagDoll->SetParticlePosition(1, hip + Vector3(0, -0.2f, 0.3f), true);
    mNode->Pose(mPose.get());
    Vector3 aimed;
    Qorv::QuatTransformVector(aimed, kBind[12] - kBind[11], keys[11].mRotation);
    expectNear(normalised(Vector3(0, -0.2f, 0.3f)), normalised(aimed), 1e-3f);
    expectNear(kBind[12] - kBind[11], keys[12].mPosition, 1e-3f);

    // A knee on its hip leaves the thigh pointing along the body's +Z.
    mpRagDoll->SetParticlePosition(1, hip, true);
    mNode->Pose(mPose.get());
    Qorv::QuatTransformVector(aimed, kBind[12] - kBind[11], keys[11].mRotation);
    expectNear(Vector3(0, 0, 1), normalised(aimed), 1e-3f);
}

TEST_F(AnimNodeRagDollTest, AFreezeKeepsTheLastPoseWithTheBodyRotationOnEntryOne)
{
    Activate();
    PlaceOnBindPose(0.5f);
    mpRagDoll->SetUpright(true);
    mpRagDoll->SetFreezeRequested(true);
    mNode->Update();
    EXPECT_EQ(nullptr, mNode->GetRagDoll());
    EXPECT_FALSE(mpRagDoll->IsNodeActive());
    EXPECT_TRUE(mNode->UsesSavedPose());
    Qorv::Quat rest;
    mpRagDoll->GetRotForFrozenPose(rest);
    EXPECT_LT(std::fabs(rest.w), 0.999f); // a real turn, not the identity

    mNode->Pose(mPose.get());
    Qorv::AnimKeyframe first[17];
    for (unsigned int e = 0; e < 17; ++e)
        first[e] = mPose->GetKeyframes()[e];
    CRagDoll::DestroyRagDoll(mpRagDoll);
    mpRagDoll = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        mNode->Update();
        mNode->Pose(mPose.get());
        EXPECT_EQ(17u, mPose->GetNumResults());
        for (unsigned int e = 0; e < 17; ++e)
        {
            EXPECT_EQ(first[e].mPosition, mPose->GetKeyframes()[e].mPosition);
            EXPECT_EQ(first[e].mRotation.w, mPose->GetKeyframes()[e].mRotation.w);
        }
    }
    // Entry 1 carries the rotation the upright yaw leaves over.
    Vector3 turned;
    Qorv::QuatTransformVector(turned, kBind[1] - kBind[0], rest);
    expectNear(turned, first[1].mPosition, 1e-3f);
    EXPECT_NEAR(std::fabs(rest.w), std::fabs(first[1].mRotation.w), 1e-3f);
}

// The owner's side of a fall: impacts damp the ragdoll for the step, a
// settled body is damped hard, otherwise it flies almost freely.
struct FallingOwner final : RagDollCollisionListener, CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAI; }
    void RagDollCollided(const Vector3& normal, float) override
    {
        ragdoll->SetDamping(0.1f);
        impactPending = true;
        ++impacts;
        lastNormal = normal;
    }
    void BeforeTick()
    {
        if (!impactPending)
            ragdoll->SetDamping(0.002f);
        if (ragdoll->IsSettled())
            ragdoll->SetDamping(0.8f);
        impactPending = false;
    }
    CRagDoll* ragdoll = nullptr;
    bool impactPending = false;
    int impacts = 0;
    Vector3 lastNormal;
};

TEST_F(AnimNodeRagDollTest, AFelledBodyFallsOntoAMeshFloorSettlesRestsAndFreezes)
{
    // A 40 x 40 floor at y = 0 from the collision data writer.
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    std::vector<Qorv::Tools::SCollisionObjectSource> objects(1);
    objects[0].parts.push_back(Qorv::Tools::CollisionWriter::Grid(centre, 40.0f, 40.0f, 8, 8, 0));
    std::vector<uint8_t> record = Qorv::Tools::CollisionWriter::Mesh(objects);
    Qorv::MemSerialData data;
    data.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
    Qorv::CollisionObjectList world;
    static CCollisionMaterial sMaterial[1];
    Qorv::CollisionMesh::SetMaterialTable(sMaterial, 1, sizeof(CCollisionMaterial));
    const bool built = world.Read(data, static_cast<unsigned int>(record.size())) && world.CreateHavokShapes();
    Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
    ASSERT_TRUE(built);
    FallingOwner owner;
    RigidBodyDesc desc;
    desc.shape = world.GetObject(0)->GetHavokShape();
    desc.motion = RigidBodyMotion::Fixed;
    desc.filterInfo = CollisionShapes::FilterInfo(1, 0);
    CGameRigidBody* floor = CGameRigidBody::Create(desc, &owner);
    PhysicsManager::AddEntity(floor);
    struct Release
    {
        CGameRigidBody* body;
        ~Release() { body->Release(); }
    } release{floor};

    // The owner makes the ragdoll, listens, pushes, and plays the node; the
    // animated joints then stand the body on the floor.
    mpRagDoll = CRagDoll::CreateRagDoll(&mGfx, Vector3());
    mpRagDoll->SetCollisionListener(&owner);
    owner.ragdoll = mpRagDoll;
    mMatrix(3, 1) = 1.0f;
    mNode->Activate(true);
    ASSERT_EQ(mpRagDoll, mNode->GetRagDoll());
    PlaceOnBindPose(0.0f, 0.02f);
    mpRagDoll->SetTargetBodyVelocity(Vector3(0, 0, 2));
    mTree->SetRootNode(mNode);

    bool settled = false;
    int ticks = 0;
    for (; ticks < 300 && !mpRagDoll->IsAtRest(); ++ticks)
    {
        PhysicsManager::Poll(1.0f / 30.0f);
        owner.BeforeTick();
        mTree->Update();
        settled = settled || mpRagDoll->IsSettled();
    }
    EXPECT_TRUE(settled);
    ASSERT_TRUE(mpRagDoll->IsAtRest()) << ticks;
    EXPECT_GE(mpRagDoll->GetStepAgenda().CountFloorConstraints(), 3u);
    EXPECT_GT(owner.impacts, 0);
    EXPECT_GT(owner.lastNormal.y, 0.9f);
    for (unsigned int j = 0; j < 12; ++j)
        EXPECT_NEAR(mpRagDoll->GetParticles()[j].mfRadius, mpRagDoll->GetParticlePosition(j).y, 0.05f) << j;
    // Lying down: the body's Y axis is near horizontal.
    EXPECT_LT(std::fabs(mpRagDoll->GetBodyMatrix()(1, 1)), 0.5f);

    mNode->Pose(mPose.get());
    Qorv::AnimKeyframe lying[17];
    for (unsigned int e = 0; e < 17; ++e)
        lying[e] = mPose->GetKeyframes()[e];
    mpRagDoll->SetFreezeRequested(true);
    mTree->Update();
    EXPECT_EQ(nullptr, mNode->GetRagDoll());
    mNode->Pose(mPose.get());
    for (unsigned int e = 2; e < 17; ++e)
        expectNear(lying[e].mPosition, mPose->GetKeyframes()[e].mPosition, 0.05f);
}

} // namespace
