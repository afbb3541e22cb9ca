// Scenes and the player's saves. A scene played as the README says
// (`qorv --headless --scene NAME`, no --save-dir) saves into a folder of its
// own, empty at its start and gone at its end: the player's saved game stays
// byte for byte as it was. A save that fails during play is told on screen,
// by the game's save-error message, and in one log line; the game plays on.
#include "tests/game/GameBuildPaths.h"
#include "tests/game/ProgramRun.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SRun
{
    int miStatus = -1;
    std::string mLog;
};

SRun play(const std::string& environment, const std::string& arguments)
{
    SRun run;
    const std::string command = environment + " " + std::string(QorvTest::Program()) + " --headless --disc " +
                                QorvTest::DemoDisc() + " " + arguments + " 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            run.mLog.append(buffer, read);
        const int status = ::pclose(pipe);
        run.miStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

std::vector<std::string> linesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

class SceneSaveFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qorv-player-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        mRoot = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    std::string mRoot;
};

// The player's folder holds a game the front end would offer to continue (a
// save made by the program itself); the scenes that save, travel and list the
// slots leave every file of it as it was.
TEST_F(SceneSaveFolder, AScenePlayedWithoutSaveDirLeavesThePlayersSavesAlone)
{
    const std::string data = mRoot + "/data";
    const std::string player = data + "/qorv/RAZI00000";
    const std::string environment = "XDG_DATA_HOME=" + data + " HOME=" + mRoot;
    // The player's own game: the "save" scene run into the player's folder.
    const SRun saved = play(environment, "--scene save --save-dir " + player);
    ASSERT_EQ(0, saved.miStatus) << saved.mLog;
    ASSERT_TRUE(fs::is_regular_file(player + "/Slot1")) << saved.mLog;
    const std::string before = QorvTest::FileStamps(player);
    const std::string slot = QorvTest::ReadTextFile(player + "/Slot1");

    for (const char* scene : {"save", "pause_travel", "slots"})
    {
        const SRun run = play(environment, std::string("--scene ") + scene);
        ASSERT_EQ(0, run.miStatus) << scene << "\n" << run.mLog;
        // It said where its saves went, and that folder is gone.
        const std::regex said("qorv: scene " + std::string(scene) +
                              " saves into a folder of its own, \"([^\"]+)\", removed at exit");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.mLog, match, said)) << scene << "\n" << run.mLog;
        EXPECT_NE(std::string::npos, match[1].str().find("qorv-scene-saves-")) << match[1];
        EXPECT_FALSE(fs::exists(match[1].str())) << scene;
        EXPECT_FALSE(linesWith(run.mLog, "Save: slot ").empty()) << scene << " saved nothing:\n" << run.mLog;
        EXPECT_EQ(before, QorvTest::FileStamps(player)) << scene;
        EXPECT_EQ(slot, QorvTest::ReadTextFile(player + "/Slot1")) << scene;
    }
}

// Slot 1 cannot be written (a folder stands in its place, which no user,
// root included, can write a file over): the pickup's save fails, the game's
// save-error message opens, and the log says it once; the game plays on.
TEST_F(SceneSaveFolder, ASaveThatFailsInPlayIsToldOnScreenAndInOneLogLine)
{
    const std::string saves = mRoot + "/saves";
    const SRun first = play("", "--scene save --save-dir " + saves);
    ASSERT_EQ(0, first.miStatus) << first.mLog;
    fs::remove(saves + "/Slot1");
    fs::create_directory(saves + "/Slot1");

    // The shell's page changes are debug lines.
    const SRun run = play("", "--scene save --log-level debug --save-dir " + saves);
    EXPECT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"qorv: scene save starts",
                             "Save: error: slot 1 was not written (\"Slot1\": access refused); the game "
                             "plays on unsaved",
                             "Shell: ConfirmShell on page message_dialog", "qorv: scene save ended after 120 frames"});
    const std::vector<std::string> faults = linesWith(run.mLog, ": error: ");
    EXPECT_EQ(1u, faults.size()) << run.mLog;
    EXPECT_EQ(1u, linesWith(run.mLog, "slot 1 was not written").size()) << run.mLog;
    EXPECT_TRUE(fs::is_directory(saves + "/Slot1"));
}

} // namespace
