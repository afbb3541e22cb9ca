/*
 * Plays short clips with known x values through animation trees and checks the times, states,
 * events and bone positions that come out. Nodes are made by a tree, built into a parent or set as
 * its root, and then driven in a fixed order: AddTime moves the node clocks, Update hands the new
 * times to the play states, and Pose evaluates them into poses from the tree's pool and writes the
 * skeleton's local matrices. Skipping Update shows an older time. Animations are reference
 * counted, so each test drops the reference its helper returned. Expected values are spelled out
 * as arithmetic on the ramp x = 2t and on constants.
 */
#include "engine/gfx/anim/AnimTree.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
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
#include "tests/support/LogCapture.h"
#include "tools/lib/io/DiscBytes.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Qorv::Animation;
using Qorv::AnimNode;

// The end callback carries only a void pointer, so the tests pass the address of an int, which
// must outlive every step of the node it is set on.
void CountEnd(void* counter)
{
    ++*static_cast<int*>(counter);
}

// Builds a ramp whose one track moves x linearly from 0 to 2 in a second, so x reads back as twice
// the time: 0.25 s shows 0.5. The caller owns the returned reference and must call RemoveRef.
Animation* OneSecond()
{
    // The animation kinds have to be registered before Create is asked for one. Calling Init again
    // from another helper is harmless, as the first registration stays.
    Qorv::AnimFactory::Init(nullptr);
    auto* animation = static_cast<Qorv::KeyframeAnimation*>(Animation::Create(1));
    const float times[2] = {0.0f, 1.0f};
    const Qorv::AnimKeyframe keys[2] = {{Qorv::Vector3(0, 0, 0), {}}, {Qorv::Vector3(2, 0, 0), {}}};
    animation->AllocateTracks(1);
    animation->SetTrackKeys(0, 0, times, keys, 2);
    animation->SetDuration(1.0f);
    return animation;
}

// Both keys hold the same x, so the pose does not depend on the time and a blend result shows the
// weight alone. The length is still one second, which gives loops and percentages something to
// work on. The caller owns the reference here too.
Animation* Constant(float x)
{
    Qorv::AnimFactory::Init(nullptr);
    auto* animation = static_cast<Qorv::KeyframeAnimation*>(Animation::Create(1));
    const float times[2] = {0.0f, 1.0f};
    const Qorv::AnimKeyframe keys[2] = {{Qorv::Vector3(x, 0, 0), {}}, {Qorv::Vector3(x, 0, 0), {}}};
    animation->AllocateTracks(1);
    animation->SetTrackKeys(0, 0, times, keys, 2);
    animation->SetDuration(1.0f);
    return animation;
}

// A graphics object whose LOD 0 has a skeleton of one bone.
void OneBone(Qorv::GfxObject& object)
{
    object.SetNumLods(1);
    object.SetObjectForLod(0, new Qorv::RenderObject());
    Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(1, 0);
    object.mapLods[0]->SetHierarchy(skeleton);
    // Drops the creation reference, which leaves the render object as the holder of the skeleton.
    skeleton->RemoveRef();
}

// The bits a node sets by itself while stepping. Masking with them keeps the flags a case passed
// in, such as FLAG_LOOP, out of the comparison.
constexpr unsigned int kStateBits = AnimNode::FLAG_LOOPED | AnimNode::FLAG_BOUNCED | AnimNode::FLAG_REVERSE;

