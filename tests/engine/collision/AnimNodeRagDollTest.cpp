// The ragdoll animation node: activation, poses from the particles, shared
// bind data and the frozen pose.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/collision/AnimNodeRagDoll.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/RagDoll.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"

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
        mPose.reset(Qorv::AnimPose::Create(0, 17));
    }
    void TearDown() override
    {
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
    // X, at the body matrix's origin.
    void PlaceOnBindPose(float lean = 0.0f)
    {
        const float c = std::cos(lean), s = std::sin(lean);
        auto joint = [&](unsigned int j) {
            const Vector3& b = kBind[AnimNodeRagDoll::suPoseEntryByRagDollJoint[j]];
            return Vector3(b.x, b.y * c - b.z * s, b.y * s + b.z * c);
        };
        for (unsigned int j = 0; j < 12; ++j)
            mpRagDoll->SetParticlePosition(j, joint(j) + Vector3(0, 10, 0), true);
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

    const unsigned int phase = mpRagDoll->GetContext().muPhase;
    mTree->SetRootNode(mNode);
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
        EXPECT_EQ(Vector3(), mPose->GetResults()[e].mPosition);
        EXPECT_EQ(1.0f, mPose->GetResults()[e].mRotation.w);
    }
    // A pose too small for the skeleton is left alone rather than overrun.
    std::unique_ptr<Qorv::AnimPose> small(Qorv::AnimPose::Create(0, 5));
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
    auto* otherNode = static_cast<AnimNodeRagDoll*>(AnimNodeRagDoll::CreateRagDollNode(otherTree.get(), &otherGfx, 0));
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
    const Qorv::AnimKeyframe* keys = mPose->GetResults();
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
        first[e] = mPose->GetResults()[e];
    CRagDoll::DestroyRagDoll(mpRagDoll);
    mpRagDoll = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        mNode->Update();
        mNode->Pose(mPose.get());
        EXPECT_EQ(17u, mPose->GetNumResults());
        for (unsigned int e = 0; e < 17; ++e)
        {
            EXPECT_EQ(first[e].mPosition, mPose->GetResults()[e].mPosition);
            EXPECT_EQ(first[e].mRotation.w, mPose->GetResults()[e].mRotation.w);
        }
    }
    // Entry 1 carries the rotation the upright yaw leaves over.
    Vector3 turned;
    Qorv::QuatTransformVector(turned, kBind[1] - kBind[0], rest);
    expectNear(turned, first[1].mPosition, 1e-3f);
    EXPECT_NEAR(std::fabs(rest.w), std::fabs(first[1].mRotation.w), 1e-3f);
}

} // namespace
