// The two players' mission at the square (scene "square_mission", Level2.stream
// with demo.ini): the script starts ClearTheSquare as the calm square does,
// which reloads the placed objects; its host script sets the square up again
// and shows the start window, which holds play over its dark panel until B
// skips it; the guards stand with the mission-only GuardFlag beyond them, the
// objectives show with a chime, a blue beacon floats over each guard, and
// zapping both guards completes the mission: its success window reads the
// title alone, the objective's announcement whole above it in the band the
// objectives showed in, and play goes back to the open world, the flag gone.
// Two players start no story mission.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using QorvTest::SShot;
using QorvTest::SSceneRun;

const std::string kMissionLevel = "Lua: Level2.stream: ";
const std::string kMission = "Lua: ClearTheSquare: ";

// A pixel of the text windows' white glyphs (the panel and the sky stay below).
bool isWhiteGlyph(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 200 && g >= 200 && b >= 200;
}

const SSceneRun& squareMission()
{
    return QorvTest::SceneRun("square_mission");
}

TEST(SceneSquareMission, TheMissionStartsTheGuardsFallAndPlayReturnsToTheOpenWorld)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The manager logs the completion and the report comes up before the end
    // scripts hear of it.
    QorvTest::ExpectInOrder(
        run.mLog,
        {kMissionLevel + "starting ClearTheSquare", "qorv: scene square_mission starts",
         "SpriteBank: MissionPanel, 1 definitions, 1 texture", "Missions: ClearTheSquare started (two-player 0)",
         kMissionLevel + "Zeth by the square", "MissionReport: start window up", kMission + "host script loaded",
         kMissionLevel + "ClearTheSquare runs", "Game: level \"Level2.stream\" loaded (instance reload)",
         kMission + "start window done", kMission + "OnMissionState_guards", kMission + "story false, side false",
         kMission + "120 s mission timer started", kMissionLevel + "the players are seen", kMissionLevel + "Soldier1 fights",
         kMission + "Soldier2 below 15", kMission + "Soldier2 down", kMission + "Soldier1 below 15",
         kMission + "Soldier1 down", kMission + "objective 0 complete", kMission + "objective 0 complete true",
         "MissionReport: success window up", "Missions: ClearTheSquare complete",
         kMission + "HOST_EndCurrentMission complete", kMission + "CLIENT_EndCurrentMission complete",
         kMissionLevel + "back in the open world", kMissionLevel + "heat down to 0"});
    // Once, and the timer went with the mission.
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "starting ClearTheSquare"));
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Missions: ClearTheSquare started"));
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "back in the open world"));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "out of time"));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Missions: the current mission is to fail"));
    // Story missions take one player: only the script's two-player mission starts.
    EXPECT_EQ(std::string::npos, run.mLog.find("Missions: SoloStory")) << run.mLog;
}

bool isPanelDark(const uint8_t* p)
{
    return std::max({p[0], p[1], p[2]}) < 90;
}

TEST(SceneSquareMission, TheStartWindowHoldsPlayOverItsPanelInBothViews)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"MissionReport: start window up", "qorv: mark window", "qorv: mark still",
                                       kMission + "start window done"});
    const SShot& up = run.Mark("window");
    const SShot& later = run.Mark("still");
    ASSERT_EQ(up.maRgba.size(), later.maRgba.size());
    // Nothing moves under the window: the game clock stands still. The
    // level's fade-in still brightens everything a little, and the flames'
    // effects flicker on the render clock: only changes beyond both count.
    unsigned int moved = 0;
    for (size_t i = 0; i < up.maRgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(up.maRgba[i + c]) - int(later.maRgba[i + c])) > 24)
            {
                ++moved;
                break;
            }
    EXPECT_LT(moved, up.muWidth * up.muHeight / 50) << "the scene moved under the start window";
    // The dark panel covers the sky of both views (the sky is bright open world).
    for (unsigned int view = 0; view < 2; ++view)
    {
        const QorvTest::SViewRect area = run.View(view);
        ASSERT_GT(area.w, 0u);
        const unsigned int sky = up.Count(area.x, 0, area.x + area.w, 60, [](uint8_t r, uint8_t g, uint8_t b) {
            const uint8_t p[3] = {r, g, b};
            return isPanelDark(p);
        });
        EXPECT_GT(sky, area.w * 60 * 9 / 10) << "view " << view;
        // Below the panel each view looks at its own alien from behind, its
        // violet darkened by the window's fade: the reload's start window
        // comes before any tick could place the aliens' cameras.
        const unsigned int middle = area.x + area.w / 2;
        const unsigned int alien = up.Count(middle - 70, 300, middle + 70, 380, [](uint8_t r, uint8_t g, uint8_t b) {
            return b >= 30 && b <= 80 && b + 4 >= 2 * g && b >= r + 15 && r <= 80 && g <= 80;
        });
        EXPECT_GT(alien, 500u) << "view " << view << "'s alien under the window";
    }
}

