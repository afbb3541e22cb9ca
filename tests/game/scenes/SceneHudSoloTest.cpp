// The game HUD of one player (scene "hud_solo", Level2.stream with
// demo_solo.ini): Zeth stands by UFOPad1 facing AbBarrel, which the script
// makes the mission's object. Before the shots the minimap shows the pads'
// white rings, the parked saucer's olive, the mech's orange and the barrel's
// yellow blip, and the mission bar is full; three disintegrator shots shorten
// it; the barrel's end takes the bar and the yellow blip away; in the mech
// the green bar shows its full battery.
#include "tests/game/scenes/SceneRun.h"

#include "platform/gx/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
    // The HUD is drawn 3/4 as wide on a wide screen: counts across shrink as much.
    const float squeeze = before.Squeeze();
    EXPECT_GE(bar(before), unsigned(900 * squeeze)) << "full: 120 by 8 pixels";

    const QorvTest::SShot& hit = run.Mark("hit");
    EXPECT_GT(bar(hit), 100u);
    EXPECT_LT(bar(hit), bar(before) * 3 / 4) << "shorter";

    const QorvTest::SShot& gone = run.Mark("gone");
    EXPECT_EQ(0u, bar(gone));
    EXPECT_EQ(0u, disc(gone, isHudSoloMissionBlip));
    EXPECT_GE(disc(gone, isHudSoloOlive), 40u) << "the other blips stay";

    const QorvTest::SShot& mech = run.Mark("mech");
    EXPECT_GE(mech.Count(view.x, view.y + view.h * 3 / 4, view.x + view.w / 2, view.y + view.h, isHudSoloGreen),
              unsigned(930 * squeeze))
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
        EXPECT_GT(name.x1 - name.x0, unsigned(130 * hit.Squeeze())) << "the whole name";
        EXPECT_LT(name.x1 + 4, right) << "inside the screen";

        // The prompts' row, 102 pixels above the bottom, around the centre,
        // where it is anchored: narrowed towards it on a wide screen.
        const unsigned int cx = view.x + view.w / 2;
        const auto at = [&](int dx) { return unsigned(int(cx) + int(float(dx) * hit.Squeeze())); };
        const unsigned int y0 = view.y + view.h - 104, y1 = view.y + view.h - 86;
        EXPECT_GE(QorvTest::HudGlyphs(hit, at(-170), y0, at(-131), y1).count, 15u) << "the button";
        EXPECT_EQ(0u, QorvTest::HudGlyphs(hit, at(-131), y0, at(-124), y1).count) << "apart";
        EXPECT_GE(QorvTest::HudGlyphs(hit, at(-124), y0, at(160), y1).count, 75u) << "the prompt";
    }
}

// The minimap is round as the player sees it: in the picture at the screen's
// shape (854 x 480 for 16:9, as a 1280 x 720 window shows it, or 640 x 480
// for 4:3) its dark disc is as wide as it is high, within 2 pixels.
TEST(SceneHudSolo, TheMinimapIsRoundAtEitherScreenShape)
{
    const auto isDisc = [](const uint8_t* p) {
        return p[0] >= 18 && p[0] <= 30 && p[1] >= 18 && p[1] <= 30 && p[2] >= 26 && p[2] <= 38;
    };
    for (const char* aspect : {"", "--aspect 4:3"})
    {
        SCOPED_TRACE(aspect);
        const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_solo", aspect);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        const QorvTest::SShot& frame = run.Mark("hit");
        const unsigned int width = frame.muShownWidth, height = frame.muHeight;
        EXPECT_EQ(*aspect ? 640u : 854u, width);
        const std::vector<uint8_t> shown = Qorv::Platform::WidenColumns(frame.maRgba, frame.muWidth, height, width);
        // The disc's bounds: the dark pixels joined to one 30 pixels above its
        // centre, 52 frame pixels in from the bottom right corner (the blips
        // inside it are holes; the world's dark pixels are not joined to it).
        const unsigned int cx = (frame.muWidth - 52) * width / frame.muWidth, cy = height - 52;
        const auto disc = [&](unsigned int x, unsigned int y) {
            return x < width && y < height && isDisc(&shown[(size_t(y) * width + x) * 4]);
        };
        unsigned int x0 = width, x1 = 0, y0 = height, y1 = 0;
        std::vector<bool> seen(size_t(width) * height, false);
        std::vector<std::pair<unsigned int, unsigned int>> todo;
        if (disc(cx, cy - 30))
            todo.emplace_back(cx, cy - 30);
        while (!todo.empty())
        {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (!disc(x, y) || seen[size_t(y) * width + x] || x + 60 < cx || x > cx + 60 || y + 60 < cy || y > cy + 60)
                continue;
            seen[size_t(y) * width + x] = true;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        ASSERT_LT(x0, x1) << "no minimap";
        EXPECT_GE(y1 - y0, 70u) << "the whole disc";
        // A blip on the rim may stick out right: the width is twice the left
        // half, up to the middle of the disc's top row.
        unsigned int top0 = width, top1 = 0;
        for (unsigned int x = x0; x <= x1; ++x)
            if (seen[size_t(y0) * width + x])
                top0 = std::min(top0, x), top1 = std::max(top1, x);
        EXPECT_NEAR(double(top0 + top1) - 2.0 * x0, double(y1 - y0), 2.0) << "round";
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
            // A wide screen draws the icon 3/4 as wide.
            if (&weapon == &other)
                EXPECT_GE(n, unsigned(14 * run.Mark(weapon.mark).Squeeze())) << weapon.mark << ": its weapon's icon";
            else
                EXPECT_LT(n, 4u) << weapon.mark << ": " << other.mark << "'s icon";
        }
}

} // namespace
