// The mech eats a human (scene "mech_eat", Level2.stream with demo_mech.ini):
// the mech stands at MechArena facing the human Meal 4 m before it, player 0
// in it. Z and C grab the human (mark "caught"), whom the mech eats: it dies
// of the eating, its brain is taken and flies into the mech, and the meal
// recharges the battery (mark "eaten").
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
                   "AIHuman: Meal brain extracted", kMechEatLua + "GBL_OnPickupObtained Brain 0", "qorv: mark eaten"});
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

} // namespace
