// The debug pad's run (data/demo_debug.input): the demo's story up to the
// plaza's hypnosis, where the script has put Zeth 8 m from Local1, facing it.
// There Zeth targets Local1 and, with the stick unit's C and Z held, presses 2
// (debug action 15): Local1 comes under debug control and view 0 looks
// through the debug camera (camera 2). The fourth pad's stick walks Local1;
// C, Z and B (debug action 17) hand it back, and view 0 is player 0's camera
// again while the run goes on.
#include "tests/game/world/DemoRun.h"

#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string debugOptions()
{
    const std::filesystem::path input =
        std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/demo_debug.input";
    return "--input " + input.lexically_normal().string() + " --log-level debug";
}

// The input's frames follow the plaza's hypnosis in data/demo.input (Z on
// Local1 from kMissionStartFrames + 1212).
// C and Z held and the pointer on Local1, just before 2 is pressed (+ 1212).
constexpr long kBeforeFrames = QorvTest::kMissionStartFrames + 1210;
// Mid-walk: pad3's stick (from + 1217) has walked Local1 for about 0.4 s.
constexpr long kUnderFrames = QorvTest::kMissionStartFrames + 1242;
// C, Z and B (+ 1262) have handed Local1 back a few frames before.
constexpr long kBackFrames = QorvTest::kMissionStartFrames + 1268;

QORV_DEMO_STOPS(debugOptions(), kBeforeFrames, kUnderFrames, kBackFrames);

const std::string kUnder = "AI: Local1 under debug control at ";
const std::string kBack = "AI: Local1 back from debug control at ";

// The camera view 0 looks through at the run's end (its listing); -1 without one.
long viewZeroCamera(const std::string& log)
{
    const std::string line = "GameSpecific: view 0 looks through camera ";
    const size_t at = log.rfind(line);
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + line.size(), nullptr, 10);
}

// Every line about debug control, for the failure messages: who came under it.
std::string debugControlLines(const std::string& log)
{
    std::string lines;
    for (size_t at = log.find(" debug control at "); at != std::string::npos;
         at = log.find(" debug control at ", at + 1))
    {
        const size_t begin = log.rfind('\n', at) + 1;
        lines += log.substr(begin, log.find('\n', at) - begin) + "\n";
    }
    return lines.empty() ? "(no debug control line)\n" : lines;
}

// The ground position "X Y Z" after the prefix; false without the line.
bool positionAfter(const std::string& log, const std::string& prefix, double& x, double& z)
{
    const size_t at = log.find(prefix);
    double y = 0.0;
    return at != std::string::npos && std::sscanf(log.c_str() + at + prefix.size(), "%lf %lf %lf", &x, &y, &z) == 3;
}

} // namespace

TEST(DemoDebugPad, ZethHandsLocal1ToThePadWhoseStickWalksItUntilActionSeventeenHandsItBack)
{
    const QorvTest::SDemoRun& before = QorvTest::DemoRun(kBeforeFrames, debugOptions());
    const QorvTest::SDemoRun& under = QorvTest::DemoRun(kUnderFrames, debugOptions());
    const QorvTest::SDemoRun& back = QorvTest::DemoRun(kBackFrames, debugOptions());
    ASSERT_EQ(back.miStatus, 0) << back.mLog.substr(back.mLog.size() > 2000 ? back.mLog.size() - 2000 : 0);

    // The story reached the plaza's set-up; nobody is under control before the press.
    QorvTest::ExpectInOrder(before.mLog, {QorvTest::kLevelLine + "Zeth faces Local1"});
    EXPECT_EQ(QorvTest::CountInLog(before.mLog, " debug control at "), 0u) << debugControlLines(before.mLog);
    const long playerCamera = viewZeroCamera(before.mLog);
    ASSERT_GE(playerCamera, 0) << "no listing of view 0";
    EXPECT_NE(playerCamera, 2);

    // Local1 alone came under control, and view 0 looks through the debug camera.
    EXPECT_EQ(QorvTest::CountInLog(under.mLog, kUnder), 1u) << debugControlLines(under.mLog);
    EXPECT_EQ(QorvTest::CountInLog(under.mLog, " debug control at "), 1u) << debugControlLines(under.mLog);
    EXPECT_EQ(viewZeroCamera(under.mLog), 2);

    // Handed back once, some metres down the stick (south, -z) from where it was taken, and view 0 is player
    // 0's camera again.
    EXPECT_EQ(QorvTest::CountInLog(back.mLog, " debug control at "), 2u) << debugControlLines(back.mLog);
    double x0 = 0.0, z0 = 0.0, x1 = 0.0, z1 = 0.0;
    ASSERT_TRUE(positionAfter(back.mLog, kUnder, x0, z0)) << debugControlLines(back.mLog);
    ASSERT_TRUE(positionAfter(back.mLog, kBack, x1, z1)) << debugControlLines(back.mLog);
    EXPECT_LT(back.mLog.find(kUnder), back.mLog.find(kBack));
    EXPECT_GE(std::hypot(x1 - x0, z1 - z0), 3.0) << debugControlLines(back.mLog);
    EXPECT_GT(z0 - z1, std::fabs(x1 - x0)) << "not walked down the stick:\n" << debugControlLines(back.mLog);
    EXPECT_EQ(viewZeroCamera(back.mLog), playerCamera);
}
