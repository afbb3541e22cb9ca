#pragma once
// A scene of the demo disc as its tests look at it: `qorv --headless --scene
// NAME` with its screenshot, its marks' pictures, its sound capture (which
// starts at the scene's start) and its saves. Each scene runs once per build
// of the program, the disc and the scene's input file, shared by every test
// and test process that asks for it (ProgramRun.h).
//
// A scene's suite is named Scene<Story> and runs in the release-tests preset
// only, with the demo's (tests/game/CMakeLists.txt, demo_suites).
#include "tests/game/ProgramRun.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QorvTest {

struct SSceneRun : SProgramRun // the last frame shown and the whole run's log, sound and saves
{
    std::map<std::string, SShot> mMarks;     // each mark's picture, by name
    std::map<std::string, long> mMarkFrames; // each mark's frame, counted from the scene's start

    // The mark's picture; fails the test (and gives an empty one) when the run has none.
    const SShot& Mark(const std::string& name) const;
};

// The scene's shared run, logged at the debug level (each sound's "pan" line
// as it starts, the run-end listing); with options, a shared run of its own
// with them appended to the command ("--frames 120": the listing of the
// scene's first 120 frames, which ends with where every actor stands and what
// it attends to).
const SSceneRun& SceneRun(const std::string& name, const std::string& options = "");
// A run of its own, made afresh and kept nowhere (to compare two runs), with
// options appended to the command.
SSceneRun SceneRunUncached(const std::string& name, const std::string& options = "");

// Like ExpectInOrder, but a line may hold numbers written "{value~tolerance}"
// ("Zeth flew {4~1} m high"), each matching a number of the log's line within
// the tolerance; the rest of the line must match exactly.
void ExpectInOrderNear(const std::string& log, const std::vector<std::string>& lines);

// The capture between two marks (a mark at frame F is F/30 s into it, to
// within one of the mixer's 3 ms frames): what
// the scene played from the first to the second. Fails the test when either
// mark is unknown or the capture is shorter.
SWavData WavBetweenMarks(const SSceneRun& run, const std::string& from, const std::string& to);

// The white glyphs of HUD text (each pixel over its dark drop shadow one
// pixel down and right, which clouds and lights lack) in [x0, x1) x [y0, y1):
// how many pixels, and the first and last of their columns.
struct SGlyphSpan
{
    unsigned int count = 0;
    unsigned int x0 = ~0u, x1 = 0;
};
SGlyphSpan HudGlyphs(const SShot& shot, unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1);

// The picture's rectangle `area` (inside it) as a picture of its own: a mark's
// subject compared with its reference clear of what else moves in the frame.
SShot Crop(const SShot& shot, const SViewRect& area);

// Where the menus' 640 x 480 page stands in the picture: a menu's rows are
// looked for by their place on it (MenuPage(shot).Percent(...)).
SViewRect MenuPage(const SShot& shot);

// Text and highlight colours of the menus: white glyphs; the headings' and
// the title's amber; the lit row's blue.
bool IsMenuWhite(uint8_t r, uint8_t g, uint8_t b);
bool IsMenuAmber(uint8_t r, uint8_t g, uint8_t b);
bool IsMenuRowBlue(uint8_t r, uint8_t g, uint8_t b);
// The road's asphalt, and the traffic light's lit lamps (bright red, bright green).
bool IsAsphalt(uint8_t r, uint8_t g, uint8_t b);
bool IsLampRed(uint8_t r, uint8_t g, uint8_t b);
bool IsLampGreen(uint8_t r, uint8_t g, uint8_t b);
// The front end's scroll bar: its amber thumb over its slate track, in the
// bar's column of the page.
bool IsScrollTrackSlate(uint8_t r, uint8_t g, uint8_t b);
SViewRect ScrollBarColumn(const SShot& shot);

} // namespace QorvTest
