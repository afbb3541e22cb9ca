// The ragdoll as an owner plays it: the state machine's "RagDoll" state over
// a skinned skeleton from the data tools starts the owner's ragdoll, steps it
// with the machine, and its pose drives the skeleton.
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/AnimNodeRagDoll.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "framework/anim/CAdditiveAnimList.h"
#include "framework/anim/CAnimStateMachine.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/SkinnedSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Qorv::AnimNodeRagDoll;
using Qorv::Vector3;

// Joints of a standing body, one transform each, entries as the ragdoll node numbers them.
const float kJoints[17][3] = {
    {0, 0, 0},        {0, 1.0f, 0},      {0, 1.2f, 0},      {0, 1.5f, 0},      {0, 1.8f, 0},       {0.19f, 1.6f, 0},
    {0.53f, 1.6f, 0}, {0.53f, 1.37f, 0}, {-0.19f, 1.6f, 0}, {-0.53f, 1.6f, 0}, {-0.53f, 1.37f, 0}, {0.1f, 0.98f, 0},
    {0.1f, 0.62f, 0}, {0.1f, 0.08f, 0},  {-0.1f, 0.98f, 0}, {-0.1f, 0.62f, 0}, {-0.1f, 0.08f, 0},
};

TEST(RagDollStateTest, PlayingTheRagDollStateStartsTheOwnersRagDollAndItsPoseDrivesTheSkeleton)
{
    if (!Qorv::AnimFactory::IsInitialized())
        Qorv::AnimFactory::Init(nullptr);
    PhysicsManager::Init(0.0f);
    PhysicsManager::CreateWorldWithBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    CRagDoll::InitManagement();
    AnimNodeRagDoll::ClearBindData();

    QorvTest::SSkinnedSkeleton skeleton;
    skeleton.maMeshBones.emplace_back();
    for (unsigned int e = 0; e < 17; ++e)
    {
        skeleton.maBindPositions.push_back({kJoints[e][0], kJoints[e][1], kJoints[e][2]});
        skeleton.maParents.push_back(AnimNodeRagDoll::suParent[e]);
        skeleton.maMeshBones[0].push_back(e);
    }
    std::vector<uint8_t> bytes = Qorv::Tools::WriteRenderObjectFile(QorvTest::SkinnedSkeletonModel(skeleton));
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Qorv::Matrix4 world;
    Qorv::MatrixTranslate(world, Vector3(0, 20, 0));
    Qorv::GfxObject gfx;
    gfx.SetMatrix(&world);
    gfx.SetNumLods(1);
    gfx.SetObjectForLod(0, Qorv::RenderObjectFile::Read(stream, nullptr));
    ASSERT_NE(nullptr, gfx.mapLods[0]);

    std::unique_ptr<Qorv::Animation> stand = QorvTest::MakeTestAnimation(1.0f);
    CAdditiveAnimList list(2);
    list.AddAnim(stand.get());
    list.AddExternal(nullptr);
    const int kinds[2] = {CAnimStateMachine::kKindState, CAnimStateMachine::kKindRagDoll};
    {
        CAnimStateMachine machine;
        ASSERT_TRUE(machine.CreateTree(&gfx, list, kinds));
        auto* node = static_cast<AnimNodeRagDoll*>(machine.GetNode(1));
        ASSERT_NE(nullptr, node);
        machine.RequestAnimState(0, 0.0f);
        machine.Update(1.0f / 30.0f);
        machine.Pose();

        // The owner makes the ragdoll, then plays the state that activates the node.
        CRagDoll* ragdoll = CRagDoll::CreateRagDoll(&gfx, Vector3(0, 20, 0));
        ASSERT_NE(nullptr, ragdoll);
        machine.RequestAnimState(1, 0.0f);
        EXPECT_EQ(ragdoll, node->GetRagDoll());
        EXPECT_TRUE(ragdoll->IsNodeActive());
        EXPECT_EQ(0x1FFFFu, AnimNodeRagDoll::suBindMatrixFlag);
        // Started from the standing skeleton where the object stands.
        EXPECT_NEAR(20.0f + kJoints[13][1], ragdoll->GetParticlePosition(2).y, 0.1f);

        const float before = ragdoll->GetParticlePosition(0).y;
        for (int tick = 0; tick < 10; ++tick)
            machine.Update(1.0f / 30.0f);
        EXPECT_LT(ragdoll->GetParticlePosition(0).y, before - 0.3f); // ten steps of a free fall

        // With the first leg swung forward at the hip, placed on the body
        // matrix, the skeleton's joints lie on the particles.
        const Vector3 knee = ragdoll->GetParticlePosition(0) + Vector3(0, -0.2546f, 0.2546f);
        ragdoll->SetParticlePosition(1, knee, true);
        ragdoll->SetParticlePosition(2, knee + Vector3(0, -0.54f, 0), true);
        machine.Pose();
        world = ragdoll->GetBodyMatrix();
        for (unsigned int j = 0; j < 12; ++j)
        {
            Qorv::Matrix4 joint;
            gfx.mapLods[0]->ComputeWorldMatrix(AnimNodeRagDoll::suPoseEntryByRagDollJoint[j], joint);
            const Vector3 particle = ragdoll->GetParticlePosition(j);
            EXPECT_NEAR(particle.x, joint(3, 0), 0.1f) << j;
            EXPECT_NEAR(particle.y, joint(3, 1), 0.1f) << j;
            EXPECT_NEAR(particle.z, joint(3, 2), 0.1f) << j;
        }

        // Back to standing lets the ragdoll go; the owner destroys it.
        machine.RequestAnimState(0, 0.0f);
        machine.Update(1.0f / 30.0f);
        EXPECT_FALSE(ragdoll->IsNodeActive());
        EXPECT_EQ(nullptr, node->GetRagDoll());
        CRagDoll::DestroyRagDoll(ragdoll);
    }
    CRagDoll::ShutDownManagement();
    PhysicsManager::Shutdown();
    AnimNodeRagDoll::ClearBindData();
}

} // namespace
