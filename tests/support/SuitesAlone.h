#pragma once
// Every test suite in a process of its own, forked from the test program
// before any test has run: a suite that leans on what another suite set up
// or left behind fails, yet the program's start-up (loading, static
// registration, the test memory) is paid once, not once per suite.
namespace QorvTest {

// The option that asks the test main for it.
constexpr const char* kSuitesAloneOption = "--qorv_suites_alone";

// Runs each suite the gtest filter selects in a child forked from this
// process, one at a time, and prints the output of the suites that failed.
// Returns the exit status for main: 0 when every suite passed. Records the
// counts under the program's name (RecordTestCounts).
int RunSuitesAlone(const char* program);

// With QORV_TEST_COUNTS=FILE in the environment, appends one line to FILE
// for this run of the program: "NAME TESTS PASSED" (the tests it ran in one
// round, and how many of them passed or were skipped). scripts/test sums them
// per step. Runs of several programs may append side by side.
void RecordTestCounts(const char* program, int tests, int passed);

// With QORV_SUITE_SHARD="I/N" in the environment, narrows the gtest filter
// to every N-th of the suites it selects, from the I-th (counted from 0), so
// that N processes share the suites whole: suites that play the game run
// side by side, and the tests of one suite, which share a run of the game,
// stay in one process. Called after gtest has read its flags.
void NarrowToSuiteShard();
// Gives the shard's JSON report (GTEST_OUTPUT="json:report.json") a name of
// its own, "report.I.json". Called before gtest reads its flags, which is
// when it opens the report.
void NameReportForSuiteShard();

} // namespace QorvTest
