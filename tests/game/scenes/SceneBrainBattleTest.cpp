// The brain battles (scene "brainbattle", Level2.stream with demo.ini): Z
// held on MogBarrel opens the psychokinesis menu, and letting go on
// transmogrify starts a battle whose three flat magenta targets swarm before
// the barrel in view 0, drawn over the scene (before Zeth chooses the power
// there are none); three shots win it and crush the barrel. Then a battle for
// Dummy1's body: Zeth wears it, walks it off the AI schedule, and leaves it
// before its health runs out. The loop "BrainHum" (880 Hz) sounds from each
// engage to its win, and each kill ticks once ("BrainKill", 3 kHz).
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

const QorvTest::SSceneRun& battleRun()
{
    return QorvTest::SceneRun("brainbattle");
}

TEST(SceneBrainBattle, ZethTransmogrifiesMogBarrelThenWearsAndLeavesDummy1)
{
    const QorvTest::SSceneRun& run = battleRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "Lua: Level2.stream: Zeth faces MogBarrel",
                                              "qorv: scene brainbattle starts",
                                              "Lua: Level2.stream: GBL_PKPickupAttempted MogBarrel",
                                              "Shell: ZethMenus on page pk_object",
                                              "qorv: mark menu",
                                              "Sound: BrainHum pan {0~0.01}",
                                              "BrainBattle: engaged, transmogrify, 3 targets",
                                              "qorv: mark battle",
                                              "Lua: Level2.stream: MogBarrel died, Type_None, MINDBULLETS",
                                              "Lua: Level2.stream: GBL_PKPickupAttempted Dummy1",
                                              "Shell: ZethMenus on page pk_human",
                                              "BrainBattle: engaged, body snatch, 3 targets",
                                              "Lua: Level2.stream: Zeth took over Dummy1",
                                              "qorv: mark walk",
                                              "Lua: Level2.stream: GBL_OnBodySnatchLowHealthWarning",
                                              "Lua: Level2.stream: Zeth left Dummy1",
                                          });
    EXPECT_EQ(6u, QorvTest::CountInLog(run.mLog, "Sound: BrainKill ")) << "a tick for each kill";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_OnBodySnatchLowHealthWarning")) << "warned once";
    EXPECT_EQ(std::string::npos, run.mLog.find("Dummy1 died")) << "left before its health ran out";
}

// The targets' flat (255, 0, 255), lit or not: strong red and blue, next to no green.
bool isTargetMagenta(int r, int g, int b)
{
    return r >= 150 && b >= 150 && g <= 80 && r - g >= 120 && b - g >= 120;
}

TEST(SceneBrainBattle, MidBattleTheTargetsShowMagentaInViewZero)
{
    const QorvTest::SSceneRun& run = battleRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_GT(run.View(0).w, 0u) << run.mLog;
    const QorvTest::SShot& menu = run.Mark("menu");
    const QorvTest::SShot& battle = run.Mark("battle");
    ASSERT_EQ(640u, menu.muWidth);
    ASSERT_EQ(640u, battle.muWidth);
    EXPECT_LT(menu.Count(run.View(0), isTargetMagenta), 20u) << "no targets before the battle";
    EXPECT_GE(run.Mark("engage").Count(run.View(0), isTargetMagenta), 80u) << "the battle's first target";
    // The swarming targets may overlap: at least most of one's worth shows.
    EXPECT_GE(battle.Count(run.View(0), isTargetMagenta), 80u) << "the targets in view 0";
    EXPECT_LT(battle.Count(run.View(1), isTargetMagenta), 20u) << "only player 0 battles";
}

// Both channels' energy of the tone over [from, to) seconds into the capture.
double energy(const SWavData& wav, double from, double to, double hz)
{
    return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), hz);
}

// Mid-battle the prompt "B WIN THE BATTLE", player 0's, shows whole in view
// 0: left of the split line, 158 pixels above the bottom, when the views
// stand side by side (16:9); 136 below the top, above the split line, when
// one stands over the other (4:3). Once the battle is won it goes.
TEST(SceneBrainBattle, TheBattlesPromptStandsInsideViewZero)
{
    const struct
    {
        const char* aspect;
        unsigned int top;
    } shapes[] = {{"", 322}, {"--aspect 4:3", 136}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.aspect);
        const QorvTest::SSceneRun& run = QorvTest::SceneRun("brainbattle", shape.aspect);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        const QorvTest::SShot& shot = run.Mark("battle");
        const QorvTest::SViewRect view = run.View(0);
        ASSERT_LT(shape.top + 16, view.y + view.h);
        const QorvTest::SGlyphSpan prompt = QorvTest::HudGlyphs(shot, 0, shape.top - 2, shot.muWidth, shape.top + 16);
        EXPECT_GE(prompt.count, 100u);
        EXPECT_GE(prompt.x0, view.x + 4);
        EXPECT_LT(prompt.x1 + 4, view.x + view.w) << "inside view 0";
        EXPECT_EQ(0u, QorvTest::HudGlyphs(run.Mark("after"), 0, shape.top - 2, shot.muWidth, shape.top + 16).count)
            << "after the win";
    }
}

