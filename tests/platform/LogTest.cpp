/*
 * Checks which log lines come out at each level, how a line reads on standard error, how an option
 * and an environment value settle the level, and that threads do not mix their lines. The level
 * and the warning count outlive a single test, so the fixture saves the level, clears the count,
 * and afterwards restores the one and clears the other. Two tests read lines through LogCapture;
 * the other two take the raw text of standard error.
 */
#include "platform/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Qorv;

namespace {

class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        meLevel = Log::GetLevel();
        Log::ResetWarningCount();
    }
    void TearDown() override
    {
        Log::SetLevel(meLevel);
        Log::ResetWarningCount();
    }

    Log::ELevel meLevel = Log::kInfo;
};

// Must stay in the order of the enum's values, starting at 0, since a level also serves as an
// index into this array.
const Log::ELevel kLevels[] = {Log::kError, Log::kWarning, Log::kInfo, Log::kDebug};

} // namespace

TEST_F(LogTest, LinesBelowTheChosenLevelAreDroppedButWarningsAreStillCounted)
{
    for (Log::ELevel chosen : kLevels)
    {
        Log::SetLevel(chosen);
        Log::ResetWarningCount();
        QorvTest::LogCapture capture;
        for (Log::ELevel level : kLevels)
            Log::Print(level, "Test", "level %d", static_cast<int>(level));
        std::vector<Log::ELevel> printed;
        for (const auto& line : capture.Lines())
            printed.push_back(line.meLevel);
        // The chosen level and those before it are expected: a chosen value of 1 takes the first
        // two entries, error and warning.
        std::vector<Log::ELevel> expected(kLevels, kLevels + chosen + 1);
        EXPECT_EQ(expected, printed) << "chosen " << chosen;
        // One of the four lines is a warning, so the count is 1 even when the chosen level is
        // kError and that line is dropped.
        EXPECT_EQ(1u, Log::GetWarningCount()) << "chosen " << chosen;
    }
}

TEST_F(LogTest, AStandardErrorLineIsTheChannelAMarkerForProblemsAndTheMessage)
{
    struct SCase
    {
        Log::ELevel meLevel;
        const char* mpChannel;
        const char* mpExpected;
    } const kCases[] = {
        {Log::kInfo, "Lua", "Lua: Startup.stream: 7\n"},
        {Log::kDebug, "Gx", "Gx: Startup.stream: 7\n"},
        {Log::kWarning, "Physics", "Physics: warning: Startup.stream: 7\n"},
        {Log::kError, "Game", "Game: error: Startup.stream: 7\n"},
        {Log::kInfo, "", "Startup.stream: 7\n"},
        {Log::kWarning, nullptr, "warning: Startup.stream: 7\n"},
    };
    // At a lower level the kDebug case would print nothing.
    Log::SetLevel(Log::kDebug);
    for (const SCase& c : kCases)
    {
        testing::internal::CaptureStderr();
        Log::Print(c.meLevel, c.mpChannel, "%s: %d", "Startup.stream", 7);
        EXPECT_EQ(c.mpExpected, testing::internal::GetCapturedStderr());
    }
    // A line longer than the formatting buffer comes out whole.
    const std::string longText(5000, 'x');
    testing::internal::CaptureStderr();
    Log::Info("Lua", "%s|", longText.c_str());
    EXPECT_EQ("Lua: " + longText + "|\n", testing::internal::GetCapturedStderr());
}

TEST_F(LogTest, TheOptionWinsOverTheEnvironmentAndUnknownValuesAreReportedAndIgnored)
{
    // A null or empty value counts as not given, and an unknown option falls back to the
    // environment: "verbose" with "warning" gives kWarning and one report.
    struct SCase
    {
        const char* mpOption;
        const char* mpEnvironment;
        Log::ELevel meExpected;
        const char* mpReported; // the value named in a report, or null
    } const kCases[] = {
        {nullptr, nullptr, Log::kInfo, nullptr},         {"", "", Log::kInfo, nullptr},
        {nullptr, "debug", Log::kDebug, nullptr},        {"error", "debug", Log::kError, nullptr},
        {"Warning", nullptr, Log::kWarning, nullptr},    {"verbose", "warning", Log::kWarning, "\"verbose\""},
        {"verbose", nullptr, Log::kInfo, "\"verbose\""}, {"info", "loud", Log::kInfo, "\"loud\""},
    };
    for (const SCase& c : kCases)
    {
        const std::string name =
            std::string(c.mpOption ? c.mpOption : "(none)") + " / " + (c.mpEnvironment ? c.mpEnvironment : "(none)");
        // Starts away from the default, so a kInfo result must have been set by the call.
        Log::SetLevel(Log::kDebug);
        QorvTest::LogCapture capture;
        Log::ConfigureLevel(c.mpOption, c.mpEnvironment);
        EXPECT_EQ(c.meExpected, Log::GetLevel()) << name;
        const std::vector<std::string> reports = capture.Texts(Log::kWarning);
        // Stops the test on a mismatch, because reports[0] is read next.
        ASSERT_EQ(c.mpReported ? 1u : 0u, reports.size()) << name;
        if (c.mpReported)
        {
            EXPECT_NE(std::string::npos, reports[0].find(c.mpReported)) << reports[0];
        }
    }
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWholeAndAreAllCounted)
{
    // Keep this at 10 or below: the check below takes the thread number as a single digit.
    constexpr int kThreads = 4;
    constexpr int kLines = 100;
    const std::string longText(1500, '-'); // past the stack buffer
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    // The number is captured by value because the loop changes it while threads run; the text
    // outlives them through the joins.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &longText] {
            for (int i = 0; i < kLines; ++i)
                Log::Warning("Disc", "%d%s%d", t, longText.c_str(), t);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream printed(testing::internal::GetCapturedStderr());
    int count = 0;
    for (std::string line; std::getline(printed, line); ++count)
    {
        // The last character names the thread, and the whole line is rebuilt from it, so a piece
        // of another thread's line shows as a difference.
        const char t = line[line.size() - 1];
        ASSERT_EQ("Disc: warning: " + std::string(1, t) + longText + t, line);
    }
    EXPECT_EQ(kThreads * kLines, count);
    EXPECT_EQ(static_cast<unsigned int>(kThreads * kLines), Log::GetWarningCount());
}
