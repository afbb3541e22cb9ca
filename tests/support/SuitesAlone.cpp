#include "tests/support/SuitesAlone.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace QorvTest {
namespace {

// gtest's own filter match: '*' any run of characters, '?' any one.
bool matchesPattern(const char* pattern, const char* name)
{
    if (*pattern == '\0')
        return *name == '\0';
    if (*pattern == '*')
        return matchesPattern(pattern + 1, name) || (*name != '\0' && matchesPattern(pattern, name + 1));
    return *name != '\0' && (*pattern == '?' || *pattern == *name) && matchesPattern(pattern + 1, name + 1);
}

bool matchesAny(const std::string& patterns, const std::string& name)
{
    size_t start = 0;
    while (start <= patterns.size())
    {
        size_t end = patterns.find(':', start);
        if (end == std::string::npos)
            end = patterns.size();
        if (matchesPattern(patterns.substr(start, end - start).c_str(), name.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

// The filter's tests of one suite, as an exact filter of their full names.
std::string selectedTests(const testing::TestSuite& suite, const std::string& filter)
{
    const size_t dash = filter.find('-');
    std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
    if (positive.empty())
        positive = "*";
    std::string selected;
    for (int i = 0; i < suite.total_test_count(); ++i)
    {
        const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(i)->name();
        if (matchesAny(positive, name) && !matchesAny(negative, name))
            selected += (selected.empty() ? "" : ":") + name;
    }
    return selected;
}

// The child's side: the suite's tests, its output to the parent's file.
[[noreturn]] void runInChild(const std::string& tests, int output)
{
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    GTEST_FLAG_SET(filter, tests);
    const int status = RUN_ALL_TESTS();
    std::fflush(nullptr);
    // No leak check here: it scans the whole heap, the test memory regions
    // among it, and would cost more than most suites take; the program's
    // other runs end with it.
    _exit(status);
}

void printOutput(std::FILE* output)
{
    std::fflush(stdout);
    std::rewind(output);
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), output)) > 0)
        std::fwrite(buffer, 1, read, stdout);
}

// One suite in a child; false when it failed, its output printed.
bool runSuite(const char* suite, const std::string& tests)
{
    std::FILE* output = std::tmpfile();
    if (!output)
    {
        std::printf("FAILED alone: %s: no file for its output\n", suite);
        return false;
    }
    std::fflush(nullptr); // nothing buffered here is written twice
    const pid_t child = fork();
    if (child == 0)
        runInChild(tests, fileno(output));
    int status = 0;
    const bool ran = child > 0 && waitpid(child, &status, 0) == child;
    const bool passed = ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!passed)
    {
        if (!ran)
            std::printf("FAILED alone: %s: cannot start its process\n", suite);
        else if (WIFSIGNALED(status))
            std::printf("FAILED alone: %s (signal %d)\n", suite, WTERMSIG(status));
        else
            std::printf("FAILED alone: %s (exit %d)\n", suite, WEXITSTATUS(status));
        printOutput(output);
    }
    std::fclose(output);
    return passed;
}

} // namespace

int RunSuitesAlone()
{
    testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    int passed = 0;
    std::vector<std::string> failed;
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        const std::string tests = selectedTests(suite, filter);
        if (tests.empty())
            continue;
        if (runSuite(suite.name(), tests))
            ++passed;
        else
            failed.push_back(suite.name());
    }
    std::printf("alone: %d suites passed, %zu failed\n", passed, failed.size());
    for (const std::string& suite : failed)
        std::printf("  failed alone: %s\n", suite.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace QorvTest
