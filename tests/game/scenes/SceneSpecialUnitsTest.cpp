// special_units: on the level "Units.stream" (the second level with the
// units of its own), Zeth stands 15 m north of the boss tank Ravek1, which
// stands against it: every shot charges a second first, under the 4000 Hz
// charge loop. Chicken1 beeps at 4550 Hz every half second until its 4 s
// wick burns down and it blows up, hurling the two boxes beside it; Scooter1
// drives the road, its rider throwing 6 s in; Torpedo1 runs its 3 m range
// north across the Pond, stops, and blows up 1.25 s later, hurling the box on
// the shore. From 8 s Zeth's disintegrator hits Ravek1: the first hit cancels
// a charge, and the tank flashes orange while the hits go on.
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/scenes/SceneWarningMarker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QorvTest::SSceneRun& specialUnitsRun()
{
    return QorvTest::SceneRun("special_units");
}

const std::string kRavekFires = "Tanks: Ravek1 fires after a 1.0 s charge";

TEST(SceneSpecialUnits, EachUnitTellsItsStoryInOrder)
{
    const QorvTest::SSceneRun& run = specialUnitsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "qorv: scene special_units starts",
                                              "Lua: Units.stream: Chicken1 died, Type_None, STANDARD",
                                              "StunZones: zone {0~1} at {-33.5~1} {0.7~0.5} {-3.3~1} hurls 2 props",
                                          });
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "qorv: scene special_units starts",
                                              "Lua: Units.stream: GBL_OnScooterDoneThrowing Scooter1",
                                          });
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "qorv: scene special_units starts",
                                              "Lua: Units.stream: Torpedo1 died, Type_None, STANDARD",
                                              "StunZones: zone {0~1} at {-12~1} {0.2~0.5} {13~1.5} hurls 1 props",
                                          });
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "qorv: scene special_units starts",
                                              kRavekFires,
                                              kRavekFires,
                                              "Tanks: Ravek1: the hit cancels its charge",
                                              kRavekFires,
                                          });
    EXPECT_GE(QorvTest::CountInLog(run.mLog, kRavekFires), 4u) << "a shot every 2.6 s";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Lua: Units.stream: GBL_OnScooterDoneThrowing")) << "one throw";
    EXPECT_EQ(std::string::npos, run.mLog.find("spawn_car:")) << "every unit is made";
}

// Orange of the flash: red well above green, green above blue. The tank is
// lit from behind, so its flash is a dark orange as often as a bright one.
bool isFlashOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 20 && r >= 2 * g && g >= b + 5 && 3 * b <= r;
}

// Ravek1 stands ahead of Zeth, above the view's centre: grey before Zeth
// fires, orange while the hits go on.
TEST(SceneSpecialUnits, RavekFlashesOrangeWhileZethHitsIt)
{
    const QorvTest::SSceneRun& run = specialUnitsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& calm = run.Mark("calm");
    const QorvTest::SShot& flash = run.Mark("flash");
    ASSERT_EQ(640u, flash.muWidth);
    const auto tank = [](const QorvTest::SShot& shot) { return shot.Count(275, 120, 400, 232, isFlashOrange); };
    EXPECT_LT(tank(calm), 20u) << "no flash before the first hit";
    EXPECT_GT(tank(flash), 1000u) << "the hull, turret and barrel in the flash's orange";
}

// Ravek1, seen against the sun, reads as a steel hull and turret, not a dark
// block: before Zeth fires, the part of the view where it stands holds a
// good deal of its light grey (the sky there is blue, the ground green and
// brown).
TEST(SceneSpecialUnits, RavekShowsItsSteelAgainstTheSun)
{
    const QorvTest::SSceneRun& run = specialUnitsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect hull = run.View(0).Percent(44, 33, 17, 14);
    ASSERT_GT(hull.w, 0u) << run.mLog;
    const auto steel = [](uint8_t r, uint8_t g, uint8_t b)
    { return r > 120 && g > 120 && b > 120 && std::abs(int(r) - int(b)) < 40; };
    EXPECT_GT(run.Mark("calm").Count(hull, steel), 1500u);
}

// Ravek1's shells land at Zeth's heels: their warning marker lies on the
// ground there, below the view, and nothing of it hangs in the sky.
TEST(SceneSpecialUnits, NoWarningMarkerHangsInTheSky)
{
    const QorvTest::SSceneRun& run = specialUnitsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 600u) << run.mLog;
    for (const char* mark : {"calm", "flash", "end"})
        EXPECT_LT(QorvTest::WarningMagentaIn(run.Mark(mark), QorvTest::UpperHalf(view)), 20u) << mark;
}

// The chicken's 4550 Hz beep every half second from the start until its wick
// burns down at 4 s, then none.
TEST(SceneSpecialUnits, TheChickenBeepsEveryHalfSecondUntilItBlowsUp)
{
    const QorvTest::SSceneRun& run = specialUnitsRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const std::vector<QorvTest::SToneBurst> beeps = QorvTest::ToneBursts(wav, QorvTest::ToneBlockEnergies(wav, 4550.0));
    ASSERT_EQ(7u, beeps.size()) << "at 0.5 s to 3.5 s";
    const double rate = double(wav.muRate);
    EXPECT_NEAR(0.5, double(beeps.front().muFrom) / rate, 0.06);
    for (size_t i = 1; i < beeps.size(); ++i)
        EXPECT_NEAR(0.5, double(beeps[i].muFrom - beeps[i - 1].muFrom) / rate, 0.06) << "beep " << i;
    EXPECT_LT(double(beeps.back().muTo) / rate, 4.0) << "none once the wick has burnt down";
}

// The 4000 Hz charge loop sounds for the second before each of Ravek1's
// shots, and for the charge a hit cut short.
TEST(SceneSpecialUnits, RavekChargesForASecondBeforeEachShot)
{
    const QorvTest::SSceneRun& run = specialUnitsRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const std::vector<QorvTest::SToneBurst> charges =
        QorvTest::ToneBursts(wav, QorvTest::ToneBlockEnergies(wav, 4000.0));
    const double rate = double(wav.muRate);
    size_t full = 0;
    size_t cut = 0;
    for (const QorvTest::SToneBurst& charge : charges)
    {
        const double seconds = double(charge.muTo - charge.muFrom) / rate;
        if (seconds > 0.9 && seconds < 1.15)
            ++full;
        else if (seconds < 0.8 && double(charge.muFrom) / rate > QorvTest::MarkSeconds(run, "calm"))
            ++cut;
        else
            ADD_FAILURE() << "a charge of " << seconds << " s at " << double(charge.muFrom) / rate << " s";
    }
    EXPECT_EQ(QorvTest::CountInLog(run.mLog, kRavekFires), full) << "one full charge a shot";
    EXPECT_EQ(1u, cut) << "the charge the first hit cancelled";
}

} // namespace
