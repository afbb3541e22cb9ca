// The game's save record on real slot files: its layout, checksum and map
// table, every field through the inventory and the options, refused records,
// the metadata entries, the first-run set-up with its banner, and the storage
// dialogs.
#include "game/main/CQexSaveData.h"

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/Kernel.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/shell/Variable.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/script/Lua.h"
#include "game/main/CQexGameOptions.h"
#include "game/state/QexIni.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/PopupHintSystem.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionManager.h"
#include "game/state/CMissionTotalsParamBlock.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/missions/CParamBlockSaveBanner.h"
#include "game/state/CParamBlockUpgradeRequirement.h"
#include "game/script/LuaLibQex.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/ProtoControls.h"
#include "platform/HostStorage.h"
#include "platform/HostSystem.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StorageScratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Qorv::SaveDataManager;
using Spec = CInventoryManager::InventoryItemSpec;
using Record = std::vector<unsigned char>;

namespace {

// Reads a big-endian word byte by byte, so it also works at the record's unaligned offsets such as
// 22 and 885. Widening each byte before the shift keeps a high first byte out of the sign bit of
// an int.
uint32_t be32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The high word comes first. It is widened before the shift by 32, which would be undefined on a
// 32-bit value.
uint64_t be64(const unsigned char* p)
{
    return (uint64_t{be32(p)} << 32) | be32(p + 4);
}

// The shifts run 24, 16, 8, 0, so 11 is written as 00 00 00 0B, the order be32 reads.
void putBe32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Recomputes the first word over the 16380 bytes behind it. A test that alters a field calls this
// after its last edit; otherwise the load would fail on the checksum and the check on that field
// would not be reached.
void reseal(Record& record)
{
    putBe32(record.data(), CQexSaveData::Checksum(record.data() + 4, CQexSaveData::kSaveBufferSize - 4));
}

const char16_t* dialogTexts(const char* tag)
{
    if (std::strcmp(tag, "WII_NAND_02") == 0)
        return u"\uF204 blocks needed, \uF204 stays";
    if (std::strcmp(tag, "WII_NAND_03") == 0)
        return u"Too many files";
    if (std::strcmp(tag, "MS_GameName") == 0)
        return u"Qorv";
    if (std::strcmp(tag, "MS_GameName_Comment") == 0)
        return u"Invasion";
    return nullptr;
}

Spec MissionSpec(unsigned int set, unsigned int kind)
{
    // Set and kind together pick one word of the mission table, at 726 + (set * 5 + kind) * 4 in
    // the record. Set 1, kind 0 is at 746.
    return Spec(static_cast<CInventoryManager::EMissionSet>(set), static_cast<CInventoryManager::EMissionData>(kind));
}

CInventoryManager& inventory()
{
    return *CInventoryManager::Instance();
}

// Progress in every field, each value different from its neighbours.
void fillProgress()
{
    // The inventory is one shared instance, so what is written here stays until resetProgress.
    // RecordLayout spells out these values at their offsets; a change here has to be made there
    // too.
    CInventoryManager& inv = inventory();
    inv.SetMapUnlocked(1, true);
    inv.SetMapUnlocked(3, true);
    inv.SetSaucerUnlocked(true);
    inv.SetSideMissionUnlocked(2, 5);
    inv.SetSideMissionCompleted(4, 31);
    for (unsigned int item = 0; item < 47; ++item)
        inv.SetItemCount(Spec(static_cast<CInventoryManager::EInventoryItemGeneral>(item)), 1000 + item);
    // The value names its own cell: type 5, event 0 holds 501. All types are filled, including 4
    // and 9, which the record leaves out, so a wrongly stored type would shift the numbers behind
    // it.
    for (unsigned int type = 0; type < CInventoryManager::kDesignerTypes; ++type)
        for (unsigned int event = 0; event < CInventoryManager::kAIEventTypes; ++event)
            inv.SetItemCount(Spec(static_cast<CInventoryManager::EDesignerType>(type),
                                  static_cast<CInventoryManager::EAIEventType>(event)),
                             type * 100 + event + 1);
    // Datum 4 of each set is the percentage, which is computed when read. The 7044 written for set
    // 4 therefore does not come back: the record holds 0 there.
    for (unsigned int set = 0; set < 5; ++set)
        for (unsigned int datum = 0; datum < 5; ++datum)
            inv.SetItemCount(MissionSpec(set, datum), 7000 + set * 10 + datum);
    // The first and the last of the four masks are filled, with both end bits in the first, so
    // swapped words or swapped masks show up.
    inv.SetWhichEnergyCellsHaveBeenCollected(0x8000000000000001ull, 0, 0, 0x0123456789ABCDEFull);
    inv.SetLandingZoneMask(0x00ABCDEF);
    // Entries 0 and 22 are the two ends of the 23-byte table at 862.
    inv.SetUpgradeableUnlockState(0, true, false);
    inv.SetUpgradeableUnlockState(22, true, false);
    inv.SetUnlockState(static_cast<CInventoryManager::EUnlockable>(2), true);
    inv.SetUnlockState(static_cast<CInventoryManager::EUnlockable>(21), true);
    inv.SetGuideHintUnlocked(0);
    inv.SetGuideHintUnlocked(53);
    // The story count belongs to the mission manager and not to the inventory, so resetting the
    // inventory does not clear it and resetProgress does so itself.
    CMissionManager::SetNumStoryMissionsCompleted(6);
    CQexGameOptions::SetMusicVolume(80);
    CQexGameOptions::SetSFXVolume(70);
    CQexGameOptions::SetSpeechVolume(60);
    // A negative volume checks that the sign survives the trip through an unsigned word.
    CQexGameOptions::SetMovieVolume(-3);
    CQexGameOptions::SetRumbleSetting(0);
    PopupHintSystem::DisableHintSystem(false);
    ConversationManager::EnableSubtitles(true);
    CQexGameOptions::SetCameraControlMode(CCameraAvatar::kCameraControlAdvanced);
}

class QexSaveData : public testing::Test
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
        // With writes finished before the call returns, a test can read a slot file straight after
        // saving.
        SaveDataManager::SetAsynchronousWrite(false);
        mSave = std::make_unique<CQexSaveData>();
        CSaveData::Init();
        CQexGameOptions::Init();
        CQexSaveData::SetTextLookup(dialogTexts);
        resetProgress();
        CMapID::SetCurrentMapID(0);
        Qorv::Platform::SystemClearExitRequest();
    }
    void TearDown() override
    {
        Qorv::Platform::StorageWaitIdle(); // no write may outlive its buffer
        // Once the device is idle, one update lets the manager take in the finished operation
        // while the save object still exists.
        SaveDataManager::Update(0.0f);
        mSave.reset();
        CSaveData::Shutdown();
        SaveDataManager::Shutdown();
        CQexSaveData::SetTextLookup(nullptr);
        // Tests create the box with new and mostly leave it to this line. Where a test made none
        // or has deleted it, deleting a null instance does nothing.
        delete CConfirmBox::GetInstance();
        delete mpBanner;
        mpBanner = nullptr;
        for (Qorv::Raster* raster : mapRasters)
            raster->RemoveRef();
        mapRasters.clear();
        resetProgress();
        Qorv::Platform::SystemClearExitRequest();
    }
    static void resetProgress()
    {
        // The volume options are not touched here, so a test that depends on one sets it itself.
        // Initial unlocks are switched on again because a successful load switches them off.
        inventory().Reset();
        CMissionManager::SetNumStoryMissionsCompleted(0);
        PopupHintSystem::DisableHintSystem(false);
        ConversationManager::EnableSubtitles(false);
        CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBasic);
        ProtoControls::EnableVibration(true);
        InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(true);
    }

    Record Encode()
    {
        // The 0xEE filling exposes every byte the encoder fails to write. Without it the check for
        // a zero tail in RecordLayout would pass on a buffer that was zero to begin with.
        Record record(CQexSaveData::kSaveBufferSize, 0xEE);
        unsigned int size = CQexSaveData::kSaveBufferSize;
        EXPECT_TRUE(mSave->SaveAsBinary(1, record.data(), size));
        EXPECT_EQ(size, CQexSaveData::kSaveBufferSize);
        return record;
    }
    Record EncodeEmpty()
    {
        // This replaces whatever Slot1 held, so it is called before a test puts anything there
        // that it wants to keep.
        mSave->CleanSave(1); // written to Slot1 through the save flow
        const std::string file = mScratch.Read("Slot1");
        return Record(file.begin(), file.end());
    }
    std::string Stream()
    {
        // The text stays empty until a record has loaded, which the tests of refused records use
        // as proof that nothing was taken over.
        char name[CSaveData::kTextSize];
        mSave->GetCurrentStream(name);
        return name;
    }

    // A 16-bit raster of the given size whose pixel bytes all hold fill.
    Qorv::Raster* Raster(unsigned int width, unsigned int height, uint8_t fill)
    {
        Qorv::Raster* raster = Qorv::Raster::Create();
        EXPECT_TRUE(raster->Allocate(width, height, 1, Qorv::ColorFormat::kRGB5A3, 0, Qorv::Raster::kPoolDefault));
        // Pitch times height covers the whole level in bytes. At 16 bits a pixel, 192 by 64 makes
        // 24576 and 48 by 48 makes 4608.
        std::memset(raster->GetPixels(0), fill, raster->GetPitch(0) * raster->GetHeight(0));
        // Kept so that TearDown can give back the reference that Create returned; the tests hand
        // out the plain pointer and do not release it.
        mapRasters.push_back(raster);
        return raster;
    }

    QorvTest::StorageScratch mScratch;
    std::unique_ptr<CQexSaveData> mSave;
    CParamBlockSaveBanner* mpBanner = nullptr;
    std::vector<Qorv::Raster*> mapRasters;
};

