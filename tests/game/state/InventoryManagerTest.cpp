// The inventory: packed keys, stored and computed counters, the strict and
// non-strict unlock queries with their temporary states, energy cells, and
// the upgrade tables that the level's blocks fill: levels reached from the
// counters with their callbacks, autosaves and notifications, the silent
// recomputation after a load, the initial unlocks, the two-player state, the
// debug override and the mission totals.
#include "game/state/CInventoryManager.h"

#include "engine/core/system/CallTrace.h"
#include "framework/main/CSaveData.h"
#include "game/state/QexIni.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionReport.h"
#include "game/state/CMissionTotalsParamBlock.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/state/CParamBlockMPUpgradeState.h"
#include "game/missions/CParamBlockSaveBanner.h"
#include "game/state/CParamBlockUpgradeRequirement.h"
#include "game/state/CPlayerManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Inv = CInventoryManager;
using Spec = CInventoryManager::InventoryItemSpec;
using InventoryParams::CParamBlockInitUnlockState;
using InventoryParams::CParamBlockMPUpgradeState;
using InventoryParams::CParamBlockUpgradeRequirement;
using InventoryParams::SRequirementDataBlock;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;

namespace {

// The casts in these three helpers let a test pass numbers that no enumerator has, such as
// General(200), to reach the range checks.
Spec General(unsigned int item)
{
    return Spec(static_cast<Inv::EInventoryItemGeneral>(item));
}

// The type comes first and the event second; both are small numbers, so swapping them would still
// compile and address another counter.
Spec AIEvent(unsigned int type, unsigned int event)
{
    return Spec(static_cast<Inv::EDesignerType>(type), static_cast<Inv::EAIEventType>(event));
}

// Set 0 holds the totals for the whole game and the later sets belong to the maps. In the tests
// below kind 0 counts story missions, 2 energy cells and 3 datacores, while kind 4 is the computed
// percentage.
Spec MissionKey(unsigned int set, unsigned int kind)
{
    return Spec(static_cast<Inv::EMissionSet>(set), static_cast<Inv::EMissionData>(kind));
}

// Counts the autosaves the inventory asks for: the flow starts and ends at
// once while autosave is off.
class CountingSaveData : public CSaveData
{
public:
    // The one override that records something. The save and load overrides report failure and
    // write nothing, and the sizes are the smallest plausible answers.
    void OnAutosaveStart() override { ++miAutosaves; }
    unsigned int GetSizeOfSaveBuffer() override { return 16; }
    bool SaveAsBinary(unsigned int, unsigned char*, unsigned int&) override { return false; }
    bool LoadAsBinary(const unsigned char*) override { return false; }
    bool SaveAsText(const char*) override { return false; }
    bool LoadAsText(const char*) override { return false; }
    void ResetGameData() override {}
    // The text getters end the caller's buffer at once, so it reads as an empty string and not as
    // whatever it held before.
    void GetSaveTitle(char* text) override { text[0] = '\0'; }
    void GetSaveDescription(char* text) override { text[0] = '\0'; }
    void GetCurrentStream(char* name) override { name[0] = '\0'; }
    unsigned int GetNumFileSystemBlocksNeeded() override { return 1; }
    unsigned int GetNumUserBlocksNeeded() override { return 1; }
    unsigned int GetNumINodesNeeded() override { return 1; }
    unsigned int GetMinSlotNumber() override { return 1; }
    unsigned int GetMaxSlotNumber() override { return 1; }

    int miAutosaves = 0;
};

// The autosave switch and slot are class-wide; they are set through whichever
// save data is current, or through a stand-in that leaves none current.
void SetAutosave(bool on, int slot)
{
    if (CSaveData* current = CSaveData::GetCurrent())
        current->EnableAutosave(on, static_cast<unsigned int>(slot), false);
    else
    {
        CountingSaveData standIn;
        standIn.EnableAutosave(on, static_cast<unsigned int>(slot), false);
    }
}

struct SCallbackLog
{
    std::vector<std::string> mCalls; // "upgradeable/set/effects"
};

// The user pointer must be the SCallbackLog given at registration, still alive. The last field is
// the notify flag at the moment of the call, so "0/0/1" is upgradeable 0, set 0, effects allowed,
// and "0/0/0" is the same call during a silent recomputation.
void recordCallback(Inv::EUpgradeable which, unsigned short set, void* user)
{
    static_cast<SCallbackLog*>(user)->mCalls.push_back(std::to_string(which) + "/" + std::to_string(set) + "/" +
                                                       (Inv::Instance()->GetNotifyOnUpgrade() ? "1" : "0"));
}

// A requirement record for one level, with up to six (slot, index, sub, count, hard) entries.
struct SSlot
{
    unsigned int slot; // 0-based, 0..8
    int index;
    int sub;
    unsigned int count;
    bool hard;
};
// Sets count from 0 and levels from 1. Slots 0 to 2 hold general items, 3 to 5 designer events and
// 6 to 8 mission data; the slot decides how index and sub are read, and general entries pass -1 as
// sub. The slot indexes the arrays unchecked, so it must stay below 9. Slots not named keep what
// Reset gave them.
SRequirementDataBlock Requirement(unsigned int u, int set, int level, std::vector<SSlot> slots)
{
    SRequirementDataBlock block;
    block.Reset();
    block.meUpgradeable = u;
    block.miSetIndex = set;
    block.miLevel = level;
    for (const SSlot& s : slots)
    {
        block.mabUse[s.slot] = true;
        block.maiIndex[s.slot] = s.index;
        block.maiSubIndex[s.slot] = s.sub;
        block.mauCount[s.slot] = s.count;
        block.mabHard[s.slot] = s.hard;
    }
    return block;
}

// The inventory is a singleton, and the ini data, player count, current map, autosave switch and
// initial-unlock switch are process-wide as well. SetUp saves the ones that need restoring and
// TearDown puts them back, so a test may change them freely and needs no cleanup of its own, even
// when an assertion ends it early.
class InventoryManagerTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        mSavedIni = g_QexIniData;
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        // With two players the inventory drops changes to its counters, so a 2 left over from
        // elsewhere would make the counting tests fail.
        CPlayerManager::smiNumPlayers = 1;
        CMapID::SetCurrentMapID(0);
        mbSavedUnlocks = CParamBlockInitUnlockState::AreInitialUnlocksEnabled();
        // A level reached asks for an autosave: with the game started it would
        // write a slot and leave the storage mid-write.
        mbSavedAutosave = CSaveData::IsAutosaveEnabled();
        miSavedAutosaveSlot = CSaveData::GetAutosaveSlot();
        // The saved slot is passed back in, so only the switch changes.
        SetAutosave(false, miSavedAutosaveSlot);
        Inv::Instance()->Reset();
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        // The callbacks go first: they point at logs that were local to the test body and are
        // already destroyed, so no later step here may run them.
        for (unsigned int u = 0; u < Inv::kUpgradeables; ++u)
            Inv::Instance()->UnregisterUpgradeCallback(static_cast<Inv::EUpgradeable>(u));
        Inv::FlushLevel();
        Inv::Instance()->Reset();
        // A test that sets the ini override has such a block built during PostLevelLoad; it has to
        // go before the next test asks for unlocks or levels.
        CParamBlockMPUpgradeState::DestroyDebugOverrideBlock();
        CParamBlockInitUnlockState::EnableInitialUnlocks(mbSavedUnlocks);
        CMapID::SetCurrentMapID(0);
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        SetAutosave(mbSavedAutosave, miSavedAutosaveSlot);
        g_QexIniData = mSavedIni;
        ObjectRecordTest::TearDown();
    }

    // Counts the recorded steps whose name matches exactly. It sees nothing unless the trace is
    // enabled, which SetUp does.
    static unsigned int Traced(const char* step)
    {
        unsigned int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::strcmp(Qorv::CallTrace::Step(i), step) == 0 ? 1 : 0;
        return count;
    }
    // Probe set 0: level 1 needs 1 of item 0, level 2 2 of item 0, level 3 10.
    static void ThreeProbeLevels()
    {
        Inv& inv = *Inv::Instance();
        const unsigned int counts[] = {1, 2, 10};
        // Levels count from 1 while the array counts from 0. A failed ASSERT here leaves only this
        // helper, and the calling test runs on with fewer levels.
        for (int level = 1; level <= 3; ++level)
            ASSERT_TRUE(inv.InitRequirement(Requirement(0, 0, level, {{0, 0, -1, counts[level - 1], false}})));
    }

    SQexIniData mSavedIni;
    int miSavedPlayers = 0;
    bool mbSavedUnlocks = true;
    bool mbSavedAutosave = true;
    int miSavedAutosaveSlot = CSaveData::kNoSlot;
};

} // namespace

