// The README's headless run of the demo disc prints the lines the README
// shows, in the README's order.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);

TEST(DemoLog, TheHeadlessRunPrintsTheReadmesLinesInOrder)
{
    const std::vector<std::string> expected = QorvTest::ReadmeRunLines(QorvTest::kReadmeFrames, "data/demo.input");
    ASSERT_GT(expected.size(), 10u);
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, expected);
}

} // namespace