TEST_F(QexSaveData, SizesAndCounts)
{
    EXPECT_EQ(mSave->GetSizeOfSaveBuffer(), 16384u);
    EXPECT_EQ(mSave->GetMinSlotNumber(), 1u);
    EXPECT_EQ(mSave->GetMaxSlotNumber(), 5u);
    // The numbers fit the files of the first run: five slots and the metadata take one 16 KiB
    // block each and the 29344-byte banner takes two, which makes 8 blocks, or one of 128 KiB, in
    // 7 files.
    EXPECT_EQ(mSave->GetNumFileSystemBlocksNeeded(), 8u);
    EXPECT_EQ(mSave->GetNumUserBlocksNeeded(), 1u);
    EXPECT_EQ(mSave->GetNumINodesNeeded(), 7u);
    EXPECT_FALSE(mSave->SaveAsText("x"));
    EXPECT_FALSE(mSave->LoadAsText("x"));
    const unsigned char abc[] = {'a', 'b', 'c'};
    // 586 equals the sum of the running totals 97, 195 and 294. The plain sum of the three bytes
    // would be 294 and would not notice swapped bytes.
    EXPECT_EQ(CQexSaveData::Checksum(abc, 3), 586u);
}

TEST_F(QexSaveData, RecordLayout)
{
    fillProgress();
    CMapID::SetCurrentMapID(7);
    const Record r = Encode();
    EXPECT_EQ(be32(&r[0]), CQexSaveData::Checksum(&r[4], 16380));
    EXPECT_EQ(be32(&r[4]), 16384u);
    EXPECT_EQ(be32(&r[8]), 12u);
    EXPECT_EQ(be32(&r[12]), 0u) << "map 7 is stored as 0";
    EXPECT_EQ(be32(&r[16]), 0x0Au) << "maps 1 and 3";
    EXPECT_EQ(r[20], 1);
    EXPECT_EQ(r[21], 0);
    // The two flag bytes at 20 and 21 push this word off its four-byte boundary, and the tables
    // behind it stay off it as well. Reading them through a cast pointer would be an unaligned
    // access.
    EXPECT_EQ(be32(&r[22]), 6u) << "story missions, unaligned";
    // One word per map starting with map 1, so map 2 sits at 26 + 4. The completed missions follow
    // at 42 in the same order, with map 4 at 42 + 12.
    EXPECT_EQ(be32(&r[26 + 4]), 1u << 5) << "side missions unlocked on map 2";
    EXPECT_EQ(be32(&r[42 + 12]), 1u << 31) << "side missions completed on map 4";
    EXPECT_EQ(be32(&r[58]), 1000u);
    EXPECT_EQ(be32(&r[58 + 46 * 4]), 1046u);
    // Designer types 1, 2, 3, then 5: type 4 takes no room.
    EXPECT_EQ(be32(&r[246]), 101u);
    // Each type takes 12 words, or 48 bytes. With 4 left out, position 3 is type 5; with 9 left
    // out too, position 7 is type 10. The ten stored types end at 726.
    EXPECT_EQ(be32(&r[246 + 3 * 48]), 501u);
    EXPECT_EQ(be32(&r[246 + 7 * 48]), 1001u) << "type 9 skipped too";
    EXPECT_EQ(be32(&r[726]), 7000u);
    // Set 4, datum 3 is word 4 * 5 + 3 = 23 and holds 7000 + 40 + 3. The next word is that set's
    // percentage, the last of the 25.
    EXPECT_EQ(be32(&r[726 + 23 * 4]), 7043u);
    EXPECT_EQ(be32(&r[726 + 24 * 4]), 0u) << "the percentage, computed: no totals";
    EXPECT_EQ(be64(&r[826]), 0x8000000000000001ull);
    EXPECT_EQ(be64(&r[826 + 24]), 0x0123456789ABCDEFull);
    EXPECT_EQ(be32(&r[858]), 0x00ABCDEFu);
    EXPECT_EQ(r[862], 1);
    EXPECT_EQ(r[884], 1);
    // The 23 bytes from 862 end at 884, so the unlockable bits start at the odd offset 885 and the
    // guide hints at 889.
    EXPECT_EQ(be32(&r[885]), (1u << 2) | (1u << 21));
    EXPECT_EQ(be64(&r[889]), 1ull | (1ull << 53));
    // The two ones are the hint system and the subtitles, both on, and the final 2 is the advanced
    // camera. The negative movie volume is compared as its unsigned bit pattern.
    const uint32_t options[] = {80, 70, 60, static_cast<uint32_t>(-3), 0, 1, 1, 2};
    for (unsigned int i = 0; i < 8; ++i)
        EXPECT_EQ(be32(&r[897 + 4 * i]), options[i]) << "option word " << i;
    // The tail lies under the checksum too, so it has to hold fixed bytes: leftovers from the
    // caller's buffer would make equal progress encode differently.
    for (unsigned int i = CQexSaveData::kDataEnd; i < r.size(); ++i)
        ASSERT_EQ(r[i], 0) << "tail byte " << i;
}

