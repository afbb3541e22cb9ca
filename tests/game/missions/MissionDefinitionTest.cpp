// Mission data and mission records: the map id, the definition kinds' labels and
// links, the sequence's 78 class-wide slots filed by class, and the missions'
// group switching, inventory bookkeeping and reports.
#include "engine/core/asset/UidListManager.h"
#include "framework/object/CObGroup.h"
#include "game/state/CInventoryManager.h"
#include "game/missions/mp/CMPMissionReport.h"
#include "game/state/CMapID.h"
#include "game/missions/CMission.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CMissionSequence.h"
#include "game/missions/CMissionDefinition.h"
#include "game/missions/CMissionTrigger.h"
#include "game/world/CTriggerObject.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Inv = CInventoryManager;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;
using namespace QorvTest::PropertyType;

namespace {

// Makes the key for one mission count in the inventory. The tests read set 0 as the all-maps count
// and sets 1 and 2 as the counts of the map with that id, so a map id can be passed as it is.
Inv::InventoryItemSpec MissionData(unsigned int set, Inv::EMissionData kind)
{
    return Inv::InventoryItemSpec(static_cast<Inv::EMissionSet>(set), kind);
}

// Group switching shows on an object as its auto-enable flag, so the tests read that flag and need
// not run the object.
bool AutoOn(const CGameObject& object)
{
    return (object.GetFlags() & CGameObject::kFlagAutoEnable) != 0;
}

// Counts its firings.
class CountingTrigger : public CTriggerObject
{
public:
    // The override does not call the base class, so a firing does nothing here but raise the
    // count.
    void Trigger() override { ++miFired; }
    int miFired = 0;
};

// Mission code keeps its state in statics and singletons: the inventory, the current map id, the
// manager's sequence and CMission's switch groups. The fixture resets them at both ends, so a test
// can set counts and map ids without putting them back.
class MissionDefinitionTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        Inv::Instance()->Reset();
        CMapID::SetCurrentMapID(0);
        // The group test reads the contents of CMission's enable and disable groups, and this is
        // the fixture's one mission set-up call before a test body runs. CMission::FlushLevel in
        // TearDown is its counterpart.
        CMission::PreInitPlacedObjects();
    }
    void TearDown() override
    {
        CMission::FlushLevel();
        // The manager holds a plain pointer to its sequence. It is dropped here so that the next
        // test does not begin with the sequence of the last one.
        CMissionManager::SetMissionSequence(nullptr);
        CMapID::SetCurrentMapID(0);
        Inv::Instance()->Reset();
        ObjectRecordTest::TearDown();
        // The attached-object lists a test's stream made go with it.
        Qorv::UidListManager::Shutdown();
    }
    // A group with n fresh members.
    CObGroup* Group(int n, std::vector<CNamedObject*>* members = nullptr)
    {
        // The fixture owns the group and its members; the caller gets plain pointers that stay
        // valid through TearDown. If a vector is passed, the objects are appended in the order
        // they join the group, so entry 0 is the first one made. Group(0) gives an empty group for
        // a test to fill.
        auto* group = new CObGroup();
        mGroups.emplace_back(group);
        for (int i = 0; i < n; ++i)
        {
            auto* object = new CNamedObject();
            mObjects.emplace_back(object);
            group->AddObject(object);
            if (members)
                members->push_back(object);
        }
        return group;
    }
    // Groups go first: a plain delete does not tell the groups an object went.
    std::vector<std::unique_ptr<CNamedObject>> mObjects;
    // C++ destroys members in reverse order of declaration, so mGroups has to stay declared after
    // mObjects. Swapped, the groups would still hold pointers to deleted objects when their own
    // destructors run.
    std::vector<std::unique_ptr<CObGroup>> mGroups;
};

} // namespace

