#pragma once
// The weapon rings' entries as a player tells them apart: each entry draws its
// weapon's icon, a dark disc with a rim and a pictogram in the weapon's own
// colour (tools/scripts/weapon_icons.py). A locked entry is drawn grey and
// faint, so its colour does not show.
#include "tests/game/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace QorvTest {

struct SRingIcon
{
    const char* mpName;
    int miX, miY;     // the entry's centre in the 640 x 480 menu
    uint8_t maRgb[3]; // its icon's colour
    bool mbLocked;    // drawn faint: none of its colour shows
};

// The three rings round the menu's centre (320, 240), entry 1 on top and the
// rest clockwise, each weapon's icon colour; the alien's shrink ray is locked
// in the one-player demo.
inline std::vector<SRingIcon> AlienRingIcons()
{
    return {{"zapper", 320, 150, {80, 220, 255}, false},         {"disintegrator", 390, 184, {255, 70, 60}, false},
            {"deep probe", 408, 260, {255, 120, 200}, false},    {"ion mine", 359, 321, {255, 150, 40}, false},
            {"shrink ray", 281, 321, {255, 235, 70}, true},      {"zombie gun", 232, 260, {90, 220, 90}, false},
            {"ball lightning", 250, 184, {170, 190, 255}, false}};
}

inline std::vector<SRingIcon> SaucerRingIcons()
{
    return {{"death ray", 320, 160, {255, 60, 60}, false},
            {"sonic boom", 396, 215, {90, 170, 255}, false},
            {"phase splitter", 367, 305, {210, 120, 255}, false},
            {"electro cone", 273, 305, {255, 235, 70}, false},
            {"abduction ray", 244, 215, {120, 255, 170}, false}};
}

inline std::vector<SRingIcon> MechRingIcons()
{
    return {{"belch", 320, 170, {255, 140, 40}, false},
            {"heat beam", 381, 275, {255, 60, 40}, false},
            {"wind breaker", 259, 275, {140, 230, 220}, false}};
}

// The current entry's name, in white across the ring's centre.
inline unsigned int RingNameWhite(const SShot& shot, const SViewRect& view)
{
    SViewRect line = view;
    line.x = view.x + view.w * 240 / 640;
    line.w = view.w * 160 / 640;
    line.y = view.y + view.h * 226 / 480;
    line.h = view.h * 28 / 480;
    return shot.Count(line, [](uint8_t r, uint8_t g, uint8_t b) { return r >= 230 && g >= 230 && b >= 230; });
}

// The 40 x 40 box round an entry drawn at (x, y) of the menu, in the view.
inline SViewRect RingEntryBox(const SShot& shot, const SViewRect& view, int x, int y)
{
    return shot.MenuBox(view, x, y, 40, 40);
}

// Pixels of the icon's colour (each channel within 40) on the icon's disc,
// the circle the box centres: the world behind the box's corners (a saucer's
// blue rim, the sky) is no entry's.
inline unsigned int RingIconColourIn(const SShot& shot, const SViewRect& box, const uint8_t rgb[3])
{
    // The disc is narrowed across as the box is, and kept inside the icon's
    // outer edge, which a narrowed picture blends with the world behind.
    const float cx = float(box.x) + 0.5f * float(box.w), cy = float(box.y) + 0.5f * float(box.h);
    const float rx = float(box.w) * 14.5f / 40.0f, ry = float(box.h) * 14.5f / 40.0f;
    unsigned int n = 0;
    for (unsigned int y = box.y; y < box.y + box.h && y < shot.muHeight; ++y)
        for (unsigned int x = box.x; x < box.x + box.w && x < shot.muWidth; ++x)
        {
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy > 1.0f)
                continue;
            const uint8_t* p = shot.Pixel(x, y);
            n += std::abs(p[0] - rgb[0]) <= 40 && std::abs(p[1] - rgb[1]) <= 40 && std::abs(p[2] - rgb[2]) <= 40;
        }
    return n;
}

// Every open entry shows its own icon's colour, and far more of it than any
// other entry does; a locked entry shows none of its colour.
inline void ExpectDistinctRingIcons(const SShot& shot, const SViewRect& view, const std::vector<SRingIcon>& icons)
{
    for (const SRingIcon& icon : icons)
    {
        const unsigned int own = RingIconColourIn(shot, RingEntryBox(shot, view, icon.miX, icon.miY), icon.maRgb);
        if (icon.mbLocked)
        {
            EXPECT_LT(own, 15u) << icon.mpName << " is drawn locked";
            continue;
        }
        EXPECT_GE(own, unsigned(100 * shot.Squeeze())) << icon.mpName << "'s icon";
        for (const SRingIcon& other : icons)
        {
            if (&other == &icon)
                continue;
            EXPECT_LT(RingIconColourIn(shot, RingEntryBox(shot, view, other.miX, other.miY), icon.maRgb), own / 4)
                << icon.mpName << "'s colour in " << other.mpName << "'s entry";
        }
    }
}

} // namespace QorvTest
