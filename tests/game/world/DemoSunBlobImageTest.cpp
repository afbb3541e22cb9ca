// The demo disc a hundred frames in, while the Coin still lies by the gate:
// the placed sun's white flare and its lens-flare sprites across view 0 (the
// left half). (The Coin's blob is checked where it lies, in the demo-disc
// test: Zeth2 hides the Coin from view 1.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/world/DemoRun.h"

namespace {

using SShot = QorvTest::SDemoRun;

QORV_DEMO_STOPS("", QorvTest::kLeadInFrames + 100);

const SShot& shotWithTheCoin()
{
    return QorvTest::DemoRun(QorvTest::kLeadInFrames + 100);
}

TEST(DemoSunAndBlob, TheSunsFlareAndLensFlaresShowInViewZero)
{
    const SShot& shot = shotWithTheCoin();
    ASSERT_EQ(shot.muWidth, 640u);
    ASSERT_EQ(shot.muHeight, 480u);
    const QorvTest::SViewRect view = shot.View(0);
    ASSERT_GT(view.w, 0u) << shot.mLog;
    // Below the sky, where the clouds' white cannot be.
    const unsigned int flare = shot.Count(view.x, 130, view.x + view.w, view.y + view.h,
                                     [](int r, int g, int b) { return r >= 235 && g >= 235 && b >= 235; });
    // The element mirrored through the centre, below it: the violet cut square.
    const unsigned int mirrored =
        shot.Count(view.x, view.y + view.h / 2, view.x + view.w, view.y + view.h,
              [](int r, int g, int b) { return b >= 220 && r >= 120 && r <= 200 && g <= 180; });
    EXPECT_GE(flare, 800u) << flare;
    EXPECT_GE(mirrored, 300u) << mirrored;
}

} // namespace
