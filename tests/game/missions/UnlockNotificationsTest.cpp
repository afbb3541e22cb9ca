// Progress grants and their announcements: the unlock triggers, the side-mission
// unlock, the mission states and the notification manager that shows each gain
// in turn.
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMissionUnlockStates.h"
#include "game/missions/CTriggerUnlockSideMission.h"
#include "game/missions/CUnlockTriggers.h"
#include "game/missions/CUpgradeNotificationManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/player/PlayingCutscene.h"
#include "tests/support/StringTableTexts.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Inv = CInventoryManager;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Gives each test a linked notification manager with its own window, a 2 s display time and a
// clean inventory, map and clock. The inventory, map and clock are global, so they are reset at
// both ends.
class UnlockNotificationsTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        CGameTimer::Reset();
        Inv::Instance()->Reset();
        CMapID::SetCurrentMapID(0);
        mpWindow = std::make_unique<CTextWindow>();
        // The newest manager becomes the one Instance() returns, so notices raised by triggers or
        // by the inventory arrive here without being passed a pointer.
        mpNotices = std::make_unique<CUpgradeNotificationManager>();
        mpNotices->SetTextWindow(mpWindow.get());
        mpNotices->SetDuration(2.0f);
        // Linking returns 0 on success and needs the window and the duration to be set first.
        // Tests that change the duration afterwards link again before they run.
        ASSERT_EQ(0u, Link(*mpNotices));
    }
    void TearDown() override
    {
        // The manager goes before the window, since it holds a plain pointer to it.
        mpNotices.reset();
        mpWindow.reset();
        // The string tables exist only when a test loaded texts, so they are cleared only then.
        if (Qorv::StringTableManager::IsInitialised())
            Qorv::StringTableManager::Instance()->Clear(false);
        Inv::Instance()->Reset();
        CMapID::SetCurrentMapID(0);
        CGameTimer::Reset();
        ObjectRecordTest::TearDown();
    }

    // The using declaration makes the inherited link function nameable from outside. A pointer
    // taken through it still has the base class's type, so Link can apply it to an ordinary
    // manager.
    struct Exposed : CUpgradeNotificationManager
    {
        using CUpgradeNotificationManager::_onLink;
    };
    // Through a member pointer: a cast of the manager to Exposed would name an
    // object that is not one.
    static uint32_t Link(CUpgradeNotificationManager& manager) { return (manager.*&Exposed::_onLink)(); }

    static void SetTexts(const std::map<std::string, std::string>& texts) { QorvTest::LoadTexts(texts, "Notices"); }

    // Runs ticks of 33 ms for the span; returns "<ms>:<key>" of each message shown.
    std::vector<std::string> Run(unsigned int milliseconds)
    {
        // What was shown is read from the log, not from the window, so messages replaced within a
        // single tick are counted too.
        QorvTest::LogCapture log;
        std::vector<std::string> shown;
        // Texts returns the lines of the whole capture on each call; this index keeps a line from
        // being reported twice.
        size_t seen = 0;
        // A span is rounded up to whole ticks: 33 gives one, 2100 gives 64.
        for (unsigned int t = 0; t < milliseconds; t += 33)
        {
            mpNotices->PreCollideUpdate(0.033f);
            const std::vector<std::string> lines = log.Texts(Qorv::Log::kInfo);
            // Other info lines are passed over. The prefix is 15 characters long, which is where
            // the key begins.
            for (; seen < lines.size(); ++seen)
                if (lines[seen].rfind("Notifications: ", 0) == 0)
                    shown.push_back(std::to_string(CGameTimer::GetMilliseconds()) + ":" + lines[seen].substr(15));
            // The clock moves after the update, so the first message of a run carries the time at
            // which the run began. It is not reset between runs, and a second Run goes on from
            // where the first ended.
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
        }
        return shown;
    }

    std::string WindowText() const
    {
        // Copies the window's 16-bit text up to its zero terminator and turns anything beyond
        // ASCII into a question mark. A tag character left in the text would therefore show up as
        // a mismatch.
        std::string text;
        for (const unsigned short* c = mpWindow->GetText(); *c; ++c)
            text += *c < 0x80 ? static_cast<char>(*c) : '?';
        return text;
    }

    // Yields null when the record is refused at load, which several tests rely on.
    template <class T>
    static T* Place(const SObjectRecord& record)
    {
        return QorvTest::ReadObjectRecordAs<T>(record);
    }

    std::unique_ptr<CTextWindow> mpWindow;
    std::unique_ptr<CUpgradeNotificationManager> mpNotices;
};

