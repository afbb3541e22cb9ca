// The demo's first run on a fresh save directory: Play on the front end sets
// up five empty slots and the banner, and the pickup in the second level saves
// to slot 1. A later run offers Continue, which starts on the saved map.
#include "game/main/CQexSaveData.h"
#include "tests/game/GameBuildPaths.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// Reads four bytes, most significant first: 00 00 00 0C gives 12. The cast to uint8_t matters
// because a char of 0x80 or more may be negative, and its sign extension would overwrite the bytes
// already gathered. Nothing checks the offset, so callers assert the size first.
uint32_t be32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Both tests below ask for this one stop, so they look at the same shared run.
QORV_DEMO_STOPS("", QorvTest::kFiredFrames);

TEST(DemoSave, AFirstRunMakesTheSaveFilesAndSavesThePickupToSlotOne)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The trailing newline is part of the match, so "map 1" can't match a longer number such as
    // "map 12".
    const size_t created = run.mLog.find("Save: banner.bin created, slots 1-5 empty\n");
    const size_t picked = run.mLog.find("Lua: Level2.stream: player 0 picked up pickup Coin\n");
    const size_t written = run.mLog.find("Save: slot 1 written, map 1\n");
    ASSERT_NE(created, std::string::npos) << run.mLog;
    ASSERT_NE(written, std::string::npos) << run.mLog;
    // A missing Play line gives npos, the largest size_t, so this fails then too; the same goes
    // for the pickup line below.
    EXPECT_LT(run.mLog.find("Lua: SHELL_WII_WIDE.STREAM: Play\n"), created);
    EXPECT_LT(created, run.mLog.find("Game: level \"Level2.stream\" loaded"));
    EXPECT_LT(picked, written);

    ASSERT_EQ(run.mSaves.count("banner.bin"), 1u);
    const std::string& banner = run.mSaves.at("banner.bin");
    ASSERT_EQ(banner.size(), 29344u);
    // The text is two bytes a character, high byte first: four letters and a zero terminator make
    // 10 bytes. The explicit length is needed because a plain literal would end at its first zero
    // byte.
    EXPECT_EQ(banner.substr(32, 10), std::string("\0Q\0o\0r\0v\0\0", 10)) << "\"MS_GameName\"";
    EXPECT_EQ(banner.substr(96, 4), std::string("\0D\0e", 4)) << "\"MS_GameName_Comment\"";
    // The pictures of the start-up level's "SaveBanner" block: opaque pixels
    // have the top bit of their RGB5A3 word set.
    EXPECT_EQ(static_cast<uint8_t>(banner[160]) & 0x80, 0x80);
    // The icon follows the 24576 bytes of the first picture, and its first pixel is not opaque.
    EXPECT_EQ(static_cast<uint8_t>(banner[160 + 24576]) & 0x80, 0);
    EXPECT_NE(banner.find_first_not_of('\0', 160 + 24576), std::string::npos) << "the icon has pixels";
    for (unsigned int slot = 1; slot <= 5; ++slot)
    {
        const std::string name = "Slot" + std::to_string(slot);
        ASSERT_EQ(run.mSaves.count(name), 1u) << name;
        const std::string& record = run.mSaves.at(name);
        ASSERT_EQ(record.size(), 16384u) << name;
        const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
        // The first word is the checksum of everything after it, 16384 - 4 = 16380 bytes, so it
        // doesn't cover itself.
        EXPECT_EQ(be32(record, 0), CQexSaveData::Checksum(bytes + 4, 16380)) << name;
        EXPECT_EQ(be32(record, 8), 12u) << name;
        // The saved map: the second level is map 1.
        EXPECT_EQ(static_cast<int32_t>(be32(record, 12)), slot == 1 ? 1 : -1) << name;
    }
    ASSERT_EQ(run.mSaves.count("metadata"), 1u);
    const std::string& metadata = run.mSaves.at("metadata");
    ASSERT_EQ(metadata.size(), 16384u);
    // Entries are 32 bytes apart, so slot 2's second word is at 32 + 4; that word is -1 while a
    // slot is empty.
    EXPECT_EQ(be32(metadata, 0), 1u) << "slot 1 in use";
    EXPECT_NE(static_cast<int32_t>(be32(metadata, 4)), -1) << "slot 1 holds a game";
    EXPECT_EQ(static_cast<int32_t>(be32(metadata, 32 + 4)), -1) << "slot 2 is empty";
}

// With slot 1 in use the front end shows Continue first, focused; A takes it.
TEST(DemoSave, ContinueLoadsSlotOneAndStartsOnItsMap)
{
    const QorvTest::SDemoRun& first = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(first.mSaves.count("Slot1"), 1u) << first.mLog;
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/qorv-continue-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/saves");
    // Each temporary stream closes at the end of its statement, so the bytes are on disk before
    // the program starts.
    for (const auto& [name, bytes] : first.mSaves)
        std::ofstream(root + "/saves/" + name, std::ios::binary) << bytes;
    // A on the front end's first page, after the start-up level's subtitles.
    const long press = QorvTest::kSubtitleFrames + 60;
    // With kSubtitleFrames at 91, A goes down at frame 151 and up at 153; the run ends at 241,
    // leaving 90 frames for the load.
    std::ofstream(root + "/continue.txt") << press << " remote0 a 1\n" << press + 2 << " remote0 a 0\n";

    const std::string command =
        std::string(QorvTest::Program()) + " --headless --frames " + std::to_string(QorvTest::kSubtitleFrames + 150) +
        " --disc " + QorvTest::DemoDisc() + " --save-dir " + root + "/saves --input " + root + "/continue.txt 2>&1";
    std::string log;
    // Stays -1 if the pipe can't be opened, so the status assertion fails.
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            log.append(buffer, read);
        // pclose waits for the program to end, so the directory is no longer in use when it is
        // removed.
        const int raw = ::pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::error_code ignored;
    // Removed ahead of the assertions, since a failing ASSERT returns from the test at once.
    std::filesystem::remove_all(root, ignored);
    ASSERT_EQ(0, status) << log;
    const size_t offered = log.find("Shell: FrontEndMenu on page MainContinue\n");
    const size_t chosen = log.find("Lua: SHELL_WII_WIDE.STREAM: Continue\n");
    const size_t loaded = log.find("Save: slot 1 loaded\n");
    const size_t map = log.find("Game: level \"MAP01_EastCoastCity.stream\" loaded");
    ASSERT_NE(offered, std::string::npos) << log;
    ASSERT_NE(chosen, std::string::npos) << log;
    ASSERT_NE(loaded, std::string::npos) << log;
    EXPECT_LT(offered, chosen);
    EXPECT_LT(chosen, loaded);
    // Checked before the comparison, which npos would otherwise satisfy.
    ASSERT_NE(map, std::string::npos) << log;
    EXPECT_LT(loaded, map);
    EXPECT_EQ(log.find("Save: banner.bin created"), std::string::npos) << "the saves are there already";
    EXPECT_EQ(log.find("Level2.stream"), std::string::npos) << log;
}

} // namespace
