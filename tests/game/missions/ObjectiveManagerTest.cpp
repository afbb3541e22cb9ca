// Objectives read from level records: the names' class-wide table, the post
// step that needs "NEWLINE" and "TAB", the link that needs a beacon archetype,
// states with their exclusions and index checks, the objective text, the
// announcements and the one-message-a-frame queue on the shared window, and
// beacons: closest-only mode, the 60 slots, group listeners and targets that
// die.
#include "engine/gui/ScreenManager.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/windows/CSpriteBank.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/windows/CTextWindow.h"
#include "game/missions/CObjectiveBeacon.h"
#include "game/missions/CObjectiveManager.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Fixed ids for the records. Place adds its counter to the window and manager ids, and the window
// range has room for 16 placements, 0x6110 to 0x611F, before it would run into the manager's.
constexpr uint64_t kObjectiveBorderId = 0x6100;
constexpr uint64_t kObjectiveArchetypeId = 0x6101;
constexpr uint64_t kObjectiveWindowId = 0x6110;
constexpr uint64_t kObjectiveManagerId = 0x6120;

// A run-time target at a place of its own.
class BeaconTarget : public CPlacedLocatable
{
public:
    // Targets lie on the x axis, so x is also the distance from the origin, which the closest-only
    // test relies on.
    explicit BeaconTarget(float x) : mX(x) {}
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = Qorv::Vector3(mX, 0.0f, 0.0f); }
    float mX;
};

// Narrows 16-bit text for comparison with plain literals, which is lossless for the ASCII texts
// used here. A null pointer gives an empty string, the same as an empty text.
std::string ObjectiveAscii(const unsigned short* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Builds a manager from level records as a level would, on top of the HUD fixture. Place does the
// reading and linking, and the small helpers look up the shared window, make targets and query
// beacons.
class ObjectiveManagerTest : public QorvTest::HudTest
{
protected:
    using Names = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        // Shutdown and Init together give a fresh screen manager, with no window left over from an
        // earlier test.
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        std::memset(CTextWindow::sacTextTag, 0, sizeof CTextWindow::sacTextTag);
        // The bank records read here name no assets: none of an earlier record's may carry over.
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        // The names are class-wide and outlive a manager. A name left by another test would be
        // counted as an objective of this one.
        std::memset(CObjectiveManager::sacNames, 0, sizeof CObjectiveManager::sacNames);
        // The window's border and the beacon archetype are read first, because the records made in
        // Place refer to them by id.
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kObjectiveBorderId, "CSpriteBank", "Border", {}}));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kObjectiveArchetypeId, "CMeshArchetype", "BeaconMarker", {}}));
    }
    void TearDown() override
    {
        mTargets.clear(); // managed: the purge takes them
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        std::memset(CObjectiveManager::sacNames, 0, sizeof CObjectiveManager::sacNames);
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        HudTest::TearDown();
        QorvTest::StopObjectRecords();
    }

    // The shared mission window, the texts and the manager, linked and initialised.
    CObjectiveManager* Place(const Names& names, bool withArchetype = true, bool withWindow = true,
                             const std::map<std::string, std::string>& texts = {{"NEWLINE", "\n"}, {"TAB", "\t"}})
    {
        // The texts have to be in place before the manager's record is read, since its post step
        // looks up "NEWLINE" and "TAB".
        SetTexts(texts);
        if (withWindow)
        {
            // The counter moves on further down, with the manager's record, so a window and its
            // manager share the same offset.
            SObjectRecord window{kObjectiveWindowId + muPlaced, "CTextWindow", CObjectiveManager::kWindowName, {}};
            window.List("CWindow", PropertyListBuilder().Instance("Border Sprite Bank Name", kObjectiveBorderId));
            if (!QorvTest::ReadObjectRecord(window))
                return nullptr;
        }
        PropertyListBuilder list;
        for (const auto& name : names)
            list.String(name.first, name.second);
        // Without this reference the record still reads, but the link refuses the object.
        if (withArchetype)
            list.Instance("Mesh Archetype for Beacons", kObjectiveArchetypeId);
        // Counting up here gives each manager in a test a new id, so Place can be called again
        // after a refusal.
        SObjectRecord record{kObjectiveManagerId + muPlaced++, "CObjectiveManager", "Objectives", {}};
        record.List("CObjectiveManager", list);
        if (!QorvTest::ReadObjectRecord(record))
            return nullptr;
        QorvTest::LinkAndInitPlacedObjects();
        // A manager that failed its link is no longer registered, so this lookup is null. Callers
        // see the same null whether the read or the link refused it.
        CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName("Objectives");
        return object ? static_cast<CObjectiveManager*>(object->GetAs(&CObjectiveManager::s_ClassInfo)) : nullptr;
    }
    CTextWindow* Window()
    {
        CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(CObjectiveManager::kWindowName);
        return object ? static_cast<CTextWindow*>(object->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
    }
    // Managed, so that the framework destroys it (and tells its listeners).
    BeaconTarget* MakeTarget(float x)
    {
        // Ownership passes to the framework. The list keeps plain pointers in order of creation,
        // so tests can pick a target by index, but an entry dangles once its target has been
        // destroyed.
        auto* target = new BeaconTarget(x);
        CGameObject::ManageObject(target);
        mTargets.push_back(target);
        return target;
    }
    // False for a hidden beacon and also for a missing one. A test that has to tell them apart
    // needs FindBeacon or the beacon count too.
    static bool Shown(const CObjectiveManager* manager, const CLocatable* target)
    {
        const CObjectiveBeacon* beacon = manager->FindBeacon(target);
        return beacon && beacon->IsEnabled();
    }

    std::vector<BeaconTarget*> mTargets;
    uint64_t muPlaced = 0;
};

} // namespace

