// The traffic light over a crossing: its light cycle, which cars it holds in
// which slot, and when it lets them go; the placement's rows give its axes
// and an interval of 0 or less refuses the light.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CTrafficIntersection.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Qorv::Vector3;

// Steps a traffic light by hand and checks which cars it makes wait. Light and Car build objects
// the fixture owns, BodyEnter and BodyLeave stand in for cars crossing the light's volume, and Run
// moves its clock on in fixed ticks. The outcome is read from two sides, the car's yield flag and
// the light's slot for that direction. A light that has not been updated yet holds nobody, so
// tests about holding run it first. The record fixture at the end loads a light from properties
// instead.
constexpr float kTrafficHalfPi = 1.5707963f;
constexpr float kTrafficTick = 0.1f;

class TrafficIntersectionTest : public QorvTest::GameWorldTest
{
protected:
    void TearDown() override
    {
        // The light goes before the cars, so that it never outlives a car it may still hold in a
        // slot.
        mLight.reset();
        mCars.clear();
        CGameObject::PurgeDeadObjects();
        GameWorldTest::TearDown();
    }
    // A light along the world's axes (axis 0 = x, axis 1 = z) with a 5 s interval.
    CTrafficIntersection& Light()
    {
        // A second call replaces the light, so a reference from an earlier call must not be used
        // after it.
        mLight = std::make_unique<CTrafficIntersection>();
        mLight->SetName("Light1");
        mLight->mfLightChangeInterval = 5.0f;
        return *mLight;
    }
    // A car facing the yaw (0 along +z, pi/2 along +x).
    CGameOidAICar* Car(const char* name, float yaw)
    {
        // The vector holds pointers, so a car handed out earlier stays where it is when the vector
        // grows.
        mCars.push_back(std::make_unique<CGameOidAICar>());
        CGameOidAICar* car = mCars.back().get();
        car->SetName(name);
        car->SetAIParameterBlock(&mBlock);
        // Only the yaw matters here: the cars all stand at the origin and enter the light through
        // explicit calls.
        car->Drive(Vector3(0.0f, 0.0f, 0.0f), yaw);
        return car;
    }
    static void Run(CTrafficIntersection& light, float seconds)
    {
        // The small margin keeps rounding in the summed time from adding a tick: for 0.2 s the
        // loop runs at 0 and 0.1 and stops near 0.2. A part of a tick counts as a whole one, so
        // 0.25 s takes three.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTrafficTick)
            light.PreCollideUpdate(kTrafficTick);
    }

    // Shared by the cars and declared ahead of them, so it is destroyed after them.
    CParamBlockAICar mBlock;
    std::unique_ptr<CTrafficIntersection> mLight;
    std::vector<std::unique_ptr<CGameOidAICar>> mCars;
};

TEST_F(TrafficIntersectionTest, GreenStartsOnAxisZeroAndChangesHandsEachInterval)
{
    CTrafficIntersection& light = Light();
    EXPECT_EQ(CTrafficIntersection::kGreenNone, light.GetGreenAxis()) << "before the first update";
    const struct
    {
        // Seconds since the start, not a duration; the loop runs just the difference to the
        // previous row. The rows sit a tick either side of a change, such as 4.9 and 5.1 around 5
        // s, so rounding in the light's clock cannot upset them.
        float until;
        int32_t green;
    } cycle[] = {{0.1f, 1}, {4.9f, 1}, {5.1f, 0}, {9.9f, 0}, {10.1f, 1}, {15.1f, 0}};
    float at = 0.0f;
    for (const auto& step : cycle)
    {
        Run(light, step.until - at);
        at = step.until;
        EXPECT_EQ(step.green, light.GetGreenAxis()) << "at " << at << " s";
    }
}