TEST_F(QexSaveData, EveryFieldComesBackThroughTheInventoryAndOptions)
{
    fillProgress();
    CMapID::SetCurrentMapID(2);
    const Record record = Encode();
    // Progress is wiped and two options are set to other values, so what is found after the load
    // can have come from the record alone.
    resetProgress();
    CQexGameOptions::SetMusicVolume(1);
    ProtoControls::EnableVibration(true);
    // Both are set to the opposite of what a load leaves behind: it clears the start mission's
    // name and turns autosave on completion back on.
    g_szStartMissionName[0] = 'M';
    CMissionManager::SetAutosaveOnCompletion(false);

    ASSERT_TRUE(mSave->LoadAsBinary(record.data()));
    EXPECT_EQ(Stream(), "MAP03_MidwestTown.stream");
    EXPECT_EQ(CMissionManager::GetNumStoryMissionsCompleted(), 0u) << "the story count stays the manager's";
    // The load does not restore the story count, so it is put back by hand; otherwise the word at
    // 22 would be 0 and the records would differ.
    CMissionManager::SetNumStoryMissionsCompleted(6);
    CMapID::SetCurrentMapID(2);
    const Record again = Encode();
    EXPECT_EQ(record, again) << "a loaded record saves to the same bytes";
    EXPECT_FALSE(ProtoControls::IsVibrationEnabled()) << "rumble 0 through the options";
    EXPECT_EQ(CCameraAvatar::GetCameraControlMode(), CCameraAvatar::kCameraControlAdvanced);
    EXPECT_EQ(g_szStartMissionName[0], '\0');
    EXPECT_TRUE(CMissionManager::GetAutosaveOnCompletion());
}

// The debug switch "cheatunlockall" lets the player hold every weapon and
// reach every map, but a save keeps what was really unlocked.
TEST_F(QexSaveData, TheUnlockAllCheatOpensEverythingToThePlayerButNotToTheSave)
{
    fillProgress();
    // Encoded before the cheat goes on, as the reference for the record made under it.
    const Record plain = Encode();
    CInventoryManager& inv = inventory();
    const auto unlockable = static_cast<CInventoryManager::EUnlockable>(3);
    // The whole settings block is copied and put back before the final checks, so a failed
    // expectation in between does not leave the cheat on for later tests.
    const SQexIniData saved = g_QexIniData;
    g_QexIniData.muCheatUnlockAll = 1;
    struct SQuery
    {
        const char* name;
        bool open, stored;
    };
    // The queries run while this table is being built, so the cheat has to be on already. The
    // extra true asks for the stored bit and bypasses the cheat.
    const SQuery queries[] = {
        {"upgradeable 1", inv.IsUpgradeableUnlocked(1), inv.IsUpgradeableUnlocked(1, true)},
        {"upgradeable 0", inv.IsUpgradeableUnlocked(0), inv.IsUpgradeableUnlocked(0, true)},
        {"unlockable 3", inv.IsUnlockableUnlocked(unlockable), inv.IsUnlockableUnlocked(unlockable, true)},
        {"map 2", inv.IsMapUnlocked(2), inv.IsMapUnlocked(2, true)},
        {"map 3", inv.IsMapUnlocked(3), inv.IsMapUnlocked(3, true)},
        {"saucer", inv.IsSaucerUnlocked(), inv.IsSaucerUnlocked(true)},
        {"mech", inv.IsGorboUnlocked(), inv.IsGorboUnlocked(true)},
    };
    // In the order of the queries above: of those asked, fillProgress unlocked upgradeable 0, map
    // 3 and the saucer. A new query needs its entry here at the same position.
    const bool storedBits[] = {false, true, false, false, true, true, false};
    for (size_t i = 0; i < std::size(queries); ++i)
    {
        EXPECT_TRUE(queries[i].open) << queries[i].name;
        EXPECT_EQ(storedBits[i], queries[i].stored) << queries[i].name << ", strict";
    }
    // Outside the tables nothing opens.
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(CInventoryManager::kUpgradeables));
    // The cheat is still on here. Maps run from 1 to 4, so 5 is the first one beyond the table.
    EXPECT_FALSE(inv.IsMapUnlocked(5));
    EXPECT_FALSE(inv.IsUnlockableUnlocked(CInventoryManager::kUnlockableCount));
    const Record cheated = Encode();
    g_QexIniData = saved;
    EXPECT_EQ(plain, cheated);
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(1)) << "off again";
}

