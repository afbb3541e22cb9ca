// The game HUD of one player (scene "hud_solo", Level2.stream with
// demo_solo.ini): Zeth stands by UFOPad1 facing AbBarrel, which the script
// makes the mission's object. Before the shots the minimap shows the pads'
// white rings, the parked saucer's olive, the mech's orange and the barrel's
// yellow blip, and the mission bar is full; three disintegrator shots shorten
// it; the barrel's end takes the bar and the yellow blip away; in the mech
// the green bar shows its full battery.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool isHudSoloBar(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 240 && g >= 200 && g <= 235 && b < 40;
}
bool isHudSoloMissionBlip(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 240 && g >= 245 && b < 40;
}
bool isHudSoloWhite(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 245 && g >= 245 && b >= 245;
}
bool isHudSoloOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 110 && r <= 145 && g >= 110 && g <= 145 && b < 30;
}
bool isHudSoloOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 240 && g >= 120 && g <= 160 && b < 30;
}
bool isHudSoloGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 40 && g > 180 && b < 40;
}

TEST(SceneHudSolo, TheMinimapAndTheMissionBarFollowTheBarrelAndTheMechShowsItsBattery)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_solo");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog,
                                {"HUD: game HUD for 1 player, 30 of 39 objects", "qorv: mark before", "qorv: mark hit",
                                 "Lua: Level2.stream: AbBarrel died, Type_None, STANDARD", "qorv: mark gone",
                                 "Lua: Level2.stream: GBL_OnGorboEntered Gorbo", "qorv: mark mech"});
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 600u);
    // The minimap's disc, 80 pixels, centred 52 in from the bottom right; the
    // mission bar, 120 pixels, at the top left.
    const unsigned int cx = view.x + view.w - 52;
    const unsigned int cy = view.y + view.h - 52;
    const auto disc = [&](const QorvTest::SShot& shot, bool (*test)(uint8_t, uint8_t, uint8_t)) {
        return shot.Count(cx - 40, cy - 40, cx + 40, cy + 40, test);
    };
    const auto bar = [&](const QorvTest::SShot& shot) {
        return shot.Count(view.x, view.y + 50, view.x + 200, view.y + 80, isHudSoloBar);
    };

    const QorvTest::SShot& before = run.Mark("before");
    EXPECT_GE(disc(before, isHudSoloWhite), 100u) << "the pads' rings";
    EXPECT_GE(disc(before, isHudSoloOlive), 40u) << "the saucer";
    EXPECT_GE(disc(before, isHudSoloOrange), 40u) << "the mech";
    EXPECT_GE(disc(before, isHudSoloMissionBlip), 40u) << "the barrel";
    EXPECT_GE(bar(before), 900u) << "full: 120 by 8 pixels";

    const QorvTest::SShot& hit = run.Mark("hit");
    EXPECT_GT(bar(hit), 100u);
    EXPECT_LT(bar(hit), bar(before) * 3 / 4) << "shorter";

    const QorvTest::SShot& gone = run.Mark("gone");
    EXPECT_EQ(0u, bar(gone));
    EXPECT_EQ(0u, disc(gone, isHudSoloMissionBlip));
    EXPECT_GE(disc(gone, isHudSoloOlive), 40u) << "the other blips stay";

    const QorvTest::SShot& mech = run.Mark("mech");
    EXPECT_GE(mech.Count(view.x, view.y + view.h * 3 / 4, view.x + view.w / 2, view.y + view.h, isHudSoloGreen), 950u)
        << "the battery's full bar";
}

// With the disintegrator, its name ends inside the screen's right edge; the
// summon prompt's button ("UP") ends before its text ("CALL A VEHICLE")
// begins, a few pixels apart: at either screen shape.
TEST(SceneHudSolo, TheWeaponNameAndThePromptFitTheScreenAtEitherShape)
{
    for (const char* aspect : {"", "--aspect 4:3"})
    {
        SCOPED_TRACE(aspect);
        const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_solo", aspect);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        const QorvTest::SViewRect view = run.View(0);
        ASSERT_GT(view.w, 600u);
        const QorvTest::SShot& hit = run.Mark("hit");
        const unsigned int right = view.x + view.w;
        // The name's glyphs, 14 pixels high, 48 below the top.
        const QorvTest::SGlyphSpan name =
            QorvTest::HudGlyphs(hit, view.x + view.w / 2, view.y + 47, right, view.y + 64);
        EXPECT_GE(name.count, 120u) << "DISINTEGRATOR";
        EXPECT_GT(name.x1 - name.x0, 130u) << "the whole name";
        EXPECT_LT(name.x1 + 4, right) << "inside the screen";

        // The prompts' row, 102 pixels above the bottom, around the centre.
        const unsigned int cx = view.x + view.w / 2;
        const unsigned int y0 = view.y + view.h - 104, y1 = view.y + view.h - 86;
        EXPECT_GE(QorvTest::HudGlyphs(hit, cx - 170, y0, cx - 131, y1).count, 20u) << "the button";
        EXPECT_EQ(0u, QorvTest::HudGlyphs(hit, cx - 131, y0, cx - 124, y1).count) << "apart";
        EXPECT_GE(QorvTest::HudGlyphs(hit, cx - 124, y0, cx + 160, y1).count, 100u) << "the prompt";
    }
}


// The weapon icon left of the weapon's name, under the energy meter, takes
// the frame of the weapon in hand, each in its weapon's colour: the zapper's
// cyan bolt before the shots, the disintegrator's red burst as it fires, the
// mech's orange belch cloud aboard.
TEST(SceneHudSolo, TheWeaponIconShowsTheWeaponInHand)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_solo");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect icon = run.View(0).Percent(75, 6, 15, 5);
    struct SWeapon
    {
        const char* mark;
        uint8_t rgb[3];
    };
    const SWeapon weapons[] = {{"before", {80, 220, 255}}, {"hit", {255, 70, 60}}, {"mech", {255, 140, 40}}};
    for (const SWeapon& weapon : weapons)
        for (const SWeapon& other : weapons)
        {
            const unsigned int n = run.Mark(weapon.mark).Count(icon, [&other](uint8_t r, uint8_t g, uint8_t b) {
                return std::abs(r - other.rgb[0]) <= 40 && std::abs(g - other.rgb[1]) <= 40 &&
                       std::abs(b - other.rgb[2]) <= 40;
            });
            if (&weapon == &other)
                EXPECT_GE(n, 15u) << weapon.mark << ": its weapon's icon";
            else
                EXPECT_LT(n, 4u) << weapon.mark << ": " << other.mark << "'s icon";
        }
}

} // namespace
