// The debug pad as a scene ("debugpad"): Zeth stands 8 m from Local1, facing
// it. With the stick unit's C and Z held and the pointer on Local1 it presses
// 2 (debug action 15): Local1 comes under debug control and view 0 looks
// through the debug camera, 6 m above Local1 and 10 m behind it. The fourth
// pad's stick walks Local1 south; C, Z and B (debug action 17) hand it back,
// and view 0 is player 0's camera, behind Zeth, again, Zeth back on the
// ground where it stood before the pad parked it. The scene's script
// reports where view 0 looks from before, during and after.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kUnder = "AI: Local1 under debug control at ";
const std::string kBack = "AI: Local1 back from debug control at ";

struct SPoint
{
    double x = 0.0, y = 0.0, z = 0.0;
};

double distance(const SPoint& a, const SPoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

struct SViewReport
{
    size_t at = std::string::npos; // where it stands in the log
    SPoint view, local1, zeth;
};

// The script's reports of view 0, in order.
std::vector<SViewReport> viewReports(const std::string& log)
{
    const std::string line = "Lua: Level2.stream: view 0 at ";
    std::vector<SViewReport> reports;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
    {
        SViewReport r;
        r.at = at;
        if (std::sscanf(log.c_str() + at + line.size(), "%lf %lf %lf, Local1 at %lf %lf %lf, Zeth at %lf %lf %lf",
                        &r.view.x, &r.view.y, &r.view.z, &r.local1.x, &r.local1.y, &r.local1.z, &r.zeth.x,
                        &r.zeth.y, &r.zeth.z) == 9)
            reports.push_back(r);
    }
    return reports;
}

// Where the debug camera stands for the AI at this spot.
SPoint debugCameraFor(const SPoint& ai)
{
    return {ai.x, ai.y + 6.0, ai.z + 10.0};
}

bool positionAfter(const std::string& log, const std::string& prefix, SPoint& point)
{
    const size_t at = log.find(prefix);
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + prefix.size(), "%lf %lf %lf", &point.x, &point.y, &point.z) == 3;
}

TEST(SceneShellDebugPad, ZethHandsLocal1ToThePadWhoseStickWalksItUntilActionSeventeenHandsItBack)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("debugpad");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Lua: Level2.stream: Zeth faces Local1", "qorv: scene debugpad starts"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, kUnder)) << run.mLog;
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, " debug control at ")) << "Local1 alone, once\n" << run.mLog;
    const std::vector<SViewReport> reports = viewReports(run.mLog);
    ASSERT_EQ(3u, reports.size()) << run.mLog;
    // A report before the press, one while the pad walks Local1, one after it is handed back.
    const size_t handed = run.mLog.find(kUnder), returned = run.mLog.find(kBack);
    EXPECT_LT(reports[0].at, run.mLog.find("qorv: mark before\n"));
    EXPECT_LT(run.mLog.find("qorv: mark before\n"), handed);
    EXPECT_LT(handed, reports[1].at);
    EXPECT_LT(reports[1].at, returned);
    EXPECT_LT(returned, reports[2].at);

    // Before the press view 0 looks over Zeth's shoulder.
    const SViewReport& before = reports[0];
    EXPECT_LT(distance(before.view, before.zeth), 6.0);
    EXPECT_GT(distance(before.view, debugCameraFor(before.local1)), 3.0);
    // Under control view 0 looks through the debug camera.
    const SViewReport& under = reports[1];
    EXPECT_LT(distance(under.view, debugCameraFor(under.local1)), 0.5)
        << under.view.x << " " << under.view.y << " " << under.view.z;
    // Handed back, view 0 is player 0's camera behind Zeth again.
    const SViewReport& back = reports[2];
    EXPECT_LT(distance(back.view, back.zeth), 6.0);
    EXPECT_GT(distance(back.view, debugCameraFor(back.local1)), 3.0);
    // Parked out of the way while the pad had Local1, Zeth stands where it stood before.
    EXPECT_GT(under.zeth.y, 10.0) << "parked above Local1";
    EXPECT_LT(distance(back.zeth, before.zeth), 0.5)
        << back.zeth.x << " " << back.zeth.y << " " << back.zeth.z;

    // Handed back some metres down the stick (south, -z) from where it was taken.
    SPoint taken, given;
    ASSERT_TRUE(positionAfter(run.mLog, kUnder, taken));
    ASSERT_TRUE(positionAfter(run.mLog, kBack, given));
    EXPECT_GE(std::hypot(given.x - taken.x, given.z - taken.z), 3.0);
    EXPECT_GT(taken.z - given.z, std::fabs(given.x - taken.x)) << "not walked down the stick";
}

} // namespace
