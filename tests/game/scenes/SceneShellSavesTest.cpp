// Saves and slots as scenes. "save": Zeth walks onto the Coin in the second
// level, which saves the game to slot 1 (map 1). On the shell stream, with a
// game the scene's set-up saved to slot 1, the front end offers Continue:
// "continue" takes it and starts on the saved map; "slots" opens Load, which
// lists the five slots and holds off the attract timer's Play, goes back,
// and takes New, which starts a new game on the free slot 2 at once, plays
// the opening movie and loads the first map.
#include "game/main/CQexSaveData.h"
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

namespace {

const std::string kShellSays = "Lua: SHELL_WII_WIDE.STREAM: ";

uint32_t savedWord(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// The scene's last frame shows the first map's world (its stand-in takes the
// second level's): view 0's checker ground, its bright green below the
// middle (a black screen shows only the HUD's green bars), and Zeth's violet.
void expectTheMapsWorld(const QorvTest::SSceneRun& run)
{
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SViewRect ground = view.Percent(0, 50, 100, 50); // the lower half
    const auto green = [](uint8_t, uint8_t g, uint8_t) { return g >= 120; };
    const auto violet = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 90 && r >= 40 && g * 2 < r && b > r; };
    EXPECT_GT(run.Count(ground, green), 10000u) << "the ground";
    EXPECT_GE(run.Count(view, violet), 100u) << "Zeth";
}

// The record is whole (its checksum and version) and names this map (-1: none).
void expectRecord(const QorvTest::SSceneRun& run, const std::string& name, int32_t map)
{
    ASSERT_EQ(run.mSaves.count(name), 1u) << name;
    const std::string& record = run.mSaves.at(name);
    ASSERT_EQ(record.size(), 16384u) << name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    EXPECT_EQ(savedWord(record, 0), CQexSaveData::Checksum(bytes + 4, 16380)) << name;
    EXPECT_EQ(savedWord(record, 8), 12u) << name;
    EXPECT_EQ(static_cast<int32_t>(savedWord(record, 12)), map) << name;
}

TEST(SceneShellSaves, ThePickupSavesTheGameToSlotOne)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("save");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Save: banner.bin created, slots 1-5 empty", "qorv: scene save starts",
                                       "Lua: Level2.stream: player 0 picked up pickup Coin",
                                       "Save: slot 1 written, map 1"});
    // The second level is map 1; the other slots stay empty.
    expectRecord(run, "Slot1", 1);
    for (const char* name : {"Slot2", "Slot3", "Slot4", "Slot5"})
        expectRecord(run, name, -1);
    ASSERT_EQ(run.mSaves.count("metadata"), 1u);
    const std::string& metadata = run.mSaves.at("metadata");
    ASSERT_EQ(metadata.size(), 16384u);
    EXPECT_EQ(savedWord(metadata, 0), 1u) << "slot 1 in use";
    EXPECT_NE(static_cast<int32_t>(savedWord(metadata, 4)), -1) << "slot 1 holds a game";
    EXPECT_EQ(static_cast<int32_t>(savedWord(metadata, 32 + 4)), -1) << "slot 2 is empty";
}

// With slot 1 in use the front end shows Continue first, focused; A takes it.
// The scene's set-up saved on the front end, where no map is loaded: the
// record names no map of its own, and Continue starts on the first one.
TEST(SceneShellSaves, ContinueLoadsSlotOneAndStartsOnItsMap)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("continue");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Save: banner.bin created, slots 1-5 empty", "qorv: scene continue starts",
                                       "Save: slot 1 written, map 0", "Shell: FrontEndMenu on page MainContinue",
                                       "qorv: mark offered", kShellSays + "Continue", "Save: slot 1 loaded",
                                       "Game: level \"MAP01_EastCoastCity.stream\" loaded (full load)"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Save: banner.bin created")) << "Continue finds the saves there";
    EXPECT_EQ(std::string::npos, run.mLog.find("Level2.stream")) << run.mLog;
    expectTheMapsWorld(run);
}

