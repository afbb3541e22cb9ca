#include "engine/gfx/anim/AnimTree.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"
#include "engine/gfx/anim/AnimNodePairBlend.h"
#include "engine/gfx/anim/AnimNodeTransition.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTransition.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "tools/lib/DiscBytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Qorv::Animation;
using Qorv::AnimNode;

void CountEnd(void* counter)
{
    ++*static_cast<int*>(counter);
}

Animation* OneSecond()
{
    Qorv::AnimFactory::Init(nullptr);
    auto* animation = static_cast<Qorv::KeyframeAnimation*>(Animation::Create(1));
    const float times[2] = {0.0f, 1.0f};
    const Qorv::AnimKeyframe keys[2] = {{Qorv::Vector3(0, 0, 0), {}}, {Qorv::Vector3(2, 0, 0), {}}};
    animation->AllocateTracks(1);
    animation->SetTrackKeys(0, 0, times, keys, 2);
    animation->SetDuration(1.0f);
    return animation;
}

TEST(AnimTreeTest, LoopingNodesEndAtEveryWrapAndOneShotsOnce)
{
    Animation* animation = OneSecond();
    Qorv::AnimTree tree(nullptr, 4);
    AnimNode* loop = tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP);
    AnimNode* once = tree.CreateStandardLeafNode(animation, 0);
    int loopEnds = 0, onceEnds = 0;
    loop->SetAnimEndCallBack(CountEnd, &loopEnds);
    once->SetAnimEndCallBack(CountEnd, &onceEnds);
    for (AnimNode* node : {loop, once})
        for (int i = 0; i < 5; ++i)
            node->AddTime(0.5f);
    EXPECT_EQ(loopEnds, 2);
    EXPECT_FLOAT_EQ(loop->GetPercentage(), 0.5f);
    EXPECT_EQ(onceEnds, 1);
    EXPECT_FLOAT_EQ(once->GetPercentage(), 1.0f);
    loop->Pause(true);
    loop->AddTime(0.25f);
    EXPECT_FLOAT_EQ(loop->GetPercentage(), 0.5f);
    EXPECT_EQ(loop->GetFlags(), AnimNode::FLAG_LOOP);
    animation->RemoveRef();
}

TEST(AnimTreeTest, TransitionStartsTheNewStateAndBlendsOverItsTime)
{
    Animation* animation = OneSecond();
    Qorv::AnimTree tree(nullptr, 4);
    AnimNode* states[2] = {tree.CreateStandardLeafNode(animation, 1), tree.CreateStandardLeafNode(animation, 1)};
    Qorv::AnimNodeTransition* transition = tree.CreateTransitionTreeNode(2, states);
    tree.SetRootNode(transition);
    states[1]->SetPercentage(0.7f);
    const Qorv::AnimTransition record{4, 0.2f, 0.0f};
    transition->GotoState(1, &record);
    EXPECT_EQ(transition->GetCurrentState(), 1u);
    EXPECT_EQ(states[1]->GetPercentage(), 0.0f);
    tree.AddTime(0.1f);
    EXPECT_FLOAT_EQ(transition->GetBlendWeight(), 0.5f);
    EXPECT_FLOAT_EQ(states[0]->GetPercentage(), 0.1f) << "the old state runs while it blends out";
    tree.AddTime(0.2f);
    EXPECT_EQ(transition->GetBlendWeight(), 1.0f);
    transition->GotoState(5, &record);
    EXPECT_EQ(transition->GetCurrentState(), 1u);
    transition->ForceBlend(0, 1, 0.3f);
    EXPECT_EQ(transition->GetCurrentState(), 0u);
    EXPECT_FLOAT_EQ(transition->GetBlendWeight(), 0.3f);
    animation->RemoveRef();
}