// One message per display time in the fixed priority (avatar, unlock, landing
// zone, unlockable, side mission, map, upgrade), newest first within a kind,
// duplicates once, a later map replacing the pending one; the window hides one
// display time after the last.
TEST_F(UnlockNotificationsTest, MessagesShowOneAtATimeInPriorityNewestFirst)
{
    // The notices are queued roughly against their priority, so the order shown cannot come from
    // the order of the calls. The repeated Sonic Boom and side mission must each appear once, and
    // the two maps give one map message.
    mpNotices->QueueUpgradeNotification(Inv::kUpgradeableIonDetonator);
    mpNotices->QueueUpgradeNotification(Inv::kUpgradeableZapper);
    mpNotices->QueueUnlockNotification(Inv::kUpgradeableSonicBoom);
    mpNotices->QueueUnlockNotification(Inv::kUpgradeableSonicBoom);
    mpNotices->QueueUnlockMapNotification(CMapID::kMapRiduzizor);
    mpNotices->QueueUnlockMapNotification(CMapID::kMapDornvale);
    mpNotices->QueueUnlockSideMission(CMapID::kMapAtoll, 1);
    mpNotices->QueueUnlockSideMission(CMapID::kMapAtoll, 1);
    mpNotices->QueueUnlockNotificationLandingZone();
    mpNotices->QueueUnlockNotificationGorbo();
    mpNotices->QueueUnlockNotificationUFO();

    // Two seconds take 61 ticks of 33 ms, hence the spacing of 2013 ms. Within the avatar kind the
    // UFO was queued after Gorbo and so comes first; the Zapper precedes the Ion Detonator for the
    // same reason.
    const std::vector<std::string> expected = {"0:UFO_UNLOCKED",
                                               "2013:GORBO_UNLOCKED",
                                               "4026:SONICBOOM_UNLOCKED",
                                               "6039:LANDINGZONE_UNLOCKED",
                                               "8052:QUILLMERE_ODDJOB_UNLOCKED",
                                               "10065:MAP_UNLOCKED",
                                               "12078:ZAPPER_UPGRADED",
                                               "14091:IONDET_UPGRADED"};
    // The last message appears at 14091 ms and its time is up at 16104 ms. The run's last tick is
    // at 16467 ms, late enough to see the window hide.
    EXPECT_EQ(expected, Run(16500));
    EXPECT_EQ(0u, mpNotices->GetQueuedCount());
    EXPECT_FALSE(mpWindow->IsShown()) << "hidden one display time after the last message";
}

// A cutscene hides the window and holds the queue; the messages come after it.
TEST_F(UnlockNotificationsTest, ACutsceneHidesTheWindowAndHoldsTheQueue)
{
    mpNotices->QueueUnlockNotificationUFO();
    mpNotices->QueueUpgradeNotification(Inv::kUpgradeableZapper);
    // One tick shows the UFO message and leaves the upgrade waiting.
    ASSERT_EQ(1u, Run(33).size());
    ASSERT_TRUE(mpWindow->IsShown());
    {
        // The cutscene lasts as long as this object, so the block sets its length.
        QorvTest::PlayingCutscene cutscene;
        ASSERT_TRUE(cutscene.IsPlaying());
        // Three seconds is longer than the 2 s display time, so the silence is due to the cutscene
        // and not to the message before it still being up.
        EXPECT_TRUE(Run(3000).empty());
        EXPECT_FALSE(mpWindow->IsShown());
        EXPECT_EQ(1u, mpNotices->GetQueuedCount());
    }
    EXPECT_EQ(1u, Run(33).size()) << "shown once the cutscene is over";
    EXPECT_TRUE(mpWindow->IsShown());
}