// Gives each case a fresh leaf and one single step, then compares the time, the state bits and the
// number of end callbacks. The length L of a node is the clip's duration divided by its scale, so
// the one-second clip lasts 2 s at scale 0.5 and 0.5 s at scale 2.
TEST(AnimTreeTest, TimeBasedNodesWrapBounceOrHoldAtTheirEnds)
{
    Animation* animation = OneSecond();
    struct Case
    {
        const char* name;
        unsigned int flags;
        float scale;
        float start;
        bool percentage; // the step is SetPercentage(value), else AddTime(value)
        float value;
        float time;
        unsigned int state;
        int ends;
    };
    // Some rows traced: 0.8 + 2.5 = 3.3 loses all whole lengths and gives 0.3, yet reports one
    // end. At half speed 1.5 + 1.0 = 2.5 wraps at L = 2 to 0.5. A bounce mirrors about the end, so
    // 1.3 becomes 0.7. Percentage 0 on a loop lands on L, not on 0, and counts as an end only if
    // the node was not standing at 0 before. At scale 2, half of L is 0.25.
    const Case cases[] = {
        {"loop crossing the end", AnimNode::FLAG_LOOP, 1.0f, 0.8f, false, 0.5f, 0.3f, AnimNode::FLAG_LOOPED, 1},
        {"loop wraps once per step", AnimNode::FLAG_LOOP, 1.0f, 0.8f, false, 2.5f, 0.3f, AnimNode::FLAG_LOOPED, 1},
        {"loop at half speed", AnimNode::FLAG_LOOP, 0.5f, 1.5f, false, 1.0f, 0.5f, AnimNode::FLAG_LOOPED, 1},
        {"loop inside", AnimNode::FLAG_LOOP, 1.0f, 0.2f, false, 0.5f, 0.7f, 0, 0},
        {"play-once holds at L", 0, 1.0f, 0.8f, false, 0.5f, 1.0f, 0, 1},
        {"play-once held at L", 0, 1.0f, 1.0f, false, 0.5f, 1.0f, 0, 0},
        {"bounce at the end", AnimNode::FLAG_AUTO_REVERSE, 1.0f, 0.8f, false, 0.5f, 0.7f,
         AnimNode::FLAG_BOUNCED | AnimNode::FLAG_REVERSE, 1},
        {"percentage 0 on a loop is an end", AnimNode::FLAG_LOOP, 1.0f, 0.5f, true, 0.0f, 1.0f, AnimNode::FLAG_LOOPED,
         1},
        {"percentage 0 on a loop standing at 0", AnimNode::FLAG_LOOP, 1.0f, 0.0f, true, 0.0f, 1.0f,
         AnimNode::FLAG_LOOPED, 0},
        {"percentage at a scale", 0, 2.0f, 0.0f, true, 0.5f, 0.25f, 0, 0},
    };
    for (const Case& c : cases)
    {
        Qorv::AnimNodeStandardLeaf leaf(nullptr, animation, c.flags);
        // The scale goes in before the start time because it decides L: a start of 1.5 lies inside
        // the loop at scale 0.5 but beyond its end at scale 1.
        leaf.SetScale(c.scale);
        if (c.start != 0.0f) // a new node stands at 0 without having normalised
            leaf.SetTime(c.start);
        int ends = 0;
        // Set only after the start time, so that ends counts the step under test and not the
        // placing of the leaf.
        leaf.SetAnimEndCallBack(CountEnd, &ends);
        if (c.percentage)
            leaf.SetPercentage(c.value);
        else
            leaf.AddTime(c.value);
        EXPECT_NEAR(c.time, leaf.GetTime(), 1e-5f) << c.name;
        EXPECT_EQ(c.state, leaf.GetAllFlags() & kStateBits) << c.name;
        EXPECT_EQ(c.ends, ends) << c.name;
    }

    // Bouncing back down to 0 turns forwards again; pausing stops the time.
    Qorv::AnimNodeStandardLeaf bounce(nullptr, animation, AnimNode::FLAG_AUTO_REVERSE);
    // One counter serves both nodes below: the bounces bring it to 2, and the node without a
    // duration must leave it there.
    int ends = 0;
    bounce.SetAnimEndCallBack(CountEnd, &ends);
    bounce.AddTime(1.25f); // 1.25 -> 0.75, reversed
    bounce.AddTime(0.5f);  // 0.25
    EXPECT_NEAR(0.25f, bounce.GetTime(), 1e-5f);
    EXPECT_EQ(AnimNode::FLAG_REVERSE, bounce.GetAllFlags() & kStateBits) << "the bounce flag lasts one step";
    bounce.AddTime(0.5f); // -0.25 -> 0.25, forwards
    EXPECT_NEAR(0.25f, bounce.GetTime(), 1e-5f);
    EXPECT_EQ(AnimNode::FLAG_BOUNCED, bounce.GetAllFlags() & kStateBits);
    EXPECT_EQ(2, ends);
    bounce.Pause(true);
    bounce.AddTime(0.25f);
    EXPECT_NEAR(0.25f, bounce.GetTime(), 1e-5f);
    EXPECT_EQ(AnimNode::FLAG_AUTO_REVERSE, bounce.GetFlags()) << "user bits only";

    // Without a duration the time stays at 0 and never ends.
    Qorv::AnimNodeStandardLeaf empty(nullptr, nullptr, AnimNode::FLAG_LOOP);
    empty.SetAnimEndCallBack(CountEnd, &ends);
    empty.AddTime(0.5f);
    empty.SetPercentage(0.0f);
    EXPECT_EQ(0.0f, empty.GetTime());
    EXPECT_EQ(2, ends);
    animation->RemoveRef();
}

// The tree drives only its current root: setting one activates and updates it, and replacing it
// deactivates it and leaves it to the caller.
TEST(AnimTreeTest, SetRootNodeActivatesTheNewRootAndHandsTheOldOneBack)
{
    Animation* animation = OneSecond();
    Qorv::AnimTree tree(nullptr, 2);
    Qorv::AnimNodeStandardLeaf* first = tree.CreateStandardLeafNode(animation, 0);
    Qorv::AnimNodeStandardLeaf* second = tree.CreateStandardLeafNode(animation, 0);
    first->SetTime(0.5f);
    tree.SetRootNode(first);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FLOAT_EQ(0.5f, first->GetPlayState()->mfTime) << "updated on arrival";
    // Moves the node's clock but not its play state. If setting the same root ran an update again,
    // the play state would read 0.75.
    first->SetTime(0.75f);
    tree.SetRootNode(first);
    EXPECT_FLOAT_EQ(0.5f, first->GetPlayState()->mfTime) << "the same root again changes nothing";
    tree.SetRootNode(second);
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    tree.SetRootNode(nullptr);
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(nullptr, tree.GetRootNode());
    // With no root all three calls must simply do nothing; the test passes if they return.
    tree.AddTime(0.1f);
    tree.Update();
    tree.Pose();
    // Neither node is the root any more, so the tree will not free them and the test has to.
    delete first;
    delete second;
    animation->RemoveRef();
}

