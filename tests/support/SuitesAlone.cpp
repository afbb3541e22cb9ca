#include "tests/support/SuitesAlone.h"

#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The parts of a list separated by ':' (empty parts dropped).
std::vector<std::string> splitList(const char* text)
{
    std::vector<std::string> parts;
    const std::string list = text ? text : "";
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Which suites a run checks alone. By default every one. CI narrows it
// (scripts/test) to the suites whose files changed and a share of the rest
// that rotates from one tree to the next, since the whole program already
// runs in two shuffled orders under the same sanitizers:
//   QORV_SUITES_ALONE_CHANGED  source paths from the tree's root, ':' apart;
//                              one ending in '/' names everything below it
//   QORV_SUITES_ALONE_SHARE    "K/N": the suites whose name hashes to K mod N
class CAloneChoice
{
public:
    CAloneChoice()
    {
        const char* share = std::getenv("QORV_SUITES_ALONE_SHARE");
        const char* changed = std::getenv("QORV_SUITES_ALONE_CHANGED");
        if (!share && !changed)
            return;
        mbNarrowed = true;
        unsigned long k = 0, n = 0;
        if (share && std::sscanf(share, "%lu/%lu", &k, &n) == 2 && n > 0)
        {
            muShareK = k % n;
            muShareN = n;
        }
        const std::string root = QorvTest::SourcePath("");
        for (const std::string& path : splitList(changed))
            maChanged.push_back(root + path);
    }

    bool Narrowed() const { return mbNarrowed; }

    // Why the suite runs alone ("changed", "share"), or null when it does not.
    const char* Reason(const testing::TestSuite& suite) const
    {
        if (!mbNarrowed)
            return "all";
        for (int i = 0; i < suite.total_test_count(); ++i)
        {
            const char* file = suite.GetTestInfo(i)->file();
            if (!file || !*file)
                continue;
            const std::string path = QorvTest::SourcePath(file);
            for (const std::string& changed : maChanged)
                if (changed.back() == '/' ? path.compare(0, changed.size(), changed) == 0 : path == changed)
                    return "changed";
        }
        if (muShareN > 0 && nameHash(suite.name()) % muShareN == muShareK)
            return "share";
        return nullptr;
    }

private:
    // FNV-1a: the same share for a suite on every machine and build.
    static uint32_t nameHash(const char* name)
    {
        uint32_t hash = 2166136261u;
        for (; *name; ++name)
            hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
        return hash;
    }

    bool mbNarrowed = false;
    unsigned long muShareK = 0, muShareN = 0;
    std::vector<std::string> maChanged;
};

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

namespace {

// The shard of QORV_SUITE_SHARD; false when there is none.
bool suiteShard(unsigned long& index, unsigned long& count)
{
    const char* shard = std::getenv("QORV_SUITE_SHARD");
    return shard && std::sscanf(shard, "%lu/%lu", &index, &count) == 2 && count > 0 && index < count;
}

} // namespace

void NameReportForSuiteShard()
{
    unsigned long index = 0, count = 0;
    if (!suiteShard(index, count))
        return;
    std::string output = GTEST_FLAG_GET(output);
    const std::string json = ".json";
    if (output.size() > json.size() && output.compare(output.size() - json.size(), json.size(), json) == 0)
    {
        output.insert(output.size() - json.size(), "." + std::to_string(index));
        GTEST_FLAG_SET(output, output);
    }
}

void NarrowToSuiteShard()
{
    unsigned long index = 0, count = 0;
    if (!suiteShard(index, count))
        return;
    testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    std::string narrowed;
    unsigned long selected = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const std::string tests = selectedTests(*unit.GetTestSuite(i), filter);
        if (tests.empty())
            continue;
        if (selected++ % count == index)
            narrowed += (narrowed.empty() ? "" : ":") + tests;
    }
    GTEST_FLAG_SET(filter, narrowed.empty() ? std::string("-*") : narrowed);
}

void RecordTestCounts(const char* program, int tests, int passed)
{
    const char* path = std::getenv("QORV_TEST_COUNTS");
    if (!path || !*path)
        return;
    const char* slash = std::strrchr(program, '/');
    // One short write in append mode: lines of programs run side by side do not mix.
    char line[512];
    const int length = std::snprintf(line, sizeof(line), "%s %d %d\n", slash ? slash + 1 : program, tests, passed);
    if (std::FILE* file = std::fopen(path, "a"))
    {
        std::fwrite(line, 1, size_t(length), file);
        std::fclose(file);
    }
}

int RunSuitesAlone(const char* program)
{
    testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    const CAloneChoice choice;
    int passed = 0, skipped = 0, changed = 0;
    int testsRun = 0, testsPassed = 0;
    std::vector<std::string> failed;
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        const std::string tests = selectedTests(suite, filter);
        if (tests.empty())
            continue;
        const char* reason = choice.Reason(suite);
        if (!reason)
        {
            ++skipped;
            continue;
        }
        if (std::string(reason) == "changed")
            ++changed;
        const int count = int(std::count(tests.begin(), tests.end(), ':')) + 1;
        testsRun += count;
        if (runSuite(suite.name(), tests))
        {
            ++passed;
            testsPassed += count;
        }
        else
            failed.push_back(suite.name());
    }
    if (choice.Narrowed())
        std::printf("alone: %d suites of %d (%d with changed files, the rest a rotating share)\n",
                    passed + int(failed.size()), passed + int(failed.size()) + skipped, changed);
    std::printf("alone: %d suites passed, %zu failed\n", passed, failed.size());
    for (const std::string& suite : failed)
        std::printf("  failed alone: %s\n", suite.c_str());
    RecordTestCounts(program, testsRun, testsPassed);
    return failed.empty() ? 0 : 1;
}

} // namespace QorvTest