TEST_F(UnlockNotificationsTest, AStackKeepsSixteenAndDropsTheRest)
{
    // Indices 0 to 15 fill the stack and 16 to 19 are turned away, so the newest one kept is 15,
    // and that is the first to be shown.
    for (unsigned int u = 0; u < 20; ++u)
        mpNotices->QueueUpgradeNotification(u);
    EXPECT_EQ(CUpgradeNotificationManager::kStackSize, mpNotices->GetQueuedCount());
    // With no display time a run of 16 ticks is enough to empty the stack. All the notices are of
    // one kind, so each tick shows just one of them.
    mpNotices->SetDuration(0.0f);
    ASSERT_EQ(0u, Link(*mpNotices));
    const std::vector<std::string> shown = Run(33 * 16);
    ASSERT_EQ(16u, shown.size());
    EXPECT_EQ("0:PHASESPLIT_UPGRADED", shown.front()) << "a duration of 0 shows every kind's top each tick";
}

// The tag characters are replaced by the unlockable's name, the side mission's
// name and the map's display name.
TEST_F(UnlockNotificationsTest, TextsHaveTheirTagsReplaced)
{
    // Each escaped three-byte sequence is one tag. In the expected texts the one ending in 82
    // becomes the unlockable's name, 83 the map's name and 81 the side mission's name.
    SetTexts({{"UNLOCKABLE_UNLOCKED", "Got \xEF\x88\x82!"},
              {"UNLOCK_NAME_4", "Stealth"},
              {"MAP_UNLOCKED", "\xEF\x88\x83 is open"},
              {"MAP_DORNVALE", "Dornvale"},
              {"MAP_RIDUZIZOR", "Riduzizor"},
              {"SIDEMISSION_UNLOCKED", "\xEF\x88\x81 in \xEF\x88\x83"},
              {"RIDUZIZOR_ODDJOB_UNLOCKED", "Odd job elsewhere"}});
    // A side mission on the current map uses the general text with its tags, while one on another
    // map uses that map's own text. The last two cases cover both.
    CMapID::SetCurrentMapID(CMapID::kMapDornvale);
    struct SCase
    {
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*mQueue)(CUpgradeNotificationManager&);
        const char* mpText;
    };
    const SCase cases[] = {
        {[](CUpgradeNotificationManager& m) { m.QueueUnlockableNotification(3); }, "Got Stealth!"},
        {[](CUpgradeNotificationManager& m) { m.QueueUnlockMapNotification(CMapID::kMapDornvale); },
         "Dornvale is open"},
        {[](CUpgradeNotificationManager& m) { m.QueueUnlockSideMission(CMapID::kMapRiduzizor, 0); },
         "Odd job elsewhere"},
        // No side missions are loaded here: the name is empty, the map still named.
        {[](CUpgradeNotificationManager& m) { m.QueueUnlockSideMission(CMapID::kMapDornvale, 0); }, " in Dornvale"},
    };
    for (const SCase& c : cases)
    {
        c.mQueue(*mpNotices);
        // The 64 ticks outlast the 2 s message, so each case starts with nothing on display. The
        // window keeps its text after hiding, which is why it can be read here.
        Run(2100);
        EXPECT_EQ(c.mpText, WindowText());
    }
}

TEST_F(UnlockNotificationsTest, LinkNeedsAWindowAndADurationOfZeroOrMore)
{
    // A fresh manager without a window, so that each link below fails for one reason alone: first
    // the missing window with a valid duration, then the negative duration with a window in place.
    CUpgradeNotificationManager manager;
    EXPECT_EQ(&manager, CUpgradeNotificationManager::Instance()) << "the last made is the game's";
    manager.SetDuration(1.5f);
    EXPECT_NE(0u, Link(manager)) << "no window";
    manager.SetTextWindow(mpWindow.get());
    manager.SetDuration(-0.5f);
    EXPECT_NE(0u, Link(manager)) << "negative duration";
    manager.SetDuration(1.5f);
    EXPECT_EQ(0u, Link(manager));
    EXPECT_EQ(1500u, manager.GetDurationMilliseconds());
}

// The inventory's upgrade check announces a level reached in play.
TEST_F(UnlockNotificationsTest, AnUpgradeReachedInPlayIsQueued)
{
    Inv& inv = *Inv::Instance();
    // The inventory hands out its records as const. The cast lets the test write to the
    // inventory's own record instead of a copy, and the check below works on that same record.
    Inv::Upgradeable& record = const_cast<Inv::Upgradeable&>(*inv.GetUpgradeable(Inv::kUpgradeableZapper));
    record.muSetsAndUnlocked = 1 << 1 | 1;
    record.maSets[0].muNumLevels = 1;
    // A level without requirements is reached at once, so the check has an upgrade to announce.
    record.maSets[0].maLevels[0].muNumRequirements = 0;
    inv._checkUpgradeableForUpgrade(record, true);
    EXPECT_EQ(1u, mpNotices->GetQueuedCount());
    // The inventory was never given mpNotices; the message gets there because it is the current
    // instance.
    EXPECT_EQ(std::vector<std::string>{"0:ZAPPER_UPGRADED"}, Run(33));
}