// A transition over a ramp (x = 2t), a constant 10 and a constant 20, on a
// one-bone skeleton.
class TransitionTest : public ::testing::Test
{
protected:
    // Builds the tree from the leaves up: three looping states first, then the transition that
    // takes them as children, then the transition as root. The transition starts in state 0.
    void SetUp() override
    {
        mpRamp = OneSecond();
        mpTen = Constant(10.0f);
        mpTwenty = Constant(20.0f);
        OneBone(mObject);
        // Four poses leave room for the output, a snapshot and a scratch pose at once. GetPoolMask
        // shows one bit for each pose that is taken.
        mpTree = std::make_unique<Qorv::AnimTree>(&mObject, 4);
        // The index here is the one GotoState and SetState take: 0 is the ramp, 1 the constant 10,
        // 2 the constant 20.
        for (unsigned int i = 0; i < 3; ++i)
            mapStates[i] =
                mpTree->CreateStandardLeafNode(i == 0 ? mpRamp : (i == 1 ? mpTen : mpTwenty), AnimNode::FLAG_LOOP);
        AnimNode* states[3] = {mapStates[0], mapStates[1], mapStates[2]};
        mpTransition = mpTree->CreateTransitionTreeNode(3, states);
        mpTree->SetRootNode(mpTransition);
    }
    // The tree goes first, since its nodes play these animations; only then are the fixture's own
    // references dropped.
    void TearDown() override
    {
        mpTree.reset();
        mpRamp->RemoveRef();
        mpTen->RemoveRef();
        mpTwenty->RemoveRef();
    }
    // Runs one whole frame in the order the tree needs and returns the x on screen. A step of 0
    // poses again without moving time, which shows a changed weight by itself.
    float Step(float dt)
    {
        mpTree->AddTime(dt);
        mpTree->Update();
        return Shown();
    }
    // Poses the tree at its present times and reads bone 0's translation x, which sits in row 3,
    // column 0 of the local matrix. No time passes, so a test can look at the output between two
    // requests.
    float Shown()
    {
        mpTree->Pose();
        return (*mpTree->GetHierarchy()->GetTransform(0)->GetLocalMatrix())(3, 0);
    }
    // Tells which states the transition is driving, in index order: ramp, ten, twenty.
    std::vector<bool> Active() const
    {
        return {mapStates[0]->IsActive(), mapStates[1]->IsActive(), mapStates[2]->IsActive()};
    }

    Animation* mpRamp = nullptr;
    Animation* mpTen = nullptr;
    Animation* mpTwenty = nullptr;
    Qorv::GfxObject mObject;
    // Declared after mObject, so the tree is destroyed before the object it writes to even where
    // TearDown has not reset it.
    std::unique_ptr<Qorv::AnimTree> mpTree;
    // Plain pointers into the tree's nodes; they dangle once mpTree is reset.
    Qorv::AnimNodeStandardLeaf* mapStates[3] = {};
    Qorv::AnimNodeTransition* mpTransition = nullptr;
};

// Interrupts a blend that has already been seen. Its two states no longer describe what is on
// screen, so the transition freezes its last output as a snapshot, lets both states go and blends
// from the snapshot.
TEST_F(TransitionTest, AnInterruptedBlendStartsFromTheFrozenOutputAndEndsAfterItsDuration)
{
    EXPECT_EQ((std::vector<bool>{true, false, false}), Active());
    // The three values are the mode bits, the blend duration in seconds and the delay in seconds
    // before the target's time starts to run.
    const Qorv::AnimTransition toTen{Qorv::AnimTransition::kModeRestart, 1.0f, 0.0f};
    mpTransition->GotoState(1, &toTen);
    EXPECT_EQ((std::vector<bool>{true, true, false}), Active());
    // A quarter of the one-second blend has passed, so the target weighs 0.25: 0.375 from the ramp
    // plus 2.5 from the constant makes 2.875.
    EXPECT_FLOAT_EQ(0.5f * 0.75f + 10.0f * 0.25f, Step(0.25f)); // ramp at 0.25 s
    EXPECT_EQ(0u, mpTransition->GetCurrentState()) << "the states swap only when the blend ends";

    const Qorv::AnimTransition toTwenty{Qorv::AnimTransition::kModeRestart, 1.0f, 0.0f};
    // The blend has run for 0.25 s, which is what makes this request take a snapshot. The source
    // is now no state at all, hence kNone.
    mpTransition->GotoState(2, &toTwenty);
    EXPECT_TRUE(mpTransition->HasSnapshot());
    EXPECT_EQ(Qorv::AnimNodeTransition::kNone, mpTransition->GetCurrentState());
    EXPECT_EQ((std::vector<bool>{false, false, true}), Active());
    EXPECT_FLOAT_EQ(2.875f, Shown()) << "the new blend starts from what was on screen";
    // Halfway from the snapshot to the target: 1.4375 + 10 = 11.4375. The snapshot does not move,
    // so the ramp's time no longer matters.
    EXPECT_FLOAT_EQ(2.875f * 0.5f + 20.0f * 0.5f, Step(0.5f));
    EXPECT_EQ(0x3u, mpTree->GetPoolMask()) << "output and snapshot; the scratch pose went back";
    EXPECT_FLOAT_EQ(20.0f, Step(0.5f)) << "at exactly the duration the pose is the target's";
    // Elapsed time equals the duration but has not passed it, so the transition still counts as
    // running. The next step ends it, makes state 2 current and returns the snapshot's pose to the
    // pool.
    EXPECT_TRUE(mpTransition->IsTransitioning());
    Step(0.1f);
    EXPECT_FALSE(mpTransition->IsTransitioning());
    EXPECT_EQ(2u, mpTransition->GetCurrentState());
    EXPECT_EQ(0x1u, mpTree->GetPoolMask()) << "the snapshot went back";
}