TEST_F(QexSaveData, MapTable)
{
    // Ids without an entry, here 0, 7 and -2, fall back to the first map. The number in the stream
    // name is not the id: 2 gives MAP03, 3 gives MAP04 and 4 gives MAP05.
    const struct
    {
        int mMap;
        const char* mStream;
    } cases[] = {{0, "MAP01_EastCoastCity.stream"}, {1, "MAP01_EastCoastCity.stream"},
                 {3, "MAP04_Jungle.stream"},        {4, "MAP05_Island.stream"},
                 {7, "MAP01_EastCoastCity.stream"}, {-2, "MAP01_EastCoastCity.stream"}};
    for (const auto& c : cases)
    {
        CMapID::SetCurrentMapID(c.mMap);
        Record record = Encode();
        ASSERT_TRUE(mSave->LoadAsBinary(record.data()));
        EXPECT_EQ(Stream(), c.mStream) << c.mMap;
    }
}

// Refused records leave the progress and the stream as they were.
TEST_F(QexSaveData, BadRecordsAreRefusedWithoutTouchingProgress)
{
    // The new box becomes the instance that GetInstance returns, and the load reports through it.
    // TearDown deletes it.
    new CConfirmBox;
    const Record empty = EncodeEmpty();
    ASSERT_EQ(empty.size(), 16384u);
    fillProgress();
    const Record good = Encode();
    Record version11 = good;
    // The version is 12 and the size 16384. Each of these two records has one wrong word and a
    // matching checksum, so the refusal is due to that word.
    putBe32(&version11[8], 11);
    reseal(version11);
    Record wrongSize = good;
    putBe32(&wrongSize[4], 16383);
    reseal(wrongSize);
    const struct
    {
        const char* mName;
        Record mRecord;
        bool mMessage;
    } cases[] = {
        {"empty", empty, false},
        {"flipped in a field", good, true},
        {"flipped in the tail", good, true},
        {"flipped in the checksum", good, true},
        {"version 11", version11, true},
        {"wrong size", wrongSize, true},
    };
    // Bit numbers, in the order of the cases: 900 * 8 + 3 is bit 3 of byte 900, 16383 * 8 is bit 0
    // of the last byte, and 5 lies in the checksum. Zero stands for no flip, so bit 0 of byte 0
    // cannot be chosen.
    const unsigned int flips[] = {0, 900 * 8 + 3, 16383 * 8, 5, 0, 0};
    for (unsigned int i = 0; i < std::size(cases); ++i)
    {
        Record record = cases[i].mRecord;
        if (flips[i])
            record[flips[i] / 8] ^= static_cast<unsigned char>(1u << (flips[i] % 8));
        // The box is closed and its tag emptied in each round, or a message from the case before
        // would count for this one.
        CConfirmBox::GetInstance()->SetActive(false);
        CConfirmBox::GetInstance()->SetMessageStringTextTag("");
        // The valid record holds 7000 in this field, so a 42 that is still there shows that
        // neither a reset nor a load took place.
        inventory().SetItemCount(MissionSpec(0, 0), 42);
        EXPECT_FALSE(mSave->LoadAsBinary(record.data())) << cases[i].mName;
        EXPECT_EQ(inventory().GetItemCount(MissionSpec(0, 0)), 42u) << cases[i].mName;
        EXPECT_EQ(Stream(), "") << cases[i].mName;
        // An empty slot is refused without a message, since it is a normal state. The damaged
        // records open the box with WII_NAND_07.
        EXPECT_EQ(CConfirmBox::GetInstance()->IsActive(), cases[i].mMessage) << cases[i].mName;
        EXPECT_STREQ(CConfirmBox::GetInstance()->GetMessageStringTextTag(), cases[i].mMessage ? "WII_NAND_07" : "")
            << cases[i].mName;
    }
    // A map word of -1 marks the empty record; a real save with an unknown map stores 0 there.
    EXPECT_EQ(be32(&empty[12]), static_cast<uint32_t>(-1));
    for (unsigned int i = 16; i < empty.size(); ++i)
        ASSERT_EQ(empty[i], 0) << "an empty record holds four words";
}

// The inventory's words, big-endian at their offsets, written through its
// strict queries; a load gives the same record back, the percentage word
// computed again from the totals.
TEST_F(QexSaveData, InventoryFieldsSitAtTheirOffsetsAndComeBack)
{
    CInventoryManager& inv = inventory();
    inv.SetMapUnlocked(2, true);
    inv.SetGorboUnlocked(true);
    inv.SetGorboTempUnlocked(false); // not saved: the stored bit is
    inv.SetItemCount(Spec(static_cast<CInventoryManager::EInventoryItemGeneral>(7)), 5);
    inv.SetItemCount(MissionSpec(1, 0), 2);
    inv.SetUpgradeLevel(0, 2, 1, false); // the probe's auto-return: guide hint 2
    // Percentages need these totals, and without them they read as 0. The object lives to the end
    // of the test because the values are computed afresh on each read.
    CMissionTotalsParamBlock totals;
    totals.SetMaxNumber(1, CInventoryManager::kMissionDataStory, 4);
    const Record r = Encode();
    // 6 is bits 1 and 2. Map 2 was unlocked above, while map 1 is open without a call in this
    // test.
    EXPECT_EQ(be32(&r[16]), 6u);
    EXPECT_EQ(r[20], 0);
    EXPECT_EQ(r[21], 1);
    EXPECT_EQ(be32(&r[86]), 5u);
    EXPECT_EQ(be32(&r[746]), 2u);
    // Story missions count for 34 points, so 2 of 4 give 17. Set 1, datum 4 is word 9 of the
    // table.
    EXPECT_EQ(be32(&r[726 + 9 * 4]), 17u) << "set 1's percentage: 2 of 4 story missions";
    EXPECT_EQ(r[862 + 4], 1) << "the zapper, unlocked by every new game";
    EXPECT_EQ(be64(&r[889]), 1ull << 2);

    resetProgress();
    ASSERT_TRUE(mSave->LoadAsBinary(r.data()));
    EXPECT_TRUE(inventory().IsRecalculatePending());
    EXPECT_FALSE(InventoryParams::CParamBlockInitUnlockState::AreInitialUnlocksEnabled());
    EXPECT_EQ(inventory().GetItemCount(MissionSpec(1, 4)), 17u);
    // Halving the total makes it 2 of 2, which is the full 34. The saved 17 would have stayed the
    // same.
    totals.SetMaxNumber(1, CInventoryManager::kMissionDataStory, 2);
    EXPECT_EQ(inventory().GetItemCount(MissionSpec(1, 4)), 34u) << "computed on reading, not the saved word";
    totals.SetMaxNumber(1, CInventoryManager::kMissionDataStory, 4);
    inventory().SetUpgradeLevel(0, 2, 1, false); // what the next level load recomputes
    EXPECT_EQ(Encode(), r);
}

