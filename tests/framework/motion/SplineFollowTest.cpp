/*
 * Steps CSplineFollow along a straight line and compares the resulting positions and facings. The
 * line runs along x from 0 to 10, so x is ten times the progress and expected values can be worked
 * out by hand: with the default timing an update of 0.25 s covers 2.5 units. Make() configures and
 * starts a follower, FollowList::UpdateObjects() advances the running ones, and X() and Facing()
 * read the pose. Followers take slots in one shared update list, which must be set up before the
 * first of them starts.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/anim/Spline.h"
#include "framework/motion/CSplineFollow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Qorv::Quat;
using Qorv::Vector3;

namespace {

using Xs = std::vector<float>;

using FollowList = TUpdateListClient<CSplineFollow>;

class SplineFollowTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(FollowList::UpdateListInit(30));
        // A straight line: degree 1 from (0, 0, 0) to (10, 0, 0).
        ASSERT_TRUE(mLine.Allocate(2, 4, 1, 0));
        mLine.SetControlPoint(1, Qorv::Vector4(10, 0, 0, 1));
        mLine.SetControlPoint(0, Qorv::Vector4(0, 0, 0, 1));
        // Knots 0, 0, 1, 1: repeating the end knots makes the curve start and end exactly on its
        // control points.
        for (unsigned int i = 0; i < 4; ++i)
            mLine.SetKnot(i, i < 2 ? 0.0f : 1.0f);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        // Last, in reverse of SetUp, so the list still exists while the base fixture tears down.
        FollowList::UpdateListShutdown();
    }

    CSplineFollow* Make(uint32_t mode, uint32_t align = CSplineFollow::kAlignNone, bool reverse = false,
                        bool withSpline = true)
    {
        auto* follower = new CSplineFollow();
        follower->SetSpline(withSpline ? &mLine : nullptr);
        follower->SetCompletionMode(mode);
        // sScratch and sMatrix are static and shared by all followers, so they are written anew
        // just before each PostStuff; otherwise values from an earlier follower would carry over.
        CSplineFollow::sScratch = {align, reverse};
        CPlacedLocatable::sMatrix = Qorv::Matrix4::IDENTITY;
        // EXPECT rather than ASSERT, because ASSERT macros work only in functions that return
        // void.
        EXPECT_EQ(follower->PostStuff(), 0u);
        EXPECT_TRUE(follower->StartSplineFollow());
        return follower;
    }

    static float X(const CSplineFollow* follower)
    {
        Vector3 pos;
        follower->GetPos(pos);
        return pos.x;
    }

    // x after each of n list updates of dt.
    static std::vector<float> Track(const CSplineFollow* follower, int n, float dt = 0.25f)
    {
        std::vector<float> xs;
        for (int i = 0; i < n; ++i)
        {
            // Advances each running follower, not just the one being tracked.
            FollowList::UpdateObjects(dt);
            // Rounding to thousandths lets the results be compared exactly with literals such as
            // 9.999f.
            xs.push_back(std::round(X(follower) * 1000.0f) / 1000.0f);
        }
        return xs;
    }

    static Vector3 Facing(const CSplineFollow* follower)
    {
        Quat rot;
        follower->GetRot(rot);
        Vector3 forward;
        // The unrotated forward axis is +z, so a follower without alignment reports (0, 0, 1).
        Qorv::QuatTransformVector(forward, Vector3(0, 0, 1), rot);
        return Vector3(std::round(forward.x), std::round(forward.y), std::round(forward.z));
    }

    Qorv::Spline mLine;
};

TEST_F(SplineFollowTest, CompletionModesStopTurnBackOrLoop)
{
    CSplineFollow* stop = Make(CSplineFollow::kCompletionStop);
    CSplineFollow* turn = Make(CSplineFollow::kCompletionTurnBack);
    CSplineFollow* loop = Make(CSplineFollow::kCompletionLoop);
    std::vector<Xs> got(3);
    for (int i = 0; i < 6; ++i)
    {
        // The three share the list and so must be sampled together; tracking them one after
        // another would advance the others too.
        FollowList::UpdateObjects(0.25f);
        int k = 0;
        for (CSplineFollow* f : {stop, turn, loop})
            got[k++].push_back(std::round(X(f) * 1000.0f) / 1000.0f);
    }
    // The ends are never evaluated closer than 0.0001 of the path.
    EXPECT_EQ(got[0], Xs({2.5f, 5.0f, 7.5f, 9.999f, 9.999f, 9.999f}));
    // All three reach the end on the fourth update. Turn-back then retraces its path from 9.999 to
    // 7.5, while loop restarts at 0.001 and goes on to 2.5.
    EXPECT_EQ(got[1], Xs({2.5f, 5.0f, 7.5f, 9.999f, 7.5f, 5.0f}));
    EXPECT_EQ(got[2], Xs({2.5f, 5.0f, 7.5f, 0.001f, 2.5f, 5.0f}));
    Vector3 provided;
    loop->GetProvidedPos(provided); // what objects attached to the follower take
    EXPECT_FLOAT_EQ(5.0f, provided.x);
    EXPECT_FALSE(stop->IsRunning());
    // Finishing gives the slot back, which leaves two taken.
    EXPECT_EQ(stop->GetUpdateListSlot(), -1);
    EXPECT_TRUE(turn->IsRunning());
    EXPECT_TRUE(loop->IsRunning());
    EXPECT_EQ(FollowList::GetTakenSlotCount(), 2u);
}

TEST_F(SplineFollowTest, AFollowerWithoutASplineFinishesOnItsFirstUpdate)
{
    CSplineFollow* stop = Make(CSplineFollow::kCompletionStop, 0, false, false);
    CSplineFollow* turn = Make(CSplineFollow::kCompletionTurnBack, 0, false, false);
    // With no path to cross, an update counts as reaching the end: stop finishes, and turn-back
    // flips direction on each update.
    FollowList::UpdateObjects(0.25f);
    EXPECT_FALSE(stop->IsRunning());
    EXPECT_TRUE(turn->IsReversing());
    FollowList::UpdateObjects(0.25f);
    EXPECT_FALSE(turn->IsReversing());
    EXPECT_EQ(FollowList::GetTakenSlotCount(), 1u);
}

TEST_F(SplineFollowTest, AReverseRequestWaitsOutTheReverseTimeThenRunsBack)
{
    CSplineFollow* f = Make(CSplineFollow::kCompletionStop);
    f->SetReverseTime(0.5f);
    EXPECT_EQ(Track(f, 2), Xs({2.5f, 5.0f}));
    f->SetReverse(false); // the current direction: nothing
    EXPECT_EQ(f->GetFlags() & CSplineFollow::kFlagReversePending, 0);
    f->SetReverse(true);
    // The first update uses up 0.25 s of the 0.5 s wait and stays at 5.0. The second completes the
    // wait and already moves to 2.5; the third reaches the start, where the follower stops.
    EXPECT_EQ(Track(f, 4), Xs({5.0f, 2.5f, 0.001f, 0.001f}));
    EXPECT_FALSE(f->IsRunning());
}

TEST_F(SplineFollowTest, TangentAlignmentFacesTravelOrKeepsTheForwardTangent)
{
    CSplineFollow* travel = Make(CSplineFollow::kCompletionTurnBack, CSplineFollow::kAlignTravel);
    CSplineFollow* forward = Make(CSplineFollow::kCompletionTurnBack, CSplineFollow::kAlignForward);
    CSplineFollow* none = Make(CSplineFollow::kCompletionTurnBack, CSplineFollow::kAlignNone);
    EXPECT_TRUE(travel->IsProvidingOrientation());
    EXPECT_FALSE(none->IsProvidingOrientation());
    FollowList::UpdateObjects(0.25f);
    EXPECT_EQ(Facing(travel), Vector3(1, 0, 0));
    EXPECT_EQ(Facing(forward), Vector3(1, 0, 0));
    EXPECT_EQ(Facing(none), Vector3(0, 0, 1));
    // With the update above this makes five: the fourth reaches the end and the fifth is the first
    // one running back.
    for (int i = 0; i < 4; ++i)
        FollowList::UpdateObjects(0.25f); // past the end: now running back
    EXPECT_EQ(Facing(travel), Vector3(-1, 0, 0));
    EXPECT_EQ(Facing(forward), Vector3(1, 0, 0));
}

TEST_F(SplineFollowTest, StartingInReverseFinishesAtOnceThenTurnsForward)
{
    CSplineFollow* f = Make(CSplineFollow::kCompletionTurnBack, 0, true);
    EXPECT_TRUE(f->IsReversing());
    // Running backwards from the start of the path leaves nothing to cross, so the first update
    // only turns the follower round and the second moves it forward to 2.5.
    EXPECT_EQ(Track(f, 3), Xs({0.001f, 2.5f, 5.0f}));
    EXPECT_FALSE(f->IsReversing());
}

TEST_F(SplineFollowTest, EasingWaitsTheStartDelayAndNeverOvershoots)
{
    // Repeats the steps of Make(), which would start the follower before the timing could be set.
    auto* f = new CSplineFollow();
    f->SetSpline(&mLine);
    f->SetTiming(0.5f, 0.25f, 1.0f, 0.25f);
    CSplineFollow::sScratch = {0, false};
    CPlacedLocatable::sMatrix = Qorv::Matrix4::IDENTITY;
    ASSERT_EQ(f->PostStuff(), 0u);
    ASSERT_TRUE(f->StartSplineFollow());
    // Two updates of 0.2 s add up to 0.4 s, still inside the start delay, so x stays at the start.
    const Xs early = Track(f, 2, 0.2f);
    EXPECT_EQ(early, Xs({0.001f, 0.001f}));
    float last = 0.0f;
    // The limit of 200 steps, over six seconds, keeps the test from hanging if the follower never
    // finishes; the check after the loop reports that case.
    for (int i = 0; i < 200 && f->IsRunning(); ++i)
    {
        FollowList::UpdateObjects(1.0f / 30.0f);
        ASSERT_GE(X(f), last);
        last = X(f);
    }
    EXPECT_FALSE(f->IsRunning());
    EXPECT_FLOAT_EQ(X(f), 9.999f);
}

TEST_F(SplineFollowTest, APathTimeOfZeroCrossesThePathInOneStep)
{
    CSplineFollow* f = Make(CSplineFollow::kCompletionLoop);
    // A plain division by this time would give infinity, so the checks ask only for finite
    // results, not for a certain position.
    f->SetPathTime(0.0f);
    FollowList::UpdateObjects(0.25f);
    EXPECT_TRUE(std::isfinite(X(f)));
    EXPECT_TRUE(std::isfinite(f->GetProgress()));
}

TEST_F(SplineFollowTest, ThirtySlotsAreSharedAndEnablingStartsAFollower)
{
    std::vector<CSplineFollow*> followers;
    for (int i = 0; i < 30; ++i)
    {
        followers.push_back(Make(CSplineFollow::kCompletionLoop));
        followers.back()->Enable();
    }
    // Not built with Make(), which expects the start to succeed; here the thirty slots are already
    // taken.
    auto* extra = new CSplineFollow();
    CSplineFollow::sScratch = {0, false};
    ASSERT_EQ(extra->PostStuff(), 0u);
    extra->Enable();
    EXPECT_FALSE(extra->IsRunning());
    followers[4]->Disable();
    EXPECT_FALSE(followers[4]->IsRunning());
    // Slot 4 is the only free one, so each Enable must get it again. The final count of 30 shows
    // that none was leaked or taken twice.
    extra->Enable();
    extra->Disable();
    extra->Enable();
    EXPECT_TRUE(extra->IsRunning());
    EXPECT_EQ(extra->GetUpdateListSlot(), 4);
    EXPECT_EQ(FollowList::GetTakenSlotCount(), 30u);
}

} // namespace
