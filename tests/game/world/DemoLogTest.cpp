// The README's headless run of the demo disc prints the lines the README
// shows, in the README's order.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The indented lines under the README's headless command.
std::vector<std::string> readmeLines()
{
    std::ifstream in(std::filesystem::path(QORV_FUZZ_SEEDS).parent_path().parent_path() / "README.md");
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line))
    {
        if (line == "    $ build/debug/app/qorv --headless --frames " + std::to_string(QorvTest::kReadmeFrames) +
                        " --input data/demo.input")
        {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (line.rfind("    ", 0) != 0)
            break;
        lines.push_back(line.substr(4));
    }
    return lines;
}

TEST(DemoLog, TheHeadlessRunPrintsTheReadmesLinesInOrder)
{
    const std::vector<std::string> expected = readmeLines();
    ASSERT_GT(expected.size(), 10u);
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    size_t from = 0;
    for (const std::string& line : expected)
    {
        const size_t at = run.mLog.find(line + "\n", from);
        ASSERT_NE(std::string::npos, at) << "\"" << line << "\" missing or out of order in\n" << run.mLog;
        from = at + line.size();
    }
}

} // namespace