// The demo's first upgrade: the level's "AbductDrain1" gives the abduction
// ray's set 0 level 1 for one prop drained to death (general item 22).
InventoryParams::SRequirementDataBlock abductDrain1()
{
    InventoryParams::SRequirementDataBlock block;
    // Clears the block first, so that the requirement slots not filled below are unused. Slot 0
    // alone then asks for a count of 1 of item 22.
    block.Reset();
    block.meUpgradeable = CInventoryManager::kUpgradeableAbductRay;
    block.miSetIndex = 0;
    block.miLevel = 1;
    block.mabUse[0] = true;
    block.maiIndex[0] = 22;
    block.mauCount[0] = 1;
    return block;
}

std::vector<std::string> sRayUpgrades; // "set/effects flag" of each callback

void rayUpgraded(CInventoryManager::EUpgradeable, unsigned short set, void*)
{
    // Notes the notification flag as it stands during the call. That is how the test tells an
    // upgrade with effects, "0/1", from a silent one, "0/0".
    sRayUpgrades.push_back(std::to_string(set) + "/" + (inventory().GetNotifyOnUpgrade() ? "1" : "0"));
}

// The level reached by a drain is told and calls the ray's callback; saved
// and loaded into a fresh inventory, it comes back at the next level load
// (whose blocks enter the requirements again) without a word, a notification
// or an autosave.
TEST_F(QexSaveData, TheRaysDrainLevelComesBackSilentlyAfterTheNextLevelLoad)
{
    CInventoryManager& inv = inventory();
    const Spec drained(static_cast<CInventoryManager::EInventoryItemGeneral>(22));
    sRayUpgrades.clear();
    // The level asks for an autosave; on, it would write the slot mid-test.
    const bool autosave = CSaveData::IsAutosaveEnabled();
    const int autosaveSlot = CSaveData::GetAutosaveSlot();
    mSave->EnableAutosave(false, static_cast<unsigned int>(autosaveSlot), false);
    Qorv::CallTrace::Enable(true);
    inv.SetUpgradeableUnlockState(CInventoryManager::kUpgradeableAbductRay, true, false);
    // The requirement is in place before the count rises, and the callback too, so the single
    // increment from 0 to 1 meets it and triggers the upgrade.
    ASSERT_TRUE(inv.InitRequirement(abductDrain1()));
    inv.RegisterUpgradeCallback(CInventoryManager::kUpgradeableAbductRay, rayUpgraded, nullptr);
    Record r;
    {
        QorvTest::LogCapture log;
        inv.IncrementItemCount(drained);
        EXPECT_EQ(log.Texts(Qorv::Log::kInfo), std::vector<std::string>{"Inventory: ABDUCTRAY set 0 level 1"});
        EXPECT_EQ(sRayUpgrades, std::vector<std::string>{"0/1"});
        ASSERT_EQ(inv.GetUpgradeLevel(CInventoryManager::kUpgradeableAbductRay, 0), 1u);
        r = Encode();
    }

    resetProgress();
    EXPECT_EQ(inv.GetUpgradeLevel(CInventoryManager::kUpgradeableAbductRay, 0), 0u) << "a fresh inventory";
    // Taken before the load and compared at the end: an autosave during the load or the level
    // start would change the file.
    const std::string slot = mScratch.Read("Slot1");
    Qorv::CallTrace::Enable(true);
    QorvTest::LogCapture log;
    ASSERT_TRUE(mSave->LoadAsBinary(r.data()));
    EXPECT_EQ(inv.GetItemCount(drained), 1u);
    // The record brings back the count of 1 but not the requirement. It has to be entered before
    // PostLevelLoad, which works out level 1 again from the two.
    ASSERT_TRUE(inv.InitRequirement(abductDrain1()));
    inv.RegisterUpgradeCallback(CInventoryManager::kUpgradeableAbductRay, rayUpgraded, nullptr);
    CInventoryManager::PostLevelLoad();
    EXPECT_EQ(inv.GetUpgradeLevel(CInventoryManager::kUpgradeableAbductRay, 0), 1u);
    // The first entry is left from the upgrade before the save. The second shows that the callback
    // ran again with the notification flag off.
    EXPECT_EQ(sRayUpgrades, (std::vector<std::string>{"0/1", "0/0"})) << "the callback, without effects";
    EXPECT_TRUE(log.Texts(Qorv::Log::kInfo).empty());
    unsigned int notices = 0;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        notices += std::strcmp(Qorv::CallTrace::Step(i), "CInventoryManager::QueueUpgradeNotification") == 0;
    EXPECT_EQ(notices, 0u);
    EXPECT_EQ(slot, mScratch.Read("Slot1")) << "nothing written";
    // The inventory outlives the test, so a callback left in it would run during later ones.
    inv.UnregisterUpgradeCallback(CInventoryManager::kUpgradeableAbductRay);
    Qorv::CallTrace::Enable(false);
    mSave->EnableAutosave(autosave, static_cast<unsigned int>(autosaveSlot), false);
}

