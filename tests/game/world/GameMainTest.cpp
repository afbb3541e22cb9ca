// The program itself, run as a player would run it: start-up brings the save
// storage up in the directory given, a disc whose first level cannot be
// loaded ends the program with a message and a failure status instead of an
// empty window, and
// a standard screen splits the two players' views into rows.
#include "tests/game/GameBuildPaths.h"
#include "tests/support/BuildPaths.h"

#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

struct SRun
{
    int miStatus = -1; // the exit status, -1 when the program did not exit
    std::string mOutput;
};

SRun runProgram(const std::string& arguments, const std::string& environment = "")
{
    SRun run;
    const std::string command = environment + " " + std::string(QorvTest::Program()) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        run.mOutput.append(buffer, read);
    const int status = ::pclose(pipe);
    run.miStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

mode_t permissions(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

} // namespace

TEST(GameMain, ADiscWithNoLevelEndsTheProgramWithAFailureAfterStartingSaveStorage)
{
    char pattern[] = "/tmp/qorv-program-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string root = pattern;
    std::filesystem::create_directory(root + "/disc");
    // A disc, as its first level's file is there, but an empty one.
    std::ofstream(root + "/disc/Startup.stream").flush();
    const std::string saves = root + "/saves/nested";

    const SRun run = runProgram("--headless --frames 100 --disc " + root + "/disc --save-dir " + saves);
    EXPECT_EQ(1, run.miStatus) << run.mOutput;
    EXPECT_NE(run.mOutput.find("no level could be loaded (\"Startup.stream\" failed"), std::string::npos)
        << run.mOutput;
    EXPECT_EQ(0700u, permissions(saves)) << run.mOutput;

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// A standard (4:3) screen splits the two players' views into rows and takes
// the HUD stream made for it.
TEST(GameMain, AStandardScreenSplitsThePlayersViewsIntoRows)
{
    char pattern[] = "/tmp/qorv-program-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string root = pattern;
    // The layout and HUD stream lines are debug lines.
    const SRun run =
        runProgram("--headless --log-level debug --frames " + std::to_string(QorvTest::kLeadInFrames + 120) +
                       " --disc " + QorvTest::DemoDisc() + " --save-dir " + root + "/saves",
                   "QORV_ASPECT=4:3");
    ASSERT_EQ(0, run.miStatus) << run.mOutput;
    EXPECT_NE(run.mOutput.find("GameSpecific: layout 1 player, standard: view 0 (0, 0, 640, 480)\n"), std::string::npos)
        << run.mOutput;
    EXPECT_NE(
        run.mOutput.find("GameSpecific: layout 2 players, standard: view 0 (0, 0, 640, 238), view 1 (0, 240, 640, "
                         "240)\n"),
        std::string::npos)
        << run.mOutput;
    EXPECT_NE(run.mOutput.find("GameSpecific: HUD stream HUD_WII_STANDARD_SPLIT.STREAM\n"), std::string::npos)
        << run.mOutput;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