// "Map Type" is 0-based in the stream; the map tables know ids 1 to 4 only.
TEST_F(MissionDefinitionTest, TheMapIdCountsFromOneAndKnowsFourMaps)
{
    StreamWriter writer;
    // The stream value 0 has to come out as id 1, kMapHarbor, both from the loaded object and from
    // the static GetCurrentMapID.
    writer.AddObject(1, "CMapID", "Level2Map").List("CMapID", PropertyListBuilder().Enum("Map Type", 0));
    QorvTest::LoadStreamChunks(writer);
    ASSERT_NE(nullptr, CMapID::Instance());
    EXPECT_EQ(CMapID::kMapHarbor, CMapID::Instance()->GetMapID());
    EXPECT_EQ(1, CMapID::GetCurrentMapID());
    EXPECT_STREQ("MAP_HARBOR", CMapID::GetDisplayTagForMapName(CMapID::GetCurrentMapID()));

    // Ids 0 and 5 lie just outside the two ends of the tables and -1 covers negative ids. The
    // number in a stream name is not the map id: id 2 reads MAP03 and id 4 reads MAP05, so the
    // name has to be looked up and cannot be built from the id.
    const struct
    {
        int map;
        const char* tag;
        const char* stream;
    } cases[] = {{0, "", ""},
                 {1, "MAP_HARBOR", "MAP01_EASTCOASTCITY.STREAM"},
                 {2, "MAP_RIDUZIZOR", "MAP03_MIDWESTTOWN.STREAM"},
                 {3, "MAP_DORNVALE", "MAP04_JUNGLE.STREAM"},
                 {4, "MAP_ATOLL", "MAP05_ISLAND.STREAM"},
                 {5, "", ""},
                 {-1, "", ""}};
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.tag, CMapID::GetDisplayTagForMapName(c.map)) << c.map;
        EXPECT_STREQ(c.stream, CMapID::GetStreamNameFromMapID(c.map)) << c.map;
    }
    // Reading the first character needs a real string, so this also shows that an unknown id does
    // not give a null pointer.
    EXPECT_EQ(0, CMapID::GetDisplayStringForMapName(7)[0]) << "an unknown id reads an empty text";
}

// A second map id answers until it goes; the older one's end leaves it.
TEST_F(MissionDefinitionTest, TheMapIdDestroyedClearsTheAnswerOnlyWhenItIsTheAnswer)
{
    auto older = std::make_unique<CMapID>();
    auto newer = std::make_unique<CMapID>();
    // The id is written straight into the field, and the static query has to follow it: with the
    // older object gone, GetCurrentMapID still reads 4 from the newer one.
    newer->meMapID = CMapID::kMapAtoll;
    older.reset();
    EXPECT_EQ(newer.get(), CMapID::Instance());
    EXPECT_EQ(4, CMapID::GetCurrentMapID());
    newer.reset();
    EXPECT_EQ(nullptr, CMapID::Instance());
    EXPECT_EQ(0, CMapID::GetCurrentMapID());
}

// Compares label and type pairs in order, so a renamed, retyped, moved or added property shows up
// here. The stream tests set properties by these same labels.
TEST_F(MissionDefinitionTest, DefinitionsListTheirLabelsInRegistrationOrder)
{
    const std::vector<QorvTest::Label> base = {
        {"Open World Trigger", kInstance},  {"Objective Manager", kInstance},         {"Host Lua Script", kAsset},
        {"Client Lua Script", kAsset},      {"Starting Avatar Mode", kEnum},          {"Fail On Death", kBool},
        {"Mission Name Text Tag", kString}, {"Mission Description Text Tag", kString}};
    EXPECT_EQ(base, QorvTest::ListedLabels(CMissionSpec::sPropertyList));
    // A derived kind lists just its own properties and does not repeat the eight of CMissionSpec.
    // That is why the streams below write one list under the base class name and another under the
    // derived one.
    const std::vector<QorvTest::Label> story = {
        {"Mission-Only Group", kInstance},      {"Exclude Group", kInstance},
        {"Add-On-Completion Group", kInstance}, {"Remove-On-Completion Group", kInstance},
        {"Reward Trigger Object", kInstance},   {"Mission Sequence", kInt}};
    EXPECT_EQ(story, QorvTest::ListedLabels(CStoryMissionSpec::sPropertyList));
    const std::vector<QorvTest::Label> side = {
        {"Mission-Only Group", kInstance},    {"Exclude Group", kInstance}, {"Add-On-Completion Group", kInstance},
        {"Reward Trigger Object", kInstance}, {"Starts Locked", kBool},     {"Energy Cells Awarded", kInt}};
    EXPECT_EQ(side, QorvTest::ListedLabels(CSideMissionSpec::sPropertyList));
    const std::vector<QorvTest::Label> mp = {
        {"Mission-Only Group", kInstance},    {"Exclude Group", kInstance},   {"Add-On-Completion Group", kInstance},
        {"Reward Trigger Object", kInstance}, {"Competitive Mission", kBool}, {"Success Text Tag", kString},
        {"Failed Text Tag", kString}};
    EXPECT_EQ(mp, QorvTest::ListedLabels(CMPMissionSpec::sPropertyList));

    const auto sequence = QorvTest::ListedLabels(CMissionSequence::sPropertyList);
    // The 82 labels are 8 story slots (0 to 7), 50 side slots (8 to 57), 20 multiplayer slots (58
    // to 77) and 4 further settings (78 to 81). Side slot n is therefore entry 8 + n, as in 8 + 12
    // = 20.
    ASSERT_EQ(82u, sequence.size());
    EXPECT_EQ(QorvTest::Label("Story Mission 0", kInstance), sequence[0]);
    // Side and multiplayer labels pad a one-digit number with a second space, while story labels
    // do not. The stream labels in the next test are spelled the same way.
    EXPECT_EQ(QorvTest::Label("Side Mission  0", kInstance), sequence[8]);
    EXPECT_EQ(QorvTest::Label("Side Mission  7", kInstance), sequence[15]);
    EXPECT_EQ(QorvTest::Label("Side Mission 12", kInstance), sequence[20]);
    EXPECT_EQ(QorvTest::Label("Multiplayer Mission  0", kInstance), sequence[58]);
    EXPECT_EQ(QorvTest::Label("Multiplayer Mission 19", kInstance), sequence[77]);
    EXPECT_EQ(QorvTest::Label("Start Story Mission 0 On Entry", kBool), sequence[78]);
    EXPECT_EQ(QorvTest::Label("Open-World Starting Avatar Mode", kEnum), sequence[81]);
}