TEST(AnimTreeTest, SubBlendWeightsMoveTowardsTheirTargets)
{
    Qorv::AnimTree tree(nullptr, 4);
    AnimNode* children[3] = {tree.CreateStandardLeafNode(nullptr, 0), tree.CreateStandardLeafNode(nullptr, 0),
                             tree.CreateStandardLeafNode(nullptr, 0)};
    Qorv::AnimNodeMultiSubBlend* blend = tree.CreateMultiSubBlendTreeNode(3, children);
    blend->RequestSubBlend(0, 1.0f, 0.5f);
    blend->RequestSubBlend(1, 0.5f, 0.0f);
    blend->RequestSubBlend(2, 1.0f, 0.0f); // beyond the sub-children
    blend->AddTime(0.25f);
    EXPECT_FLOAT_EQ(blend->GetSubWeight(0), 0.5f);
    EXPECT_FLOAT_EQ(blend->GetSubWeight(1), 0.5f);
    EXPECT_EQ(blend->GetSubWeight(2), 0.0f);
    blend->AddTime(1.0f);
    EXPECT_EQ(blend->GetSubWeight(0), 1.0f);
}

std::vector<std::pair<std::string, unsigned int>> gEvents;

void RecordEvent(Qorv::AnimEventType, char* name, unsigned int instanceId)
{
    gEvents.push_back({name, instanceId});
}

// Events at 0, 0.25, 0.5 and 1.0 seconds of a one-second animation.
Qorv::AnimEventTrack* Events()
{
    Qorv::Tools::DiscBytes out;
    out.PutU32(1);
    out.PutU32(4);
    for (const auto& [time, name] :
         std::vector<std::pair<float, std::string>>{{0.0f, "start"}, {0.25f, "quarter"}, {0.5f, "half"}, {1.0f, "end"}})
    {
        out.PutF32(time);
        out.PutU32(2);
        out.PutU32(static_cast<uint32_t>(name.size()));
        out.PutBytes(name.data(), name.size());
    }
    std::vector<uint8_t> bytes = out.Bytes();
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Qorv::AnimEventTrack* track = Qorv::AnimEventTrack::Create();
    EXPECT_TRUE(track->Read(stream));
    return track;
}

TEST(AnimTreeTest, ALoopingLeafFiresEachPassedEventOnceWithTheTreesInstanceId)
{
    Animation* animation = OneSecond();
    Qorv::AnimEventTrack* track = Events();
    animation->SetEventTrack(track);
    Qorv::AnimEventManager::RegisterForType(Qorv::kAnimEventNotify, RecordEvent);
    gEvents.clear();
    {
        Qorv::AnimTree tree(nullptr, 2);
        tree.muInstanceId = 77;
        AnimNode* leaf = tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP);
        int ends = 0;
        leaf->SetAnimEndCallBack(CountEnd, &ends);
        leaf->SetPercentage(0.4f);
        tree.SetRootNode(leaf);
        tree.AddTime(0.7f);  // 0.4 -> 1.1 -> 0.1: (0.4, 1] then (0, 0.1]
        tree.AddTime(0.15f); // (0.1, 0.25]
        tree.AddTime(0.0f);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(gEvents,
                  (std::vector<std::pair<std::string, unsigned int>>{{"half", 77}, {"end", 77}, {"quarter", 77}}));
    }
    Qorv::AnimEventManager::UnregisterForType(Qorv::kAnimEventNotify, RecordEvent);
    animation->SetEventTrack(nullptr);
    track->RemoveRef();
    animation->RemoveRef();
}

