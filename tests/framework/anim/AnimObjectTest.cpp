/*
 * Steps CAnimObject and its CAnimStateMachine by hand through animations one second long and
 * checks names, queueing, completion, blending, overlays and notifications. A test fills the
 * static slots of CAnimObjectArchetype, Read turns them into an archetype, and Make has that
 * archetype build the object whose machine is then driven. Slots and mesh scratch are static and
 * outlive a test, so the slots must be cleared before new ones are filled. The animations belong
 * to the fixture and outlive the object, which TearDown destroys.
 */
#include "tests/framework/visual/VisualTestSupport.h"

#include "engine/core/system/Agent.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAdditiveAnimList.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/anim/CAnimEventListener.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimObjectSubHelper.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/main/Game.h"
#include "framework/visual/CDynamicShadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace QorvTest {

namespace {

// Counts its runs and its deletion in integers of the test, because the agent itself may be gone
// when the test looks. The integers must outlive the agent.
class AnimCountingAgent : public Qorv::Agent
{
public:
    AnimCountingAgent(int* runs, int* deaths) : mpRuns(runs), mpDeaths(deaths) {}
    ~AnimCountingAgent() override { ++*mpDeaths; }
    void Do(void*) override { ++*mpRuns; }

private:
    int* mpRuns;
    int* mpDeaths;
};

class AnimTest : public VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        // At one second each and scale 1, a position in percent equals the seconds played, which
        // keeps the numbers in the tests simple.
        for (int i = 0; i < 4; ++i)
            mAnims.emplace_back(MakeTestAnimation(1.0f));
    }
    void TearDown() override
    {
        // Only the object last stored in mpObject is destroyed here; it is still null in a test
        // that made none.
        CVisual::DestroyObject(mpObject);
        VisualTest::TearDown();
    }
    void ClearSlots()
    {
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
    }
    void Slot(unsigned int i, const char* name, Qorv::Animation* anim)
    {
        // strncpy stops one short of the array and never writes its last byte, so the terminator
        // of a name that fills the slot comes from the ClearSlots before.
        std::strncpy(CAnimObjectArchetype::saSlots[i].macName, name, CAnimObjectArchetype::kNameSize - 1);
        CAnimObjectArchetype::saSlots[i].mpAnim = anim;
    }
    // An archetype read from slots (state slots 0-11, sub slots 12-13) over the test model.
    CAnimObjectArchetype* Read()
    {
        CAnimObjectArchetype* archetype = new CAnimObjectArchetype();
        // The scratch is reset first, so mesh settings from an earlier archetype do not leak in.
        // Slots and scratch must both be filled before PostStuff.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModels[0].Get();
        archetype->PostStuff();
        return archetype;
    }
    CAnimObject* Make(CAnimObjectArchetype* archetype)
    {
        // A second call overwrites the pointer, so a test that needs two objects has to destroy
        // one of them itself.
        mpObject = static_cast<CAnimObject*>(archetype->MakeVisual());
        return mpObject;
    }
    // Four state animations a-d of one second each.
    CAnimStateMachine* MakeMachine()
    {
        // With slots 0 to 3 filled and no sub slot, state number, slot number and index into
        // mAnims are the same, and the machine has no overlays.
        ClearSlots();
        const char* names[] = {"a", "b", "c", "d"};
        for (unsigned int i = 0; i < 4; ++i)
            Slot(i, names[i], mAnims[i].get());
        return Make(Read())->GetStateMachine();
    }

    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    CAnimObject* mpObject = nullptr;
};

TEST_F(AnimTest, FilledSlotsAreNumberedInSlotOrderWithGapsClosed)
{
    // Slot 1 has no animation and slot 5 has no name, so both are passed over: slots 0, 2 and 12
    // become numbers 0, 1 and 2.
    ClearSlots();
    Slot(0, "Pilot_Idle", mAnims[0].get());
    Slot(1, "named_but_empty", nullptr);
    Slot(2, "pilot_walk", mAnims[1].get());
    Slot(5, "", mAnims[2].get());
    Slot(12, "wave", mAnims[3].get());
    CAnimObject* object = Make(Read());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetAnimCount(), 3);
    EXPECT_STREQ(object->GetAnimName(0), "Pilot_Idle");
    EXPECT_STREQ(object->GetAnimName(1), "pilot_walk");
    EXPECT_STREQ(object->GetAnimName(2), "wave");
    // Numbers past either end give an empty string, not null, so the result can be compared
    // without a check.
    EXPECT_STREQ(object->GetAnimName(3), "");
    EXPECT_STREQ(object->GetAnimName(-1), "");
    // Lookup ignores case, while GetAnimName above returns the spelling of the slot.
    EXPECT_EQ(object->GetAnimNum("PILOT_idle"), 0);
    EXPECT_EQ(object->GetAnimNum("pilot_WALK"), 1);
    EXPECT_EQ(object->GetAnimNum("run"), -1);
    EXPECT_TRUE(object->HasAnimOfName("Wave"));
    EXPECT_TRUE(object->AnimIsStateAnim(1));
    // Number 2 came from slot 12, a sub slot; the kind follows the slot and not the number.
    EXPECT_FALSE(object->AnimIsStateAnim(2));
    EXPECT_TRUE(object->AnimIsStateAnim(7)) << "out of range counts as a state";
    EXPECT_EQ(object->GetCurAnim(), 0) << "the first reference animation plays from the start";
}