// Both 0.25 and 0.5 are exact in binary, so two steps land precisely on the duration and not a
// rounding error beside it. The blend must still end on the step after.
TEST_F(TransitionTest, ABlendWhoseStepsLandOnItsDurationStillEnds)
{
    // Mode 0 asks for nothing extra: the target keeps its own time, the source keeps running and
    // no phase is matched.
    const Qorv::AnimTransition half{0, 0.5f, 0.0f};
    mpTransition->GotoState(1, &half);
    Step(0.25f);
    Step(0.25f);
    EXPECT_TRUE(mpTransition->IsTransitioning());
    Step(0.25f);
    EXPECT_FALSE(mpTransition->IsTransitioning());
    EXPECT_EQ(1u, mpTransition->GetCurrentState());
    EXPECT_NEAR(0.75f, mapStates[1]->GetTime(), 1e-5f) << "the target ran for every step";
}

// No time passes between the two requests, so nothing of the first blend has been shown. The
// second one replaces its target: state 1 is dropped, state 0 stays the source and no snapshot is
// needed.
TEST_F(TransitionTest, ASecondRequestInTheSameFrameKeepsTheCurrentStateAsTheSource)
{
    const Qorv::AnimTransition blend{0, 1.0f, 0.0f};
    mpTransition->GotoState(1, &blend);
    mpTransition->GotoState(2, &blend);
    EXPECT_FALSE(mpTransition->HasSnapshot());
    EXPECT_EQ(0u, mpTransition->GetCurrentState());
    EXPECT_EQ((std::vector<bool>{true, false, true}), Active());
    // The ramp stands at 0.5 s and shows 1, so equal weights give 0.5 + 10 = 10.5.
    EXPECT_FLOAT_EQ(1.0f * 0.5f + 20.0f * 0.5f, Step(0.5f));
}

// A duration of 0 skips blending: the target becomes current inside the call, and the running
// blend with its snapshot is thrown away. The second half does the same through SetState, once
// with each time mode.
TEST_F(TransitionTest, AZeroLengthRequestSwitchesAtOnceAndDropsTheRunningBlend)
{
    const Qorv::AnimTransition blend{0, 1.0f, 0.0f};
    mpTransition->GotoState(1, &blend);
    Step(0.25f);
    mpTransition->GotoState(2, &blend); // takes a snapshot
    // Puts a recognisable time on the ramp. The snapshot has replaced the current state, so phase
    // matching has no phase to copy and must leave this 0.5 alone.
    mapStates[0]->SetTime(0.5f);
    const Qorv::AnimTransition now{Qorv::AnimTransition::kModeMatchPhase, 0.0f, 0.0f};
    mpTransition->GotoState(0, &now);
    EXPECT_FALSE(mpTransition->IsTransitioning());
    EXPECT_FALSE(mpTransition->HasSnapshot());
    EXPECT_EQ(0u, mpTransition->GetCurrentState());
    EXPECT_EQ((std::vector<bool>{true, false, false}), Active());
    // Only the output pose is still taken; the snapshot's pose went back within GotoState, without
    // waiting for a step.
    EXPECT_EQ(0x1u, mpTree->GetPoolMask());
    EXPECT_FLOAT_EQ(1.0f + 0.5f, Step(0.25f)) << "no current state to match: the ramp keeps its time";

    // The 0.25 is there to be overwritten: the ramp has reached 0.75, and matching the phase must
    // move state 1 to the same percentage.
    mapStates[1]->SetTime(0.25f);
    mpTransition->SetState(1, Qorv::AnimTransition::kModeMatchPhase);
    EXPECT_NEAR(0.75f, mapStates[1]->GetPercentage(), 1e-5f);
    mpTransition->SetState(2, Qorv::AnimTransition::kModeRestart);
    EXPECT_EQ(0.0f, mapStates[2]->GetTime());
    EXPECT_EQ((std::vector<bool>{false, false, true}), Active());
}

