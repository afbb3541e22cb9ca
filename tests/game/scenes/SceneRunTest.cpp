// What every scene leans on: a scene run twice gives the same log, pictures
// and sound, byte for byte, whether it draws only the frames whose pictures
// it writes (the default headless) or every frame; and the log check's
// numbers with tolerances.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneRun, AScenePlayedTwiceGivesTheSameLogPicturesAndSound)
{
    const QorvTest::SSceneRun first = QorvTest::SceneRunUncached("jetpack");
    const QorvTest::SSceneRun second = QorvTest::SceneRunUncached("jetpack", "--draw-all");
    ASSERT_EQ(0, first.miStatus) << first.mLog;
    ASSERT_EQ(0, second.miStatus) << second.mLog;
    EXPECT_EQ(QorvTest::WithoutRunDirectory(first.mLog), QorvTest::WithoutRunDirectory(second.mLog));
    EXPECT_TRUE(first.maRgba == second.maRgba) << "the last frame";
    ASSERT_TRUE(first.mbCaptured);
    EXPECT_TRUE(first.mWav.maSamples == second.mWav.maSamples) << "the capture";
    // The capture starts with the scene: a thirtieth of a second for each of
    // its frames, to within one of the mixer's 3 ms frames.
    EXPECT_NEAR(300.0 * first.mWav.muRate / 30.0, double(first.mWav.Frames()), 96.0);
    ASSERT_EQ(4u, first.mMarks.size());
    for (const auto& mark : first.mMarks)
        EXPECT_TRUE(mark.second.maRgba == second.Mark(mark.first).maRgba) << mark.first;
}

TEST(SceneRunNear, LinesMatchInOrderWithNumbersWithinTheirTolerance)
{
    const std::string log = "a: 1.25 m\nb: x 3 of -4.5\nc: (2)\n";
    QorvTest::ExpectInOrderNear(log, {"a: {1.3~0.1} m", "b: x {3~0} of {-4~0.5}", "c: (2)"});
    EXPECT_FATAL_FAILURE(QorvTest::ExpectInOrderNear("a: 1.25 m\n", {"a: {1.5~0.1} m"}), "out of tolerance");
    EXPECT_FATAL_FAILURE(QorvTest::ExpectInOrderNear("b\na\n", {"a", "b"}), "\"b\" missing");
    EXPECT_FATAL_FAILURE(QorvTest::ExpectInOrderNear("a: 1.25 m\n", {"a: {1.25~1}"}), "missing");
}

} // namespace
