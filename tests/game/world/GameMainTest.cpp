// The program itself, run as a player would run it: start-up brings the save
// storage up in the directory given, and a disc without a level to run ends the
// program with a message and a failure status instead of an empty window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

struct SRun
{
    int miStatus = -1; // the exit status, -1 when the program did not exit
    std::string mOutput;
};

SRun runProgram(const std::string& arguments)
{
    SRun run;
    const std::string command = std::string(QORV_PROGRAM) + " " + arguments + " 2>&1";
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
    const std::string saves = root + "/saves/nested";

    const SRun run = runProgram("--headless --frames 100 --disc " + root + "/disc --save-dir " + saves);
    EXPECT_EQ(1, run.miStatus) << run.mOutput;
    EXPECT_NE(run.mOutput.find("no level could be loaded (\"Startup.stream\" failed"), std::string::npos)
        << run.mOutput;
    EXPECT_EQ(0700u, permissions(saves)) << run.mOutput;

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