TEST_F(ObjectiveManagerTest, WithoutNewlineOrTabThePostStepFailsAndWithoutAnArchetypeTheLink)
{
    // First: the reference a refused record noted would outlive it at its address.
    EXPECT_EQ(nullptr, Place({}, false)) << "no beacon archetype";
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("Objectives"));
    // Texts from the call before would stay and supply the missing one, so the table is emptied
    // first.
    mTexts.clear();
    // No window record here: the first call of Place has already read one.
    EXPECT_EQ(nullptr, Place({}, true, false, {{"TAB", "\t"}})) << "no NEWLINE";
    mTexts.clear();
    EXPECT_EQ(nullptr, Place({}, true, false, {{"NEWLINE", "\n"}})) << "no TAB";
    // The same call with both texts succeeds, which shows that the two refusals above came from
    // the missing text and nothing else.
    EXPECT_NE(nullptr, Place({}, true, false, {{"NEWLINE", "\n"}, {"TAB", "\t"}}));
}

TEST_F(ObjectiveManagerTest, TheTextHoldsTheDescriptionAndTheActiveObjectivesWithTheirActiveSubObjectives)
{
    CObjectiveManager* manager = Place({{"Objective Name #0", "O_RUN"},
                                        {"#0 Sub Objective #0", "S_A"},
                                        {"#0 Sub Objective #1", "S_B"},
                                        {"Objective Name #1", "O_DONE"}},
                                       true, true,
                                       {{"NEWLINE", "\n"},
                                        {"TAB", "\t"},
                                        {"D_GO", "Go"},
                                        {"O_RUN", "Run"},
                                        {"S_A", "A"},
                                        {"S_B", "B"},
                                        {"O_DONE", "Done"}});
    ASSERT_NE(nullptr, manager);
    // Sub-objectives do not count: two objectives, although four names were given.
    EXPECT_EQ(2u, manager->GetObjectiveCount());
    EXPECT_EQ("", ObjectiveAscii(manager->GetObjectiveText()));
    manager->SetMissionDescription("D_GO");
    EXPECT_EQ("Go\n\n", ObjectiveAscii(manager->GetObjectiveText())) << "a description alone";
    manager->SetObjectiveActive(0);
    manager->SetSubObjectiveActive(0, 0);
    manager->SetSubObjectiveActive(0, 1);
    // Failing the second sub-objective takes its active state away, so "B" is missing from the
    // text below.
    manager->SetSubObjectiveFailed(0, 1);
    // With false the completion is not announced. The objective is complete and not active, so
    // "Done" is not listed.
    manager->SetObjectiveComplete(1, false);
    // The description is followed by an empty line, then the active objective on its own line,
    // then its active sub-objective behind a tab.
    EXPECT_EQ("Go\n\nRun\n\tA\n", ObjectiveAscii(manager->GetObjectiveText()));
    // The three states exclude each other; a sub-objective leaves its objective alone.
    EXPECT_TRUE(manager->IsSubObjectiveFailed(0, 1));
    EXPECT_FALSE(manager->IsSubObjectiveActive(0, 1));
    EXPECT_TRUE(manager->IsObjectiveActive(0));
    manager->SetObjectiveFailed(0);
    EXPECT_FALSE(manager->IsObjectiveActive(0));
    // The sub-objective keeps its active state when its objective fails, but it is not listed,
    // because the text goes through active objectives first.
    EXPECT_TRUE(manager->IsSubObjectiveActive(0, 0));
    EXPECT_EQ("Go\n\n", ObjectiveAscii(manager->GetObjectiveText())) << "a failed objective is left out";
    // A null tag removes the description along with its two line breaks.
    manager->SetMissionDescription(nullptr);
    EXPECT_EQ("", ObjectiveAscii(manager->GetObjectiveText()));
    // Indices out of range change nothing and answer false.
    for (const auto& index : {std::pair<unsigned, unsigned>{2, 0}, {0, 6}, {0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu}})
    {
        // Index 2 equals the objective count and is the first one refused. The value 0xFFFFFFFF
        // would pass for -1 in a signed comparison, so it checks that the upper limit holds for it
        // as well.
        manager->SetSubObjectiveActive(index.first, index.second);
        EXPECT_FALSE(manager->IsSubObjectiveActive(index.first, index.second));
    }
    manager->SetObjectiveActive(2);
    EXPECT_FALSE(manager->IsObjectiveActive(2));
}

