// The "qex" functions of the front end: the save-slot listing from the
// metadata file, new games, the overwrite and load confirmations, and the
// shell's hint bar.
#include "engine/core/io/SaveDataManager.h"
#include "engine/shell/Variable.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/screen/HomeMenu.h"
#include "framework/script/Lua.h"
#include "game/hud/CConfirmBox.h"
#include "game/main/CQexGameOptions.h"
#include "game/main/CQexSaveData.h"
#include "game/menus/StartupSequence.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "platform/HostStorage.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StorageScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::SaveDataManager;

struct SSlotRecord
{
    uint32_t inUse;
    int32_t progress;
    int32_t date[3];
    int32_t hour;
    int32_t minute;
    float percent;
};

void putBe32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string metadata(const std::vector<SSlotRecord>& records)
{
    std::string bytes(CQexSaveData::kMetadataSize, '\0');
    for (size_t i = 0; i < records.size(); ++i)
    {
        const SSlotRecord& r = records[i];
        const size_t at = i * CQexSaveData::kMetadataEntrySize;
        uint32_t percent;
        std::memcpy(&percent, &r.percent, sizeof percent);
        const uint32_t fields[] = {r.inUse,
                                   uint32_t(r.progress),
                                   uint32_t(r.date[0]),
                                   uint32_t(r.date[1]),
                                   uint32_t(r.date[2]),
                                   uint32_t(r.hour),
                                   uint32_t(r.minute),
                                   percent};
        for (unsigned f = 0; f < 8; ++f)
            putBe32(bytes, at + 4 * f, fields[f]);
    }
    return bytes;
}

std::string narrow(const unsigned short* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

class LuaLibQexShell : public testing::Test
{
protected:
    void SetUp() override
    {
        Qorv::Shell::Variable::Init();
        // The storage of the game that other suites start and play (its last
        // slot, its hooks) is not this test's: begin from none.
        SaveDataManager::Shutdown();
        SaveDataManager::InitStruct init = {6, static_cast<int>(CQexSaveData::kSaveBufferSize), 1};
        SaveDataManager::Init(&init);
        SaveDataManager::SetAsynchronousWrite(false);
        mSave = std::make_unique<CQexSaveData>();
        CSaveData::Init();
        CQexGameOptions::Init();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        LuaLibQex::Init();
        for (const char* side : {"L", "R"})
            for (const char* kind : {"hint_icon_", "hint_text_"})
                bind(std::string(kind) + side);
        for (int slot = 1; slot <= 5; ++slot)
            for (const char* field : {"name", "time", "percent"})
                bind("load_slot" + std::to_string(slot) + "_" + field);
    }
    void TearDown() override
    {
        Lua::Shutdown();
        VideoManager::Flush();
        Game::CancelLevelChangeRequest();
        mVariables.clear();
        Qorv::Platform::StorageWaitIdle();
        SaveDataManager::Update(0.0f);
        mSave.reset();
        CSaveData::Shutdown();
        SaveDataManager::Shutdown();
        delete CConfirmBox::GetInstance();
        CInventoryManager::Instance()->Reset();
        CMissionManager::SetAutosaveOnCompletion(false);
        InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(true);
    }
    void bind(const std::string& name)
    {
        mVariables.push_back(std::make_unique<Qorv::Shell::Variable>());
        mVariables.back()->Register(name.c_str(), -1);
    }
    static std::string text(const char* name) { return narrow(Qorv::Shell::Variable::GetVariableStringValue(name)); }
    std::vector<std::string> listing()
    {
        QorvTest::LogCapture log;
        EXPECT_EQ(QorvTest::RunScript("qex.wii_setup_slot_text()"), 0);
        std::vector<std::string> lines;
        for (const std::string& line : log.Texts(Qorv::Log::kInfo))
            if (line.rfind("Save: slot", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    QorvTest::StorageScratch mScratch;
    std::unique_ptr<CQexSaveData> mSave;
    std::vector<std::unique_ptr<Qorv::Shell::Variable>> mVariables;
};

// The 12-hour clock at its edges, the date fields in record order, and a
// slot whose progress is -1 or that is not in use listed as free.
TEST_F(LuaLibQexShell, TheListingShowsEachSlotOnATwelveHourClockAndFreeSlotsAsADash)
{
    mScratch.Write("metadata", metadata({
                                   {1, 0, {2026, 3, 7}, 0, 5, 12.5f},
                                   {1, -1, {2026, 3, 8}, 9, 0, 50.0f},
                                   {1, 0, {2026, 12, 1}, 12, 30, 0.0f},
                                   {0, 0, {2026, 1, 1}, 1, 1, 1.0f},
                                   {1, 0, {2027, 1, 31}, 13, 0, 100.0f},
                               }));
    const std::vector<std::string> lines = listing();
    // No string table is loaded: the new-game title is empty.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Save: slot 1 listed, , 2026/03/07 12:05 AM, 12.5%",
                         "Save: slot 2 free",
                         "Save: slot 3 listed, , 2026/12/01 12:30 PM, 0.0%",
                         "Save: slot 4 free",
                         "Save: slot 5 listed, , 2027/01/31 1:00 PM, 100.0%",
                     }));
    EXPECT_EQ(text("load_slot1_time"), "2026/03/07 12:05 AM");
    EXPECT_EQ(text("load_slot5_percent"), "100.0%");
    EXPECT_EQ(text("load_slot2_name"), "-");
    EXPECT_EQ(text("load_slot4_name"), "-");
}

// A metadata file cut short lists every slot as free, whatever it holds.
TEST_F(LuaLibQexShell, AShortMetadataFileListsEverySlotFree)
{
    const std::string full = metadata({{1, 0, {2026, 3, 7}, 10, 5, 12.5f}});
    mScratch.Write("metadata", full.substr(0, CQexSaveData::kMetadataSize - 1));
    const std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find(" free"), std::string::npos) << line;
    EXPECT_EQ(text("load_slot1_name"), "-");
}

