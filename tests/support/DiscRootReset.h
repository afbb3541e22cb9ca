#pragma once
// Every test starts on the disc the one before it started on: whatever root a
// test mounts (a scratch directory, the demo disc) is put back to the previous
// one, or to no disc, when the test ends, so that later tests' file lookups do
// not see its files. Installed by the test main for every test executable.
#include <gtest/gtest.h>

#include <string>

namespace QorvTest {

class DiscRootReset : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    std::string mRoot;
};

} // namespace QorvTest