TEST_F(ObjectiveManagerTest, ObjectivesCountUpToTheFirstMissingNameAndTheNamesAreClassWide)
{
    CObjectiveManager* manager = Place({{"Objective Name #0", "O_A"}, {"Objective Name #2", "O_C"}}, true, true,
                                       {{"NEWLINE", "\n"}, {"TAB", "\t"}, {"O_A", "A"}, {"O_C", "C"}});
    ASSERT_NE(nullptr, manager);
    // Counting stops at the gap: #0 is named and #1 is not, so the count is 1 and #2 stays out of
    // reach although its name was read.
    EXPECT_EQ(1u, manager->GetObjectiveCount());
    manager->SetObjectiveActive(2);
    EXPECT_FALSE(manager->IsObjectiveActive(2)) << "objective 2 never counts";
    EXPECT_STREQ("O_C", CObjectiveManager::sacNames[2][0]) << "the table keeps the name read last";
}

TEST_F(ObjectiveManagerTest, ACompletionIsAnnouncedOnceAndTheQueueShowsOneMessageAFrame)
{
    CObjectiveManager* manager =
        Place({{"Objective Name #0", "O_RUN"}}, true, true,
              {{"NEWLINE", "\n"}, {"TAB", "\t"}, {"O_RUN", "Run"}, {"OBJECTIVE_COMPLETE", "Done: "}});
    ASSERT_NE(nullptr, manager);
    CTextWindow* window = Window();
    ASSERT_NE(nullptr, window);
    manager->SetObjectiveActive(0);
    // The first call makes the message from the "OBJECTIVE_COMPLETE" text followed by the
    // objective's own. The second finds the objective already complete and queues nothing.
    manager->SetObjectiveComplete(0, true);
    manager->SetObjectiveComplete(0, true);
    EXPECT_EQ(1u, manager->GetQueuedMessageCount()) << "announced once";
    Frame(0.03f);
    EXPECT_EQ("Done: Run", ObjectiveAscii(window->GetText()));
    EXPECT_TRUE(window->IsShown());
    EXPECT_FLOAT_EQ(CObjectiveManager::kAnnounceSeconds, window->GetShowTime());

    // Made active again, because a completed objective would be missing from the text displayed
    // next.
    manager->SetObjectiveActive(0);
    manager->DisplayObjectives(2.0f);
    // Set between the two calls on purpose. The first message comes out without the description,
    // so the text is composed when it is queued, not when it is shown.
    manager->SetMissionDescription("O_RUN");
    manager->DisplayObjectives(3.0f);
    EXPECT_EQ(2u, manager->GetQueuedMessageCount());
    Frame(0.03f);
    EXPECT_EQ("Run\n", ObjectiveAscii(window->GetText())) << "the first for a frame";
    Frame(0.03f);
    EXPECT_EQ("Run\n\nRun\n", ObjectiveAscii(window->GetText())) << "then the second";
    // The show time travels with its message: 3 seconds came with the second call.
    EXPECT_FLOAT_EQ(3.0f, window->GetShowTime());
    EXPECT_EQ(0u, manager->GetQueuedMessageCount());
    // Takes effect at once, without waiting for a frame.
    manager->HideObjectives();
    EXPECT_FALSE(window->IsShown());
}

