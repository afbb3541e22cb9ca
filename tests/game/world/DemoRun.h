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
// The front end's frames: after the start-up level the demo waits on its menu
// for the attract timer, and the second level loads this many frames later
// than it would without a front end.
constexpr long kMenuFrames = 91;
// What comes before the second level: it loads at frame 22 + kLeadInFrames,
// and a run that looks at it at a moment of its story is this much longer
// than that moment's frame counted from 22.
constexpr long kLeadInFrames = kSubtitleFrames + kMenuFrames;
// Zeth has landed from its flight (at frame 626) and stands on the Coin's
// spot, view 0 still behind it, before it takes its disintegrator and turns
// to TargetBarrel.
constexpr long kLandedFrames = 447 + kLeadInFrames;
// Zeth has fired its three shots at TargetBarrel, view 0 still turned to it
// (the Tower's rubble and the broken barrel in sight), just before it turns
// to PKCrate.
constexpr long kFiredFrames = 589 + kLeadInFrames;
// Mid-carry: PKCrate hovers before Zeth over the slam ring.
constexpr long kPKCarryFrames = 743 + kLeadInFrames;
// PKCrate, thrown, has come to rest, view 0 still turned to it, just before
// Zeth takes its zapper and turns to the zap line.
constexpr long kThrownFrames = 792 + kLeadInFrames;
// Mid-zap: the zapper's arc runs from Zeth along Zap1 to Zap3, none of them dead yet.
constexpr long kZapFrames = 938 + kLeadInFrames;

// The solo run (data/demo_solo.input, front end Solo): Zeth has summoned the
// saucer, flown in, abducted with its ray, burnt, zapped and blasted the
// level's targets with the saucer's weapons and flown out, summoned the mech,
// climbed into it and burnt Heat1 with its heat beam.
constexpr long kSoloFrames = 1480;
// The weapons at StageB: Zeth has blown up Ion1 and Ion2 with its ion bolt and
// holds its ball lightning, none out yet; then mid-zap, the ball's magenta
// arcs on Dummy2 (still alive) and Ball1.
constexpr long kBallFiredFrames = 1813 + kLeadInFrames;
constexpr long kBallZapFrames = 1848 + kLeadInFrames;
// Stage C: the script puts Zeth by the west wall, where Tank1 and Launcher1
// open fire (level time 73.2 s).
constexpr long kStageCFrames = 2218 + kLeadInFrames;
// Tank1's first shell in flight, its landing marked before Zeth in view 0.
constexpr long kShellFlightFrames = 2284 + kLeadInFrames;
// The brain battle: the psychokinesis menu open beside MogBarrel, just
// before Zeth lets go of Z on transmogrify.
constexpr long kBrainBattleMenuFrames = 1188 + kLeadInFrames;
// Mid-battle: the three magenta targets swarm before MogBarrel, none shot yet.
constexpr long kBrainBattleFrames = 1200 + kLeadInFrames;
// Zeth2 has died and view 1 is black in the respawn fade.
constexpr long kRespawnFadeFrames = 913 + kLeadInFrames;
// The two players' mission at the square, ClearTheSquare: the heat's drop
// after the fight is heard in this frame and the script starts the mission
// (Zeth has walked out of the civilians' sight). Every frame of the mission
// leg counts from here, so the leg moves with this one number.
constexpr long kMissionStartFrames = 3031 + kLeadInFrames;
// The open world's story to the square's calm, for the tests of what
// happens before the mission: the run ends two frames before the heat's drop,
// whose mission start pauses every sound; the other ends 12 frames after it
// (the fade to black under way), the heat's drop heard and logged.
constexpr long kOpenWorldFrames = kMissionStartFrames - 2;
constexpr long kSquareCalmFrames = kMissionStartFrames + 12;
// The start window is up (from about kMissionStartFrames + 14, after the
// 0.5 s fade to black and the reload) and holds play until B skips it at
// kMissionStartFrames + 62; here it has stood a second.
constexpr long kMissionStartWindowFrames = kMissionStartFrames + 44;
// A second after the objectives' display (the start window faded about
// kMissionStartFrames + 72): the guards stand at the square under their
// beacons, the mission-only GuardFlag beyond them.
constexpr long kMissionObjectivesFrames = kMissionStartFrames + 104;
// B from kMissionStartFrames + 197 zaps Soldier2 and then Soldier1; the
// mission completes and its success window comes up (about + 208), holding
// play until B skips it at + 254; here it has faded in.
constexpr long kMissionSuccessWindowFrames = kMissionStartFrames + 240;
// Back in the open world after the mission (about kMissionStartFrames + 256)
// the plaza south-west of TargetBarrel wakes: its locals stroll, chat and
// take the Bench; 45 s later TargetBarrel blows up and sends them running,
// and 2 s after their flight they report how far they got.
constexpr long kPlazaFrames = kMissionStartFrames + 1800;
// The long run: the whole story of the second level after the front end,
// to past the mission at the square and the plaza's locals after it.
constexpr long kReadmeFrames = kPlazaFrames;
// The solo run's abduction ray, view 0 looking down on AbBarrel: Z is held
// from frame 470 and the ray offers AbBarrel, its with-target reticule on the
// ground below the saucer, just before A picks it up (let go at 492); then
// mid-carry, the orange tether from the saucer to the barrel, before B drains
// it from frame 530.
constexpr long kSoloRayOnFrames = 468;
constexpr long kSoloReticuleFrames = 488;
constexpr long kSoloTetherFrames = 520;