TEST_F(AnimTest, NamesAreResolvedForEveryRequest)
{
    ClearSlots();
    Slot(0, "idle", mAnims[0].get());
    Slot(1, "walk", mAnims[1].get());
    Slot(12, "wave", mAnims[2].get());
    CAnimObject* object = Make(Read());
    object->RequestAnim("WALK", 0.1f);
    // The name comes back as the slot spells it, not as the request did.
    EXPECT_STREQ(object->GetCurAnimRefName(), "walk");
    object->RequestAnim("no such name", 0.1f);
    EXPECT_EQ(object->GetCurAnim(), 0) << "an unknown name plays the default animation";
    object->RequestAnim("wave", 0.1f);
    EXPECT_EQ(object->GetCurAnim(), 0) << "a sub-animation is no state";
    // No expectation follows these two calls; the overlay test further down checks on the blend
    // node that a state name starts nothing.
    object->RequestSubAnimBlend("walk", 1.0f, 0.0f);
    object->RequestSubAnimBlend("wave", 0.5f, 0.0f);
    object->SetAnimTimePercentage("Walk", 0.25f);
    EXPECT_FLOAT_EQ(object->GetAnimTimePercentage("walk"), 0.25f);
    EXPECT_FLOAT_EQ(object->GetAnimDuration("idle"), 1.0f);
    EXPECT_EQ(object->GetAnimDuration("nothing"), 0.0f);
}

TEST_F(AnimTest, ArchetypeCapacityBoundsTheEntries)
{
    // The argument is room on top of the 14 slots: 14 + 3 = 17.
    CAnimObjectArchetype archetype(3);
    EXPECT_EQ(archetype.GetCapacity(), 17);
    // Eighteen entries are offered for 17 places, so anim16 at index 16 is the last one kept and
    // anim17 is dropped.
    for (int i = 0; i < 18; ++i)
        archetype.AddReferenceAnim(("anim" + std::to_string(i)).c_str(), mAnims[0].get(), -1);
    EXPECT_EQ(archetype.GetCount(), 17u);
    EXPECT_STREQ(archetype.GetRefName(16), "anim16");
    EXPECT_STREQ(archetype.GetRefName(17), "");
    archetype.AddReferenceAnim(nullptr, mAnims[0].get(), -1);
    archetype.AddReferenceAnim("x", nullptr, -1);

    CAnimObjectArchetype external;
    // An external entry may lack an animation but not a name: of these two calls only the first
    // adds one.
    external.AddReferenceAnimExternal("RagDoll", nullptr, -3);
    external.AddReferenceAnimExternal(nullptr, nullptr, -3);
    EXPECT_EQ(external.GetCount(), 1u);
    EXPECT_TRUE(external.IsStateAnim(0));
    // Past the end the archetype answers false, while AnimIsStateAnim on the object answers true
    // for a number out of range.
    EXPECT_FALSE(external.IsStateAnim(1));

    CAdditiveAnimList list(14);
    // AddAnim returns the index of the new entry, so a return equal to the capacity, here 14,
    // means refused.
    for (unsigned int i = 0; i < 14; ++i)
        EXPECT_EQ(list.AddAnim(mAnims[0].get()), i);
    EXPECT_EQ(list.AddAnim(mAnims[0].get()), 14u) << "a fifteenth entry is refused";
    EXPECT_EQ(list.AddExternal(nullptr), 14u);
}

