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
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/SkinnedSkeleton.h"
#include "tools/lib/collision/CollisionWriter.h"

using Qorv::AnimNodeRagDoll;
using Qorv::Vector3;

namespace {

// A bind pose whose body frame is the model frame: first hip to +X, up +Y.
const Vector3 kBind[17] = {
    {0, 0, 0},        {0, 1.0f, 0},      {0, 1.2f, 0},      {0, 1.5f, 0},      {0, 1.8f, 0},       {0.19f, 1.6f, 0},
    {0.53f, 1.6f, 0}, {0.53f, 1.37f, 0}, {-0.19f, 1.6f, 0}, {-0.53f, 1.6f, 0}, {-0.53f, 1.37f, 0}, {0.1f, 0.98f, 0},
    {0.1f, 0.62f, 0}, {0.1f, 0.08f, 0},  {-0.1f, 0.98f, 0}, {-0.1f, 0.62f, 0}, {-0.1f, 0.08f, 0},
};

Vector3 normalised(const Vector3& v)
{
    return v * (1.0f / std::sqrt(Qorv::Dot(v, v)));
}

Vector3 rowOf(const Qorv::Matrix4& m, int row)
{
    return Vector3(m(row, 0), m(row, 1), m(row, 2));
}

// The skeleton as a skinned model from the data tools, its bind pose scaled.
// Two skinned meshes share transform 9 and list their bones in their own
// order; the second also binds a prop held in the first hand (transform 17,
// beyond the ragdoll's skeleton), and an unskinned mesh rides on the root.
Qorv::RenderObject* LoadSkinnedSkeleton(float scale)
{
    QorvTest::SSkinnedSkeleton skeleton;
    for (unsigned int e = 0; e < 17; ++e)
    {
        skeleton.maBindPositions.push_back({kBind[e].x * scale, kBind[e].y * scale, kBind[e].z * scale});
        skeleton.maParents.push_back(AnimNodeRagDoll::suParent[e]);
    }
    skeleton.maBindPositions.push_back({0.6f * scale, 1.3f * scale, 0.1f * scale});
    skeleton.maParents.push_back(7);
    skeleton.maMeshBones = {{16, 15, 14, 13, 12, 11, 10, 9}, {0, 1, 2, 3, 4, 5, 6, 17, 7, 8, 9}};
    skeleton.mbRigidMesh = true;
    std::vector<uint8_t> bytes = Qorv::Tools::WriteRenderObjectFile(QorvTest::SkinnedSkeletonModel(skeleton));
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    return Qorv::RenderObjectFile::Read(stream, nullptr);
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
        mMatrix = Qorv::Matrix4::IDENTITY;
        mGfx.SetMatrix(&mMatrix);
        mGfx.SetNumLods(1);
        Qorv::RenderObject* model = LoadSkinnedSkeleton(1.0f);
        ASSERT_NE(nullptr, model);
        mGfx.SetObjectForLod(0, model);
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

TEST_F(AnimNodeRagDollTest, ActivationTakesTheOwnersRagDollAndStartsItFromTheComposedJoints)
{
    ASSERT_NE(nullptr, mNode);
    // The animated pose: lying on its back along +Z (the root turns Y into
    // Z), the first forearm turned out sideways, the object at (5, 1, -3).
    Qorv::TransformHierarchy* hierarchy = mGfx.mapLods[0]->GetHierarchy();
    const Qorv::Matrix4 lying(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
    hierarchy->GetTransform(0)->SetLocalMatrix(&lying);
    const Vector3 elbow = kBind[6] - kBind[5];
    const Qorv::Matrix4 outwards(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, elbow.x, elbow.y, elbow.z, 1);
    hierarchy->GetTransform(6)->SetLocalMatrix(&outwards);
    hierarchy->UpdateMatrices();
    Qorv::MatrixTranslate(mMatrix, Vector3(5, 1, -3));
    Activate();
    EXPECT_TRUE(mNode->IsActive());
    EXPECT_EQ(mpRagDoll, mNode->GetRagDoll());
    EXPECT_TRUE(mpRagDoll->IsNodeActive());
    for (unsigned int j = 0; j < 12; ++j)
    {
        const unsigned int entry = AnimNodeRagDoll::suPoseEntryByRagDollJoint[j];
        const Vector3 p = entry == 7 ? kBind[6] + Vector3(kBind[6].y - kBind[7].y, 0, 0) : kBind[entry];
        // One step has run since: a fall of g dt^2, and the ragdoll's own
        // bone lengths pull the torso's corners by up to 0.06.
        QorvTest::ExpectNearVector(Vector3(p.x + 5, 1, p.y - 3), mpRagDoll->GetParticlePosition(j), 0.1f);
    }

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

TEST_F(AnimNodeRagDollTest, BindDataComesOnceFromTheSkinnedMeshesAndIsShared)
{
    EXPECT_EQ(0u, AnimNodeRagDoll::suBindMatrixFlag);
    Activate();
    EXPECT_TRUE(AnimNodeRagDoll::sbHasSavedBindMatrices);
    // Every entry by its transform index, whatever the mesh's bone order; the prop's bone is not the skeleton's.
    EXPECT_EQ(0x1FFFFu, AnimNodeRagDoll::suBindMatrixFlag);
    for (unsigned int e = 0; e < 17; ++e)
    {
        QorvTest::ExpectNearVector(kBind[e], rowOf(AnimNodeRagDoll::saBindMatrices[e], 3), 1e-4f);
        QorvTest::ExpectNearVector(kBind[e] * -1.0f, rowOf(AnimNodeRagDoll::saInverseBindMatrices[e], 3), 1e-4f);
    }
    // The spine entries lie on the line from the shoulders' midpoint (0) to the hips' (1).
    EXPECT_NEAR((1.6f - 1.0f) / (1.6f - 0.98f), AnimNodeRagDoll::safNonRagDollBlend[0], 1e-4f);
    EXPECT_NEAR((1.6f - 1.8f) / (1.6f - 0.98f), AnimNodeRagDoll::safNonRagDollBlend[3], 1e-4f);

    // The first matrix given for an entry wins; entries beyond the tables are ignored.
    Qorv::Matrix4 other;
    Qorv::MatrixTranslate(other, Vector3(7, 7, 7));
    AnimNodeRagDoll::AddBindMatrix(5, other);
    AnimNodeRagDoll::AddBindMatrix(17, other);
    AnimNodeRagDoll::AddBindMatrix(0xFFFFFFFFu, other);
    EXPECT_EQ(0x1FFFFu, AnimNodeRagDoll::suBindMatrixFlag);
    QorvTest::ExpectNearVector(kBind[5], rowOf(AnimNodeRagDoll::saBindMatrices[5], 3), 1e-4f);

    // A bigger model's node reuses the first model's tables unchanged.
    Qorv::Matrix4 otherMatrix = Qorv::Matrix4::IDENTITY;
    Qorv::GfxObject otherGfx;
    otherGfx.SetMatrix(&otherMatrix);
    otherGfx.SetNumLods(1);
    otherGfx.SetObjectForLod(0, LoadSkinnedSkeleton(2.0f));
    ASSERT_NE(nullptr, otherGfx.mapLods[0]);
    std::unique_ptr<Qorv::AnimTree> otherTree = std::make_unique<Qorv::AnimTree>(&otherGfx, 1);
    std::unique_ptr<AnimNodeRagDoll> otherNode(
        static_cast<AnimNodeRagDoll*>(AnimNodeRagDoll::CreateRagDollNode(otherTree.get(), &otherGfx, 0)));
    otherNode->Activate(true);
    EXPECT_EQ(0x1FFFFu, AnimNodeRagDoll::suBindMatrixFlag);
    QorvTest::ExpectNearVector(kBind[12], rowOf(AnimNodeRagDoll::saBindMatrices[12], 3), 1e-4f);
    EXPECT_NEAR((1.6f - 1.0f) / (1.6f - 0.98f), AnimNodeRagDoll::safNonRagDollBlend[0], 1e-4f);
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
        QorvTest::ExpectNearVector(kBind[e] - kBind[AnimNodeRagDoll::suParent[e]], keys[e].mPosition, 1e-3f);
        EXPECT_NEAR(1.0f, std::fabs(keys[e].mRotation.w), 1e-3f) << e;
    }

    // The first knee swings forward: the thigh (entry 11) turns towards it, the shin keeps its length.
    const Vector3 hip = mpRagDoll->GetParticlePosition(0);
    mpRagDoll->SetParticlePosition(1, hip + Vector3(0, -0.2f, 0.3f), true);
    mNode->Pose(mPose.get());
    Vector3 aimed;
    Qorv::QuatTransformVector(aimed, kBind[12] - kBind[11], keys[11].mRotation);
    QorvTest::ExpectNearVector(normalised(Vector3(0, -0.2f, 0.3f)), normalised(aimed), 1e-3f);
    QorvTest::ExpectNearVector(kBind[12] - kBind[11], keys[12].mPosition, 1e-3f);

    // A knee on its hip leaves the thigh pointing along the body's +Z.
    mpRagDoll->SetParticlePosition(1, hip, true);
    mNode->Pose(mPose.get());
    Qorv::QuatTransformVector(aimed, kBind[12] - kBind[11], keys[11].mRotation);
    QorvTest::ExpectNearVector(Vector3(0, 0, 1), normalised(aimed), 1e-3f);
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
    QorvTest::ExpectNearVector(turned, first[1].mPosition, 1e-3f);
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

    // Posed by the ragdoll and placed on its body matrix, the model's joints lie on the particles.
    mTree->Pose();
    mMatrix = mpRagDoll->GetBodyMatrix();
    for (unsigned int j = 0; j < 12; ++j)
    {
        Qorv::Matrix4 world;
        mGfx.mapLods[0]->ComputeWorldMatrix(AnimNodeRagDoll::suPoseEntryByRagDollJoint[j], world);
        QorvTest::ExpectNearVector(mpRagDoll->GetParticlePosition(j), rowOf(world, 3), 0.1f);
    }

    mNode->Pose(mPose.get());
    Qorv::AnimKeyframe lying[17];
    for (unsigned int e = 0; e < 17; ++e)
        lying[e] = mPose->GetKeyframes()[e];
    mpRagDoll->SetFreezeRequested(true);
    mTree->Update();
    EXPECT_EQ(nullptr, mNode->GetRagDoll());
    mNode->Pose(mPose.get());
    for (unsigned int e = 2; e < 17; ++e)
        QorvTest::ExpectNearVector(lying[e].mPosition, mPose->GetKeyframes()[e].mPosition, 0.05f);
}

} // namespace