TEST(AnimTreeTest, PoseWritesTheSkeletonAndAnEmptyPoolPosesTheCurrentStateAlone)
{
    Animation* animation = OneSecond(); // track 0 moves x from 0 to 2
    Qorv::GfxObject object;
    object.SetNumLods(1);
    object.SetObjectForLod(0, new Qorv::RenderObject());
    Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(2, 0);
    object.mapLods[0]->SetHierarchy(skeleton);
    skeleton->RemoveRef();

    for (unsigned int poses : {2u, 1u})
    {
        Qorv::AnimTree tree(&object, poses);
        AnimNode* states[2] = {tree.CreateStandardLeafNode(animation, 0), tree.CreateStandardLeafNode(animation, 0)};
        Qorv::AnimNodeTransition* transition = tree.CreateTransitionTreeNode(2, states);
        tree.SetRootNode(transition);
        tree.AddTime(0.25f);
        tree.Update();
        tree.Pose();
        EXPECT_FLOAT_EQ((*skeleton->GetTransform(0)->GetLocalMatrix())(3, 0), 0.5f) << poses;
        // A forced blend fully towards state 1 (now 0.25 s in, state 0 at
        // 0.5 s) needs a scratch pose; without one state 0 plays alone.
        transition->ForceBlend(0, 1, 2.0f);
        EXPECT_EQ(transition->GetBlendWeight(), 1.0f) << "clamped";
        tree.AddTime(0.25f);
        tree.Update();
        tree.Pose();
        EXPECT_FLOAT_EQ((*skeleton->GetTransform(0)->GetLocalMatrix())(3, 0), poses == 2 ? 0.5f : 1.0f) << poses;
        EXPECT_EQ(tree.AllocatePose() != nullptr, poses == 2) << "every scratch pose went back";
    }
    animation->RemoveRef();
}

TEST(AnimTreeTest, APairBlendKeepsTheFollowerInPhaseAndShowsTheLeaderAtWeightZero)
{
    Animation* animation = OneSecond(); // x from 0 to 2
    Qorv::GfxObject object;
    object.SetNumLods(1);
    object.SetObjectForLod(0, new Qorv::RenderObject());
    Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(1, 0);
    object.mapLods[0]->SetHierarchy(skeleton);
    skeleton->RemoveRef();
    Qorv::AnimTree tree(&object, 2); // the pool's poses have one result per bone
    AnimNode* pair[2] = {tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP),
                         tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP)};
    pair[1]->SetScale(3.0f); // would run ahead if it were not led
    Qorv::AnimNodePairBlend* blend = tree.CreatePairBlendTreeNode(2, pair);
    tree.SetRootNode(blend);
    std::unique_ptr<Qorv::AnimPose> pose(Qorv::AnimPose::Create(1, 1));
    tree.AddTime(0.25f);
    tree.Update();
    EXPECT_FLOAT_EQ(pair[1]->GetPercentage(), 0.25f);
    blend->Pose(pose.get());
    EXPECT_FLOAT_EQ(pose->GetKeyframes()[0].mPosition.x, 0.5f);

    pair[1]->SetPercentage(0.75f); // the follower is posed where it stands
    pair[1]->Update();
    blend->SetWeight(0.5f);
    blend->Pose(pose.get());
    EXPECT_FLOAT_EQ(pose->GetKeyframes()[0].mPosition.x, 1.0f);
    blend->SetPairIndex(1); // no follower after child 1
    EXPECT_FLOAT_EQ(blend->GetPercentage(), 0.25f);
    animation->RemoveRef();
}

TEST(AnimTreeTest, ClonesShareTheHierarchyOnlyWhenAsked)
{
    Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(2, 2);
    *skeleton->GetTag(0) = Qorv::TransformTag{4, 0};
    *skeleton->GetTag(1) = Qorv::TransformTag{5, 1};
    Qorv::RenderObject model;
    model.SetHierarchy(skeleton);
    skeleton->RemoveRef();
    ASSERT_TRUE(model.AllocateMeshes(1));
    Qorv::RenderObject* shared = Qorv::RenderObject::Clone(&model, Qorv::RenderObject::kCloneShareHierarchy);
    Qorv::RenderObject* copied = Qorv::RenderObject::Clone(&model, Qorv::RenderObject::kCloneShareMeshes);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(shared->GetHierarchy(), skeleton);
    ASSERT_NE(copied->GetHierarchy(), skeleton);
    EXPECT_EQ(copied->GetHierarchy()->LookupTransformIndex(5), 1);
    copied->GetMeshInstance(0)->SetFlags(Qorv::MeshInstance::kFlagHidden);
    EXPECT_EQ(model.GetMeshInstance(0)->GetFlags(), 0u) << "instances are per clone";
    EXPECT_EQ(Qorv::RenderObject::Clone(nullptr, 0), nullptr);
    delete shared;
    delete copied;
}

} // namespace
