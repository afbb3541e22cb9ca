#pragma once
// The long headless run of the demo disc, as the demo tests look at it:
// its debug output, the last frame and the sound capture. The lengths the
// tests look at with one set of options (their stops, declared with
// QORV_DEMO_STOPS) come from one run of the program to the longest of them,
// the others taken on the way as checkpoints; that run is made once per build
// of the program and disc, and shared by every test, in every test process,
// that asks for one of its stops.
#include "tests/game/ProgramRun.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace QorvTest {

// The run's picture, log, sound and saves (ProgramRun.h).
using SDemoRun = SProgramRun;

// The start-up level's subtitles: its two conversation lines show for a
// second and a half each, and everything after them comes this many frames
// later than it would if they flashed by. Line 1 shows from about frame 5 to
// frame 50.
constexpr long kSubtitleFrames = 91;
// The five boot movies after the subtitles, played through (7 s, nothing
// pressed), before the front end.
constexpr long kBootMovieFrames = 210;
// The front end's frames: after the start-up level the demo waits on its menu
// for the attract timer, and the second level loads this many frames later
// than it would without a front end.
constexpr long kMenuFrames = 91;
// What comes before the second level: it loads at frame 22 + kLeadInFrames,
// and a run that looks at it at a moment of its story is this much longer
// than that moment's frame counted from 22.
constexpr long kLeadInFrames = kSubtitleFrames + kBootMovieFrames + kMenuFrames;

// At most 0.5 % of the pixels (a channel off by more than 24) may differ from
// the reference picture in tests/game/world/images/. A missing reference, or
// any with QORV_UPDATE_REFERENCE_IMAGES set, is written and the test fails
// until it has been looked at.
void ExpectLikeReference(const char* name, const SShot& shot);

// The demo's scripted input, data/demo.input: both remotes' pointers valid at
// the screen centre, remote 1 connected with its stick unit as the second
// level loads.
std::string DemoInputPath();

// `qorv --headless --frames N --screenshot shot.png --wav capture.wav` on the
// demo disc, with any further options; it plays the demo's scripted input
// unless the options name an input file of their own, and runs on the demo
// disc unless they name a disc ("--disc"). A stop declared for
// these options comes from their shared run (log, picture, sound and saves
// as a run of its own would leave them; the status is the shared run's); any
// other length is a run of its own.
const SDemoRun& DemoRun(long frames, const std::string& options = "");

// Declares, at file scope, lengths that tests of the file ask DemoRun for
// with these options: QORV_DEMO_STOPS("", kLeadInFrames + 120).
#define QORV_DEMO_STOPS(options, ...) QORV_DEMO_STOPS_COUNTED(__COUNTER__, options, __VA_ARGS__)
#define QORV_DEMO_STOPS_COUNTED(n, options, ...) QORV_DEMO_STOPS_NAMED(n, options, __VA_ARGS__)
#define QORV_DEMO_STOPS_NAMED(n, options, ...)                                                                         \
    [[maybe_unused]] static const bool sbDemoStops##n = ::QorvTest::RegisterDemoStops(options, {__VA_ARGS__})
bool RegisterDemoStops(const std::string& options, std::initializer_list<long> stops);

// The stop `frames` of a run with these options to the last of `stops`
// (ascending, `frames` among them), the others taken as checkpoints; shared
// through the cache like DemoRun's, not kept in the process. A single stop is
// a run of its own.
SDemoRun DemoRunAmong(long frames, const std::string& options, const std::vector<long>& stops);

} // namespace QorvTest