TEST_F(InventoryManagerTest, KeysPackGroupIndexAndSubIndexAndIgnoreTheLowByte)
{
    // A key holds the group in its top byte, then the index, then the sub-index, and an unused low
    // byte. MissionKey(1, 0) is group 2, index 1, sub-index 0, hence 0x02010000. A part that is
    // not set is 0xFF, so the empty key is group 0 with both parts unset.
    EXPECT_EQ(Spec().muKey, 0x00FFFF00u);
    EXPECT_EQ(General(7).muKey, 0x0007FF00u);
    EXPECT_EQ(AIEvent(8, 3).muKey, AIEvent(2, 3).muKey) << "designer type 8 counts as 2";
    EXPECT_EQ(AIEvent(8, 3).GetIndex(), 2);
    EXPECT_EQ(MissionKey(1, 0).muKey, 0x02010000u);
    struct
    {
        int group, a, b;
        uint32_t key;
    } cases[] = {{0, 12, 99, 0x000CFF00u},
                 {1, 8, 9, 0x01020900u},
                 {2, 4, 3, 0x02040300u},
                 {3, 1, 1, 0x00FFFF00u},
                 {-1, 0, 0, 0x00FFFF00u}};
    for (const auto& c : cases)
        EXPECT_EQ(Spec::Create_InventoryItemSpec(c.group, c.a, c.b).muKey, c.key) << c.group << "," << c.a;
    Spec low = General(5);
    low.muKey |= 0x7F;
    EXPECT_TRUE(low == General(5));
    EXPECT_EQ(Spec::Create_InventoryItemSpec(2, -1, 0).GetIndex(), -1) << "indices read back as signed bytes";

    Inv& inv = *Inv::Instance();
    // Types 8 and 2 share one counter, so a count written through either is read and raised
    // through the other.
    inv.SetItemCount(AIEvent(8, 0), 4);
    EXPECT_EQ(inv.GetItemCount(AIEvent(2, 0)), 4u);
    inv.IncrementItemCount(AIEvent(2, 0));
    EXPECT_EQ(inv.GetItemCount(AIEvent(8, 0)), 5u);
}

// Keys and indices past the tables read 0 or false and change nothing.
TEST_F(InventoryManagerTest, OutOfRangeKeysAndIndicesReadNothingAndStoreNothing)
{
    // These sit at or beyond the edges: general item 47 falls between the stored items and the
    // computed ones that start at 48, and 63 follows the last computed one, 62. Designer types end
    // at 12 and events at 11; mission sets and kinds both end at 4.
    Inv& inv = *Inv::Instance();
    const Spec outside[] = {General(47),    General(63),   General(200),  AIEvent(13, 0),
                            AIEvent(1, 12), MissionKey(5, 0), MissionKey(0, 5), Spec::Create_InventoryItemSpec(1, -1, 0),
                            Spec()};
    for (const Spec& spec : outside)
    {
        inv.SetItemCount(spec, 9);
        EXPECT_EQ(inv.GetItemCount(spec), 0u) << std::hex << spec.muKey;
    }
    inv.SetGuideHintUnlocked(54, true);
    inv.SetGuideHintUnlocked(63, true);
    EXPECT_FALSE(inv.IsGuideHintUnlocked(54, true));
    EXPECT_FALSE(inv.IsGuideHintUnlocked(64));
    inv.SetUpgradeableUnlockState(23, true, true);
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(23));
    EXPECT_EQ(inv.GetUpgradeLevel(23, 0), 0u);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 3), 0u);
    inv.SetUnlockState(22, true);
    EXPECT_FALSE(inv.IsUnlockableUnlocked(22, true));
    // Zones are numbered six to a map, so zone 6 of map 1 would work out to bit 6, which is zone 0
    // of map 2. Refusing it keeps a bad index from unlocking a zone of the next map; the mask of 0
    // shows that neither call set a bit.
    inv.SetLandingZoneUnlocked(1, 6, true);
    inv.SetLandingZoneUnlocked(5, 0, true);
    EXPECT_EQ(inv.GetLandingZoneMask(), 0u);
    // Maps count from 1, so 0 is as much outside as 5.
    EXPECT_FALSE(inv.IsMapUnlocked(0));
    EXPECT_FALSE(inv.IsMapUnlocked(5));
    EXPECT_EQ(inv.GetRequirementStatus(0, 3, 1, 0), 0u);
    // The empty key is the answer for a level that does not exist, here 4, so a caller can compare
    // with Spec() instead of checking the range first.
    EXPECT_EQ(inv.GetItemForRequirement(0, 0, 4, 0).muKey, Spec().muKey);
}