TEST_F(TransitionTest, ATargetDelayHoldsTheTargetsTimeButNotItsWeight)
{
    // Without the restart mode the target starts from this time, so the delay shows up as 0.5
    // standing still.
    mapStates[1]->SetTime(0.5f);
    const Qorv::AnimTransition delayed{Qorv::AnimTransition::kModePauseOutgoing, 1.0f, 0.5f};
    mpTransition->GotoState(1, &delayed);
    EXPECT_TRUE(mapStates[0]->IsPaused());
    // The weight follows the blend's own clock and is already 0.25, although the target's time is
    // held. The paused ramp adds 0, which leaves 2.5.
    EXPECT_FLOAT_EQ(10.0f * 0.25f, Step(0.25f)) << "the paused ramp stays at 0";
    EXPECT_FLOAT_EQ(0.5f, mapStates[1]->GetTime()) << "no restart requested, and the delay runs";
    Step(0.5f); // 0.75 s in: 0.25 s past the delay
    EXPECT_FLOAT_EQ(0.75f, mapStates[1]->GetTime());
    // Now 1.25 s in, the blend is over. The target went on from 0.75 to 1.25 and wrapped once, to
    // 0.25.
    Step(0.5f);
    EXPECT_FLOAT_EQ(1.25f - 1.0f, mapStates[1]->GetTime());
}

// In a forced blend the weight comes from the caller instead of from elapsed time, and it is
// limited to 0 to 1. The two states run in phase for as long as it lasts.
TEST_F(TransitionTest, AForcedBlendClampsItsWeightAndKeepsThePairInPhase)
{
    mapStates[0]->SetTime(0.25f);
    // With the ramp at 0.25 s the source shows 0.5 and the target 10. Weight -0.5 counts as 0 and
    // shows 0.5, weight 2 counts as 1 and shows 10, and 0.5 gives 0.25 + 5 = 5.25.
    const struct
    {
        float weight;
        float shown;
    } cases[] = {{-0.5f, 0.5f}, {2.0f, 10.0f}, {0.5f, 5.25f}};
    for (const auto& c : cases)
    {
        mpTransition->ForceBlend(0, 1, c.weight);
        // A step of 0 keeps the ramp at 0.25 s, so the cases differ only in their weight.
        EXPECT_FLOAT_EQ(c.shown, Step(0.0f)) << c.weight;
    }
    EXPECT_EQ((std::vector<bool>{true, true, false}), Active());
    Step(0.25f);
    EXPECT_FLOAT_EQ(mapStates[0]->GetPercentage(), mapStates[1]->GetPercentage());

    const Qorv::AnimTransition blend{0, 1.0f, 0.0f};
    mpTransition->GotoState(2, &blend); // a forced blend leaves no elapsed time: no snapshot
    EXPECT_FALSE(mpTransition->HasSnapshot());
    EXPECT_EQ((std::vector<bool>{true, false, true}), Active());

    // Deactivating cuts the blend short: the target becomes the current state.
    mpTransition->Activate(false);
    // State 2 becomes current although its blend never advanced, and it is inactive because its
    // parent is.
    EXPECT_FALSE(mpTransition->IsTransitioning());
    EXPECT_EQ(2u, mpTransition->GetCurrentState());
    EXPECT_FALSE(mapStates[2]->IsActive());
}