TEST_F(AnimTest, ObjectWithoutAnimationsIgnoresRequests)
{
    ClearSlots();
    CAnimObject* object = Make(Read());
    ASSERT_NE(object, nullptr);
    // With no slot filled there is no state machine, and the calls below must all work without
    // one.
    EXPECT_EQ(object->GetStateMachine(), nullptr);
    object->RequestAnim("x", 0);
    object->QueueAnim("x", 0);
    // Reporting done keeps a caller that waits for the end of an animation from waiting forever.
    EXPECT_TRUE(object->GetAnimIsDone());
    EXPECT_EQ(object->GetCurAnim(), 0);
    EXPECT_STREQ(object->GetCurAnimRefName(), "");
    int runs = 0, deaths = 0;
    // Ownership passes with the call even when the name is unknown, so the caller must not delete
    // the agent afterwards.
    object->SetCompletionAgent("x", new AnimCountingAgent(&runs, &deaths), true);
    EXPECT_EQ(deaths, 1) << "an owned agent that is refused is not leaked";
}

TEST_F(AnimTest, QueueDropsRepeatsAndANinthRequest)
{
    CAnimStateMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    machine->RequestAnimState(0, 0.0f);
    machine->QueueRequestAnimState(1, 0.1f);
    // Dropped because it equals the last queued request. Only the last one counts: the loop below
    // queues 1 and 3 in turn, and they are taken although both are already in the queue.
    machine->QueueRequestAnimState(1, 0.1f);
    machine->QueueRequestAnimState(2, 0.1f);
    ASSERT_EQ(machine->GetQueueCount(), 2u);
    EXPECT_EQ(machine->GetQueuedState(0), 1);
    EXPECT_EQ(machine->GetQueuedState(1), 2);
    machine->QueueRequestAnimState(99, 0.0f);
    EXPECT_EQ(machine->GetQueuedState(2), 0) << "out of range queues state 0";
    // Three requests are queued already, so five more fit: 1, 3, 1, 3, 1. The last of them lands
    // at index 7.
    for (int i = 0; i < 10; ++i)
        machine->QueueRequestAnimState(i % 2 ? 3 : 1, 0.0f);
    EXPECT_EQ(machine->GetQueueCount(), 8u);
    EXPECT_EQ(machine->GetQueuedState(7), 1) << "requests past the eighth are dropped";
    // A negative state falls back to 0, just as 99 did in the queue.
    machine->RequestAnimState(-4, 0.0f);
    EXPECT_EQ(machine->GetCurAnim(), 0);
    EXPECT_EQ(machine->GetQueueCount(), 0u) << "a request empties the queue";
}

TEST_F(AnimTest, QueuedStatesPlayEachAfterTheEndOfThePrevious)
{
    CAnimStateMachine* machine = MakeMachine();
    machine->RequestAnimState(0, 0.0f);
    machine->QueueRequestAnimState(1, 0.0f);
    machine->QueueRequestAnimState(2, 0.0f);
    // Each number is the state before a step of 0.5 s. State 0 reaches its end in the second step
    // and is replaced in the third, which also moves state 1 on by 0.5 s; that is why state 1
    // shows only twice.
    const int expected[] = {0, 0, 0, 1, 1, 2, 2, 2, 2};
    for (int step : expected)
    {
        EXPECT_EQ(machine->GetCurAnim(), step);
        machine->Update(0.5f);
    }
    EXPECT_TRUE(machine->IsDone()) << "the last state keeps looping, done at each end";
}

TEST_F(AnimTest, ABlendedRequestIsDoneOnlyWhenTheNewStateStandsAndEnds)
{
    CAnimStateMachine* machine = MakeMachine();
    // Puts state 0 at 0.75 s, so that its end falls inside the blend and a machine listening to
    // the outgoing state would report done too early.
    machine->Update(0.75f);
    machine->RequestAnimState(1, 0.5f);
    EXPECT_EQ(machine->GetCurAnim(), 1);
    machine->Update(0.5f); // a wraps while it blends out
    EXPECT_FALSE(machine->IsDone());
    machine->Update(0.25f); // the blend ends: b stands, 0.75 s in
    EXPECT_FALSE(machine->IsDone());
    // State 1 has been running since the request: 0.5 s during the blend plus 0.25 s.
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(1), 0.75f);
    machine->Update(0.25f);
    EXPECT_TRUE(machine->IsDone());
}

