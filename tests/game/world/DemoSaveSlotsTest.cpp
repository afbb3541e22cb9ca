// The front end's Load and New, on the save directory of the demo's first run
// (slot 1 holds the game saved at the pickup): data/demo_frontend.input points
// at Load, which lists the five slots and holds off the attract timer's Play,
// goes back with B, and points at New,
// which starts a new game on slot 2 at once (it is free), plays the opening
// movie and loads the first map.
#include "tests/game/GameBuildPaths.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

QORV_DEMO_STOPS("", QorvTest::kFiredFrames);

// Past the front end's presses (frames 131 to 213), the movie and the map's load.
constexpr long kSlotsRunFrames = 300;

struct SSlotsRun
{
    int miStatus = -1;
    std::string mLog;
    std::string mSlot1;
    std::string mSlot2;
    std::string mMetadata;
};

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int32_t signedWord(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return static_cast<int32_t>(value);
}

SSlotsRun runOnTheSaves(const std::map<std::string, std::string>& saves)
{
    SSlotsRun run;
    char pattern[] = "/tmp/qorv-slots-XXXXXX";
    if (!::mkdtemp(pattern))
        return run;
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "saves");
    for (const auto& [name, bytes] : saves)
        std::ofstream(root / "saves" / name, std::ios::binary) << bytes;
    const std::string input =
        (std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path().parent_path().parent_path().parent_path() /
         "data" / "demo_frontend.input")
            .string();
    const std::string command = std::string(QorvTest::Program()) + " --headless --frames " +
                                std::to_string(kSlotsRunFrames) + " --disc " + QorvTest::DemoDisc() + " --save-dir " +
                                (root / "saves").string() + " --input " + input + " 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            run.mLog.append(buffer, read);
        const int raw = ::pclose(pipe);
        run.miStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    run.mSlot1 = fileBytes(root / "saves" / "Slot1");
    run.mSlot2 = fileBytes(root / "saves" / "Slot2");
    run.mMetadata = fileBytes(root / "saves" / "metadata");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return run;
}

TEST(DemoSaveSlots, LoadListsTheSlotsAndNewStartsAGameOnTheFreeSlotTwo)
{
    const QorvTest::SDemoRun& first = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(first.mSaves.count("Slot1"), 1u) << first.mLog;
    const SSlotsRun run = runOnTheSaves(first.mSaves);
    ASSERT_EQ(0, run.miStatus) << run.mLog;

    const std::string shell = "Lua: SHELL_WII_WIDE.STREAM: ";
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page MainContinue", shell + "Load", "Save: slot 2 free",
                                       "Save: slot 3 free", "Save: slot 4 free", "Save: slot 5 free",
                                       "Shell: FrontEndMenu on page Load", "Shell: FrontEndMenu on page MainContinue",
                                       shell + "New", shell + "New game on slot 2", "Save: slot 2 written, empty",
                                       "Game: level \"MAP01_EASTCOASTCITY.STREAM\" loaded (full load)"});
    // The pickup's save is a game with no story mission yet, at a 12-hour time.
    const std::regex listed(
        R"(Save: slot 1 listed, New game, \d{4}/\d{2}/\d{2} (1[0-2]|[1-9]):[0-5]\d [AP]M, 0\.0%\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.mLog, match, listed)) << run.mLog;
    EXPECT_LT(run.mLog.find(shell + "Load\n"), size_t(match.position(0)));
    EXPECT_LT(size_t(match.position(0)), run.mLog.find("Save: slot 2 free\n"));

    EXPECT_EQ(run.mLog.find("\"FMV_In\""), std::string::npos) << "the movie is on the disc and plays";
    EXPECT_EQ(run.mLog.find(shell + "Play"), std::string::npos) << "the attract timer leaves the Load page alone";
    EXPECT_EQ(run.mLog.find("Level2.stream"), std::string::npos) << run.mLog;
    EXPECT_EQ(run.mLog.find("Save: slot 1 written"), std::string::npos);

    EXPECT_EQ(run.mSlot1, first.mSaves.at("Slot1")) << "the demo's game stays in slot 1";
    ASSERT_EQ(run.mSlot2.size(), 16384u);
    EXPECT_EQ(signedWord(run.mSlot2, 12), -1) << "a clean record: no map yet";
    ASSERT_EQ(run.mMetadata.size(), 16384u);
    EXPECT_EQ(signedWord(run.mMetadata, 32), 1) << "slot 2 in use";
}

} // namespace