// Fields that hold bits or values the game never writes refuse the record
// before the progress is reset.
TEST_F(QexSaveData, InventoryFieldsOutOfRangeLoadNothing)
{
    fillProgress();
    const Record good = Encode();
    // Byte 19 is the low end of the map word, where 0x0A becomes 0x0B or 0x2A. In the big-endian
    // words, offset 858 holds bits 24 to 31, byte 886 holds bits 16 to 23 of the unlockables, and
    // byte 890 holds bits 48 to 55 of the hints, so 0x40 is bit 22 and bit 54.
    const struct
    {
        const char* mName;
        unsigned int mOffset;
        unsigned char mValue;
    } cases[] = {{"map bit 0", 19, 0x0B},
                 {"map bit 5", 19, 0x2A},
                 {"saucer 2", 20, 2},
                 {"mech 255", 21, 255},
                 {"landing zone bit 24", 858, 1},
                 {"upgradeable 22 is 2", 884, 2},
                 {"unlockable bit 22", 885 + 1, 0x40},
                 {"guide hint bit 54", 889 + 1, 0x40}};
    for (const auto& c : cases)
    {
        Record record = good;
        record[c.mOffset] = c.mValue;
        // With a matching checksum the record gets as far as the range checks, which are what this
        // test is about.
        reseal(record);
        resetProgress();
        inventory().SetItemCount(MissionSpec(0, 0), 42);
        EXPECT_FALSE(mSave->LoadAsBinary(record.data())) << c.mName;
        EXPECT_EQ(inventory().GetItemCount(MissionSpec(0, 0)), 42u) << c.mName;
        EXPECT_TRUE(InventoryParams::CParamBlockInitUnlockState::AreInitialUnlocksEnabled()) << c.mName;
    }
    // Every field at its largest value the game writes loads and saves back.
    Record edges = good;
    // Bits 1 to 4, one for each of the four maps.
    edges[19] = 0x1E;
    edges[20] = edges[21] = 1;
    // From the side missions through the item, designer and mission tables to the energy cells,
    // every bit pattern is allowed, so these bytes have no range to check.
    for (unsigned int i = 26; i < 858; ++i)
        edges[i] = 0xFF;
    putBe32(&edges[858], 0x00FFFFFF);
    for (unsigned int u = 0; u < 23; ++u)
        edges[862 + u] = 1;
    // 22 unlockables fill bits 0 to 21. The hints have 54 bits: the low 22 of the word at 889 and
    // all 32 of the word at 893.
    putBe32(&edges[885], 0x003FFFFF);
    putBe32(&edges[889], 0x003FFFFF);
    putBe32(&edges[893], 0xFFFFFFFF);
    reseal(edges);
    resetProgress();
    ASSERT_TRUE(mSave->LoadAsBinary(edges.data()));
    EXPECT_EQ(inventory().GetItemCount(Spec(static_cast<CInventoryManager::EInventoryItemGeneral>(46))), 0xFFFFFFFFu);
    EXPECT_TRUE(inventory().IsSideMissionCompleted(4, 31));
    EXPECT_TRUE(inventory().IsGuideHintUnlocked(53, true));
    // The record has the bit for hint 2 set, but the strict query answers from the probe's upgrade
    // level, which is not reached here.
    EXPECT_FALSE(inventory().IsGuideHintUnlocked(2, true)) << "hint 2 follows the probe's level";
}

// A loaded save keeps the unlocks it stored: the next level's initial unlock
// block is switched off, but only by a record that loads. A new game on a
// slot switches it on again, with progress reset and the slot emptied.
TEST_F(QexSaveData, ALoadedSaveSwitchesTheInitialUnlocksOffAndANewGameOn)
{
    using InventoryParams::CParamBlockInitUnlockState;
    const Record empty = EncodeEmpty();
    fillProgress();
    Record damaged = Encode();
    const Record good = damaged;
    // Not resealed, so the checksum no longer matches. Byte 100 lies in the item counts.
    damaged[100] ^= 1;
    EXPECT_FALSE(mSave->LoadAsBinary(empty.data()));
    EXPECT_FALSE(mSave->LoadAsBinary(damaged.data()));
    EXPECT_TRUE(CParamBlockInitUnlockState::AreInitialUnlocksEnabled()) << "no save was loaded";
    ASSERT_TRUE(mSave->LoadAsBinary(good.data()));
    EXPECT_FALSE(CParamBlockInitUnlockState::AreInitialUnlocksEnabled());

    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    LuaLibQex::Init();
    // A slot out of range has to fail before anything is changed, so the unlocks are still off
    // afterwards.
    EXPECT_NE(QorvTest::RunScript("qex.wii_new_on_slot(6)"), 0) << "there are five slots";
    EXPECT_FALSE(CParamBlockInitUnlockState::AreInitialUnlocksEnabled());
    // The name and the flag are set so that their being cleared below can be put down to the new
    // game.
    std::strcpy(g_szStartMissionName, "M04");
    g_bReallyStartAfterMission = true;
    ASSERT_EQ(QorvTest::RunScript("qex.wii_new_on_slot(2, 'mission_select')"), 0);
    Lua::Shutdown();
    VideoManager::Flush(); // the opening movie it queued
    EXPECT_TRUE(CParamBlockInitUnlockState::AreInitialUnlocksEnabled());
    EXPECT_EQ(inventory().GetItemCount(MissionSpec(0, 0)), 0u) << "progress starts from nothing";
    EXPECT_FALSE(inventory().IsSaucerUnlocked());
    EXPECT_EQ(g_szStartMissionName[0], '\0');
    EXPECT_FALSE(g_bReallyStartAfterMission);
    const std::string slot = mScratch.Read("Slot2");
    ASSERT_EQ(slot.size(), 16384u);
    EXPECT_EQ(be32(reinterpret_cast<const unsigned char*>(slot.data()) + 12), static_cast<uint32_t>(-1))
        << "the slot holds an empty record";
}

// Slot files that are short or empty are no save; the game state stays.
TEST_F(QexSaveData, ShortSlotFilesLoadNothing)
{
    fillProgress();
    const Record good = Encode();
    // Nothing at all, the four leading words alone, and a whole record less its last byte.
    for (size_t length : {size_t{0}, size_t{16}, size_t{16383}})
    {
        mScratch.Write("Slot1", std::string(good.begin(), good.begin() + static_cast<long>(length)));
        inventory().SetItemCount(MissionSpec(0, 0), 42);
        CSaveData::Load(1);
        // A load needs several steps: each turn lets the device finish and then has the manager
        // move on. The limit of 20 keeps a stuck load from hanging the test.
        for (int i = 0; i < 20 && SaveDataManager::GetState() != SaveDataManager::kStateIdle; ++i)
        {
            Qorv::Platform::StorageWaitIdle();
            SaveDataManager::Update(0.0f);
        }
        EXPECT_EQ(inventory().GetItemCount(MissionSpec(0, 0)), 42u) << length;
        EXPECT_EQ(Stream(), "") << length;
    }
}