// Child 0 is the base layer, and the rest are sub-children counted from 0 again, so sub 0 is
// children[1]. Each active sub is blended over the result so far with its own weight; at weight 0
// it leaves the blend and its clock stops.
TEST(AnimTreeTest, SubBlendsMoveTheirWeightsAndDropOutAtZero)
{
    Animation* ramp = OneSecond();
    Animation* ten = Constant(10.0f);
    Animation* twenty = Constant(20.0f);
    Qorv::GfxObject object;
    OneBone(object);
    Qorv::AnimTree tree(&object, 4);
    Qorv::AnimNodeStandardLeaf* subs[2] = {tree.CreateStandardLeafNode(ten, AnimNode::FLAG_LOOP),
                                           tree.CreateStandardLeafNode(twenty, AnimNode::FLAG_LOOP)};
    AnimNode* children[3] = {tree.CreateStandardLeafNode(ramp, AnimNode::FLAG_LOOP), subs[0], subs[1]};
    Qorv::AnimNodeMultiSubBlend* blend = tree.CreateMultiSubBlendTreeNode(3, children);
    tree.SetRootNode(blend);
    EXPECT_TRUE(children[0]->IsActive());
    EXPECT_FALSE(subs[0]->IsActive()) << "sub-children wait for ActivateSubChild";

    blend->ActivateSubChild(0, true);
    blend->ActivateSubChild(1, true);
    // The blend time is the time for a full change of 1. From 0 towards 1 in 0.5 s is a rate of 2
    // per second, so the 0.25 s step below brings sub 0 to 0.5.
    blend->RequestSubBlend(0, 1.0f, 0.5f);
    blend->RequestSubBlend(1, 0.5f, 0.0f);
    blend->RequestSubBlend(2, 1.0f, 0.0f); // beyond the sub-children
    tree.AddTime(0.25f);
    tree.Update();
    EXPECT_FLOAT_EQ(0.5f, blend->GetSubWeight(0));
    EXPECT_FLOAT_EQ(0.5f, blend->GetSubWeight(1)) << "blend time 0 jumps";
    // A pose of the test's own takes the result, so it can be read directly without going through
    // the skeleton.
    std::unique_ptr<Qorv::AnimPose> pose(Qorv::AnimPose::Create(1, 1));
    blend->Pose(pose.get());
    // The ramp shows 0.5 and the first layer makes it 0.25 + 5 = 5.25; the second makes that 2.625
    // + 10 = 12.625. Swapping the layers would give another number.
    EXPECT_FLOAT_EQ((0.5f * 0.5f + 10.0f * 0.5f) * 0.5f + 20.0f * 0.5f, pose->GetKeyframes()[0].mPosition.x)
        << "layered in order";
    EXPECT_EQ(0x1u, tree.GetPoolMask());

    // Sub 0 blends down to 0 within this step, sub 1 is cut off: both drop
    // out in the same AddTime, keep their time and are no longer posed.
    blend->RequestSubBlend(0, 0.0f, 0.25f);
    blend->RequestSubBlend(1, 0.0f, 0.0f);
    // Sub 0 falls at 1 / 0.25 = 4 per second, so 0.2 s could take away 0.8, more than the 0.5 it
    // has left. It stops at 0 and does not go below.
    tree.AddTime(0.2f);
    tree.Update();
    EXPECT_EQ(0.0f, blend->GetSubWeight(0));
    EXPECT_FALSE(blend->IsSubChildActive(0));
    EXPECT_FALSE(blend->IsSubChildActive(1));
    EXPECT_FLOAT_EQ(0.25f, subs[0]->GetTime());
    EXPECT_FLOAT_EQ(0.25f, subs[1]->GetTime());
    tree.AddTime(0.2f);
    tree.Update();
    blend->Pose(pose.get());
    // The ramp alone is left, and its clock kept running: 0.25 + 0.2 + 0.2 = 0.65 s, which shows
    // 1.3.
    EXPECT_FLOAT_EQ(1.3f, pose->GetKeyframes()[0].mPosition.x);
    EXPECT_FLOAT_EQ(0.25f, subs[0]->GetTime());
    ramp->RemoveRef();
    ten->RemoveRef();
    twenty->RemoveRef();
}

// Builds a tree with one empty state slot and leaves without an animation, so the dump has to cope
// with both. Children are printed below their parent, one level deeper.
TEST(AnimTreeTest, DebugDumpPrintsTheTreeDepthFirst)
{
    Qorv::AnimTree tree(nullptr, 2);
    AnimNode* states[2] = {tree.CreateStandardLeafNode(nullptr, 0), nullptr};
    AnimNode* children[2] = {tree.CreateTransitionTreeNode(2, states), tree.CreateStandardLeafNode(nullptr, 0)};
    tree.SetRootNode(tree.CreateMultiSubBlendTreeNode(2, children));
    // Capturing starts only after the tree is built, so nothing logged during construction gets
    // into the comparison.
    QorvTest::LogCapture capture;
    tree.GetRootNode()->DebugDump(0);
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines())
        lines.push_back(line.mMessage);
    // The number 4294967295 is the largest unsigned value and stands for having no target. The
    // empty second state prints no line, while each leaf without an animation prints as Unknown.
    EXPECT_EQ(lines, (std::vector<std::string>{"+MultiSubBlend", "|+Transition: 2 states, current 0, target 4294967295",
                                               "\t\tUnknown", "|+Sub Blend: 0.00", "\tUnknown"}));
}

// The event callback is a plain function without a context pointer, so it has to collect into a
// global. A test clears it before each part it wants to look at.
std::vector<std::pair<std::string, unsigned int>> gEvents;

void RecordEvent(Qorv::AnimEventType, char* name, unsigned int instanceId)
{
    // Storing the name in a std::string copies its text, so the record does not depend on the
    // track living on.
    gEvents.push_back({name, instanceId});
}