TEST(SceneShellSaves, LoadListsTheSlotsAndNewStartsAGameOnTheFreeSlotTwo)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("slots");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene slots starts", "Shell: FrontEndMenu on page MainContinue",
                                       kShellSays + "Load", "Save: slot 2 free", "Save: slot 3 free", "Save: slot 4 free",
                                       "Save: slot 5 free", "Shell: FrontEndMenu on page Load",
                                       "Shell: FrontEndMenu on page MainContinue", kShellSays + "New",
                                       kShellSays + "New game on slot 2", "Save: slot 2 written, empty",
                                       "Game: level \"MAP01_EASTCOASTCITY.STREAM\" loaded (full load)"});
    // The saved game has no story mission yet, at a 12-hour time: its title
    // says the invasion has begun, not that the game is new.
    const std::regex listed(
        R"(Save: slot 1 listed, Invasion begun, \d{4}/\d{2}/\d{2} (1[0-2]|[1-9]):[0-5]\d [AP]M, 0\.0%\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.mLog, match, listed)) << run.mLog;
    EXPECT_LT(run.mLog.find(kShellSays + "Load\n"), size_t(match.position(0)));
    EXPECT_LT(size_t(match.position(0)), run.mLog.find("Save: slot 2 free\n"));

    EXPECT_EQ(run.mLog.find("\"FMV_In\""), std::string::npos) << "the movie is on the disc and plays";
    EXPECT_EQ(run.mLog.find(kShellSays + "Play"), std::string::npos) << "the attract timer leaves the Load page alone";
    EXPECT_EQ(run.mLog.find("Level2.stream"), std::string::npos) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Save: slot 1 written")) << "only the scene's set-up writes it";

    expectRecord(run, "Slot1", 0);
    expectRecord(run, "Slot2", -1);
    ASSERT_EQ(run.mSaves.count("metadata"), 1u);
    const std::string& metadata = run.mSaves.at("metadata");
    ASSERT_EQ(metadata.size(), 16384u);
    EXPECT_NE(static_cast<int32_t>(savedWord(metadata, 4)), -1) << "the game stays in slot 1";
    EXPECT_EQ(static_cast<int32_t>(savedWord(metadata, 32)), 1) << "slot 2 in use";

    // The Load page: an amber heading over each of its four columns (slot,
    // game, time saved, share done); five rows about a tenth of the page
    // apart, each led by its slot's number, slot 1's game in a line of white
    // text, each free slot's dash; none hidden by the pointer. The first row,
    // where the page starts, is lit.
    const QorvTest::SShot& rows = run.Mark("listed");
    const QorvTest::SViewRect page = QorvTest::MenuPage(rows);
    const struct
    {
        const char* what;
        unsigned int left, width; // percent of the page
    } columns[] = {{"Slot", 3, 10}, {"Game", 21, 12}, {"Saved", 53, 16}, {"Done", 83, 12}};
    for (const auto& column : columns)
        EXPECT_GE(rows.Count(page.Percent(column.left, 23, column.width, 5), QorvTest::IsMenuAmber), 40u)
            << column.what;
    for (unsigned int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE(row + 1);
        const unsigned int top = 30 + 10 * row + row * 4 / 10; // 150 + 50 * row pixels of 480, less a margin
        EXPECT_GE(rows.Count(page.Percent(5, top, 6, 6), QorvTest::IsMenuWhite), 10u) << "the slot's number";
        EXPECT_GE(rows.Count(page.Percent(12, top, 30, 6), QorvTest::IsMenuWhite), row == 0 ? 300u : 5u)
            << "its game or dash";
    }
    EXPECT_GT(rows.Count(page.Percent(5, 30, 90, 5), QorvTest::IsMenuRowBlue), unsigned(10000 * rows.Squeeze()))
        << "slot 1 lit";
    EXPECT_EQ(rows.Count(page.Percent(5, 40, 90, 40), QorvTest::IsMenuRowBlue), 0u) << "the others not";
    expectTheMapsWorld(run);
}

} // namespace