// ---- Triggers ----

SObjectRecord MapTrigger(uint64_t id, const char* name, int value, bool present)
{
    // With present false the property is left out altogether and the value is ignored, which is
    // how the tests reach the default. The property name has to be spelled exactly as the class
    // registers it.
    SObjectRecord record{id, "CTriggerUnlockMap", name, {}};
    if (present)
        record.List("CTriggerUnlockMap", PropertyListBuilder().Enum("Map Too Unlock", value));
    return record;
}

SObjectRecord AvatarTrigger(uint64_t id, const char* name, int value, bool present)
{
    // Works like MapTrigger. Of the values, 1 stands for the saucer; the tests use 0 for Gorbo.
    SObjectRecord record{id, "CTriggerUnlockAvatar", name, {}};
    if (present)
        record.List("CTriggerUnlockAvatar", PropertyListBuilder().Enum("Avatar to Unlock", value));
    return record;
}

// Editor map values count from map 2; the avatar value is class-wide and carries
// over to a record without it.
TEST_F(UnlockNotificationsTest, MapAndAvatarValuesAreReadAsTheEditorWritesThem)
{
    // A record without the property ends up with map 4, while a written 0 means map 2, so leaving
    // the property out is not the same as writing 0.
    EXPECT_EQ(4, Place<InventoryParams::CTriggerUnlockMap>(MapTrigger(1, "MapMissing", 0, false))->miMap);
    EXPECT_EQ(2, Place<InventoryParams::CTriggerUnlockMap>(MapTrigger(2, "MapZero", 0, true))->miMap);
    EXPECT_FALSE(Place<InventoryParams::CTriggerUnlockAvatar>(AvatarTrigger(3, "Two", 2, true))->mbIsSaucer);
    EXPECT_FALSE(Place<InventoryParams::CTriggerUnlockAvatar>(AvatarTrigger(4, "Zero", 0, true))->mbIsSaucer);
    // This record must be read directly before the next one. It sets the class-wide value to the
    // saucer, and the record without a value then has to report the saucer too.
    EXPECT_TRUE(Place<InventoryParams::CTriggerUnlockAvatar>(AvatarTrigger(5, "One", 1, true))->mbIsSaucer);
    EXPECT_TRUE(Place<InventoryParams::CTriggerUnlockAvatar>(AvatarTrigger(6, "Inherits", 0, false))->mbIsSaucer);
}

