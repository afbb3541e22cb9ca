#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char kSelf[] = "tests/platform/SourcePathTest.cpp";

// The source root this program was built from, found through the file itself.
std::string Root()
{
    const std::string self = QorvTest::SourcePath(__FILE__);
    EXPECT_TRUE(std::filesystem::exists(self)) << self;
    return self.substr(0, self.size() - sizeof(kSelf));
}

TEST(SourcePath, NamesThisFileInTheSourceTree)
{
    const std::string root = Root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ('/', root[0]);
    EXPECT_TRUE(std::filesystem::exists(root + "/tests/platform/images"));
}

TEST(SourcePath, RerootsNamesFromTheBuildDirectoryOrAnotherClone)
{
    const std::string root = Root();
    struct Case
    {
        std::string mFile;
        std::string mExpected;
    };
    const Case cases[] = {
        {root + "/" + kSelf, root + "/" + kSelf},
        {root + "/tests/engine/images/a.png", root + "/tests/engine/images/a.png"},
        // Relative to a build directory inside the tree, or outside it.
        {std::string("../../") + kSelf, root + "/" + kSelf},
        {std::string("../../../elsewhere/qorv/") + kSelf, root + "/" + kSelf},
        {kSelf, root + "/" + kSelf},
        // Another clone's absolute path, also one under a folder named tests.
        {std::string("/tmp/other/") + kSelf, root + "/" + kSelf},
        {std::string("/home/tests/qorv/") + kSelf, root + "/" + kSelf},
        // A sibling of the root whose name merely starts like it.
        {root + "x/" + kSelf, root + "/" + kSelf},
        // Not a test file: taken from the root, leading ../ and ./ dropped.
        {"../.././data/demo.input", root + "/data/demo.input"},
        {"mytests/a.cpp", root + "/mytests/a.cpp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mExpected, QorvTest::SourcePath(c.mFile.c_str())) << c.mFile;
}

} // namespace