TEST_F(ObjectiveManagerTest, ClosestOnlyShowsTheFirstThenTheNearestWithinAThousandUnitsElseNone)
{
    CObjectiveManager* manager = Place({});
    ASSERT_NE(nullptr, manager);
    // Switched on before any beacon exists, so the choice is made as beacons are added and
    // removed.
    manager->SetShowClosestBeaconOnly(true);
    BeaconTarget* first = MakeTarget(10.0f);
    BeaconTarget* far = MakeTarget(1000.0f); // exactly 1,000 units: not below
    BeaconTarget* near = MakeTarget(999.0f);
    // The far target is added before the near one, so the order of adding cannot explain why the
    // near one is picked later.
    for (BeaconTarget* target : {first, far, near})
        manager->AddBeacon(target);
    EXPECT_EQ(3u, manager->GetBeaconCount());
    EXPECT_TRUE(Shown(manager, first));
    EXPECT_FALSE(Shown(manager, far));
    EXPECT_FALSE(Shown(manager, near));
    // Removing the shown beacon makes the manager choose again: 999 is below 1,000 and wins, while
    // exactly 1,000 is out of range.
    manager->RemoveBeacon(first);
    EXPECT_EQ(nullptr, manager->FindBeacon(first));
    EXPECT_TRUE(Shown(manager, near));
    EXPECT_FALSE(Shown(manager, far));
    manager->RemoveBeacon(near);
    EXPECT_FALSE(Shown(manager, far)) << "none within range";
    // Switching off shows every beacon again.
    manager->SetShowClosestBeaconOnly(false);
    // The range limit belongs to the closest-only mode, so the beacon at 1,000 units shows once
    // the mode is off.
    EXPECT_TRUE(Shown(manager, far));
    manager->ClearBeacons();
    EXPECT_EQ(0u, manager->GetBeaconCount());
}