// A free slot (progress -1) needs no confirmation: the callback runs at
// once; a slot in use asks through the confirm box, which runs it on OK.
TEST_F(LuaLibQexShell, OverwritingAFreeSlotRunsTheCallbackAtOnceAndAUsedOneAsksFirst)
{
    mScratch.Write("metadata", metadata({{1, 0, {2026, 3, 7}, 10, 5, 1.0f}, {1, -1, {2026, 3, 7}, 10, 5, 1.0f}}));
    CConfirmBox* box = new CConfirmBox;
    ASSERT_EQ(QorvTest::RunScript("n = 0 qex.wii_setup_slot_text() "
                                  "qex.wii_confirm_on_overwrite(2, 'n = n + 1')"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("n"), "1");
    EXPECT_FALSE(box->IsActive());

    ASSERT_EQ(QorvTest::RunScript("qex.wii_confirm_on_overwrite(1, 'n = n + 10')"), 0);
    EXPECT_EQ(QorvTest::GlobalText("n"), "1") << "waits for the answer";
    EXPECT_TRUE(box->IsActive());
    EXPECT_STREQ(box->GetConfirmStringTextTag(), "DIALOG_OVERWRITE_SAVE");
    ASSERT_EQ(QorvTest::RunScript("qex.confirm_dialog_ok()"), 0);
    EXPECT_EQ(QorvTest::GlobalText("n"), "11");
    EXPECT_EQ(box->GetResult(), 1);

    ASSERT_EQ(QorvTest::RunScript("qex.wii_confirm_on_load(1, 'n = n + 100') qex.confirm_dialog_cancel()"), 0);
    EXPECT_EQ(QorvTest::GlobalText("n"), "11") << "cancel runs nothing";
    EXPECT_STREQ(box->GetConfirmStringTextTag(), "PAUSE_LOAD_GAME");

    for (const char* call :
         {"qex.wii_confirm_on_overwrite(0, '')", "qex.wii_confirm_on_load(6, '')", "qex.shell_wii_setup_slot(-1)",
          "qex.wii_new_on_slot(6)", "qex.shell_set_left_hint_text_tags_for_slot('a', 'b', 7)"})
        EXPECT_NE(QorvTest::RunScript(call), 0) << call << ": a slot outside 1 to 5";
}

// A new game: progress reset, a clean save in the slot with autosave on,
// the initial unlocks, the music stopped and the opening movie queued; the
// movie missing from the disc, its completion still requests the first map.
TEST_F(LuaLibQexShell, ANewGameCleansTheSlotAndTheOpeningMovieLeadsToTheFirstMap)
{
    InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(false);
    // The started game keeps its player for the whole program: only a player made here goes again.
    const bool ownPlayer = VideoManager::GetPlayer() == nullptr;
    const int skipButton = VideoManager::GetSkipButton();
    if (ownPlayer)
        VideoManager::Init(-1);
    ASSERT_EQ(QorvTest::RunScript("qex.wii_new_on_slot(3, 'Main')"), 0);
    EXPECT_TRUE(InventoryParams::CParamBlockInitUnlockState::AreInitialUnlocksEnabled());
    EXPECT_EQ(mScratch.Read("Slot3").size(), size_t{CQexSaveData::kSaveBufferSize}) << "a clean save";
    EXPECT_TRUE(CSaveData::IsAutosaveEnabled());
    EXPECT_EQ(CSaveData::GetAutosaveSlot(), 3);
    EXPECT_TRUE(VideoManager::IsPlaying()) << "\"FMV_In\" is queued";
    EXPECT_FALSE(Game::IsLevelQueuedForLoad()) << "the map waits for the movie";
    {
        QorvTest::LogCapture log;
        VideoManager::Update(0.0f);
        const std::vector<std::string> lines = log.Texts(Qorv::Log::kWarning);
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.find("\"FMV_In\"") != std::string::npos; }),
                  lines.end());
    }
    EXPECT_TRUE(Game::IsLevelQueuedForLoad());
    if (ownPlayer)
        VideoManager::Shutdown();
    else
        VideoManager::Flush();
    VideoManager::SetSkipButton(skipButton);
}