// Slots file by the definition's class, leave no gaps, and register the sequence;
// the definitions switch off themselves, their groups' objects and mark their triggers.
TEST_F(MissionDefinitionTest, TheSequenceFilesDefinitionsByClassAndTheyLinkTheirGroupsOff)
{
    StreamWriter writer;
    // The filled slots are scattered on purpose: story slot 3 with 0 to 2 empty, side slots 0 and
    // 1, and multiplayer slot 4. Filing has to close those gaps, so StoryA from slot 3 ends up at
    // index 0.
    writer.AddObject(1, "CMissionSequence", "Level2Missions")
        .List("CMissionSequence", PropertyListBuilder()
                                      .Instance("Story Mission 3", 10)
                                      .Instance("Side Mission  0", 11)
                                      .Instance("Side Mission  1", 12)
                                      .Instance("Multiplayer Mission  4", 13)
                                      .Bool("Start Story Mission 0 On Entry", 0));
    writer.AddObject(10, "CStoryMissionSpec", "StoryA")
        .List("CStoryMissionSpec", PropertyListBuilder().Instance("Mission-Only Group", 20).Int("Mission Sequence", 3));
    writer.AddObject(11, "CSideMissionSpec", "SideA")
        .List("CMissionSpec", PropertyListBuilder().Instance("Open World Trigger", 30));
    // A story definition placed in side slot 1. It has to join the story list behind StoryA,
    // because the story slots come before the side slots.
    writer.AddObject(12, "CStoryMissionSpec", "StoryInSideSlot");
    writer.AddObject(13, "CMPMissionSpec", "Square")
        .List("CMissionSpec", PropertyListBuilder().Instance("Open World Trigger", 31))
        .List("CMPMissionSpec", PropertyListBuilder().String("Success Text Tag", "WIN"));
    writer.AddObject(20, "CObGroup", "SquareFlags");
    writer.AddObject(21, "CMissionTrigger", "GuardFlag");
    // Puts object 21 into group 20, StoryA's mission-only group, so that linking the definition
    // has an object to switch off.
    writer.AddAttachedList(20, {21});
    writer.AddObject(30, "CMissionTrigger", "SideTrigger");
    writer.AddObject(31, "CMissionTrigger", "MPTrigger");
    QorvTest::LoadStreamChunks(writer);

    auto* sequence = static_cast<CMissionSequence*>(Qorv::UidRegistry::Lookup(1));
    ASSERT_NE(nullptr, sequence);
    // The load alone has made this the manager's sequence; the test does not call
    // SetMissionSequence.
    EXPECT_EQ(sequence, CMissionManager::GetMissionSequence());
    EXPECT_FALSE(sequence->mbStartStoryMission0OnEntry);
    ASSERT_EQ(2u, sequence->muStoryCount);
    EXPECT_STREQ("StoryA", sequence->mapStory[0]->GetName());
    EXPECT_STREQ("StoryInSideSlot", sequence->mapStory[1]->GetName()) << "filed by class, not by slot";
    ASSERT_EQ(1u, sequence->muSideCount);
    EXPECT_STREQ("SideA", sequence->mapSide[0]->GetName());
    ASSERT_EQ(1u, sequence->muMPCount);
    EXPECT_STREQ("WIN", sequence->mapMP[0]->macSuccessTag);
    EXPECT_EQ(3, sequence->mapStory[0]->miMissionSequence);

    auto* flag = static_cast<CGameObject*>(Qorv::UidRegistry::Lookup(21));
    EXPECT_FALSE(AutoOn(*flag)) << "a mission-only object waits for its mission";
    EXPECT_FALSE(AutoOn(*sequence->mapStory[0])) << "a spec never runs";
    // Both triggers were written as plain CMissionTrigger objects without flags. The flag comes
    // from the kind of definition that names the trigger, side or multiplayer.
    EXPECT_EQ(CMissionTrigger::kFlagSideMission, sequence->mapSide[0]->mpOpenWorldTrigger->GetTriggerFlags());
    EXPECT_EQ(CMissionTrigger::kFlagMPMission, sequence->mapMP[0]->mpOpenWorldTrigger->GetTriggerFlags());
    // The table belongs to the class and not to one sequence, so an entry left in it would still
    // be there when another sequence is read.
    for (unsigned int slot = 0; slot < CMissionSequence::kSlots; ++slot)
        EXPECT_EQ(nullptr, CMissionSequence::GetSlotTable()[slot]) << "the link empties the class-wide table";
}