// GuardFlag's banner, green (0, 200, 60) in light or shade.
bool isBannerGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return r <= 10 && g >= 40 && g >= 2 * b && b >= 10;
}

TEST(SceneSquareMission, TheObjectivesShowAndTheFlagStandsBeyondTheSquareAndGoesWithTheMission)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kMission + "start window done", "qorv: mark objectives",
                                       kMissionLevel + "back in the open world", "qorv: mark after"});
    const QorvTest::SViewRect view0 = run.View(0);
    EXPECT_GT(run.Mark("objectives").Count(view0, isBannerGreen), 20u) << "GuardFlag stands in view 0";
    EXPECT_EQ(0u, run.Mark("after").Count(view0, isBannerGreen)) << "GuardFlag stays with the mission";
    // The objective's announcement has gone with its frame's blue from the
    // middle of the screen, where it stood over Zeth.
    const auto frameBlue = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 150 && r < 90 && g < 110 && b > r + 100; };
    EXPECT_LT(run.Mark("after").Count(150, 280, 490, 380, frameBlue), 50u) << "the announcement's frame";
}

// The beacons' deep blue (30, 60, 255) in light or shade: blue well over
// green and red. The mission window's border (40, 60, 200) passes too, as
// one large frame.
bool isBeaconBlue(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 50 && 3 * g < b && 3 * r < b;
}

struct SBlob
{
    unsigned int pixels = 0, x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0;
};

// The 4-connected areas of beacon blue in the rectangle.
std::vector<SBlob> beaconBlobs(const SShot& run, const QorvTest::SViewRect& area)
{
    std::vector<SBlob> blobs;
    std::vector<bool> seen(size_t(run.muWidth) * run.muHeight, false);
    auto blue = [&](unsigned int x, unsigned int y) {
        const uint8_t* p = run.Pixel(x, y);
        return area.Contains(x, y) && isBeaconBlue(p[0], p[1], p[2]);
    };
    for (unsigned int y = area.y; y < area.y + area.h && y < run.muHeight; ++y)
        for (unsigned int x = area.x; x < area.x + area.w && x < run.muWidth; ++x)
        {
            if (seen[size_t(y) * run.muWidth + x] || !blue(x, y))
                continue;
            SBlob blob;
            std::vector<std::pair<unsigned int, unsigned int>> open{{x, y}};
            seen[size_t(y) * run.muWidth + x] = true;
            while (!open.empty())
            {
                const auto [px, py] = open.back();
                open.pop_back();
                ++blob.pixels;
                blob.x0 = std::min(blob.x0, px);
                blob.y0 = std::min(blob.y0, py);
                blob.x1 = std::max(blob.x1, px);
                blob.y1 = std::max(blob.y1, py);
                const std::pair<unsigned int, unsigned int> next[] = {
                    {px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (const auto& [nx, ny] : next)
                    if (nx < run.muWidth && ny < run.muHeight && !seen[size_t(ny) * run.muWidth + nx] && blue(nx, ny))
                    {
                        seen[size_t(ny) * run.muWidth + nx] = true;
                        open.push_back({nx, ny});
                    }
            }
            blobs.push_back(blob);
        }
    return blobs;
}

// The window's text is logged at debug level as the run ends.
TEST(SceneSquareMission, ASecondAfterTheDisplayTheWindowHoldsTheDescriptionTheObjectiveAndBothGuards)
{
    const SSceneRun& run = QorvTest::SceneRun("square_mission", "--log-level debug --frames 104");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_NE(std::string::npos,
              run.mLog.find("Objectives: \"TextWindow_MissionTexts\" shows \"Two soldiers guard the square. Zap them "
                            "both.\\n\\nDown the square's guards\\n\\tThe first soldier\\n\\tThe second soldier\\n\"\n"))
        << run.mLog;
}

// The objectives' panel is a band across the top of both views, under the
// HUD's top rows: the guards and the players below it stay in sight. Its
// frame's top and bottom edges are rows of its border blue across each view.
TEST(SceneSquareMission, TheObjectivesStandInABandOverTheSquareClearOfTheAction)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shot = run.Mark("objectives");
    const auto border = [](uint8_t r, uint8_t g, uint8_t b) {
        return std::abs(r - 40) <= 24 && std::abs(g - 60) <= 24 && std::abs(b - 200) <= 30;
    };
    for (int i = 0; i < 2; ++i)
    {
        const QorvTest::SViewRect view = run.View(i);
        std::vector<unsigned int> edges;
        for (unsigned int y = view.y; y < view.y + view.h; ++y)
            if (shot.Count(QorvTest::SViewRect{view.x, y, view.w, 1}, border) >=
                unsigned(float(view.w) * 0.75f * shot.Squeeze())) // narrower on a wide screen
                edges.push_back(y);
        ASSERT_FALSE(edges.empty()) << "view " << i << ": no panel";
        EXPECT_GE(edges.front(), view.y + view.h * 12 / 100) << "view " << i << ": under the HUD's top rows";
        EXPECT_LT(edges.back(), view.y + view.h * 38 / 100) << "view " << i << ": above the guards";
    }
}

TEST(SceneSquareMission, ASecondAfterTheDisplayEachGuardWearsItsBeacon)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Each guard's whole diamond floats clear of it, taller than wide; a
    // beacon left inside its guard shows at most a scrap of blue at the waist.
    unsigned int diamonds = 0;
    std::string seen;
    for (const SBlob& blob : beaconBlobs(run.Mark("objectives"), run.View(0)))
    {
        const unsigned int w = blob.x1 - blob.x0 + 1, h = blob.y1 - blob.y0 + 1;
        seen += " " + std::to_string(blob.pixels) + "px " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                std::to_string(blob.x0) + "," + std::to_string(blob.y0);
        diamonds += blob.pixels >= 40 && blob.pixels <= 1000 && h * 10 >= w * 14 ? 1 : 0;
    }
    EXPECT_EQ(2u, diamonds) << "beacon-blue areas in view 0:" << seen;
}