TEST_F(QexSaveData, SaveRefusesAnotherSizeOrDisabledSaving)
{
    // With a buffer size other than 16384 the call reports 0 bytes and leaves the buffer alone.
    // With saving disabled the right size is refused in the same way.
    Record record(100, 0xEE);
    unsigned int size = 100;
    EXPECT_FALSE(mSave->SaveAsBinary(1, record.data(), size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(record[0], 0xEE) << "nothing written";
    SaveDataManager::DisableSaving();
    Record full(16384, 0xEE);
    size = 16384;
    EXPECT_FALSE(mSave->SaveAsBinary(1, full.data(), size));
    EXPECT_EQ(size, 0u);
}

TEST_F(QexSaveData, WrittenSlotsGetTheirMetadataEntry)
{
    fillProgress();
    // The percentage: 7000 of 7000 story missions give 34, 7002 of 154044 cells 3.
    CMissionTotalsParamBlock totals;
    // The story part is complete and gives its 34 points. 7002 of 154044 cells is 1/22, which at
    // 66 points gives 3, so the entry holds exactly 37.
    totals.SetMaxNumber(0, CInventoryManager::kMissionDataStory, 7000);
    totals.SetMaxNumber(0, CInventoryManager::kMissionDataEnergyCells, 154044);
    QorvTest::LogCapture log;
    ASSERT_EQ(CSaveData::Save(3), 1);
    const std::string slot = mScratch.Read("Slot3");
    ASSERT_EQ(slot.size(), 16384u);
    const std::string meta = mScratch.Read("metadata");
    ASSERT_EQ(meta.size(), 16384u);
    // Entries are 32 bytes each and slot 1 is the first, so slot 3 covers bytes 64 to 95.
    const auto* entry = reinterpret_cast<const unsigned char*>(meta.data()) + 2 * 32;
    EXPECT_EQ(be32(entry), 1u);
    EXPECT_EQ(be32(entry + 4), 7000u) << "story progress: mission set 0, datum 0";
    // Year and month come from the running clock, so they are checked against a range and not a
    // fixed value.
    EXPECT_GE(be32(entry + 8), 2024u);
    EXPECT_GE(be32(entry + 12), 1u);
    EXPECT_LE(be32(entry + 12), 12u);
    // The progress is a float stored as a big-endian word. The bits are put in order first and
    // then copied into a float, which avoids a cast between pointer types.
    const uint32_t bits = be32(entry + 28);
    float progress = 0.0f;
    std::memcpy(&progress, &bits, sizeof progress);
    EXPECT_EQ(progress, 37.0f);
    for (unsigned int i = 0; i < 16384; ++i)
    {
        if (i < 64 || i >= 96)
        {
            ASSERT_EQ(meta[i], 0) << "only slot 3's entry at " << i;
        }
    }
    EXPECT_EQ(log.Texts(Qorv::Log::kInfo), std::vector<std::string>{"Save: slot 3 written, map 0"});

    // A write that fails leaves the entry as it was (a short write: a device
    // failure would mark the storage corrupt for the rest of the process).
    Qorv::Platform::StorageSetFault(Qorv::Platform::kFaultWriteShort);
    // Changed from 7000 to 1, so an entry rewritten in spite of the failed write would differ from
    // the earlier one.
    inventory().SetItemCount(MissionSpec(0, 0), 1);
    CSaveData::Save(3);
    Qorv::Platform::StorageSetFault(Qorv::Platform::kFaultNone);
    EXPECT_EQ(mScratch.Read("metadata"), meta);
    EXPECT_EQ(mScratch.Read("Slot3"), slot);
}

TEST_F(QexSaveData, UnreadableMetadataIsNotReplaced)
{
    ASSERT_EQ(CSaveData::Save(1), 1);
    std::string meta = mScratch.Read("metadata");
    // This turns the low byte of the first word in slot 1's entry from 1 to 9. A file rebuilt from
    // scratch would lose the mark.
    meta[3] = 9; // another slot's entry, as the game never wrote it
    mScratch.Write("metadata", meta);
    // While the storage is busy the old entries cannot be read. Writing slot 2's entry anyway
    // would wipe the others, so the update has to leave the file alone.
    Qorv::Platform::StorageSetFault(Qorv::Platform::kFaultBusy);
    mSave->UpdateMetadata(2);
    Qorv::Platform::StorageSetFault(Qorv::Platform::kFaultNone);
    EXPECT_EQ(mScratch.Read("metadata"), meta);
}

TEST_F(QexSaveData, FirstRunMakesEmptySlotsAndTheBanner)
{
    mpBanner = new CParamBlockSaveBanner();
    CParamBlockSaveBanner::spBannerTexture = Raster(192, 64, 0x5A);
    CParamBlockSaveBanner::spIconTexture[0] = Raster(48, 48, 0xA5);
    CParamBlockSaveBanner::spIconTexture[1] = Raster(48, 48, 0x11); // the file keeps frame 1 alone
    QorvTest::LogCapture log;
    mSave->ConstructOrConfirmSaveState();
    EXPECT_EQ(log.Texts(Qorv::Log::kInfo), std::vector<std::string>{"Save: banner.bin created, slots 1-5 empty"});
    const std::string file = mScratch.Read("banner.bin");
    // 160 bytes of header, 24576 of banner and 4608 for one icon frame make 29344. A second frame
    // would add another 4608.
    ASSERT_EQ(file.size(), 29344u);
    const auto* b = reinterpret_cast<const unsigned char*>(file.data());
    EXPECT_EQ(be32(b + 4), 0u);
    // Titles are 16-bit characters, high byte first. The length is given explicitly because the
    // text starts with a zero byte, which would otherwise end it at once. The second title starts
    // at 96 and the pixels at 160.
    EXPECT_EQ(std::string(file.data() + 32, 8), std::string("\0Q\0o\0r\0v", 8));
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(std::string(file.data() + 96, 4), std::string("\0I\0n", 4));
    EXPECT_EQ(b[160], 0x5A);
    EXPECT_EQ(b[160 + 24575], 0x5A);
    EXPECT_EQ(b[160 + 24576], 0xA5);
    EXPECT_EQ(b[29343], 0xA5);
    const std::string meta = mScratch.Read("metadata");
    for (unsigned int slot = 1; slot <= 5; ++slot)
    {
        const std::string name = "Slot" + std::to_string(slot);
        const std::string record = mScratch.Read(name.c_str());
        ASSERT_EQ(record.size(), 16384u) << name;
        const auto* r = reinterpret_cast<const unsigned char*>(record.data());
        EXPECT_EQ(be32(r + 12), static_cast<uint32_t>(-1)) << name;
        EXPECT_EQ(be32(r), CQexSaveData::Checksum(r + 4, 16380)) << name;
        const auto* entry = reinterpret_cast<const unsigned char*>(meta.data()) + (slot - 1) * 32;
        EXPECT_EQ(be32(entry), 1u) << name;
        // An empty slot has an entry too, with -1 as its story progress, which sets it apart from
        // a save with no missions done.
        EXPECT_EQ(be32(entry + 4), static_cast<uint32_t>(-1)) << name;
    }
    EXPECT_TRUE(SaveDataManager::SavingIsEnabled());
    EXPECT_EQ(SaveDataManager::GetState(), SaveDataManager::kStateIdle);
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress());

    // With the banner there, nothing is touched.
    SaveDataManager::SetAsynchronousWrite(false); // the set-up gave writes back to the worker
    // Real progress goes into Slot1, so a second set-up that emptied the slots again would change
    // the file.
    fillProgress();
    ASSERT_EQ(CSaveData::Save(1), 1);
    const std::string slot1 = mScratch.Read("Slot1");
    mSave->ConstructOrConfirmSaveState();
    EXPECT_EQ(mScratch.Read("Slot1"), slot1);
}

// A slot cleaned for a new game says so; the first run's five do not (above).
TEST_F(QexSaveData, AnEmptySlotWrittenForANewGameIsLogged)
{
    QorvTest::LogCapture log;
    mSave->CleanSave(4);
    EXPECT_EQ(log.Texts(Qorv::Log::kInfo), std::vector<std::string>{"Save: slot 4 written, empty"});
    EXPECT_EQ(mScratch.Read("Slot4").size(), 16384u);
}

TEST_F(QexSaveData, AMissingBannerKeepsExistingSlots)
{
    fillProgress();
    ASSERT_EQ(CSaveData::Save(2), 1);
    const std::string slot2 = mScratch.Read("Slot2");
    // The banner decides whether the set-up runs, but each slot is looked at for itself: Slot2
    // keeps its save while the missing ones, such as Slot5, are made.
    mSave->ConstructOrConfirmSaveState();
    EXPECT_EQ(mScratch.Read("Slot2"), slot2);
    EXPECT_EQ(mScratch.Read("banner.bin").size(), 29344u);
    EXPECT_EQ(mScratch.Read("Slot5").size(), 16384u);
}

TEST_F(QexSaveData, StorageShortOfRoomShowsItsDialog)
{
    // 12 is 4 and 8 together, and the block shortage is then the one reported. The block count
    // takes the place of the first placeholder and the second stays.
    const struct
    {
        int mAnswer;
        const char* mTag;
        const char16_t* mText;
    } cases[] = {{4, "WII_NAND_02", u"1 blocks needed, \uF204 stays"},
                 {8, "WII_NAND_03", u"Too many files"},
                 {12, "WII_NAND_02", u"1 blocks needed, \uF204 stays"}};
    for (const auto& c : cases)
    {
        // The previous round left saving disabled, so the manager is started anew; otherwise the
        // check that saving is off would pass without the dialog's doing.
        SaveDataManager::Shutdown();
        SaveDataManager::InitStruct init = {6, 16384, 1};
        SaveDataManager::Init(&init);
        CConfirmBox* box = new CConfirmBox;
        box->SetActive(false);
        Qorv::Platform::StorageSetCheckAnswer(c.mAnswer);
        mSave->ConstructOrConfirmSaveState();
        EXPECT_FALSE(SaveDataManager::SavingIsEnabled()) << c.mAnswer;
        EXPECT_FALSE(mScratch.Exists("banner.bin"));
        EXPECT_FALSE(mScratch.Exists("Slot1"));
        EXPECT_TRUE(box->IsActive());
        EXPECT_EQ(box->GetPageKind(), CConfirmBox::PAGE_OUT_OF_SLOTS);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(box->GetDialogText())), std::u16string(c.mText)) << c.mTag;
        delete box; // an open box holds the game paused
    }
}