// A side mission past 31 of a map cannot be unlocked or completed, and reads
// locked and not completed, whatever the bit 31 - n would have said.
TEST_F(InventoryManagerTest, SideMissionsPastThirtyOneStoreNothingAndReadLocked)
{
    Inv& inv = *Inv::Instance();
    inv.SetSideMissionUnlocked(2, 0, true);
    inv.SetSideMissionCompleted(2, 1, true);
    // The capture opens after the two valid calls. Three numbers times two setters make the six
    // warnings counted below, which also shows that the two queries in the loop do not warn.
    QorvTest::LogCapture log;
    for (unsigned int n : {32u, 33u, 49u})
    {
        inv.SetSideMissionUnlocked(2, n, true);
        inv.SetSideMissionCompleted(2, n, true);
        EXPECT_FALSE(inv.IsSideMissionUnlocked(2, n, true)) << n;
        EXPECT_FALSE(inv.IsSideMissionCompleted(2, n)) << n;
    }
    EXPECT_EQ(log.Texts(Qorv::Log::kWarning).size(), 6u);
    EXPECT_TRUE(inv.IsSideMissionUnlocked(2, 0, true));
    EXPECT_FALSE(inv.IsSideMissionUnlocked(2, 1, true));
    EXPECT_TRUE(inv.IsSideMissionCompleted(2, 1));
    EXPECT_TRUE(inv.IsSideMissionUnlocked(2, 31, false) == false);
    // The cheat opens side missions for ordinary queries; a strict one, with true as its last
    // argument, still reads the stored bit.
    g_QexIniData.muCheatUnlockAll = 1;
    EXPECT_TRUE(inv.IsSideMissionUnlocked(3, 4));
    EXPECT_FALSE(inv.IsSideMissionUnlocked(3, 4, true));
}

// With two players every change is dropped; a computed item is never stored
// and starts no upgrade check; "if lessor" sets any value over a count of 0.
TEST_F(InventoryManagerTest, ChangesOfCounts)
{
    Inv& inv = *Inv::Instance();
    // A level without requirements is met whenever it is looked at, so the level reached tells the
    // rest of this test whether an upgrade check has run: 0 means none yet, 1 means one did.
    ASSERT_TRUE(inv.InitRequirement(Requirement(0, 0, 1, {})));
    inv.SetUpgradeableUnlockState(0, true, false);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 0u) << "not checked when unlocked without the check";
    CPlayerManager::smiNumPlayers = 2;
    inv.IncrementItemCount(General(3));
    inv.AddToItemCount(AIEvent(1, 0), 5);
    inv.SetItemCountIfGreater(MissionKey(1, 1), 5);
    // One sum covers all three counters: each of the calls above, increment, add and
    // set-if-greater, must have been dropped.
    EXPECT_EQ(inv.GetItemCount(General(3)) + inv.GetItemCount(AIEvent(1, 0)) + inv.GetItemCount(MissionKey(1, 1)), 0u);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 0u) << "no check with two players";
    CPlayerManager::smiNumPlayers = 1;

    inv.IncrementItemCount(General(48));
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 0u) << "a computed item starts no check";
    inv.IncrementItemCount(General(3));
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 1u) << "an empty level is met at the first check";

    // A count of 0 is taken as nothing recorded yet, so 900 is stored although it is larger. From
    // then on a smaller value is needed: 901 is refused and 12 replaces 900.
    inv.SetItemCountIfLessor(General(41), 900);
    EXPECT_EQ(inv.GetItemCount(General(41)), 900u);
    inv.SetItemCountIfLessor(General(41), 901);
    EXPECT_EQ(inv.GetItemCount(General(41)), 900u);
    inv.SetItemCountIfLessor(General(41), 12);
    EXPECT_EQ(inv.GetItemCount(General(41)), 12u);
    // The opposite rule needs no special case for 0: 3 is stored, an equal 3 changes nothing and 2
    // is refused.
    inv.SetItemCountIfGreater(General(10), 3);
    inv.SetItemCountIfGreater(General(10), 3);
    inv.SetItemCountIfGreater(General(10), 2);
    EXPECT_EQ(inv.GetItemCount(General(10)), 3u);
}

TEST_F(InventoryManagerTest, ComputedStatistics)
{
    Inv& inv = *Inv::Instance();
    // Items 48, 55 and 56 answer with a designer type, not a count: the type that leads for one
    // event. Event 0 gives 3, since types 3 and 6 tie at 7 and type 4 is left out despite its 50.
    // Event 11 gives type 11 for item 55, and event 10 gives type 12 for item 56.
    inv.SetItemCount(AIEvent(4, 0), 50); // type 4 never wins
    inv.SetItemCount(AIEvent(3, 0), 7);
    inv.SetItemCount(AIEvent(6, 0), 7); // equal: the first scanned stays
    inv.SetItemCount(AIEvent(12, 10), 1);
    inv.SetItemCount(AIEvent(11, 11), 2);
    inv.SetItemCount(General(4), 10);
    inv.SetItemCount(General(46), 2);
    inv.SetItemCount(General(32), 3);
    inv.SetItemCount(General(36), 1);
    struct
    {
        unsigned int item, value;
    } cases[] = {{48, 3}, {49, 0}, {55, 11}, {56, 12}, {59, 130}, {60, 42}, {61, 321}, {62, 0}};
    // The computed items were never stored; they are worked out from the counters set above at the
    // moment they are read.
    for (const auto& c : cases)
        EXPECT_EQ(inv.GetItemCount(General(c.item)), c.value) << "item " << c.item;
    // Item 62 depends on item 7: it read 0 while that count was 0, and it reads 33 once the count
    // is 3.
    inv.SetItemCount(General(7), 3);
    EXPECT_EQ(inv.GetItemCount(General(62)), 33u);
}