TEST(SceneSquareMission, TheMissionChimesOnce)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // One chime (4.5 kHz) in the mission: the objectives' display.
    const SWavData& wav = run.mWav;
    ASSERT_GT(wav.muRate, 0u);
    const size_t block = wav.muRate / 20;
    std::vector<double> energies;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
        energies.push_back(WindowedToneEnergy(wav, from, from + block, 4500.0));
    ASSERT_FALSE(energies.empty());
    const double peak = *std::max_element(energies.begin(), energies.end());
    ASSERT_GT(peak, 1e-4) << "no chime";
    unsigned int onsets = 0;
    bool sounding = false;
    for (double energy : energies)
    {
        const bool loud = energy > 0.1 * peak;
        onsets += loud && !sounding ? 1 : 0;
        sounding = loud;
    }
    EXPECT_EQ(1u, onsets);
}

TEST(SceneSquareMission, TheSuccessWindowReadsTheTitleAlone)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"MissionReport: success window up", "qorv: mark success"});
    const SShot& window = run.Mark("success");
    // The title's one line of white glyphs, centred in its window, below the
    // announcement over it.
    std::vector<bool> rows(275, false);
    unsigned int x0 = window.muWidth, x1 = 0;
    for (unsigned int y = window.muHeight * 40 / 100; y < rows.size(); ++y)
        for (unsigned int x = 0; x < window.muWidth; ++x)
        {
            const uint8_t* p = window.Pixel(x, y);
            if (!isWhiteGlyph(p[0], p[1], p[2]))
                continue;
            rows[y] = true;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
    unsigned int lines = 0;
    for (unsigned int y = 0; y < rows.size(); ++y)
        lines += rows[y] && (y == 0 || !rows[y - 1]) ? 1 : 0;
    EXPECT_EQ(1u, lines);
    EXPECT_NEAR(320.0, (x0 + x1) / 2.0, 8.0);
}

// Over the success window, the objective's announcement ("Objective
// complete: ...") stands whole in its frame in the band of the objectives
// (from row 68), clear of the title's window (from row 215): its frame's top
// and bottom edges, rows of its border blue across the window's width, both
// between those.
TEST(SceneSquareMission, TheAnnouncementStandsWholeAboveTheTitle)
{
    const SSceneRun& run = squareMission();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shot = run.Mark("success");
    ASSERT_EQ(480u, shot.muHeight);
    const auto border = [](uint8_t r, uint8_t g, uint8_t b) {
        return std::abs(r - 40) <= 24 && std::abs(g - 60) <= 24 && std::abs(b - 200) <= 30;
    };
    std::vector<unsigned int> edges; // the rows of a horizontal edge, above the title's window
    for (unsigned int y = 0; y < 210; ++y)
        if (shot.Count(150, y, 490, y + 1, border) >= unsigned(300 * shot.Squeeze())) // narrower on a wide screen
            edges.push_back(y);
    ASSERT_FALSE(edges.empty()) << "no announcement";
    unsigned int runs = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        runs += i == 0 || edges[i] != edges[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(2u, runs) << "its top and bottom edges";
    EXPECT_GE(edges.front(), 60u) << "below the HUD's top rows";
    EXPECT_LT(edges.back() + 4, 215u) << "above the title";
}

} // namespace