// Each kind's list has its capacity; side progress is a 32-bit mask, so side
// definitions past index 31 are reported and not filed.
TEST_F(MissionDefinitionTest, DefinitionsPastTheirListOrTheSideMaskAreReportedAndNotFiled)
{
    CMissionSequence sequence;
    sequence.SetName("Missions");
    // The vector owns the definitions, refused ones included, and the sequence just points at
    // them. It is declared after the sequence and so is destroyed before it.
    std::vector<std::unique_ptr<CMissionSpec>> specs;
    auto add = [&](CMissionSpec* spec, const std::string& name) {
        specs.emplace_back(spec);
        spec->SetName(name.c_str());
        return sequence.AddMissionSpec(spec);
    };
    QorvTest::LogCapture log;
    // Indices 0 to 7 fit and the ninth definition, index 8, is refused. AddMissionSpec reports
    // this by its return value as well as by a warning.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i < 8, add(new CStoryMissionSpec(), "Story" + std::to_string(i))) << i;
    // Index 31 takes the last bit of the mask, so index 32 is the first one refused. It has a
    // warning text of its own, because the mask and not the list sets this limit.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(i < 32, add(new CSideMissionSpec(), "Side" + std::to_string(i))) << i;
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(i < 20, add(new CMPMissionSpec(), "MP" + std::to_string(i))) << i;
    EXPECT_FALSE(sequence.AddMissionSpec(nullptr));
    EXPECT_EQ(8u, sequence.muStoryCount);
    EXPECT_EQ(32u, sequence.muSideCount);
    EXPECT_EQ(20u, sequence.muMPCount);
    // The whole list of warnings is compared, so it also shows that adding null is refused without
    // a message. The first \"Missions\" is the log channel and the quoted one is the name given to
    // the sequence above.
    const std::vector<std::string> warnings = {
        "Missions: \"Missions\": mission \"Story8\" does not fit its kind's list; it is not filed",
        "Missions: \"Missions\": side mission \"Side32\" would be index 32; side progress keeps 32, so it is not filed",
        "Missions: \"Missions\": mission \"MP20\" does not fit its kind's list; it is not filed"};
    EXPECT_EQ(warnings, log.Texts(Qorv::Log::kWarning));
    // The sequence is a local object, so the manager is left with no pointer to it before it is
    // destroyed.
    CMissionManager::SetMissionSequence(nullptr);
}