// The psychokinesis menu's white labels, drawn without a shadow.
bool isMenuLabelWhite(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 220 && g >= 220 && b >= 220;
}

// The body-snatch menu's lower row: CANCEL ends left of the menu's middle
// and BODY SNATCH starts right of it, with a clear gap wider than a word
// space between them, in the narrow view of the split screen too.
TEST(SceneBrainBattle, TheSnatchMenusLowerLabelsStandApart)
{
    const QorvTest::SSceneRun& scene = QorvTest::SceneRun("brainbattle");
    ASSERT_EQ(0, scene.miStatus) << scene.mLog;
    const QorvTest::SShot& shot = scene.Mark("snatch");
    const QorvTest::SViewRect view = scene.View(0);
    // The row's band, below the pointer's menu and above Zeth's head.
    const unsigned int top = 252;
    const unsigned int bottom = 265;
    unsigned int first = 0;
    unsigned int last = 0;
    unsigned int count = 0;
    unsigned int widest = 0;
    unsigned int gap = 0;
    for (unsigned int x = view.x; x < view.x + view.w; ++x)
    {
        const unsigned int column = shot.Count(x, top, x + 1, bottom, isMenuLabelWhite);
        if (column == 0)
        {
            ++gap;
            continue;
        }
        if (count > 0)
            widest = std::max(widest, gap);
        else
            first = x;
        last = x;
        count += column;
        gap = 0;
    }
    ASSERT_GE(count, 150u) << "CANCEL and BODY SNATCH";
    EXPECT_GE(widest, 10u) << "the labels run together";
    EXPECT_GT(first, view.x + 4);
    EXPECT_LT(last + 4, view.x + view.w) << "inside view 0";
}

// Zeth's violet (the figure's lit side).
bool isZethViolet(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r > g + 12 && b > r;
}

// As the body-snatch battle is won (mark "worn") Zeth still stands in the
// middle of view 0; once it wears Dummy1 (mark "wearing") the view is the
// body's and Zeth's own figure is hidden.
TEST(SceneBrainBattle, WearingDummy1ViewZeroNoLongerShowsZeth)
{
    const QorvTest::SSceneRun& scene = QorvTest::SceneRun("brainbattle");
    ASSERT_EQ(0, scene.miStatus) << scene.mLog;
    const QorvTest::SViewRect view = scene.View(0);
    const QorvTest::SViewRect middle = view.Percent(19, 31, 62, 56);
    EXPECT_GE(scene.Mark("worn").Count(middle, isZethViolet), 1000u);
    EXPECT_LT(scene.Mark("wearing").Count(middle, isZethViolet), 200u);
}

TEST(SceneBrainBattle, TheBrainBattleLoopsFromEachEngageToItsWinWithATickPerKill)
{
    const QorvTest::SSceneRun& run = battleRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    for (const char* mark : {"engage", "won", "snatch", "worn"})
        ASSERT_EQ(1u, run.mMarkFrames.count(mark)) << mark;
    // Z let go on the power engages the battle in the next frame; the third
    // kill wins it. The input presses B ten, twenty and thirty frames after
    // letting go of Z. The mark "engage" comes two frames after Z is let go,
    // once the battle's targets show; "snatch" on the frame Z is let go.
    const double engages[2] = {(run.mMarkFrames.at("engage") - 1) / 30.0, (run.mMarkFrames.at("snatch") + 1) / 30.0};
    const double wins[2] = {(run.mMarkFrames.at("won") + 0) / 30.0, (run.mMarkFrames.at("worn") + 0) / 30.0};
    const double playing = energy(wav, engages[0] + 0.1, engages[0] + 0.25, 880.0);
    ASSERT_GT(playing, 0.0);
    for (int battle = 0; battle < 2; ++battle)
    {
        for (double t = engages[battle] + 0.1; t + 0.1 <= wins[battle] - 0.1; t += 0.1)
            EXPECT_GT(energy(wav, t, t + 0.1, 880.0), 0.2 * playing) << "battling at " << t << " s";
        EXPECT_LT(energy(wav, engages[battle] - 0.4, engages[battle] - 0.2, 880.0), 0.01 * playing) << battle;
        EXPECT_LT(energy(wav, wins[battle] + 0.2, wins[battle] + 0.4, 880.0), 0.02 * playing) << battle;
    }

    // One 3 kHz burst per kill, counted in 10 ms blocks over both battles; the
    // hall's echo a tenth of a second later belongs to its tick (kills come a
    // third of a second apart).
    std::vector<double> ticks;
    const size_t block = wav.muRate / 100;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
        ticks.push_back(WindowedToneEnergy(wav, from, from + block, 3000.0));
    const size_t from = size_t((engages[0] - 0.5) * 100.0), to = size_t((wins[1] + 0.5) * 100.0);
    ASSERT_LT(to, ticks.size());
    const double peak = *std::max_element(ticks.begin() + long(from), ticks.begin() + long(to));
    std::vector<size_t> bursts;
    for (size_t b = from; b < to; ++b)
        if (ticks[b] > 0.1 * peak && (bursts.empty() || b > bursts.back() + 20))
            bursts.push_back(b);
    ASSERT_EQ(6u, bursts.size()) << "a tick for each of the six kills";
    for (size_t k = 0; k < 6; ++k)
    {
        const double kill = (k < 3 ? engages[0] : engages[1]) + double(10 * (k % 3 + 1) - 1) / 30.0;
        EXPECT_NEAR(kill, double(bursts[k]) / 100.0, 0.1) << "kill " << k;
    }
}