// The percentage of the game done: story x 34 / max + cells x 66 / max; a
// maximum of 0 adds nothing; no totals block, 0.
TEST_F(InventoryManagerTest, PercentageFollowsTheMissionTotals)
{
    Inv& inv = *Inv::Instance();
    inv.SetItemCount(MissionKey(0, 0), 5);
    inv.SetItemCount(MissionKey(0, 2), 10);
    inv.SetItemCount(MissionKey(2, 2), 3);
    EXPECT_EQ(inv.GetItemCount(MissionKey(0, 4)), 0u);
    {
        // Constructing the block makes it the current one, and its destructor at the end of this
        // scope takes it away again, which is why the percentage is 0 both before and after.
        CMissionTotalsParamBlock totals;
        totals.SetMaxNumber(0, 0, 10);
        totals.SetMaxNumber(0, 2, 20);
        totals.SetMaxNumber(2, 0, 4); // map 2 has no cells counted: that term adds nothing
        // Story gives 5 x 34 / 10 = 17 and cells give 10 x 66 / 20 = 33, together 50.
        EXPECT_EQ(inv.GetItemCount(MissionKey(0, 4)), 17u + 33u);
        // Map 2 has 3 cells counted but a cell maximum of 0. The term must be skipped, as it would
        // otherwise divide by zero; the story term is 0 of 4.
        EXPECT_EQ(inv.GetItemCount(MissionKey(2, 4)), 0u);
        EXPECT_EQ(totals.GetMaxNumberForItem(MissionKey(0, 0)), 10u);
        EXPECT_EQ(totals.GetMaxNumberForItem(MissionKey(2, 0)), 4u);
        // There is no maximum to give for a general item, for the percentage itself or for a set
        // past the table, and each of these reads 0.
        EXPECT_EQ(totals.GetMaxNumberForItem(General(0)), 0u);
        EXPECT_EQ(totals.GetMaxNumberForItem(MissionKey(0, 4)), 0u);
        EXPECT_EQ(totals.GetMaxNumberForItem(Spec::Create_InventoryItemSpec(2, 7, 0)), 0u);
        inv.SetItemCount(MissionKey(0, 4), 99);
        EXPECT_EQ(inv.GetItemCount(MissionKey(0, 4)), 50u) << "the stored word is never read";
        // A second block takes the place; the first going leaves it.
        auto* newer = new CMissionTotalsParamBlock();
        EXPECT_EQ(CMissionTotalsParamBlock::GetInstance(), newer);
        delete newer;
        // Null although the first block is still alive: the place is not handed back to an older
        // block.
        EXPECT_EQ(CMissionTotalsParamBlock::GetInstance(), nullptr);
    }
    EXPECT_EQ(inv.GetItemCount(MissionKey(0, 4)), 0u);
    // Completion follows from the story count of 5: missions are numbered from 0, so 4 is the
    // fifth and last one done.
    EXPECT_TRUE(inv.IsStoryMissionCompleted(0, 4));
    EXPECT_FALSE(inv.IsStoryMissionCompleted(0, 5));
}

TEST_F(InventoryManagerTest, StrictQueriesReadTheStoredStateAndTemporaryStatesAnswerOtherwise)
{
    Inv& inv = *Inv::Instance();
    inv.SetLandingZoneUnlocked(2, 3, true);
    inv.SetLandingZoneTempUnlocked(2, 3, false);
    // A temporary state wins over the stored one in an ordinary query, and a strict query looks
    // past it. Here the zone is unlocked in the store but temporarily locked, so the two answers
    // differ.
    EXPECT_FALSE(inv.IsLandingZoneUnlocked(2, 3));
    EXPECT_TRUE(inv.IsLandingZoneUnlocked(2, 3, true));
    // Zone 3 of map 2 is bit (2 - 1) x 6 + 3 = 9. The mask is built from the stored state, so the
    // temporary lock does not remove the bit.
    EXPECT_EQ(inv.GetLandingZoneMask(), 1u << 9);
    inv.ClearLandingZoneTempUnlocked(2, 3);
    EXPECT_TRUE(inv.IsLandingZoneUnlocked(2, 3));
    // The saucer and Gorbo cover both directions: a temporary unlock over a locked state, and a
    // temporary lock over an unlocked one.
    inv.SetSaucerTempUnlocked(true);
    inv.SetGorboUnlocked(true);
    inv.SetGorboTempUnlocked(false);
    EXPECT_TRUE(inv.IsSaucerUnlocked());
    EXPECT_FALSE(inv.IsSaucerUnlocked(true));
    EXPECT_FALSE(inv.IsGorboUnlocked());
    EXPECT_TRUE(inv.IsGorboUnlocked(true));
    inv.ClearSaucerTempUnlocked();
    EXPECT_FALSE(inv.IsSaucerUnlocked());
    inv.SetUpgradeableUnlockState(1, true, false);
    // Mind the sense of the flag: true locks here, while true unlocks in the calls for the saucer,
    // Gorbo and the landing zones.
    inv.SetTempLockState(1, true);
    inv.SetTempLockState(2, false);
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(1));
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(1, true));
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(2));
    inv.ClearTempLockState(2);
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(2));

    // The cheat changes the answers to ordinary queries and stores nothing, so the strict ones
    // stay false and the starmap is locked again once it is off.
    g_QexIniData.muCheatUnlockAll = 1;
    EXPECT_TRUE(inv.IsUnlockableUnlocked(5));
    EXPECT_FALSE(inv.IsUnlockableUnlocked(5, true));
    EXPECT_TRUE(inv.IsMapUnlocked(3));
    EXPECT_FALSE(inv.IsMapUnlocked(3, true));
    EXPECT_TRUE(inv.IsGuideHintUnlocked(9));
    EXPECT_FALSE(inv.IsGuideHintUnlocked(9, true));
    EXPECT_TRUE(inv.IsSaucerUnlocked());
    EXPECT_TRUE(inv.IsStarmapUnlocked());
    g_QexIniData.muCheatUnlockAll = 0;

    EXPECT_FALSE(inv.IsStarmapUnlocked());
    inv.SetUnlockSelection(Inv::kUnlockableAllMaps, true);
    EXPECT_TRUE(inv.IsMapUnlocked(4));
    EXPECT_TRUE(inv.IsStarmapUnlocked());
    // The selection itself is left alone; the player count is looked at when the question is
    // asked.
    CPlayerManager::smiNumPlayers = 2;
    EXPECT_FALSE(inv.IsUnlockableSelected(Inv::kUnlockableAllMaps)) << "no bonuses with two players";
    EXPECT_FALSE(inv.IsMapUnlocked(4));
    CPlayerManager::smiNumPlayers = 1;

    // The probe's auto-return hint follows the auto-return set's level, strict or not.
    inv.SetGuideHintUnlocked(2, true);
    // The hint's own stored bit does not count, even though it was just set. The answer comes from
    // set 2 of upgradeable 0 and turns true when that set reaches level 1.
    EXPECT_FALSE(inv.IsGuideHintUnlocked(2, true));
    inv.SetUpgradeLevel(0, 2, 1, false);
    EXPECT_TRUE(inv.IsGuideHintUnlocked(2, true));
}

TEST_F(InventoryManagerTest, ResetUnlocksMapOneAndTheSixAlwaysAvailableUpgradeablesAndTellsTheReport)
{
    Inv& inv = *Inv::Instance();
    // The report only has to exist for the inventory to find it and tell it which map was
    // unlocked.
    CMissionReport report;
    inv.SetMapUnlocked(3, true);
    EXPECT_EQ(report.GetUnlockedMap(), 3);
    inv.Reset();
    // Reset unlocks map 1 through the same notification, so the report now names 1 in place of 3.
    EXPECT_EQ(report.GetUnlockedMap(), 1);
    for (unsigned int u = 0; u < Inv::kUpgradeables; ++u)
    {
        // The six are listed by number, and the initial-unlock test further down repeats them; a
        // change to the set has to be made in both. The strict query keeps cheats and temporary
        // states out of the answer.
        const bool always = u == 4 || u == 6 || u == 11 || u == 17 || u == 18 || u == 22;
        EXPECT_EQ(inv.IsUpgradeableUnlocked(u, true), always) << u;
    }
    EXPECT_TRUE(inv.IsMapUnlocked(1, true));
    EXPECT_FALSE(inv.IsMapUnlocked(2, true));
}

