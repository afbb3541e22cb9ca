// The mech eats a human (scene "mech_eat", Level2.stream with demo_mech.ini):
// the mech stands at MechArena facing the human Meal 4 m before it, player 0
// in it, seen from ahead and to the right. Z and C grab the human, whom the
// raised hand holds (mark "caught"), and the mech eats it: it dies of the
// eating, its brain is taken and flies out over the mech's head (mark "brain")
// into the mech, and the meal recharges the battery (mark "eaten").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kMechEatLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& mechEatRun()
{
    return QorvTest::SceneRun("mech_eat");
}

// The HUD's green bar, which shows the mech's battery: 100 pixels for 15 s.
unsigned int mechEatBarColumns(const QorvTest::SShot& shot, const QorvTest::SViewRect& view)
{
    const auto green = [](uint8_t r, uint8_t g, uint8_t b) { return r < 40 && g > 180 && b < 40; };
    unsigned int columns = 0;
    for (unsigned int x = view.x; x < view.x + view.w / 2; ++x)
        if (shot.Count(x, view.y + view.h * 3 / 4, x + 1, view.y + view.h, green) > 0)
            ++columns;
    return columns;
}

TEST(SceneMechEat, TheCaughtHumanIsEatenAndItsBrainTaken)
{
    const QorvTest::SSceneRun& run = mechEatRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(
        run.mLog, {kMechEatLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_eat starts",
                   "Props: Meal spawned at 2.0 0.9 -34.0", kMechEatLua + "Gorbo PickedUpObject Meal human",
                   "qorv: mark caught", kMechEatLua + "Meal died, Type_Civilian, GORBO_EAT",
                   "AIHuman: Meal brain extracted", "qorv: mark brain", kMechEatLua + "GBL_OnPickupObtained Brain 0",
                   "qorv: mark eaten"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Meal died")) << run.mLog;
}

// Between the marks the battery drains a second a second; the meal's three
// seconds ("Base Eat Charge Add (sec)") leave the bar longer than the drain
// alone would.
TEST(SceneMechEat, TheMealRechargesTheBattery)
{
    const QorvTest::SSceneRun& run = mechEatRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const double caught = mechEatBarColumns(run.Mark("caught"), view);
    const double eaten = mechEatBarColumns(run.Mark("eaten"), view);
    const double drained = (QorvTest::MarkSeconds(run, "eaten") - QorvTest::MarkSeconds(run, "caught")) * 100.0 / 15.0;
    EXPECT_GE(eaten, caught - drained + 10.0) << caught << " then " << eaten << " columns";
}

bool isMealStanding(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 200 && r < 140 && b < 120;
}

// The human's green shaded in the mech's hand against the sky.
bool isMealHeld(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 90 && g > r + 40 && g > b + 30;
}

bool isMealBrain(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r >= 40 && b > g + 30 && r > g + 15 && b >= r;
}

bool isMechBody(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 50 && r < 200 && r > g + 20 && g >= b;
}

// Seen from ahead and to the right, the mech stands right of the middle: the
// human on the ground left of its feet, then in its raised hand by its head,
// then its brain over the head, and at the end neither standing nor held.
TEST(SceneMechEat, EachMarkShowsTheHumanTheGrabAndTheBrain)
{
    const QorvTest::SSceneRun& run = mechEatRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect ground = view.Percent(30, 70, 20, 30);
    const QorvTest::SViewRect hand = view.Percent(40, 10, 12, 25);
    const QorvTest::SViewRect mech = view.Percent(45, 10, 25, 80);
    for (const char* mark : {"before", "caught", "brain", "eaten"})
        EXPECT_GT(run.Mark(mark).Count(mech, isMechBody), 10000u) << mark << ": the mech in view";
    EXPECT_GT(run.Mark("before").Count(ground, isMealStanding), 800u) << "the human before the mech";
    const QorvTest::SShot& caught = run.Mark("caught");
    EXPECT_EQ(0u, caught.Count(ground, isMealStanding)) << "taken off the ground";
    EXPECT_GT(caught.Count(hand, isMealHeld), 300u) << "held in the raised hand";
    EXPECT_GT(run.Mark("brain").Count(view.Percent(40, 5, 12, 15), isMealBrain), 80u) << "the brain over the head";
    const QorvTest::SShot& eaten = run.Mark("eaten");
    EXPECT_EQ(0u, eaten.Count(ground, isMealStanding) + eaten.Count(hand, isMealHeld)) << "eaten";
    EXPECT_EQ(0u, eaten.Count(view, isMealBrain)) << "the brain taken";
}

} // namespace