// Each trigger unlocks strictly and announces once; firing again adds no notice.
TEST_F(UnlockNotificationsTest, UnlockTriggersUnlockOnceAndAnnounceOnce)
{
    Inv& inv = *Inv::Instance();
    auto* map = Place<InventoryParams::CTriggerUnlockMap>(MapTrigger(1, "Map", 0, true));
    auto* gorbo = Place<InventoryParams::CTriggerUnlockAvatar>(AvatarTrigger(2, "Gorbo", 0, true));
    SObjectRecord sonic{3, "CTriggerUnlockUpgradeable", "Sonic", {}};
    // The value is the index of the upgradeable itself: 16 is the Sonic Boom checked further down.
    sonic.List("CTriggerUnlockUpgradeable", PropertyListBuilder().Enum("Upgradeable to Unlock", 16));
    auto* upgradeable = Place<InventoryParams::CTriggerUnlockUpgradeable>(sonic);
    SObjectRecord costume{4, "CTriggerUnlockUnlockable", "Costume", {}};
    costume.List("CTriggerUnlockUnlockable", PropertyListBuilder().Enum("Unlockable to Unlock", 12));
    auto* unlockable = Place<InventoryParams::CTriggerUnlockUnlockable>(costume);
    ASSERT_TRUE(map && gorbo && upgradeable && unlockable);
    // The three are locked explicitly so that the first round has something to unlock, whatever
    // the inventory starts with. Map 2 is the one that editor value 0 stands for.
    inv.SetUpgradeableUnlockState(Inv::kUpgradeableSonicBoom, false, false);
    inv.SetGorboUnlocked(false);
    inv.SetMapUnlocked(2, false);
    inv.SetGorboTempUnlocked(true); // a temporary unlock does not count

    // Two rounds of four triggers make eight firings, yet four notices are expected, one for each
    // trigger. The casts give the list a single element type.
    for (int round = 0; round < 2; ++round)
        for (CTriggerObject* trigger :
             {static_cast<CTriggerObject*>(map), static_cast<CTriggerObject*>(gorbo),
              static_cast<CTriggerObject*>(upgradeable), static_cast<CTriggerObject*>(unlockable)})
            trigger->Trigger();
    // Passing true asks for the permanent state and leaves temporary unlocks out. That matters for
    // Gorbo, who was unlocked temporarily beforehand.
    EXPECT_TRUE(inv.IsMapUnlocked(2, true));
    EXPECT_TRUE(inv.IsGorboUnlocked(true));
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(Inv::kUpgradeableSonicBoom, true));
    EXPECT_TRUE(inv.IsUnlockableUnlocked(12, true));
    EXPECT_EQ(4u, mpNotices->GetQueuedCount());

    // Already unlocked: nothing queued.
    auto* again = Place<InventoryParams::CTriggerUnlockMap>(MapTrigger(5, "Again", 0, true));
    // The four waiting notices are of four different kinds, and with a duration of 0 the top of
    // each kind is shown in one tick. A single tick therefore empties the queue before the new
    // trigger fires.
    mpNotices->SetDuration(0.0f);
    ASSERT_EQ(0u, Link(*mpNotices));
    Run(33);
    again->Trigger();
    EXPECT_EQ(0u, mpNotices->GetQueuedCount());
}

// A trigger that names nothing in its table could only do nothing: it is refused at load.
TEST_F(UnlockNotificationsTest, ValuesOutsideTheirTablesDoNothing)
{
    QorvTest::LogCapture log;
    // Both values are the first past the end of their range: 23 after 0 to 22, and 3 after 0 to 2.
    // The warnings are compared in the order in which the records are read.
    SObjectRecord bad{1, "CTriggerUnlockUpgradeable", "Bad", {}};
    bad.List("CTriggerUnlockUpgradeable", PropertyListBuilder().Enum("Upgradeable to Unlock", 23));
    EXPECT_EQ(nullptr, Place<InventoryParams::CTriggerUnlockUpgradeable>(bad));
    EXPECT_EQ(nullptr, Place<InventoryParams::CTriggerUnlockMap>(MapTrigger(2, "Map", 3, true)));
    EXPECT_EQ((std::vector<std::string>{
                  "Property: \"Bad\" property \"Upgradeable to Unlock\": 23 is outside 0 to 22; object refused",
                  "Property: \"Map\" property \"Map Too Unlock\": 3 is outside 0 to 2; object refused"}),
              log.Texts(Qorv::Log::kWarning));
    EXPECT_EQ(0u, mpNotices->GetQueuedCount());
}

TEST_F(UnlockNotificationsTest, EnergyCellsAddEveryTime)
{
    // The cells are also counted for the map being played, so the current map has to be set before
    // the trigger fires.
    CMapID::SetCurrentMapID(CMapID::kMapRiduzizor);
    SObjectRecord record{1, "CTriggerAddEnergyCells", "Cells", {}};
    record.List("CTriggerAddEnergyCells", PropertyListBuilder().Int("Energy Cells to Add", 3));
    auto* cells = Place<InventoryParams::CTriggerAddEnergyCells>(record);
    ASSERT_NE(nullptr, cells);
    // Unlike the unlock triggers, firing twice counts twice: 2 x 3 gives 6 cells, both in the set
    // for all missions and in the current map's set.
    cells->Trigger();
    cells->Trigger();
    using Spec = Inv::InventoryItemSpec;
    EXPECT_EQ(6u, Inv::Instance()->GetItemCount(Spec(Inv::kMissionSetAll, Inv::kMissionDataEnergyCells)));
    EXPECT_EQ(6u, Inv::Instance()->GetItemCount(
                      Spec(static_cast<Inv::EMissionSet>(CMapID::kMapRiduzizor), Inv::kMissionDataEnergyCells)));
}