// Events at 0, 0.25, 0.5 and 1.0 seconds of a one-second animation.
Qorv::AnimEventTrack* Events()
{
    // Builds the track in its serialised form and loads it through Read. The caller owns the
    // reference that comes back.
    Qorv::Tools::DiscBytes out;
    out.PutU32(1);
    // The number of records; it must agree with the list below.
    out.PutU32(4);
    for (const auto& [time, name] :
         std::vector<std::pair<float, std::string>>{{0.0f, "start"}, {0.25f, "quarter"}, {0.5f, "half"}, {1.0f, "end"}})
    {
        out.PutF32(time);
        out.PutU32(2);
        // The length counts the characters without a terminator, and none is written after the
        // name.
        out.PutU32(static_cast<uint32_t>(name.size()));
        out.PutBytes(name.data(), name.size());
    }
    // The stream reads from this buffer, so it needs a name and must live until Read is done.
    std::vector<uint8_t> bytes = out.Bytes();
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Qorv::AnimEventTrack* track = Qorv::AnimEventTrack::Create();
    EXPECT_TRUE(track->Read(stream));
    return track;
}

// Events fire for the stretch of time a step passed, leaving out where it began and including
// where it ended. An event a step lands on therefore fires once and is not repeated by the next
// step.
TEST(AnimTreeTest, ALoopingLeafFiresEachPassedEventOnceWithTheTreesInstanceId)
{
    Animation* animation = OneSecond();
    Qorv::AnimEventTrack* track = Events();
    animation->SetEventTrack(track);
    // Registration is by event type and outlives the tree, so the test has to undo it at the end
    // or later events would still reach RecordEvent.
    Qorv::AnimEventManager::RegisterForType(Qorv::kAnimEventNotify, RecordEvent);
    gEvents.clear();
    {
        Qorv::AnimTree tree(nullptr, 2);
        tree.muInstanceId = 77;
        AnimNode* leaf = tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP);
        int ends = 0;
        leaf->SetAnimEndCallBack(CountEnd, &ends);
        // Placing the leaf is not playing: neither "start" nor "quarter" fires for having been
        // skipped.
        leaf->SetPercentage(0.4f);
        tree.SetRootNode(leaf);
        // The wrap splits the step in two. The first part fires "half" and "end"; the second
        // begins just after 0, so "start" does not fire.
        tree.AddTime(0.7f);  // 0.4 -> 1.1 -> 0.1: (0.4, 1] then (0, 0.1]
        tree.AddTime(0.15f); // (0.1, 0.25]
        // The clock stands exactly on "quarter" now. An empty step passes nothing, so the event
        // must not fire a second time.
        tree.AddTime(0.0f);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(gEvents,
                  (std::vector<std::pair<std::string, unsigned int>>{{"half", 77}, {"end", 77}, {"quarter", 77}}));

        // Bouncing at the end: from the lower time up to the end, once; then
        // back down over what the reversed step passed.
        Qorv::AnimNodeStandardLeaf* bounce = tree.CreateStandardLeafNode(animation, AnimNode::FLAG_AUTO_REVERSE);
        // Replacing the root hands the old leaf back, which is why it can be deleted right after.
        tree.SetRootNode(bounce);
        delete leaf;
        bounce->SetTime(0.4f);
        gEvents.clear();
        tree.AddTime(0.7f); // 1.1 -> 0.9, reversed
        EXPECT_EQ(gEvents, (std::vector<std::pair<std::string, unsigned int>>{{"half", 77}, {"end", 77}}));
        gEvents.clear();
        // Going down from 0.9 to 0.2 passes "half" first, but the events of a step are reported by
        // rising time in either direction, so "quarter" comes first.
        tree.AddTime(0.7f); // 0.9 -> 0.2
        EXPECT_EQ(gEvents, (std::vector<std::pair<std::string, unsigned int>>{{"quarter", 77}, {"half", 77}}));
    }
    Qorv::AnimEventManager::UnregisterForType(Qorv::kAnimEventNotify, RecordEvent);
    // Takes the track off the animation before the test lets go of its own reference to it.
    animation->SetEventTrack(nullptr);
    track->RemoveRef();
    animation->RemoveRef();
}

// Runs the same steps with a pool of two poses and a pool of one. The output pose takes one, so
// only the larger pool has a scratch pose for blending; with the smaller one the blend falls back
// to the current state.
TEST(AnimTreeTest, PoseWritesTheSkeletonAndAnEmptyPoolPosesTheCurrentStateAlone)
{
    Animation* animation = OneSecond(); // track 0 moves x from 0 to 2
    Animation* ten = Constant(10.0f);
    Qorv::GfxObject object;
    object.SetNumLods(1);
    object.SetObjectForLod(0, new Qorv::RenderObject());
    Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(2, 0);
    object.mapLods[0]->SetHierarchy(skeleton);
    skeleton->RemoveRef();

    // Both rounds write to the same skeleton, so each first checks the plain ramp at 0.25 s before
    // it forces the blend.
    for (unsigned int poses : {2u, 1u})
    {
        Qorv::AnimTree tree(&object, poses);
        AnimNode* states[2] = {tree.CreateStandardLeafNode(animation, 0), tree.CreateStandardLeafNode(ten, 0)};
        Qorv::AnimNodeTransition* transition = tree.CreateTransitionTreeNode(2, states);
        tree.SetRootNode(transition);
        tree.AddTime(0.25f);
        tree.Update();
        tree.Pose();
        EXPECT_FLOAT_EQ((*skeleton->GetTransform(0)->GetLocalMatrix())(3, 0), 0.5f) << poses;
        // A forced blend fully towards state 1 needs a scratch pose; without
        // one state 0 plays alone.
        transition->ForceBlend(0, 1, 1.0f);
        tree.AddTime(0.25f);
        tree.Update();
        tree.Pose();
        // With a scratch pose the weight of 1 shows the constant 10. Without one the ramp shows
        // its own position at 0.5 s, which is 1.
        EXPECT_FLOAT_EQ((*skeleton->GetTransform(0)->GetLocalMatrix())(3, 0), poses == 2 ? 10.0f : 1.0f) << poses;
        // With two poses, one must be free again beside the output. With one, the output holds the
        // whole pool and AllocatePose returns null.
        EXPECT_EQ(tree.AllocatePose() != nullptr, poses == 2) << "every scratch pose went back";
    }
    ten->RemoveRef();
    animation->RemoveRef();
}