struct SEntry
{
    unsigned long frequency = 0, phase = 0;
    unsigned long long lastRan = 0;
};

struct SAgent
{
    SEntry perceive, behaviour;
};

struct SSchedule
{
    unsigned long long poll = 0;
    std::map<std::string, SAgent> agents;
};

// The schedule the run's debug output lists at its end.
SSchedule scheduleAtEnd(const std::string& log)
{
    SSchedule schedule;
    std::smatch match;
    if (std::regex_search(log, match, std::regex("AI: schedule at poll (\\d+)\n")))
        schedule.poll = std::stoull(match[1]);
    const std::regex line("AI: (\\w+): perceive every (\\d+), phase (\\d+), last ran at poll (\\d+); behaviour "
                          "every (\\d+), phase (\\d+), last ran at poll (\\d+)\n");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    {
        SAgent& agent = schedule.agents[(*it)[1]];
        agent.perceive = {std::stoul((*it)[2]), std::stoul((*it)[3]), std::stoull((*it)[4])};
        agent.behaviour = {std::stoul((*it)[5]), std::stoul((*it)[6]), std::stoull((*it)[7])};
    }
    return schedule;
}

// Every third poll, in the polls whose count leaves the phase: the last run
// is one of the last three polls, and the one the phase names.
void expectEveryThirdPoll(const SEntry& entry, unsigned long long poll, const std::string& what)
{
    EXPECT_EQ(3u, entry.frequency) << what;
    EXPECT_LT(entry.phase, 3u) << what;
    EXPECT_GT(entry.lastRan + 3, poll) << what;
    EXPECT_LE(entry.lastRan, poll) << what;
    EXPECT_EQ(entry.phase, entry.lastRan % 3) << what;
}

// The level's humans; each stands from the level's load to the end of the scene.
const std::vector<std::string> kHumans = {"Dummy1", "Dummy2", "Dummy3",   "Dummy4",  "Civ1",
                                          "Civ2",   "Civ3",   "Soldier1", "Soldier2"};

// Each human perceives and acts once in every three polls at a phase of its
// own: the scene cut short mid-battle lists the schedule as it ends.
TEST(SceneBrainBattle, EachHumanPerceivesAndActsInOneOfEveryThreePolls)
{
    ASSERT_EQ(1u, battleRun().mMarkFrames.count("battle"));
    const QorvTest::SProgramRun& run = QorvTest::SceneRun(
        "brainbattle", "--log-level debug --frames " + std::to_string(battleRun().mMarkFrames.at("battle") + 1));
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SSchedule schedule = scheduleAtEnd(run.mLog);
    ASSERT_GT(schedule.poll, 3u) << run.mLog;
    EXPECT_EQ(kHumans.size(), schedule.agents.size()) << run.mLog;
    for (const std::string& human : kHumans)
    {
        const auto found = schedule.agents.find(human);
        ASSERT_NE(schedule.agents.end(), found) << human << " is on the schedule\n" << run.mLog;
        expectEveryThirdPoll(found->second.perceive, schedule.poll, human + " perceives");
        expectEveryThirdPoll(found->second.behaviour, schedule.poll, human + " acts");
    }
}

// The body Zeth wears is off the schedule while it wears it: the scene cut
// short mid-walk.
TEST(SceneBrainBattle, TheBodyZethWearsIsOffTheScheduleTheOthersStayOn)
{
    ASSERT_EQ(1u, battleRun().mMarkFrames.count("walk"));
    const QorvTest::SProgramRun& run = QorvTest::SceneRun(
        "brainbattle", "--log-level debug --frames " + std::to_string(battleRun().mMarkFrames.at("walk") + 1));
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_NE(std::string::npos, run.mLog.find("Lua: Level2.stream: Zeth took over Dummy1\n")) << run.mLog;
    ASSERT_EQ(std::string::npos, run.mLog.find("Zeth left Dummy1")) << "still worn";
    const SSchedule schedule = scheduleAtEnd(run.mLog);
    ASSERT_GT(schedule.poll, 3u) << run.mLog;
    EXPECT_EQ(0u, schedule.agents.count("Dummy1")) << run.mLog;
    EXPECT_EQ(kHumans.size() - 1, schedule.agents.size()) << run.mLog;
    for (const std::string& human : kHumans)
        if (human != "Dummy1")
        {
            const auto found = schedule.agents.find(human);
            ASSERT_NE(schedule.agents.end(), found) << human << "\n" << run.mLog;
            expectEveryThirdPoll(found->second.perceive, schedule.poll, human + " perceives");
            expectEveryThirdPoll(found->second.behaviour, schedule.poll, human + " acts");
        }
}

} // namespace
