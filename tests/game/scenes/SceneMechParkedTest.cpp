// The parked mech (scene "mech_parked", Level2.stream with demo.ini, two
// players): Zeth stands 12 m before the mech at LOC_GorboStartPos, facing it,
// and runs into it for three seconds. The mech's chest sphere (1.2 m) holds
// Zeth's sphere (1 m) off: the script reports Zeth 2.2 m from the mech, and
// at mark "parked" the mech's orange stands before Zeth in view 0, its eyes
// dark (no eye yellow) while no one drives it.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The mech's flat orange (235, 120, 30), lit or in its own shade.
bool isMechParkedOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 40 && g * 10 >= r * 3 && g * 10 <= r * 7 && b * 10 <= r * 3;
}

// The eye glow's lit yellow (255, 225, 40), lit or in shade.
bool isParkedEyeYellow(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 120 && g * 10 >= r * 8 && b * 10 <= r * 4;
}

// Eye yellow in the view between the HUD's top row (the coin icon is yellow too)
// and its minimap.
unsigned int countParkedEyeYellowBelowTheHud(const QorvTest::SShot& shot, const QorvTest::SViewRect& view)
{
    return shot.Count(view.x, view.y + 40, view.x + view.w, view.y + view.h * 2 / 3, isParkedEyeYellow);
}

TEST(SceneMechParked, TheParkedMechsChestSphereHoldsZethOff)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_parked");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {"qorv: scene mech_parked starts", "qorv: mark parked",
                                           "Lua: Level2.stream: Zeth held {2.2~0.2} m from Gorbo"});
    const QorvTest::SShot& parked = run.Mark("parked");
    EXPECT_GE(parked.Count(run.View(0), isMechParkedOrange), 2000u);
    EXPECT_EQ(0u, countParkedEyeYellowBelowTheHud(parked, run.View(0))) << "a parked mech's eyes are dark";
}

} // namespace