// Exclude comes after mission-only when a mission ends, and before it when it
// starts: an object in both runs at start, completion and failure.
TEST_F(MissionDefinitionTest, AnObjectInTheExcludeAndMissionOnlyGroupsRunsThroughout)
{
    std::vector<CNamedObject*> missionOnly, added, removed;
    CStoryMissionSpec spec;
    spec.mpMissionOnlyGroup = Group(2, &missionOnly);
    // Starts empty and then takes an object of the mission-only group, so one object is a member
    // of both groups while mObjects still owns it once.
    spec.mpExcludeGroup = Group(0);
    spec.mpExcludeGroup->AddObject(missionOnly[0]);
    CNamedObject* const both = missionOnly[0];
    CNamedObject* const onlyMission = missionOnly[1];
    spec.mpAddOnCompletionGroup = Group(1, &added);
    spec.mpRemoveOnCompletionGroup = Group(1, &removed);
    CountingTrigger reward;
    spec.mpRewardTrigger = &reward;
    CStoryMission mission(&spec, 0);

    // The flags expected after each step. At the start the exclude group goes off before
    // mission-only comes on; at completion and failure mission-only goes off before exclude comes
    // on, so the shared object ends on in all three. The added object is on just after completion
    // and the removed one is off just then.
    struct Step
    {
        const char* name;
        void (CMission::*run)();
        bool both, onlyMission, added, removed;
        // A running total: it is still 1 after the failure, which shows that failing does not fire
        // the reward.
        int fired;
    } steps[] = {{"start", &CMission::GroupsStart, true, true, false, true, 0},
                 {"complete", &CMission::GroupsComplete, true, false, true, false, 1},
                 {"fail", &CMission::GroupsFail, true, false, false, true, 1}};
    for (const Step& step : steps)
    {
        // Switched off before each step, so finding it on proves that this step turned it on. The
        // other objects keep the state the step before left them in.
        both->AutoDisable();
        (mission.*step.run)();
        EXPECT_EQ(step.both, AutoOn(*both)) << step.name;
        EXPECT_EQ(step.onlyMission, AutoOn(*onlyMission)) << step.name;
        EXPECT_EQ(step.added, AutoOn(*added[0])) << step.name;
        EXPECT_EQ(step.removed, AutoOn(*removed[0])) << step.name;
        EXPECT_EQ(step.fired, reward.miFired) << step.name;
        // Both switch groups are shared by the whole class and have to be empty after a step, or
        // their objects would carry over into the next one.
        EXPECT_EQ(0, CMission::GetEnableGroup()->GetNumInGroup()) << step.name;
        EXPECT_EQ(0, CMission::GetDisableGroup()->GetNumInGroup()) << step.name;
    }
}

// Starting counts item 30 and queues the start; completing raises the
// all-maps counts only when greater and adds one to the map's.
TEST_F(MissionDefinitionTest, AStoryMissionBooksItsStartAndRaisesTheStoryCountsOnlyWhenGreater)
{
    CMapID::SetCurrentMapID(2);
    Inv* inventory = Inv::Instance();
    inventory->SetItemCount(MissionData(0, Inv::kMissionDataStory), 7);
    // With mission sequence 5, completion compares 5 with both all-maps counts: the story count 7
    // is greater and stays, while the data core count 3 is raised to 5. The counts of map 2 start
    // at 0 and go to 1.
    inventory->SetItemCount(MissionData(0, Inv::kMissionDataDataCores), 3);
    CStoryMissionSpec spec;
    spec.miMissionSequence = 5;
    std::snprintf(spec.macNameTag, sizeof spec.macNameTag, "M05_NAME");
    CStoryMission mission(&spec, 0);
    // The mission is not handed this report; constructing it is enough for Start, Complete and
    // Fail to reach it.
    CMissionReport report;
    mission.Start();
    EXPECT_EQ(1u, inventory->GetItemCount(Inv::InventoryItemSpec(static_cast<Inv::EInventoryItemGeneral>(30))));
    EXPECT_EQ(&mission, report.GetQueuedMission());
    EXPECT_STREQ("M05_NAME", report.GetQueuedNameTag());
    EXPECT_TRUE(report.IsQueuedStory());
    mission.Complete();
    EXPECT_EQ(7u, inventory->GetItemCount(MissionData(0, Inv::kMissionDataStory)));
    EXPECT_EQ(1u, inventory->GetItemCount(MissionData(2, Inv::kMissionDataStory)));
    EXPECT_EQ(5u, inventory->GetItemCount(MissionData(0, Inv::kMissionDataDataCores)));
    EXPECT_EQ(1u, inventory->GetItemCount(MissionData(2, Inv::kMissionDataDataCores)));
    EXPECT_EQ(CMissionReport::kStateSuccessWindow, report.GetState());
    mission.Fail();
    EXPECT_EQ(CMissionReport::kStateFailureWindow, report.GetState());
}