TEST_F(QexSaveData, ConfirmingTheDialogReturnsToTheSystemMenu)
{
    CConfirmBox* box = new CConfirmBox;
    CQexSaveData::DisplayNAND03("after_dialog");
    EXPECT_STREQ(CQexSaveData::GetContinueCallback(), "after_dialog");
    // Accepting asks the system to return to the menu. The continue script is forgotten, so it
    // cannot run later from another dialog.
    box->HandleAccept();
    EXPECT_STREQ(CQexSaveData::GetContinueCallback(), "");
    EXPECT_EQ(Qorv::Platform::SystemGetExitRequest(), Qorv::Platform::kHostExitReturnToMenu);
}

TEST_F(QexSaveData, DecliningTheDialogRunsItsContinueScriptOnce)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    // The script counts its runs in a global, so the test can tell one call from two.
    ASSERT_EQ(QorvTest::RunScript("runs = 0 function after_dialog() runs = runs + 1 end"), 0);
    CConfirmBox* box = new CConfirmBox;
    CQexSaveData::DisplayNAND02("after_dialog");
    box->HandleCancel();
    EXPECT_EQ(QorvTest::GlobalText("runs"), "1");
    EXPECT_STREQ(CQexSaveData::GetContinueCallback(), "");
    EXPECT_EQ(Qorv::Platform::SystemGetExitRequest(), Qorv::Platform::kHostExitNone);
    box->HandleCancel(); // the name was cleared: nothing runs
    EXPECT_EQ(QorvTest::GlobalText("runs"), "1");
    Lua::Shutdown();
}

TEST_F(QexSaveData, StorageErrors)
{
    CConfirmBox* box = new CConfirmBox;
    // These codes, positive ones among them, open the storage message. The list further down stays
    // silent, and -4 takes a path of its own: it marks the storage corrupt and opens no box.
    for (int code : {1, 7, -5, -15})
    {
        box->SetActive(false);
        mSave->HandleNANDError(code);
        EXPECT_TRUE(box->IsActive()) << code;
        EXPECT_EQ(box->GetPageKind(), CConfirmBox::PAGE_MESSAGE);
        EXPECT_STREQ(box->GetMessageStringTextTag(), "WII_NAND_07");
    }
    for (int code : {0, -1, -3, -12, -128})
    {
        box->SetActive(false);
        mSave->HandleNANDError(code);
        EXPECT_FALSE(box->IsActive()) << code;
    }
    // A device failure marks the storage corrupt for good: seen in a child process.
    EXPECT_EXIT(
        {
            mSave->HandleNANDError(-4);
            std::_Exit(Qorv::Kernel::IsNANDSystemMemoryCorrupt() && !box->IsActive() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