TEST_F(UnlockNotificationsTest, LandingZoneObjectsWithoutAPadAreNotUsed)
{
    QorvTest::LogCapture log;
    // The objects go through a whole stream load, because the point is that a failed
    // initialisation takes them out of the registry again, so a lookup by name finds nothing.
    Qorv::Tools::StreamWriter writer;
    writer.AddObject(1, "CTriggerUnlockLandingZone", "NoPad");
    writer.AddObject(2, "CTriggerRelockLandingZone", "NoPadEither");
    writer.AddObject(3, "CMissionTempLockLandingZone", "NoPadState");
    QorvTest::LoadStreamChunks(writer);
    for (const char* name : {"NoPad", "NoPadEither", "NoPadState"})
        EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName(name))
            << name << ": a failed init takes the object out";
    unsigned int reported = 0;
    // The comparison adds 1 for a matching line and 0 otherwise. Other errors may be logged
    // without upsetting the count.
    for (const std::string& line : log.Texts(Qorv::Log::kError))
        reported += line.find("names no saucer landing pad") != std::string::npos;
    EXPECT_EQ(3u, reported);
}

// ---- Side-mission unlock ----

SObjectRecord SideUnlock(uint64_t id, int map0, int index, int type, int prerequisiteMap0, int prerequisiteIndex)
{
    // Both maps are given as editor values counted from 0 and read as map numbers from 1, so map0
    // = 1 becomes map 2. The mission indices are taken as they are.
    SObjectRecord record{id, "CTriggerUnlockSideMission", "OddJob", {}};
    record.List("CTriggerUnlockSideMission", PropertyListBuilder()
                                                 .Enum("Map", map0)
                                                 .Int("Side Mission Index", index)
                                                 .Enum("Prerequisite Mission Type", type)
                                                 .Enum("Prerequisite Map", prerequisiteMap0)
                                                 .Int("Prerequisite Mission Index", prerequisiteIndex));
    return record;
}

TEST_F(UnlockNotificationsTest, ASideMissionUnlocksOnlyAfterItsPrerequisite)
{
    Inv& inv = *Inv::Instance();
    using Spec = Inv::InventoryItemSpec;
    const Spec map2Story(static_cast<Inv::EMissionSet>(2), Inv::kMissionDataStory);
    // Side mission 5 of map 2, which needs story mission 3 of the same map; prerequisite type 1 is
    // the story.
    auto* trigger = Place<CTriggerUnlockSideMission>(SideUnlock(1, 1, 5, 1, 1, 3));
    ASSERT_NE(nullptr, trigger);
    EXPECT_EQ(2, trigger->miMap);
    EXPECT_EQ(2, trigger->miPrerequisiteMap);
    // The story count is the number of missions done, so 3 means that indices 0 to 2 are complete.
    // Index 3 is complete from a count of 4 on.
    inv.SetItemCount(map2Story, 3);
    trigger->Trigger();
    EXPECT_FALSE(inv.IsSideMissionUnlocked(2, 5, true)) << "story count 3 does not complete index 3";
    inv.SetItemCount(map2Story, 4);
    trigger->Trigger();
    EXPECT_TRUE(inv.IsSideMissionUnlocked(2, 5, true));
    // The third firing finds the mission already unlocked and must not queue a second notice. The
    // first, refused firing left none either.
    trigger->Trigger();
    EXPECT_EQ(1u, mpNotices->GetQueuedCount()) << "announced once";
}