TEST_F(ObjectiveManagerTest, SixtyBeaconsAtMostAndADestroyedTargetTakesItsBeaconAlong)
{
    CObjectiveManager* manager = Place({});
    ASSERT_NE(nullptr, manager);
    // One more than the 60 slots. The targets are kept in order, so the refused one is the last in
    // the list.
    for (int i = 0; i < 61; ++i)
        manager->AddBeacon(MakeTarget(static_cast<float>(i)));
    EXPECT_EQ(60u, manager->GetBeaconCount());
    EXPECT_EQ(nullptr, manager->FindBeacon(mTargets.back())) << "the 61st is refused";
    manager->AddBeacon(mTargets.front());
    EXPECT_EQ(60u, manager->GetBeaconCount()) << "one beacon a target";
    CGameObject::DestroyObject(mTargets.front());
    // The destruction is carried out here, and the target then takes its beacon along. The first
    // entry of the list must not be used after this.
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(59u, manager->GetBeaconCount());
    // The target refused earlier gets a beacon now, so a refusal leaves nothing behind that would
    // block a later try.
    manager->AddBeacon(mTargets.back());
    EXPECT_NE(nullptr, manager->FindBeacon(mTargets.back())) << "the freed slot is used";
    manager->Clear();
    EXPECT_EQ(0u, manager->GetBeaconCount());
}

TEST_F(ObjectiveManagerTest, GroupsCarryBeaconsForTheirMembersAndSixteenGetListeners)
{
    CObjectiveManager* manager = Place({});
    ASSERT_NE(nullptr, manager);
    std::vector<CObGroup*> groups;
    // One group more than there are listener places. Target i is the first member of group i,
    // which the index checks further down use.
    for (int i = 0; i < 17; ++i)
    {
        CObGroup* group = CObGroup::CreateObjectGroup(("G" + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, group);
        // The member joins before the manager hears of the group, so its beacon comes from the
        // pass over existing members and not from a listener.
        group->AddObject(MakeTarget(static_cast<float>(i)));
        groups.push_back(group);
        manager->AddBeaconsToGroup(group);
    }
    EXPECT_EQ(16u, manager->GetGroupListenerCount());
    EXPECT_EQ(17u, manager->GetBeaconCount()) << "the 17th group's members still get beacons";
    // Members that join or leave a listened group gain or lose their beacon.
    BeaconTarget* late = MakeTarget(50.0f);
    // This beacon can only come from the listener, as AddBeaconsToGroup ran before the target
    // joined.
    groups[0]->AddObject(late);
    EXPECT_NE(nullptr, manager->FindBeacon(late));
    groups[0]->RemoveObject(late);
    EXPECT_EQ(nullptr, manager->FindBeacon(late));
    BeaconTarget* unheard = MakeTarget(60.0f);
    groups[16]->AddObject(unheard);
    EXPECT_EQ(nullptr, manager->FindBeacon(unheard)) << "no listener for the 17th group";
    // Removing a group moves the last listener into its place; it keeps listening.
    manager->RemoveBeaconsFromGroup(groups[0]);
    EXPECT_EQ(15u, manager->GetGroupListenerCount());
    // Taking the group out also removes the beacons of its current members. This target is the one
    // that joined group 0 at the start.
    EXPECT_EQ(nullptr, manager->FindBeacon(mTargets[0]));
    // Group 15 had the last listener, the one that was moved into the freed place. Its reaction to
    // a new member shows that the move kept it connected.
    groups[15]->AddObject(late);
    EXPECT_NE(nullptr, manager->FindBeacon(late));
    // A destroyed group takes its members' beacons and its listener along.
    CGameObject::DestroyObject(groups[15]);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(14u, manager->GetGroupListenerCount());
    // The late target itself is still alive. Its beacon went because the group it belonged to was
    // destroyed.
    EXPECT_EQ(nullptr, manager->FindBeacon(late));
    // Clear has to drop the 14 remaining listeners as well as the beacons, or those groups would
    // go on adding beacons.
    manager->Clear();
    EXPECT_EQ(0u, manager->GetGroupListenerCount());
    EXPECT_EQ(0u, manager->GetBeaconCount());
}