TEST_F(AnimTest, RerequestingTheCurrentStateRestartsOnlyAOneShot)
{
    CAnimStateMachine* machine = MakeMachine();
    // One wrap: the state is done and stands at 0.25 s into its next pass.
    machine->Update(1.25f);
    EXPECT_TRUE(machine->IsDone());
    machine->QueueRequestAnimState(2, 0.0f);
    // The request clears the done flag and empties the queue although the state does not change;
    // only the position is kept.
    machine->RequestAnimState(0, 0.0f);
    EXPECT_FALSE(machine->IsDone());
    EXPECT_EQ(machine->GetQueueCount(), 0u);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.25f) << "a looping current state is left alone";

    machine->SetAnimLooping(0, 0);
    // 0.25 s plus 1 s passes the end, and a one-shot stops there at 1.0 instead of wrapping to
    // 0.25.
    machine->Update(1.0f);
    EXPECT_TRUE(machine->IsDone());
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 1.0f);
    machine->RequestAnimState(0, 0.0f);
    EXPECT_FALSE(machine->IsDone());
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.0f) << "a finished one-shot plays again";
}

TEST_F(AnimTest, TimeScaleKeepsThePositionAndPercentageIsClamped)
{
    CAnimStateMachine* machine = MakeMachine();
    machine->SetAnimTimePercentage(0, 0.4f);
    machine->SetAnimTimeScale(0, 2.0f);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.4f);
    // At scale 2 a step of 0.1 s covers 0.2 s of the animation, from 0.4 to 0.6.
    machine->Update(0.1f);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.6f) << "time runs at the new scale";
    // A loop's two ends are one: its end wraps to 0, and 0 stands for a
    // whole pass.
    machine->SetAnimTimePercentage(0, 1.5f);
    // 1.5 is clamped to 1.0, the end of the loop, which then wraps to 0.
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.0f);
    machine->SetAnimTimePercentage(0, -0.5f);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 1.0f);
    // A one-shot has two distinct ends, so the same two inputs now read back as 1.0 and 0.0.
    machine->SetAnimLooping(0, 0);
    machine->SetAnimTimePercentage(0, 1.5f);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 1.0f);
    machine->SetAnimTimePercentage(0, -0.5f);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.0f);
    machine->SetAnimDuration(1, 4.0f);
    // The duration is set through the time scale: 1 s stretched to 4 s gives 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(static_cast<Qorv::AnimNodeTimeBased*>(machine->GetNode(1))->GetScale(), 0.25f);
    EXPECT_EQ(machine->GetAnimTimePercentage(9), 0.0f);
}

TEST_F(AnimTest, CompletionAgentsRunAtEachEndAndOwnedOnesAreDeleted)
{
    CAnimStateMachine* machine = MakeMachine();
    int runs = 0, deaths = 0, otherRuns = 0, otherDeaths = 0;
    // Lives on the stack, so a machine that deleted it would corrupt the test.
    AnimCountingAgent notOwned(&otherRuns, &otherDeaths);
    machine->SetAnimCompletionAgent(0, new AnimCountingAgent(&runs, &deaths), true);
    machine->Update(2.5f);
    EXPECT_EQ(runs, 1) << "a step wraps once, however long";
    machine->Update(1.0f);
    EXPECT_EQ(runs, 2) << "a looping animation ends at every wrap";
    machine->SetAnimCompletionAgent(0, &notOwned, false);
    EXPECT_EQ(deaths, 1) << "replacing an owned agent deletes it";
    // The machine lives on until TearDown, so the local agent has to be taken off before it goes
    // out of scope.
    machine->SetAnimCompletionAgent(0, nullptr, false);
    EXPECT_EQ(otherDeaths, 0) << "replacing an agent not owned does not";
    machine->SetAnimCompletionAgent(1, new AnimCountingAgent(&runs, &deaths), true);
    // Rebuilding destroys the old machine while both counters are still in scope; left to
    // TearDown, the owned agent would count its death into dead variables.
    mpObject->RecreateAnimStateMachine(*static_cast<const CAnimObjectArchetype*>(mpObject->GetArchetype()));
    EXPECT_EQ(deaths, 2) << "the machine deletes the agents it owns";
}

TEST_F(AnimTest, MachineWithoutSubAnimationsIgnoresSubBlends)
{
    CAnimStateMachine* machine = MakeMachine();
    machine->RequestSubAnimBlend(0, 1.0f, 0.0f);
    machine->ClearSubAnimBlends();
    EXPECT_EQ(machine->GetCurAnim(), 0);
    // The first of the two states becomes the current one.
    machine->RequestAnimBlend(1, 2, 0.5f);
    EXPECT_EQ(machine->GetCurAnim(), 1);
    // Blending a state with itself is ignored: the current state stays 1 and does not become 3.
    machine->RequestAnimBlend(3, 3, 0.5f);
    EXPECT_EQ(machine->GetCurAnim(), 1);
}