TEST_F(InventoryManagerTest, EnergyCellsOfTheLoadedMap)
{
    Inv& inv = *Inv::Instance();
    // Made-up addresses with no object behind them. Cells are told apart by pointer alone, so the
    // code under test may compare them but must not dereference them.
    auto* cellA = reinterpret_cast<CPickupObject*>(uintptr_t{0x1000});
    auto* cellB = reinterpret_cast<CPickupObject*>(uintptr_t{0x2000});
    inv.RegisterEnergyCell(cellA, 0);
    // The slot is the cell's bit in the map's 64-bit mask, so slot 63 becomes the top bit and 64
    // has no bit left.
    inv.RegisterEnergyCell(cellB, 63);
    inv.RegisterEnergyCell(cellA, 64); // past the slots: refused
    CMapID::SetCurrentMapID(0);
    inv.OnEnergyCellPickup(cellB);
    // An all-ones mask asks whether any cell at all has been collected.
    EXPECT_FALSE(inv.GetEnergyCellHasBeenCollected(~uint64_t{0})) << "no map loaded";
    CMapID::SetCurrentMapID(3);
    inv.OnEnergyCellPickup(cellB);
    // A cell that was never registered has no slot, and picking it up records nothing.
    inv.OnEnergyCellPickup(reinterpret_cast<CPickupObject*>(uintptr_t{0x3000}));
    EXPECT_TRUE(inv.GetEnergyCellHasBeenCollected(uint64_t{1} << 63));
    EXPECT_FALSE(inv.GetEnergyCellHasBeenCollected(1));
    uint64_t m[4] = {};
    // The four words are maps 1 to 4 in order, so map 3 is at index 2, and the other maps must
    // stay 0.
    inv.GetWhichEnergyCellsHaveBeenCollected(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[2], uint64_t{1} << 63);
    EXPECT_EQ(m[0] | m[1] | m[3], 0u);
    inv.SetEnergyCellHasBeenCollected(uint64_t{1} << 63, false);
    EXPECT_FALSE(inv.GetEnergyCellHasBeenCollected(~uint64_t{0}));
}

// One change that meets two levels runs the callback twice, with two
// autosaves and two notifications; the third level waits for its count.
TEST_F(InventoryManagerTest, OneChangeMeetingTwoLevelsRunsEachLevelsCallbackAutosaveAndNotification)
{
    Inv& inv = *Inv::Instance();
    // Its hook counts the autosaves asked for, even though SetUp has switched autosave off and
    // nothing gets written.
    CountingSaveData saves;
    ThreeProbeLevels();
    // Unlocked without the check and before the count is set, so that both levels are met by the
    // single change below.
    inv.SetUpgradeableUnlockState(0, true, false);
    SCallbackLog log;
    inv.RegisterUpgradeCallback(Inv::kUpgradeableDeepProbe, recordCallback, &log);
    QorvTest::LogCapture told;
    // A count of 2 meets level 1, which needs 1, and level 2, which needs 2. The check goes on
    // after the first level it grants and stops at level 3, which needs 10.
    inv.SetItemCount(General(0), 2);
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"0/0/1", "0/0/1"}));
    EXPECT_EQ(told.Texts(Qorv::Log::kInfo),
              (std::vector<std::string>{"Inventory: DEEPPROBE set 0 level 1", "Inventory: DEEPPROBE set 0 level 2"}));
    EXPECT_EQ(saves.miAutosaves, 2);
    EXPECT_EQ(Traced("CInventoryManager::QueueUpgradeNotification"), 2u);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 2u);
    // Status 0 is an unmet requirement that is not flagged as hard.
    EXPECT_EQ(inv.GetRequirementStatus(0, 0, 3, 0), 0u);
    inv.SetItemCount(General(0), 10);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 3u);
    EXPECT_EQ(log.mCalls.size(), 3u);
}

// Loading a save recomputes levels silently after the next level load, also
// for a locked upgradeable; during play a locked one gains nothing.
TEST_F(InventoryManagerTest, TheRecalculationAfterLoadingIsSilentAndTheOnlyWayALockedUpgradeableGainsLevels)
{
    Inv& inv = *Inv::Instance();
    CountingSaveData saves;
    ThreeProbeLevels();
    SCallbackLog log;
    inv.RegisterUpgradeCallback(Inv::kUpgradeableDeepProbe, recordCallback, &log);
    // The count would be enough for two levels, but the upgradeable is locked. It is kept all the
    // same, and the recomputation below works from it.
    inv.SetItemCount(General(0), 5);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 0u) << "locked: no levels from play";
    Inv::PostLevelLoad();
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 0u) << "no save was loaded";
    // This only marks the recomputation as pending; the next PostLevelLoad carries it out, once
    // the level's requirements are there to compare with.
    inv.PostSaveGameLoad();
    Qorv::CallTrace::Enable(true);
    {
        QorvTest::LogCapture told;
        Inv::PostLevelLoad();
        EXPECT_TRUE(told.Texts(Qorv::Log::kInfo).empty()) << "restored levels are not told";
    }
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 2u);
    // The callbacks still run for both levels, so a listener can bring its object up to date. The
    // final 0 tells it to leave out the effects.
    EXPECT_EQ(log.mCalls, (std::vector<std::string>{"0/0/0", "0/0/0"}));
    EXPECT_EQ(saves.miAutosaves, 0);
    EXPECT_EQ(Traced("CInventoryManager::QueueUpgradeNotification"), 0u);
    // The flag is lowered for the recomputation alone. If it stayed down, later upgrades during
    // play would go unannounced.
    EXPECT_TRUE(inv.GetNotifyOnUpgrade()) << "effects allowed again afterwards";
    EXPECT_FALSE(inv.IsRecalculatePending());
    Inv::PostLevelLoad();
    EXPECT_EQ(log.mCalls.size(), 2u) << "once per load";
    // Unlocking with the check looks for levels the counters already reach.
    inv.SetItemCount(General(0), 10);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 2u);
    inv.SetUpgradeableUnlockState(0, true, true);
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 3u);
    // This autosave comes from the unlock just made; the two levels restored earlier asked for
    // none.
    EXPECT_EQ(saves.miAutosaves, 1);
}

