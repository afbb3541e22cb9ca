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
// Returns the exit status for main: 0 when every suite passed.
int RunSuitesAlone();

} // namespace QorvTest
