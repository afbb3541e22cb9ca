// The README's headless run of the demo disc: the sky dome named by the
// level's render world draws drifting clouds over the sky blue wherever the
// walls leave sky in view: above the walls of view 1 at the end of the run.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

namespace {

template <class Test>
unsigned int countInView(const QorvTest::SDemoRun& run, unsigned int view, Test test)
{
    return run.Count(run.View(view), test);
}

QORV_DEMO_STOPS("", QorvTest::kFiredFrames);

TEST(DemoSky, CloudsOfTheSkyDomeShowAboveTheWallsOfViewOne)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(run.muWidth, 640u);
    ASSERT_EQ(run.muHeight, 480u);
    const auto cloud = [](int r, int g, int b) { return r >= 215 && g >= 215 && b >= 215; };
    // The dome's blue, deeper than the background colour it covers (bloom included).
    const auto domeBlue = [](int r, int g, int b) { return b >= 200 && r <= 130 && g <= 200; };
    ASSERT_GT(run.View(1).w, 0u) << run.mLog;
    EXPECT_GE(countInView(run, 1, cloud), 500u) << "the spark line alone leaves some 30";
    EXPECT_GE(countInView(run, 1, domeBlue), 500u) << "the background colour alone leaves none";
}

} // namespace
