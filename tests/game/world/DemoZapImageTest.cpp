// The demo's zap: Zeth's zapper chains from its muzzle along Zap1 to Zap3,
// its bright green arc in view 0 while none of them has died yet.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QorvTest::SDemoRun;

// The zap's (120, 255, 120), blended over the scene: bright green with some red
// and blue in it. The checker ground's green is darker and has next to none.
bool isZapGreen(int r, int g, int b)
{
    return g >= 230 && r >= 40 && b >= 40 && g - r >= 40 && g - b >= 40;
}

QORV_DEMO_STOPS("", QorvTest::kThrownFrames, QorvTest::kZapFrames);

TEST(DemoZap, MidZapTheArcRunsGreenInViewZeroBeforeTheLineDies)
{
    const SDemoRun& before = QorvTest::DemoRun(QorvTest::kThrownFrames);
    const SDemoRun& zap = QorvTest::DemoRun(QorvTest::kZapFrames);
    for (const SDemoRun* shot : {&before, &zap})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
    }
    EXPECT_NE(std::string::npos, zap.mLog.find("Sound: ZapHum pan 0.000\n")) << zap.mLog;
    EXPECT_EQ(std::string::npos, zap.mLog.find("Lua: Level2.stream: Zap1 died")) << "mid-zap, nothing dead yet";

    const unsigned int idle = before.Count(before.View(0), isZapGreen);
    const unsigned int zapping = zap.Count(zap.View(0), isZapGreen);
    EXPECT_LT(idle, 100u) << "no zap before the press";
    EXPECT_GE(zapping, 1000u) << "the arc in view 0";
}

} // namespace