// A side mission unlocks itself when made (unless it starts locked) and pays
// its cells only the first time it is completed.
TEST_F(MissionDefinitionTest, ASideMissionPaysItsCellsOnlyOnItsFirstCompletion)
{
    CMapID::SetCurrentMapID(1);
    Inv* inventory = Inv::Instance();
    CSideMissionSpec lockedSpec;
    // Has to be set before the mission is made, since the constructor decides on the lock. The two
    // missions use indices 1 and 2 so that their progress stays apart.
    lockedSpec.mbStartsLocked = true;
    CSideMission locked(&lockedSpec, 1);
    EXPECT_TRUE(locked.IsLocked());

    CSideMissionSpec spec;
    spec.muEnergyCellsAwarded = 3;
    CSideMission mission(&spec, 2);
    EXPECT_FALSE(mission.IsLocked());
    EXPECT_FALSE(mission.IsCompleted());
    CMissionReport report;
    mission.Complete();
    EXPECT_TRUE(mission.IsCompleted());
    // The cells are booked twice, in the all-maps count and in the count of map 1, and the report
    // is told the same number.
    EXPECT_EQ(3u, inventory->GetItemCount(MissionData(0, Inv::kMissionDataEnergyCells)));
    EXPECT_EQ(3u, inventory->GetItemCount(MissionData(1, Inv::kMissionDataEnergyCells)));
    EXPECT_EQ(3u, report.GetEnergyCells());
    EXPECT_EQ(1u, inventory->GetItemCount(MissionData(1, Inv::kMissionDataSide)));
    mission.Complete();
    EXPECT_EQ(3u, inventory->GetItemCount(MissionData(0, Inv::kMissionDataEnergyCells))) << "no cells again";
    EXPECT_EQ(3u, report.GetEnergyCells());
    // The side count rises with each completion, so a repeat makes it 2 although it is the same
    // mission. The cells stay at 3, and so does the number in the report.
    EXPECT_EQ(2u, inventory->GetItemCount(MissionData(0, Inv::kMissionDataSide)));
    EXPECT_EQ(CMissionReport::kStateSuccessWindow, report.GetState());
}

// The two-player report is asked for; a plain report takes the success path.
TEST_F(MissionDefinitionTest, ATwoPlayerCompletionReachesTheTwoPlayerReportOnlyWhenThereIsOne)
{
    CMPMissionSpec spec;
    std::snprintf(spec.macSuccessTag, sizeof spec.macSuccessTag, "WIN");
    std::snprintf(spec.macFailedTag, sizeof spec.macFailedTag, "LOSE");
    CMPMission mission(&spec, 0);
    {
        // Each report lives in its own block, so that just one exists at a time and none is left
        // for the last completion.
        CMissionReport plain;
        mission.Complete();
        EXPECT_EQ(CMissionReport::kStateSuccessWindow, plain.GetState());
    }
    {
        CMPMissionReport report;
        mission.Complete();
        EXPECT_STREQ("WIN", report.GetMPSuccessTag());
        EXPECT_STREQ("", report.GetMPFailedTag());
        EXPECT_EQ(CMissionReport::kStateSuccessWindow, report.GetState());
        report.SetDone();
        // The mission reads its definition when it completes, so changing the flag between two
        // completions is enough and no new mission has to be made.
        spec.mbCompetitive = true;
        mission.Complete();
        EXPECT_STREQ("LOSE", report.GetMPFailedTag());
        EXPECT_EQ(CMissionReport::kStateSuccessWindow, report.GetState()) << "no outcomes stored: a tie";
        report.SetDone();
    }
    mission.Complete(); // no report: nothing to tell
}