TEST_F(AnimTest, SubAnimationsBlendOverTheStateAndTheirEndsCountAsDone)
{
    // One state and two overlays: nod has animation number 2 but is overlay 1, because the blend
    // node counts overlays from 0 without the state.
    ClearSlots();
    Slot(0, "idle", mAnims[0].get());
    Slot(12, "wave", mAnims[1].get());
    Slot(13, "nod", mAnims[2].get());
    CAnimObject* object = Make(Read());
    CAnimStateMachine* machine = object->GetStateMachine();
    ASSERT_NE(machine, nullptr);
    auto* blend = static_cast<Qorv::AnimNodeMultiSubBlend*>(machine->GetTree()->GetRootNode());
    ASSERT_EQ(blend->GetNumChildren(), 3u) << "the state selector and two overlays";
    object->SetAnimLooping("nod", 0);
    // Moved off 0 so that the restart by the blend request can be seen.
    object->SetAnimTimePercentage("nod", 0.5f);
    object->RequestSubAnimBlend("nod", 0.8f, 0.0f);
    EXPECT_TRUE(blend->IsSubChildActive(1));
    EXPECT_FLOAT_EQ(blend->GetSubTargetWeight(1), 0.8f);
    EXPECT_EQ(object->GetAnimTimePercentage("nod"), 0.0f) << "a one-shot overlay restarts";
    EXPECT_TRUE(machine->IsDone()) << "going back to 0 from inside reaches an end";
    object->RequestSubAnimBlend("idle", 1.0f, 0.0f);
    EXPECT_FALSE(blend->IsSubChildActive(0)) << "a state is no overlay";
    // Clears the done flag that the restart of nod has just raised; without this the checks below
    // would prove nothing.
    machine->RequestAnimState(0, 0.0f);
    machine->Update(0.5f);
    EXPECT_FLOAT_EQ(blend->GetSubWeight(1), 0.8f) << "blend time 0 jumps in the first step";
    EXPECT_FALSE(machine->IsDone());
    // Both idle and nod have played 0.5 s, and 0.6 s more takes each past its end at 1 s.
    machine->Update(0.6f);
    EXPECT_TRUE(machine->IsDone()) << "the overlay's end (or the state's wrap) marks the state done";
    object->ClearSubAnimBlends();
    // A step of no length is enough to carry out a cut with blend time 0.
    machine->Update(0.0f);
    EXPECT_EQ(blend->GetSubWeight(1), 0.0f);
    EXPECT_FALSE(blend->IsSubChildActive(1)) << "cut off and dropped out";
}

TEST_F(AnimTest, TheSubAnimationHelperPlaysOneOverlayAtATimeAndBlendsItOutWhenDone)
{
    ClearSlots();
    Slot(0, "idle", mAnims[0].get());
    Slot(12, "wave", mAnims[1].get());
    Slot(13, "nod", mAnims[2].get());
    CAnimObject* object = Make(Read());
    ASSERT_NE(object->GetStateMachine(), nullptr);
    auto* blend = static_cast<Qorv::AnimNodeMultiSubBlend*>(object->GetStateMachine()->GetTree()->GetRootNode());
    // Reads the weight an overlay is heading for, which a request sets at once, so no Update is
    // needed between the steps.
    const auto target = [&](unsigned int child) { return blend->GetSubTargetWeight(child); };
    {
        // The block ends the helper's life while the object still exists, so the effect of its
        // destructor can be checked below.
        CAnimObjectSubHelper helper(object);
        helper.SubAnimationFireAndForget("wave", 0.5f);
        const unsigned int wave = 0; // the overlays in slot order
        const unsigned int nod = 1;
        EXPECT_EQ(target(wave), 1.0f);
        EXPECT_STREQ(helper.GetPlaying(), "wave");

        helper.SubAnimationFireAndForget("nod", 0.3f);
        EXPECT_EQ(target(wave), 0.0f) << "the old overlay blends out";
        EXPECT_EQ(target(nod), 1.0f);
        EXPECT_STREQ(helper.GetPlaying(), "nod");

        // The helper is itself the completion agent; calling Do by hand stands for the overlay
        // reaching its end.
        helper.Do(nullptr); // its completion
        EXPECT_EQ(target(nod), 0.0f);
        EXPECT_STREQ(helper.GetPlaying(), "");

        const std::string longName(300, 'x');
        // No animation has this name, yet the helper remembers it, cut to 127 characters so that
        // 128 bytes hold it with its terminator.
        helper.SubAnimationFireAndForget(longName.c_str(), 0.1f);
        EXPECT_EQ(std::string(helper.GetPlaying()), longName.substr(0, 127)) << "a long name is cut, terminated";
        // Leaves an overlay playing, so the destructor has something to blend out.
        helper.SubAnimationFireAndForget("wave", 0.1f);
        EXPECT_EQ(target(wave), 1.0f);
    }
    EXPECT_EQ(blend->GetSubTargetWeight(0), 0.0f) << "the helper's end blends its overlay out";
    EXPECT_EQ(blend->GetSubTargetWeight(1), 0.0f);
}

