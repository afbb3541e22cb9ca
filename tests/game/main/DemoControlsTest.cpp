// The demo's controls, in the program's headless run: on the second level the
// debug chord with X selects the next button map.
#include "tests/game/world/DemoRun.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kInput =
    (std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "inputs" / "next_button_map.input").string();

QORV_DEMO_STOPS("--input " + kInput, QorvTest::kLeadInFrames + 120);

TEST(DemoControls, TheDebugChordWithXSelectsTheNextButtonMap)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kLeadInFrames + 120, "--input " + kInput);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t first = run.mLog.find("GameControls: DemoButtonMaps map 0");
    const size_t next = run.mLog.find("GameControls: DemoButtonMaps map 1, 33 entries in configuration 3\n");
    ASSERT_NE(std::string::npos, next) << run.mLog;
    EXPECT_LT(first, next);
    EXPECT_EQ(run.mLog.find("DemoButtonMaps map 1"), run.mLog.rfind("DemoButtonMaps map 1")); // one press, one change
}

} // namespace