// The remembered slot is loaded once, however often the load is asked.
TEST_F(LuaLibQexShell, LoadingTheRememberedSlotTwiceLoadsOnce)
{
    mScratch.Write("metadata", metadata({{1, 0, {2026, 3, 7}, 10, 5, 1.0f}, {1, 0, {2026, 3, 7}, 10, 5, 1.0f}}));
    mScratch.Write("Slot2", std::string(16, 'x')); // read whole, it is no save: a load that logs
    QorvTest::LogCapture log;
    ASSERT_EQ(QorvTest::RunScript("qex.wii_setup_slot_text() qex.shell_wii_setup_slot(2)"), 0);
    for (int call = 0; call < 2; ++call)
    {
        ASSERT_EQ(QorvTest::RunScript("qex.shell_wii_load_slot()"), 0);
        Qorv::Platform::StorageWaitIdle();
        SaveDataManager::Update(0.0f);
    }
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kInfo);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("Slot2 holds 16 of") != std::string::npos; }),
        1);
}

// Deleting everything removes the save system's own files and nothing else.
TEST_F(LuaLibQexShell, DeletingAllSaveDataRemovesOnlyTheMetadataAndTheFiveSlots)
{
    for (const char* name : {"metadata", "Slot1", "Slot5", "banner.bin", "Slot6", "notes"})
        mScratch.Write(name, "x");
    ASSERT_EQ(QorvTest::RunScript("qex.wii_delete_all_save_data()"), 0);
    EXPECT_EQ(mScratch.Files(), (std::vector<std::string>{"Slot6", "banner.bin", "notes"}));
}

// A pair with an empty or missing tag leaves that variable empty; clearing
// one side leaves the other.
TEST_F(LuaLibQexShell, HintTagsSetAndClearEachSideAlone)
{
    Qorv::Shell::Variable::SetVariableStringValue("hint_text_L", reinterpret_cast<const unsigned short*>(u"old"));
    Qorv::Shell::Variable::SetVariableStringValue("hint_text_R", reinterpret_cast<const unsigned short*>(u"keep"));
    ASSERT_EQ(QorvTest::RunScript("qex.shell_set_left_hint_text_tags('ICON', '')"), 0);
    EXPECT_EQ(text("hint_text_L"), "");
    EXPECT_EQ(text("hint_text_R"), "keep");
    ASSERT_EQ(QorvTest::RunScript("qex.shell_set_right_hint_text_tags_for_slot('I', 'T', 4)"), 0);
    EXPECT_EQ(text("hint_text_R"), "keep") << "slot 4 was never listed";
    ASSERT_EQ(QorvTest::RunScript("qex.shell_clear_right_hint_text()"), 0);
    EXPECT_EQ(text("hint_text_R"), "");
}

// The start-up stream's script begins the boot movies: HOME is blocked while
// they play, and once the last has ended (none is on this disc) HOME is
// allowed again and the front end is asked for.
TEST_F(LuaLibQexShell, TheFlowInitStartsTheBootMoviesAndTheirEndAsksForTheFrontEnd)
{
    const bool ownPlayer = VideoManager::GetPlayer() == nullptr;
    if (ownPlayer)
        VideoManager::Init(-1);
    DiscScratch disc; // holds no movie
    disc.Mount();
    const int blocks = HomeMenu::m_DisallowCount;
    ASSERT_EQ(QorvTest::RunScript("qex.shell_flow_init()"), 0);
    EXPECT_TRUE(StartupSequence::IsRunning());
    EXPECT_EQ(blocks + 1, HomeMenu::m_DisallowCount);
    EXPECT_FALSE(Game::IsLevelQueuedForLoad()) << "the front end waits for the movies";
    for (int frame = 0; frame < 10 && StartupSequence::IsRunning(); ++frame)
        VideoManager::Update(1.0f / 30.0f);
    EXPECT_FALSE(StartupSequence::IsRunning());
    EXPECT_EQ(blocks, HomeMenu::m_DisallowCount);
    EXPECT_TRUE(Game::IsLevelQueuedForLoad());
    if (ownPlayer)
        VideoManager::Shutdown();
    else
        VideoManager::Flush();
}

} // namespace