TEST_F(AnimTest, NotificationsReachTheListenerAndTheShadowSkipsFrames)
{
    struct SListener : CAnimEventListener
    {
        void HandleAnimNotificationEvent(char* text) override { mLast = text; }
        std::string mLast;
    } listener;
    CAnimObject* object = MakeMachine() ? mpObject : nullptr;
    ASSERT_NE(object, nullptr);
    char text[] = "footstep";
    // No listener is set yet, so this call must simply pass.
    object->HandleAnimNotificationEvent(text);
    object->mpListener = &listener;
    object->HandleAnimNotificationEvent(text);
    EXPECT_EQ(listener.mLast, "footstep");

    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    CMeshArchetype::sScratch.mbDynamicShadow = true;
    ClearSlots();
    Slot(0, "idle", mAnims[0].get());
    // Read is not used here because it resets the scratch and would lose the shadow flag set
    // above.
    CAnimObjectArchetype* shadowed = new CAnimObjectArchetype();
    CMeshArchetype::sScratch.mapLodAssets[0] = mModels[0].Get();
    shadowed->PostStuff();
    CAnimObject* caster = static_cast<CAnimObject*>(shadowed->MakeVisual());
    ASSERT_NE(caster->GetDynamicShadow(), nullptr);
    EXPECT_EQ(caster->GetDynamicShadow()->GetFrameSkip(), 1u);
    // The caster never went into mpObject, which still holds the first object, so TearDown would
    // miss it.
    CVisual::DestroyObject(caster);
}

TEST_F(AnimTest, EarlyUpdatePosesOnlyWhenVisibleIfAskedAndNotWhilePaused)
{
    CAnimStateMachine* machine = MakeMachine();
    Qorv::AnimTree* tree = machine->GetTree();
    ASSERT_NE(tree, nullptr);
    // Events carry only the tree's instance id; this lookup leads from there back to the object.
    EXPECT_EQ(CAnimEventHandler::LookupInstanceId(static_cast<uint32_t>(tree->muInstanceId)), mpObject);
    mpObject->EarlyUpdate(0.25f);
    EXPECT_EQ(tree->GetPoseCount(), 1u);
    mpObject->muOptions = CAnimObject::kOptionPoseOnlyWhenVisible;
    mpObject->EarlyUpdate(0.25f);
    EXPECT_EQ(tree->GetPoseCount(), 1u) << "not visible last frame: keeps its last pose";
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.5f) << "but its time runs on";
    mpObject->muRenderFlags |= CRenderable::kRenderVisible;
    // A step of no length poses the tree again without moving the time, which must still be 0.5
    // after the paused update below.
    mpObject->EarlyUpdate(0.0f);
    EXPECT_EQ(tree->GetPoseCount(), 2u);
    ::Game::SetSimPause(true);
    mpObject->EarlyUpdate(0.25f);
    ::Game::SetSimPause(false);
    EXPECT_FLOAT_EQ(machine->GetAnimTimePercentage(0), 0.5f);

    CAnimEventHandler handler;
    // Copied out first, because the id is needed after the tree has gone with its object.
    const auto id = static_cast<uint32_t>(tree->muInstanceId);
    char name[] = "Step";
    // The static callback is given no handler, yet the record lands in the one above, so a handler
    // has to exist before events arrive.
    CAnimEventHandler::AnimEventHandler(Qorv::kAnimEventNotify, name, id);
    ASSERT_EQ(handler.GetQueuedCount(), 1u);
    CVisual::DestroyObject(mpObject);
    // Cleared so that TearDown does not destroy the object a second time.
    mpObject = nullptr;
    EXPECT_EQ(handler.GetQueuedCount(), 0u) << "a destroyed object withdraws its records";
    EXPECT_EQ(CAnimEventHandler::LookupInstanceId(id), nullptr);
}

} // namespace

} // namespace QorvTest