// The ball lightning's first zap on Dummy2 (B at frame 2000, the ball reaching
// it ten frames later): Dummy2 takes its first damage in the run's last tick.
constexpr long kBallFirstZapFrames = 1828 + kLeadInFrames;
// The AI schedule: mid-walk in Dummy1's body, Zeth wearing it (it took it
// over at frame 1485 and leaves at 1583).
constexpr long kBodySnatchWalkFrames = 1358 + kLeadInFrames;

// The solo run's saucer weapons, view 0 looking from the side: the death ray
// burns Ray1 (B held from frame 850 to 900), its red beam from the saucer to
// the barrel; then the electro cone's first strike (B held from 950, the first
// strike near frame 960, its zap shown for 0.2 s), its yellow zap from the
// saucer's rim to a Cone prop. The later strikes wait jittered intervals that
// the run's random draws give, so the picture is of the first.
constexpr long kSoloDeathRayFrames = 870;
constexpr long kSoloConeZapFrames = 963;

// The square's people come alive: the script puts Zeth by the square at frame
// 2904, where he stops; 3 s later a civilian has run from him and the
// soldiers stand to fire at him, view 0 looking past him at them.
constexpr long kSquareStopFrames = 2722 + kLeadInFrames;
// Two frames on, every one of them has noticed him and none has moved yet.
constexpr long kSquareNoticedFrames = 2724 + kLeadInFrames;
constexpr long kSquareFledFrames = 2812 + kLeadInFrames;

// The square's waypoints: a second into the level Soldier2 sets off over
// "SquareNav" to WP_Well, which it has just reached here (WP_Square, back by
// its post, follows long before Zeth comes).
constexpr long kSoldier2AtTheWellFrames = 160 + kLeadInFrames;

// The solo story's mission: climbing into the mech (about frame 1407)
// completes it, and its success window comes up at once, holding play until
// B skips it at frame 1417. Here it is up, faded in over the dark panel.
constexpr long kSoloSuccessWindowFrames = 1414;

// The fight at the square: the soldiers fire their first shots in the frames
// after this one (about 2958 and 2962), then their second ones about 1.8 s
// later, each after "Time Between Shots" 1.5 and its aim.
constexpr long kSquareFirstShotFrames = 2766 + kLeadInFrames;
// Mid-fight: the first pink bolt flies from the soldiers at Zeth.
constexpr long kSquareBoltFrames = 2786 + kLeadInFrames;
// It has struck him (by frame 2972): his shield flashes.
constexpr long kSquareStrikeFrames = 2790 + kLeadInFrames;
// Zeth holds the zapper (1 pressed twice from frame 2970), the pointer on
// Soldier2, and B from frame 3025 zaps it (dead in frame 3032) and then
// Soldier1 (3038); both have died by here, as B is let go.
constexpr long kSquareSoldiersDownFrames = 2858 + kLeadInFrames;
// The reinforcements fight on: B from frame 3045 zaps the one right of the
// square's middle, Zeth walks north until the other's line is clear of the
// civilians, and B from frame 3115 zaps it; both have died by here, as B is
// let go.
constexpr long kSquareReinforcementsDownFrames = 2942 + kLeadInFrames;

// At most 0.5 % of the pixels (a channel off by more than 24) may differ from
// the reference picture in tests/game/world/images/. A missing reference, or
// any with QORV_UPDATE_REFERENCE_IMAGES set, is written and the test fails
// until it has been looked at.
void ExpectLikeReference(const char* name, const SShot& shot);

// The demo's scripted input, data/demo.input: both remotes' pointers valid at
// the screen centre, remote 1 connected with its stick unit as the second
// level loads.
std::string DemoInputPath();
// The solo run's scripted input, data/demo_solo.input.
std::string DemoSoloInputPath();
// What the second level's script lines begin with.
inline const std::string kLevelLine = "Lua: Level2.stream: ";

// The program options of the solo run.
std::string DemoSoloOptions();

// `qorv --headless --frames N --screenshot shot.png --wav capture.wav` on the
// demo disc, with any further options; it plays the demo's scripted input
// unless the options name an input file of their own, and runs on the demo
// disc unless they name a disc ("--disc"). A stop declared for
// these options comes from their shared run (log, picture, sound and saves
// as a run of its own would leave them; the status is the shared run's); any
// other length is a run of its own.
const SDemoRun& DemoRun(long frames, const std::string& options = "");

// Declares, at file scope, lengths that tests of the file ask DemoRun for
// with these options: QORV_DEMO_STOPS("", kFiredFrames, kZapFrames).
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

// The indented lines data/scenes/README.md shows under its headless command for a run of
// that many frames with that input file (as "data/demo.input").
std::vector<std::string> ReadmeRunLines(long frames, const std::string& input);

// A pixel of the text windows' white glyphs (the panel and the sky stay below).
inline bool IsWhiteGlyph(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 200 && g >= 200 && b >= 200;
}

} // namespace QorvTest