TEST_F(UnlockNotificationsTest, PrerequisiteKindsAndIndicesPastTheStore)
{
    Inv& inv = *Inv::Instance();
    // The only completed side mission: number 2 of map 1. The second case asks for it and unlocks;
    // the third asks for number 3 and does not.
    inv.SetSideMissionCompleted(1, 2);
    struct SCase
    {
        int mType, mIndex, mPrerequisiteIndex;
        bool mbUnlocks;
    };
    // Each row unlocks a different index, so an unlock from an earlier row cannot make a later one
    // look successful.
    const SCase cases[] = {
        {0, 0, 0, true},   // no prerequisite
        {2, 1, 2, true},   // a completed side mission of map 1
        {2, 2, 3, false},  // not completed
        {3, 3, 0, false},  // a two-player prerequisite is never met
        {7, 4, 0, false},  // nor is a kind past the list, read as it is
        {0, 32, 0, false}, // past the 32 stored side missions: nothing stored, nothing queued
    };
    uint64_t id = 1;
    for (const SCase& c : cases)
    {
        // The queue is never run here and grows from row to row, so each row is judged by the
        // difference it makes.
        const unsigned int before = mpNotices->GetQueuedCount();
        auto* trigger =
            Place<CTriggerUnlockSideMission>(SideUnlock(id++, 0, c.mIndex, c.mType, 0, c.mPrerequisiteIndex));
        // The kind past the list still loads, unlike a map or an upgradeable out of range; it
        // merely leaves the prerequisite unmet when the trigger fires.
        ASSERT_NE(nullptr, trigger);
        trigger->Trigger();
        EXPECT_EQ(c.mbUnlocks, inv.IsSideMissionUnlocked(1, static_cast<unsigned int>(c.mIndex), true)) << c.mType;
        EXPECT_EQ(before + (c.mbUnlocks ? 1 : 0), mpNotices->GetQueuedCount()) << c.mType << " " << c.mIndex;
    }
}

// ---- Mission states ----

TEST_F(UnlockNotificationsTest, MissionStatesHoldTheirTemporaryStateWhileEnabled)
{
    Inv& inv = *Inv::Instance();
    // The permanent state is set to locked, so that any unlock seen while the state is enabled can
    // only be the temporary one.
    inv.SetUpgradeableUnlockState(Inv::kUpgradeableSpew, false, false);
    SObjectRecord state{1, "CMissionTempUnlockState", "SpewForNow", {}};
    state.List("CMissionTempUnlockState", PropertyListBuilder().Enum("Upgradeable", 20));
    SObjectRecord saucer{2, "CMissionTempAvatarUnlockState", "NoSaucer", {}};
    // The same mechanism works in the other direction: avatar 1 is the saucer, and Unlocked false
    // takes it away while the state is enabled.
    saucer.List("CMissionTempAvatarUnlockState",
                PropertyListBuilder().Enum("Avatar to Unlock", 1).Bool("Unlocked", false));
    auto* spew = Place<InventoryParams::CMissionTempUnlockState>(state);
    auto* noSaucer = Place<InventoryParams::CMissionTempAvatarUnlockState>(saucer);
    ASSERT_TRUE(spew && noSaucer);
    inv.SetSaucerUnlocked(true);

    spew->Enable();
    noSaucer->Enable();
    // The plain query sees the temporary state, while the one with true still sees the permanent
    // one. The two answers differ for both the upgradeable and the saucer.
    EXPECT_TRUE(inv.IsUpgradeableUnlocked(Inv::kUpgradeableSpew));
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(Inv::kUpgradeableSpew, true));
    EXPECT_FALSE(inv.IsSaucerUnlocked());
    EXPECT_TRUE(inv.IsSaucerUnlocked(true));
    spew->Disable();
    noSaucer->Disable();
    // Once the states are disabled the permanent answers return: the upgradeable locked, the
    // saucer unlocked.
    EXPECT_FALSE(inv.IsUpgradeableUnlocked(Inv::kUpgradeableSpew));
    EXPECT_TRUE(inv.IsSaucerUnlocked());
}

TEST_F(UnlockNotificationsTest, TheNewClassesAreRegisteredOnce)
{
    // The names are held as std::string so that the comparison below goes by content and not by
    // the address of a literal.
    for (const std::string name :
         {"CUpgradeNotificationManager", "CTriggerUnlockUpgradeable", "CTriggerUnlockUnlockable", "CTriggerUnlockMap",
          "CTriggerUnlockAvatar", "CTriggerAddEnergyCells", "CTriggerUnlockLandingZone", "CTriggerRelockLandingZone",
          "CMissionTempUnlockState", "CMissionTempAvatarUnlockState", "CMissionTempLockLandingZone",
          "CTriggerUnlockSideMission"})
    {
        int count = 0;
        for (auto* info = Qorv::PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
            count += name == info->GetName();
        // A count of 0 means that the class is not registered at all, and 2 that it is in the list
        // twice.
        EXPECT_EQ(1, count) << name;
    }
}

} // namespace