// Requirements compare the full count; the status's hard flag needs a count above 1.
TEST_F(InventoryManagerTest, RequirementStatusAndFullCounts)
{
    Inv& inv = *Inv::Instance();
    // Used slots are closed up in order: slots 0, 1, 2, 3 and 6 become requirements 0 to 4. The
    // queries below take the closed-up number, not the slot.
    ASSERT_TRUE(inv.InitRequirement(Requirement(
        1, 1, 1,
        {{0, 4, -1, 3, false}, {1, 6, -1, 1, true}, {2, 33, -1, 2, true}, {3, 2, 0, 4, false}, {6, 1, 0, 1, false}})));
    // Two sets are counted although set 0 has no levels, because the number of sets follows the
    // highest index filled.
    EXPECT_EQ(inv.GetNumberOfUpgradeSets(1), 2u);
    EXPECT_EQ(inv.GetNumberOfUpgradeLevels(1, 1), 1u);
    EXPECT_EQ(inv.GetNumberOfUpgradeLevels(1, 0), 0u);
    EXPECT_EQ(inv.GetNumberOfRequirements(1, 1, 1), 5u);
    EXPECT_EQ(inv.GetItemForRequirement(1, 1, 1, 3).muKey, AIEvent(2, 0).muKey);
    EXPECT_EQ(inv.GetItemForRequirement(1, 1, 1, 4).muKey, MissionKey(1, 0).muKey);
    EXPECT_EQ(inv.GetItemCountForRequirement(1, 1, 1, 2), 2u);
    // Status 0 is unmet, 1 is met and 2 is unmet and hard. Requirement 1 is hard too, but it asks
    // for just one item and so reads 0.
    const unsigned int unmet[] = {0, 0, 2, 0, 0};
    for (unsigned int r = 0; r < 5; ++r)
        EXPECT_EQ(inv.GetRequirementStatus(1, 1, 1, r), unmet[r]) << r;
    inv.SetUpgradeableUnlockState(1, true, false);
    // 65,536 has a low half of 0, so a comparison cut to 16 bits would miss the 3 that this
    // requirement asks for.
    inv.SetItemCount(General(4), 65536);
    inv.SetItemCount(General(6), 1);
    inv.SetItemCount(General(33), 70000);
    inv.SetItemCount(AIEvent(2, 0), 4);
    // Four of the five are met by now. A level needs all of them, so the mission count below is
    // what completes it.
    EXPECT_EQ(inv.GetUpgradeLevel(1, 1), 0u);
    inv.SetItemCount(MissionKey(1, 0), 1);
    for (unsigned int r = 0; r < 5; ++r)
        EXPECT_EQ(inv.GetRequirementStatus(1, 1, 1, r), 1u) << r;
    EXPECT_EQ(inv.GetUpgradeLevel(1, 1), 1u) << "65,536 and 70,000 meet their counts in full";
}

TEST_F(InventoryManagerTest, TheTwoPlayerStateAndTheDebugOverrideAnswerUnlocksAndLevels)
{
    Inv& inv = *Inv::Instance();
    ThreeProbeLevels();
    // The inventory's own level is 1 while the upgradeable stays locked, so the answers below show
    // which source is being read.
    inv.SetUpgradeLevel(0, 0, 1, false);
    auto* block = new CParamBlockMPUpgradeState();
    // 0x10003 has 3 in its low 16 bits and a further bit above them that must not reach the level.
    block->SetUpgradeLevel(0, 0, 0x10003);
    inv.SetUpgradeStatusBlock(block);
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(0, true)) << "strict answers from the block too";
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 3u) << "the low 16 bits";
    // The flush lets go of the block without deleting it, and the inventory's own answers return.
    // The block still belongs to the test, which installs it again and then deletes it.
    Inv::FlushLevel();
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(0));
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 1u);
    inv.SetUpgradeStatusBlock(block);
    delete block;
    EXPECT_EQ(inv.GetUpgradeStatusBlock(), nullptr) << "a block that goes leaves no pointer behind";

    g_QexIniData.mbUpgradeOverrideUpgrades = true;
    // The ini levels form one flat list that is not laid out three to an upgradeable: entry 33 is
    // set 1 of upgradeable 18 and entry 37 is set 0 of upgradeable 22.
    g_QexIniData.mauUpgrades[2] = 2;  // "upgrade_deepprobe_autoreturn"
    g_QexIniData.mauUpgrades[33] = 1; // "upgrade_ufocloak_recharge": set 1
    g_QexIniData.mauUpgrades[37] = 3; // "upgrade_gorbobattery"
    Inv::PostLevelLoad();
    EXPECT_EQ(inv.GetUpgradeLevel(0, 2), 2u);
    EXPECT_EQ(inv.GetUpgradeLevel(18, 1), 1u);
    EXPECT_EQ(inv.GetUpgradeLevel(22, 0), 3u);
    // No level was given for 13, yet it is unlocked: the override opens upgradeables as well as
    // setting levels.
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(13));
    EXPECT_TRUE(inv.IsGuideHintUnlocked(2, true));

    g_QexIniData.mbUpgradeOverrideUpgrades = false;
    g_QexIniData.muCheatUpgradeAll = 1;
    // Drops the override block, which would otherwise go on answering in place of the cheat. The
    // requirement tables survive the flush, so set 0 still has its three levels, while set 1 has
    // none and reads 0.
    Inv::FlushLevel();
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 3u) << "every level of the set";
    EXPECT_EQ(inv.GetUpgradeLevel(0, 1), 0u);
    g_QexIniData.muCheatUpgradeAll = 0;
    inv.SetUnlockSelection(Inv::kUnlockableAllWeapons, true);
    // With the cheat off again, the 3 now comes from the bonus selection alone.
    EXPECT_EQ(inv.GetUpgradeLevel(0, 0), 3u);
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(14));
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(8)) << "powers are not weapons";
}

// ---- The blocks, read from level data ----

namespace {

// The four properties that the requirement tests share; the caller adds the slots. Here set and
// level are plain integers, so the tests can also write values outside the tables.
PropertyListBuilder RequirementList(int upgradeable, int set, int level)
{
    return PropertyListBuilder()
        .Enum("Upgrade Item Type", 2)
        .Enum("Upgradeable", upgradeable)
        .Int("Upgrade Set Index", set)
        .Int("Upgrade Level", level);
}

} // namespace