// The first child of the pair leads and the one after it follows. A step copies the leader's
// percentage to the follower, and the weight sets how much of the follower is shown, 0 until it is
// set.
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
    Qorv::AnimNodeTimeBased* pair[2] = {tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP),
                                        tree.CreateStandardLeafNode(animation, AnimNode::FLAG_LOOP)};
    pair[1]->SetScale(3.0f); // would run ahead if it were not led
    Qorv::AnimNodePairBlend* blend = tree.CreatePairBlendTreeNode(2, pair);
    tree.SetRootNode(blend);
    std::unique_ptr<Qorv::AnimPose> pose(Qorv::AnimPose::Create(1, 1));
    tree.AddTime(0.25f);
    tree.Update();
    // At scale 3 the follower would have reached 75 percent by itself; being led, it stands at the
    // leader's 25.
    EXPECT_FLOAT_EQ(pair[1]->GetPercentage(), 0.25f);
    blend->Pose(pose.get());
    EXPECT_FLOAT_EQ(pose->GetKeyframes()[0].mPosition.x, 0.5f);

    pair[1]->SetPercentage(0.75f); // the follower is posed where it stands
    // SetPercentage moves only the node's clock. Without this update the pose would still use the
    // follower's earlier time.
    pair[1]->Update();
    blend->SetWeight(0.5f);
    blend->Pose(pose.get());
    // The leader at 0.25 gives 0.5 and the follower at 0.75 gives 1.5, so equal weights give 1.
    EXPECT_FLOAT_EQ(pose->GetKeyframes()[0].mPosition.x, 1.0f);
    blend->SetPairIndex(1); // no follower after child 1
    // Index 1 cannot form a pair among two children. The blend still reports 0.25, not the 0.75 at
    // which child 1 was placed.
    EXPECT_FLOAT_EQ(blend->GetPercentage(), 0.25f);
    animation->RemoveRef();
}

// A clone gets the same hierarchy object only with kCloneShareHierarchy; otherwise it gets one of
// its own, with the tags copied. Mesh instances belong to each clone even when the meshes are
// shared.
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
    // Tag 5 was set to transform 1 on the model, so finding it here shows that the copy carried
    // its tags over.
    EXPECT_EQ(copied->GetHierarchy()->LookupTransformIndex(5), 1);
    copied->GetMeshInstance(0)->SetFlags(Qorv::MeshInstance::kFlagHidden);
    EXPECT_EQ(model.GetMeshInstance(0)->GetFlags(), 0u) << "instances are per clone";
    EXPECT_EQ(Qorv::RenderObject::Clone(nullptr, 0), nullptr);
    // Frees the clone that shares the skeleton while the model still uses it, so deleting it may
    // only drop a reference.
    delete shared;
    delete copied;
}

// A child array holds pointers: wherever the token's last block ended (here
// on a 4-byte boundary, large enough for the heap), the array is aligned
// for them.
TEST(AnimTreeTest, AChildArrayIsAlignedForPointersAfterAnOddBlock)
{
    // Each size is 4 more than a multiple of 8 or is 4 itself, so a block laid directly behind it
    // would start on a 4-byte boundary. The sizes span small to large allocations.
    for (unsigned long odd : {4ul, 260ul, 1028ul, 4100ul})
    {
        void* before = Qorv::Memory::Malloc(odd, &Qorv::gAnimTreeToken, 4);
        ASSERT_NE(nullptr, before);
        unsigned int adopted = 0;
        // A null source asks for an array without children to take over. The count comes back in
        // adopted, and ReleaseAnimChildren needs it together with the array.
        AnimNode** children = Qorv::AdoptAnimChildren<AnimNode>(64, nullptr, adopted);
        ASSERT_NE(nullptr, children);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(children) % alignof(AnimNode*)) << odd;
        Qorv::ReleaseAnimChildren(children, adopted);
        Qorv::Memory::Free(before);
    }
}

} // namespace
