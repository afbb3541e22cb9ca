// The boot movies as a scene: A presses skip the first wide-screen movie once
// 1.5 s of it have played and the fourth at once, never the third; the last
// movie's end opens the front end, 1.4 s sooner than without the presses.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneStartup, TwoMoviesAreSkippedAndTheFrontEndFollowsTheLast)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("startup");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Unpressed the five play 2 + 2 + 1 + 1 + 1 s; the presses save 0.4 s of
    // the first and the whole of the fourth.
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "StartupSequence: 5 movies queued, wide screen",
                                              "qorv: scene startup starts",
                                              "StartupSequence: skipped 01BOOTWS",
                                              "StartupSequence: skipped 04BOOT",
                                              "StartupSequence: done after {5.63~0.05} s",
                                              "Shell: FrontEndMenu on page Main",
                                          });
    EXPECT_EQ(std::string::npos, run.mLog.find("skipped 02BOOTWS")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("skipped 03BOOT")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("skipped 05BOOT")) << run.mLog;
}

} // namespace