TEST_F(InventoryManagerTest, RequirementBlocksRemapTheEditorsValuesAndSaturateCounts)
{
    StreamWriter writer;
    // Labels 1 to 3 take a general item, 4 to 6 a designer type with an event, and 7 to 9 a
    // mission set with its data kind. "max 6" limits how many of the nine may be in use at once.
    PropertyListBuilder list = RequirementList(12, 0, 1)
                                   .Bool("Use Requirement 1 (max 6)", 1)
                                   .Enum("Inventory Item 1", 29)
                                   .Int("Number Items Required 1", 40000)
                                   .Bool("Is Hard Requirement 1", 1);
    for (int slot = 4; slot <= 6; ++slot)
        list.Bool("Use Requirement " + std::to_string(slot) + " (max 6)", 1)
            .Enum("AI Designer Type " + std::to_string(slot), slot == 4   ? 0
                                                              : slot == 5 ? 3
                                                                          : 8)
            .Enum("Event Type Item " + std::to_string(slot), 9)
            .Int("Number Items Required " + std::to_string(slot), 1);
    list.Bool("Use Requirement 9 (max 6)", 1)
        .Enum("Mission Set 9", 2)
        .Enum("Mission Data 9", 3)
        .Int("Number Items Required 9", 2);
    writer.AddObject(1, "CParamBlockUpgradeRequirement", "AbductDrain1").List("CParamBlockUpgradeRequirement", list);
    QorvTest::LogCapture log;
    QorvTest::LoadStreamChunks(writer);
    const Inv& inv = *Inv::Instance();
    // Slots 1, 4, 5, 6 and 9 are in use and become requirements 0 to 4.
    ASSERT_EQ(inv.GetNumberOfRequirements(12, 0, 1), 5u);
    EXPECT_EQ(inv.GetUpgradeType(12, 0, 1), 2u);
    // The editor numbers its choices differently from the inventory: general 29 is item 33, and
    // designer types 0, 3 and 8 are 1, 5 and 12. Events, mission sets and data kinds pass through
    // as they are.
    EXPECT_EQ(inv.GetItemForRequirement(12, 0, 1, 0).muKey, General(33).muKey);
    // 32767 is the largest signed 16-bit value. The 40000 is held there and not wrapped, and the
    // warning below reports both numbers.
    EXPECT_EQ(inv.GetItemCountForRequirement(12, 0, 1, 0), 32767u);
    EXPECT_EQ(inv.GetItemForRequirement(12, 0, 1, 1).muKey, AIEvent(1, 9).muKey);
    EXPECT_EQ(inv.GetItemForRequirement(12, 0, 1, 2).muKey, AIEvent(5, 9).muKey);
    EXPECT_EQ(inv.GetItemForRequirement(12, 0, 1, 3).muKey, AIEvent(12, 9).muKey);
    EXPECT_EQ(inv.GetItemForRequirement(12, 0, 1, 4).muKey, MissionKey(2, 3).muKey);
    EXPECT_EQ(log.Texts(Qorv::Log::kWarning),
              std::vector<std::string>{"Inventory: AbductDrain1: requirement 1 asks for 40000, kept at 32767"});
}

// A block that does not fit the tables is refused, naming itself, and the
// tables stay as they were.
TEST_F(InventoryManagerTest, RequirementBlocksOutsideTheTablesAreRefused)
{
    struct
    {
        // Sets run from 0 to 2, levels from 1 to 3 and at most six slots may be used, so these
        // cases step just outside each limit.
        const char* name;
        int upgradeable, set, level, slots;
        const char* broken;
    } cases[] = {{"Up23", 23, 0, 1, 1, "\"Upgradeable\": 23 is outside 0 to 22; object refused"},
                 {"Set3", 0, 3, 1, 1, "set index 3"},
                 {"SetMinus", 0, -1, 1, 1, "set index -1"},
                 {"Level0", 0, 0, 0, 1, "level 0"},
                 {"Level4", 0, 0, 4, 1, "level 4"},
                 {"Seven", 0, 0, 1, 7, "number of used requirements 7"}};
    for (const auto& c : cases)
    {
        StreamWriter writer;
        PropertyListBuilder list = RequirementList(c.upgradeable, c.set, c.level);
        for (int slot = 1; slot <= c.slots; ++slot)
            list.Bool("Use Requirement " + std::to_string(slot) + " (max 6)", 1);
        writer.AddObject(1, "CParamBlockUpgradeRequirement", c.name).List("CParamBlockUpgradeRequirement", list);
        QorvTest::LogCapture log;
        QorvTest::LoadStreamChunks(writer);
        // An upgradeable outside the table is refused as its property is read.
        const bool atRead = c.upgradeable >= static_cast<int>(Inv::kUpgradeables);
        const std::vector<std::string> errors = log.Texts(atRead ? Qorv::Log::kWarning : Qorv::Log::kError);
        ASSERT_FALSE(errors.empty()) << c.name;
        // The two refusals word the name differently: reading a property quotes it before
        // "property", while the block's own check puts it before a colon.
        const std::string said = atRead ? "\"" + std::string(c.name) + "\" property " : std::string(c.name) + ": ";
        EXPECT_NE(errors[0].find(said + c.broken), std::string::npos) << errors[0];
        // Each refusal must leave every upgradeable without sets, so the cases need no cleanup
        // between them.
        for (unsigned int u = 0; u < Inv::kUpgradeables; ++u)
            EXPECT_EQ(Inv::Instance()->GetNumberOfUpgradeSets(u), 0u) << c.name;
    }
}

// The initial unlocks apply once per EnableInitialUnlocks(true); "ResetLocks"
// relocks what its flags leave false, but never the six always available.
TEST_F(InventoryManagerTest, InitialUnlockBlocksApplyOncePerEnableAndResetLocksRelocks)
{
    Inv& inv = *Inv::Instance();
    // Just five unlocks and the reset flag are written. Whatever the list leaves out takes its
    // default, which is unlocked for upgradeable 13 and for map 2.
    auto load = [](uint64_t id, const char* name, bool resetLocks) {
        StreamWriter writer;
        writer.AddObject(id, "CParamBlockInitUnlockState", name)
            .List("CParamBlockInitUnlockState", PropertyListBuilder()
                                                    .Bool("ResetLocks", resetLocks)
                                                    .Bool("Deep Probe Unlocked", 0)
                                                    .Bool("Abduction Ray Unlocked", 0)
                                                    .Bool("Big Gorbo Unlocked", 1)
                                                    .Bool("Saucer Unlocked", 0)
                                                    .Bool("Dornvale Unlocked", 0));
        QorvTest::LoadStreamChunks(writer);
    };
    CParamBlockInitUnlockState::EnableInitialUnlocks(true);
    // Unlocked beforehand, so that a false in the block can be seen to leave them alone while
    // "ResetLocks" is off.
    inv.SetUpgradeableUnlockState(0, true, false);
    inv.SetSaucerUnlocked(true);
    load(1, "Unlocks", false);
    EXPECT_FALSE(CParamBlockInitUnlockState::AreInitialUnlocksEnabled());
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(0, true)) << "false leaves it";
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(12, true));
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(13, true)) << "the default is unlocked";
    EXPECT_TRUE(inv.IsGorboUnlocked(true));
    EXPECT_TRUE(inv.IsSaucerUnlocked(true));
    EXPECT_TRUE(inv.IsMapUnlocked(2, true));
    EXPECT_FALSE(inv.IsMapUnlocked(3, true));

    // The inventory is locked again but the switch stays off, so the second block is read and
    // applies nothing, not even its true for Gorbo.
    inv.Reset();
    load(2, "Again", true);
    EXPECT_FALSE(inv.IsGorboUnlocked(true)) << "applied once until enabled again";
    CParamBlockInitUnlockState::EnableInitialUnlocks(true);
    inv.SetUpgradeableUnlockState(0, true, false);
    inv.SetSaucerUnlocked(true);
    inv.SetMapUnlocked(3, true);
    load(3, "Relock", true);
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(0, true));
    EXPECT_FALSE(inv.IsSaucerUnlocked(true));
    EXPECT_FALSE(inv.IsMapUnlocked(3, true));
    // Map 1 stays open through the relocking, as do the six below, although the upgradeables and
    // map 3 unlocked just before are locked.
    EXPECT_TRUE(inv.IsMapUnlocked(1, true));
    for (unsigned int u : {4u, 6u, 11u, 17u, 18u, 22u})
        EXPECT_TRUE(inv.IsUpgradeableUnlocked(u, true)) << u;
}