TEST_F(TrafficIntersectionTest, TheDirectionSlotFollowsTheAxesAndADiagonalTieCountsAsAxisOne)
{
    CTrafficIntersection& light = Light();
    // The larger component picks the axis and its sign picks along or against: (-1, 0, 0.1) is
    // mostly x and negative, so it is against axis 0. The last two rows have equal components.
    const struct
    {
        Vector3 forward;
        CTrafficIntersection::ESlot slot;
    } rows[] = {
        {Vector3(1.0f, 0.0f, 0.1f), CTrafficIntersection::kSlotAlongAxis0},
        {Vector3(-1.0f, 0.0f, 0.1f), CTrafficIntersection::kSlotAgainstAxis0},
        {Vector3(0.1f, 0.0f, 1.0f), CTrafficIntersection::kSlotAlongAxis1},
        {Vector3(0.1f, 0.0f, -1.0f), CTrafficIntersection::kSlotAgainstAxis1},
        {Vector3(0.7071f, 0.0f, 0.7071f), CTrafficIntersection::kSlotAlongAxis1},
        {Vector3(0.7071f, 0.0f, -0.7071f), CTrafficIntersection::kSlotAgainstAxis1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.slot, light.DirectionSlot(row.forward))
            << row.forward.x << ", " << row.forward.y << ", " << row.forward.z;
}

TEST_F(TrafficIntersectionTest, NobodyIsHeldBeforeTheFirstUpdateNorOnGreen)
{
    CTrafficIntersection& light = Light();
    CGameOidAICar* early = Car("Early", 0.0f);
    light.BodyEnter(early);
    EXPECT_FALSE(early->GetYieldToTraffic());
    // A car counts as an occupant on entering, whether or not it is held.
    EXPECT_EQ(1u, light.GetOccupantCount());
    Run(light, 1.0f);
    CGameOidAICar* green = Car("Green", kTrafficHalfPi); // along axis 0, which has green
    light.BodyEnter(green);
    EXPECT_FALSE(green->GetYieldToTraffic());
}

TEST_F(TrafficIntersectionTest, ACarOnRedIsHeldUntilItsAxisTurnsGreen)
{
    CTrafficIntersection& light = Light();
    Run(light, 2.0f);
    CGameOidAICar* car = Car("Sedan1", 0.0f); // along axis 1: red for 5 s
    light.BodyEnter(car);
    EXPECT_TRUE(car->GetYieldToTraffic());
    EXPECT_EQ(car, light.GetHeldCar(CTrafficIntersection::kSlotAlongAxis1));
    // The car entered at 2 s, so this reaches 4.9 s, and the next run passes the change at 5 s.
    Run(light, 2.9f);
    EXPECT_TRUE(car->GetYieldToTraffic()) << "still red at 4.9 s";
    Run(light, 0.2f);
    EXPECT_FALSE(car->GetYieldToTraffic()) << "green at 5 s";
    EXPECT_EQ(nullptr, light.GetHeldCar(CTrafficIntersection::kSlotAlongAxis1));
}

TEST_F(TrafficIntersectionTest, OnlyTheFirstOfTwoCarsOneWayIsHeld)
{
    CTrafficIntersection& light = Light();
    // 6 s lies in the second interval, which runs from 5 to 10 s.
    Run(light, 6.0f); // axis 1 green: axis 0 red
    CGameOidAICar* first = Car("First", kTrafficHalfPi);
    CGameOidAICar* second = Car("Second", kTrafficHalfPi);
    CGameOidAICar* other = Car("Other", -kTrafficHalfPi);
    light.BodyEnter(first);
    light.BodyEnter(second);
    light.BodyEnter(other);
    EXPECT_TRUE(first->GetYieldToTraffic());
    // A slot has room for one car. The second finds it taken by the first and is not told to yield
    // itself.
    EXPECT_FALSE(second->GetYieldToTraffic());
    EXPECT_TRUE(other->GetYieldToTraffic()) << "the other way has its own slot";
    EXPECT_EQ(other, light.GetHeldCar(CTrafficIntersection::kSlotAgainstAxis0));
}

TEST_F(TrafficIntersectionTest, AHeldCarThatLeavesOrIsDestroyedFreesItsSlotAtOnce)
{
    CTrafficIntersection& light = Light();
    Run(light, 1.0f);
    CGameOidAICar* leaving = Car("Leaving", 0.0f);
    light.BodyEnter(leaving);
    light.BodyLeave(leaving);
    EXPECT_FALSE(leaving->GetYieldToTraffic());
    EXPECT_EQ(nullptr, light.GetHeldCar(CTrafficIntersection::kSlotAlongAxis1));
    EXPECT_EQ(0u, light.GetOccupantCount());

    CGameOidAICar* doomed = Car("Doomed", 0.0f);
    light.BodyEnter(doomed);
    ASSERT_EQ(doomed, light.GetHeldCar(CTrafficIntersection::kSlotAlongAxis1));
    // The pointer is released first because the framework now destroys the car; otherwise the
    // fixture would delete it again. From here on doomed must not be dereferenced.
    CGameObject::DestroyObject(mCars.back().release());
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, light.GetHeldCar(CTrafficIntersection::kSlotAlongAxis1));
    CGameOidAICar* next = Car("Next", 0.0f);
    light.BodyEnter(next);
    EXPECT_TRUE(next->GetYieldToTraffic()) << "the freed slot takes the next car";
    // The clock goes from 1 s to 6 s, past the change at 5 s.
    Run(light, 5.0f); // green for axis 1: the release touches no destroyed car
    EXPECT_FALSE(next->GetYieldToTraffic());
}

// Adds the object record loader around the plain fixture: started after the world is set up and
// stopped after it is torn down.
class TrafficIntersectionRecordTest : public TrafficIntersectionTest
{
protected:
    void SetUp() override
    {
        TrafficIntersectionTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        TrafficIntersectionTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    // Builds a record with the placement and the interval in the property lists of their own
    // classes. The result is null when the light is refused.
    static CTrafficIntersection* Read(uint64_t id, float interval, const float rows[4][3])
    {
        Qorv::Tools::SObjectRecord record{id, "CTrafficIntersection", "Light", {}};
        Qorv::Tools::PropertyListBuilder placed;
        placed.Matrix("Matrix", rows);
        record.List("CPlacedLocatable", placed);
        Qorv::Tools::PropertyListBuilder own;
        own.Float("Light Change Interval", interval);
        record.List("CTrafficIntersection", own);
        return QorvTest::ReadObjectRecordAs<CTrafficIntersection>(record);
    }
};

TEST_F(TrafficIntersectionRecordTest, ThePlacementRowsGiveTheAxesAndNoIntervalRefusesTheLight)
{
    // Turned a quarter about y and scaled: axis 0 is the first row, axis 1 the third, both unit.
    const float turned[4][3] = {{0.0f, 0.0f, -8.0f}, {0.0f, 3.0f, 0.0f}, {8.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 2.0f}};
    // The first row (0, 0, -8) becomes the unit axis (0, 0, -1) and the third row (8, 0, 0)
    // becomes (1, 0, 0), so the scale of 8 is gone from both.
    CTrafficIntersection* light = Read(0x7A0000100ull, 5.0f, turned);
    ASSERT_NE(nullptr, light);
    EXPECT_FLOAT_EQ(-1.0f, light->GetAxis(0).z);
    EXPECT_FLOAT_EQ(1.0f, light->GetAxis(1).x);
    for (float interval : {0.0f, -1.0f})
        EXPECT_EQ(nullptr, Read(0x7A0000101ull, interval, turned)) << interval;
}

} // namespace