TEST_F(InventoryManagerTest, PlacedTwoPlayerStateInstallsItselfUntilTheFlush)
{
    StreamWriter writer;
    writer.AddObject(1, "CParamBlockMPUpgradeState", "MPState")
        .List("CParamBlockMPUpgradeState",
              PropertyListBuilder().Bool("Zapper Unlocked", 0).Int("Zap Damage Level", 2).Int("Wind Cost Level", 1));
    QorvTest::LoadStreamChunks(writer);
    Inv& inv = *Inv::Instance();
    ASSERT_NE(inv.GetUpgradeStatusBlock(), nullptr);
    // The block answers strict queries as well, so even an always available upgradeable such as 4
    // reads locked. Number 0 is not mentioned in the list and reads unlocked by default.
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(4, true));
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(0, true));
    EXPECT_EQ(inv.GetUpgradeLevel(4, 1), 2u);
    EXPECT_EQ(inv.GetUpgradeLevel(21, 0), 1u);
    Inv::FlushLevel();
    // With the block gone the inventory's own state answers, and there 4 was unlocked by the reset
    // in SetUp.
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(4, true));
}

TEST_F(InventoryManagerTest, MissionTotalsAndTheBannerReadTheirLabels)
{
    StreamWriter writer;
    writer.AddObject(1, "CMissionTotalsParamBlock", "Totals")
        .List("CMissionTotalsParamBlock", PropertyListBuilder()
                                              .Int("Total Story Missions to Complete", 20)
                                              .Int("Dornvale Datacores", 4)
                                              .Int("Vodav Energy Cells", 9));
    // Written without any property list: being read is enough to make the banner the current one.
    writer.AddObject(2, "CParamBlockSaveBanner", "Banner");
    QorvTest::LoadStreamChunks(writer);
    const CMissionTotalsParamBlock* totals = CMissionTotalsParamBlock::GetInstance();
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->GetMaxNumberForItem(MissionKey(0, 0)), 20u);
    // A label names the map and the kind together: "Dornvale Datacores" is set 3, kind 3, and
    // "Vodav Energy Cells" is set 4, kind 2. A label left out keeps a maximum of 0.
    EXPECT_EQ(totals->GetMaxNumberForItem(MissionKey(3, 3)), 4u);
    EXPECT_EQ(totals->GetMaxNumberForItem(MissionKey(4, 2)), 9u);
    EXPECT_EQ(totals->GetMaxNumberForItem(MissionKey(4, 3)), 0u);
    ASSERT_NE(CParamBlockSaveBanner::GetInstance(), nullptr);
}

// The banner's textures are class-wide: a block that leaves a frame out keeps
// the one read before; an older block going leaves the newer one's.
TEST_F(InventoryManagerTest, BannerTexturesAreClassWideAndGoWithTheBlockThatHoldsThem)
{
    auto* first = new CParamBlockSaveBanner();
    // Another made-up address, used for comparison only; no raster is behind it.
    auto* frame = reinterpret_cast<Qorv::Raster*>(uintptr_t{0x40});
    CParamBlockSaveBanner::spIconTexture[3] = frame;
    auto* second = new CParamBlockSaveBanner();
    delete first;
    EXPECT_EQ(CParamBlockSaveBanner::GetInstance(), second);
    EXPECT_EQ(CParamBlockSaveBanner::spIconTexture[3], frame);
    // The newest block is the one whose destructor clears the shared textures. Had the first done
    // so, the second would have lost a frame it still shows.
    delete second;
    EXPECT_EQ(CParamBlockSaveBanner::GetInstance(), nullptr);
    EXPECT_EQ(CParamBlockSaveBanner::spIconTexture[3], nullptr);
}

TEST_F(InventoryManagerTest, DisplayKeysByGroup)
{
    struct
    {
        Spec spec;
        const char* key;
    } cases[] = {{General(7), "ITEM_G_07"},
                 {General(62), "ITEM_G_62"},
                 {AIEvent(8, 10), "ITEM_AI_2_10"},
                 {MissionKey(4, 2), "ITEM_M_4_2"},
                 {Spec::Create_InventoryItemSpec(2, 1, -1), "ITEM_M_1_-1"}};
    for (const auto& c : cases)
    {
        char key[16] = {};
        ASSERT_TRUE(Inv::FormatDisplayKeyForItem(c.spec, key, sizeof key)) << c.key;
        EXPECT_STREQ(key, c.key);
    }
    Spec other;
    // Written straight into the key, because Create_InventoryItemSpec turns an unknown group into
    // the empty key and the failing path could not be reached through it.
    other.muKey = 0x03010000;
    char key[16] = {};
    EXPECT_FALSE(Inv::FormatDisplayKeyForItem(other, key, sizeof key)) << "no key text for group 3";
    // Without a key there is no text to look up, and the caller gets an empty string that can be
    // read without a null check.
    EXPECT_EQ(Inv::Instance()->GetDisplayStringForItem(other)[0], u'\0');
    // The table is indexed by upgradeable number. Checking one entry in the middle and the last
    // one, 22, catches an entry added or dropped before them.
    EXPECT_STREQ(Inv::saUpgradeableBaseStrings[12], "ABDUCTRAY");
    EXPECT_STREQ(Inv::saUpgradeableBaseStrings[22], "GORBOBATT");
}
