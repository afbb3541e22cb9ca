// Placing AIs from level records: weighted spawn sets, spawn spots under a
// controller that spawns once when a player comes within fade distance of
// their centre, locator AIs that trigger on approach, placed AIs handed over
// when enabled, and spawn groups that spawn on demand inside a rectangle.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/InlineList.h"
#include "engine/core/math/Random.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CAISpawnController.h"
#include "game/ai/CAISpawnSet.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CLocatorAI.h"
#include "game/ai/CLocatorSpawnAI.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/CPlacedAI.h"
#include "game/ai/CSpawnGroup.h"
#include "game/ai/behaviors/B_Travel.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CNetId.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CParamBlockProp.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace AISpawnTests {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint64_t kPropBlock = 0x103C00001ull;
constexpr uint64_t kFigure = 0x103C00002ull;
constexpr uint64_t kCivilianAI = 0x103C00003ull;
constexpr uint64_t kArchetypes = 0x103C00010ull; // three AI archetypes from here
constexpr uint64_t kPlaced = 0x103C00100ull;     // the records of each test from here
constexpr float kFade = 40.0f;

// Opens the draw.
class CProbeSpawnSet : public CAISpawnSet
{
public:
    using CAISpawnSet::_getRandomArchetype;
};

class AISpawnTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // Blocks read below leave out staged values: start from the defaults,
        // whatever an earlier reader left.
        CParamBlockAI_Base::ResetStaging();
        CParamBlockAIHuman::ResetStaging();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        muSavedDefaultRandom = Qorv::gDefaultRandom.GetState();
        CNetId::Init();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpWorld = new CRenderWorld();
        mpWorld->mFadeParams.mfFadeDistance = kFade;
        CRenderWorld::spCurrent = mpWorld;
        Read(SObjectRecord{kPropBlock, "CParamBlockProp", "HumanProp", {}});
        Read(SObjectRecord{kFigure, "CAnimObjectArchetype", "HumanLook", {}});
        SObjectRecord ai{kCivilianAI, "CParamBlockAIHuman", "CivilianAI", {}};
        ai.List("CParamBlockAI_Base", PropertyListBuilder().Enum("Faction", 2));
        Read(ai);
        for (uint64_t i = 0; i < 3; ++i)
        {
            SObjectRecord type{kArchetypes + i, "CAIArchetype", "Kind" + std::to_string(i + 1), {}};
            type.List("CPropArchetype", PropertyListBuilder()
                                            .Instance("Param Block Prop Name", kPropBlock)
                                            .Instance("Anim Object Archetype Name", kFigure)
                                            .Enum("Designer Type", 2))
                .List("CAIArchetype", PropertyListBuilder().Instance("Param Block AI Name", kCivilianAI));
            Read(type);
        }
        QorvTest::LinkAndInitPlacedObjects();
        mPlayer.Drive(CPlayer::kAvatarModeZeth, &mAvatar);
        CPlayerManager::smapPlayerList[0] = &mPlayer;
        CPlayerManager::smiNumPlayers = 1;
    }
    void TearDown() override
    {
        CPlayerManager::smapPlayerList[0] = nullptr;
        CPlayerManager::smiNumPlayers = 0;
        CSpawnGroup::DeInitList();
        CGameObject::PurgeDeadObjects();
        CRenderWorld::spCurrent = mpSavedWorld;
        GameWorldTest::TearDown();
        delete mpWorld;
        QorvTest::StopObjectRecords();
        CNetId::PostInit();
        CNamedObject::sbStartEnabled = false;
        CParamBlockProp::ResetScratch();
        CParamBlockAI_Base::ResetStaging();
        CParamBlockAIHuman::ResetStaging();
        Qorv::gDefaultRandom.SetSeed(muSavedDefaultRandom);
    }

    static void Read(const SObjectRecord& record) { ASSERT_TRUE(QorvTest::ReadObjectRecord(record)) << record.name; }
    template <class T>
    static T* Find(uint64_t id)
    {
        return static_cast<T*>(Qorv::UidRegistry::Lookup(id));
    }
    // A placed record at the point; "Start Enabled" is written on every one,
    // as the value read last would carry over.
    SObjectRecord Placed(const char* cls, const std::string& name, const Vector3& at, bool startEnabled = false)
    {
        const float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {at.x, at.y, at.z}};
        SObjectRecord record{kPlaced + muNext++, cls, name, {}};
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", startEnabled ? 1 : 0))
            .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", m));
        return record;
    }
    // The list of a marker that hands over one AI of the test archetype,
    // named or tagged under the label, on the mesh toward the target.
    static PropertyListBuilder HandOver(const char* label, const char* name, uint64_t mesh = 0, uint64_t target = 0)
    {
        PropertyListBuilder list;
        list.String(label, name)
            .Instance("AI Archetype Name", kArchetypes)
            .Instance("Navigation Mesh", mesh)
            .Instance("Initial Navigation Target", target);
        return list;
    }
    SObjectRecord Set(const std::string& name, const std::vector<std::pair<uint64_t, int>>& entries)
    {
        SObjectRecord record{kPlaced + muNext++, "CAISpawnSet", name, {}};
        PropertyListBuilder list;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const std::string n = std::to_string(i + 1);
            list.Instance("AI Archetype Name #" + n, entries[i].first)
                .Int("AI Spawn Probability #" + n, entries[i].second);
        }
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 0)).List("CAISpawnSet", list);
        return record;
    }
    SObjectRecord Controller(const std::string& name)
    {
        SObjectRecord record{kPlaced + muNext++, "CAISpawnController", name, {}};
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 0));
        return record;
    }
    SObjectRecord Spot(const Vector3& at, uint64_t set, uint64_t controller)
    {
        SObjectRecord record = Placed("CLocatorSpawnAI", "Spot" + std::to_string(muNext), at);
        record.List("CLocatorSpawnAI",
                    PropertyListBuilder().Instance("AI Spawn Set", set).Instance("AI Spawn Controller", controller));
        return record;
    }
    // The AIs alive and enabled.
    static std::vector<CGameOidAI*> EnabledAIs()
    {
        std::vector<CGameOidAI*> found;
        for (auto* node = CGameObject::GetManagedList()->GetHead(); node; node = CGameObject::ObjectList::GetNext(node))
            if (auto* ai = static_cast<CGameOidAI*>(node->data->GetAs(&CGameOidAI::s_ClassInfo)))
                if (ai->IsEnabled() && !node->data->IsDead())
                    found.push_back(ai);
        return found;
    }
    static bool Logged(const QorvTest::LogCapture& log, Qorv::Log::ELevel level, const std::string& text)
    {
        const auto lines = log.Texts(level);
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // One pre-collide pass and the frame's deferred changes.
    void Step()
    {
        mpUpdates->PreCollideUpdate(1.0f / 30.0f);
        CGameObject::MaintainDefferedLists();
    }

    QorvTest::FakeActor mAvatar{CGameOid::kTagZeth};
    QorvTest::DrivingPlayer mPlayer{0, CPlayer::kAvatarModeZeth};
    CRenderWorld* mpWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    uint32_t muSavedDefaultRandom = 0;
    uint64_t muNext = 0;
};

// The editor's labels and types, in order: a misspelt label would leave its
// field unread without a word.
TEST(AISpawnLabels, EachPlacementClassListsItsLabels)
{
    using QorvTest::Label;
    namespace T = QorvTest::PropertyType;
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    struct SCase
    {
        Qorv::PropertyList& list;
        std::vector<Label> labels;
    };
    const SCase cases[] = {
        {CAISpawnSet::sPropertyList,
         {{"AI Archetype Name #1", T::kInstance},
          {"AI Spawn Probability #1", T::kInt},
          {"AI Archetype Name #2", T::kInstance},
          {"AI Spawn Probability #2", T::kInt},
          {"AI Archetype Name #3", T::kInstance},
          {"AI Spawn Probability #3", T::kInt},
          {"AI Archetype Name #4", T::kInstance},
          {"AI Spawn Probability #4", T::kInt}}},
        {CLocatorSpawnAI::sPropertyList, {{"AI Spawn Set", T::kInstance}, {"AI Spawn Controller", T::kInstance}}},
        {CLocatorAI::sPropertyList,
         {{"Prop Name", T::kString},
          {"AI Archetype Name", T::kInstance},
          {"Navigation Mesh", T::kInstance},
          {"Initial Navigation Target", T::kInstance}}},
        {CPlacedAI::sPropertyList,
         {{"Tag", T::kString},
          {"AI Archetype Name", T::kInstance},
          {"Navigation Mesh", T::kInstance},
          {"Initial Navigation Target", T::kInstance}}},
        {CSpawnGroup::sPropertyList,
         {{"Archetype Group", T::kInstance},
          {"Navigation Mesh", T::kInstance},
          {"Width", T::kFloat},
          {"Depth", T::kFloat},
          {"Spawn to Heat Manager", T::kBool}}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.labels, QorvTest::ListedLabels(c.list)) << c.labels.front().first;
    QorvTest::StopObjectRecords();
}

// Weights 1, 0, 3 and no fourth archetype: the zero-weight entry is never
// drawn, the others one to three; a negative weight counts as 0 (logged).
TEST_F(AISpawnTest, ASetDrawsByWeightAndNeverAZeroWeight)
{
    const SObjectRecord weighted = Set("Locals", {{kArchetypes, 1}, {kArchetypes + 1, 0}, {kArchetypes + 2, 3}});
    const SObjectRecord gapped = Set("Gapped", {{0, 5}, {kArchetypes + 1, -4}, {kArchetypes + 2, 2}});
    Read(weighted);
    Read(gapped);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    auto* set = Find<CProbeSpawnSet>(weighted.id);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(3u, set->GetEntryCount());
    EXPECT_EQ(4u, set->GetTotalWeight());
    int counts[3] = {};
    const int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i)
    {
        const CAIArchetype* drawn = set->_getRandomArchetype();
        for (uint64_t k = 0; k < 3; ++k)
            counts[k] += drawn == Find<CAIArchetype>(kArchetypes + k);
    }
    EXPECT_EQ(0, counts[1]);
    EXPECT_EQ(kDraws, counts[0] + counts[2]);
    EXPECT_NEAR(0.25, counts[0] / static_cast<double>(kDraws), 0.03);

    // The empty first entry is dropped and the rest move down; -4 counts as 0.
    auto* compacted = Find<CProbeSpawnSet>(gapped.id);
    ASSERT_NE(nullptr, compacted);
    ASSERT_EQ(2u, compacted->GetEntryCount());
    EXPECT_EQ(Find<CAIArchetype>(kArchetypes + 1), compacted->GetArchetype(0));
    EXPECT_EQ(0u, compacted->GetWeight(0));
    EXPECT_EQ(2u, compacted->GetTotalWeight());
    EXPECT_TRUE(Logged(log, Qorv::Log::kWarning, "\"Gapped\": \"AI Spawn Probability #2\" -4 counts as 0"));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Find<CAIArchetype>(kArchetypes + 2), compacted->_getRandomArchetype());

    // MakeAI places the drawn archetype's AI and leaves it disabled.
    CAIArchetype* drawn = nullptr;
    CGameOidProp* made = set->MakeAI(Vector3(3, 0, 4), Qorv::Quat(), &drawn);
    ASSERT_NE(nullptr, made);
    EXPECT_NE(nullptr, made->GetAs(&CGameOidAI::s_ClassInfo));
    EXPECT_TRUE(drawn == Find<CAIArchetype>(kArchetypes) || drawn == Find<CAIArchetype>(kArchetypes + 2));
    EXPECT_FALSE(made->IsEnabled());
    Vector3 at;
    made->GetProvidedPos(at);
    EXPECT_EQ(3.0f, at.x);
    EXPECT_EQ(4.0f, at.z);
}

TEST_F(AISpawnTest, ASetWithNothingToDrawMakesNothing)
{
    const SObjectRecord zero = Set("Zero", {{kArchetypes, 0}, {kArchetypes + 1, 0}});
    Read(zero);
    QorvTest::LinkAndInitPlacedObjects();
    auto* set = Find<CAISpawnSet>(zero.id);
    ASSERT_NE(nullptr, set);
    CAIArchetype* drawn = Find<CAIArchetype>(kArchetypes);
    EXPECT_EQ(nullptr, set->MakeAI(Vector3(0, 0, 0), Qorv::Quat(), &drawn));
    EXPECT_EQ(nullptr, drawn);
    EXPECT_TRUE(EnabledAIs().empty());
}

// Missing references fail the link, which the framework reports and which
// destroys the record's object: a set without archetypes, a spot without set
// or controller (or naming the failed set), a 17th spot, a locator or placed
// AI without archetype.
TEST_F(AISpawnTest, MissingReferencesAndAFullControllerFailTheLink)
{
    const SObjectRecord controller = Controller("Full");
    const SObjectRecord set = Set("Locals", {{kArchetypes, 1}});
    const SObjectRecord empty = Set("Empty", {{0, 3}, {kPropBlock, 2}}); // no AI archetype
    Read(controller);
    Read(set);
    std::vector<SObjectRecord> kept;
    for (int i = 0; i < 16; ++i)
        kept.push_back(Spot(Vector3(static_cast<float>(i), 0, 0), set.id, controller.id));
    struct SCase
    {
        const char* what;
        SObjectRecord record;
    };
    SObjectRecord locator = Placed("CLocatorAI", "Lookout", Vector3(0, 0, 0));
    locator.List("CLocatorAI", PropertyListBuilder().String("Prop Name", "Lookout").Instance("AI Archetype Name", 0));
    SObjectRecord placed = Placed("CPlacedAI", "Local1", Vector3(0, 0, 0));
    placed.List("CPlacedAI", PropertyListBuilder().String("Tag", "Local1").Instance("AI Archetype Name", 0));
    const SCase refused[] = {
        {"set without archetypes", empty},
        {"17th spot", Spot(Vector3(16, 0, 0), set.id, controller.id)},
        {"spot without set", Spot(Vector3(0, 0, 0), 0, controller.id)},
        {"spot without controller", Spot(Vector3(0, 0, 0), set.id, 0)},
        {"spot naming the failed set", Spot(Vector3(0, 0, 0), empty.id, controller.id)},
        {"locator AI without archetype", locator},
        {"placed AI without archetype", placed},
    };
    for (const SObjectRecord& spot : kept)
        Read(spot);
    for (const SCase& c : refused)
        Read(c.record);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    for (const SCase& c : refused)
    {
        EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(c.record.id)) << c.what;
        EXPECT_TRUE(Logged(log, Qorv::Log::kError, c.record.name + " failed to link")) << c.what;
    }
    for (const SObjectRecord& spot : kept)
        EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(spot.id));
    ASSERT_NE(nullptr, Find<CAISpawnController>(controller.id));
    EXPECT_EQ(16u, Find<CAISpawnController>(controller.id)->GetSpotCount());
    EXPECT_TRUE(Logged(log, Qorv::Log::kWarning, "controller \"Full\" holds 16 spots already"));
    EXPECT_TRUE(Logged(log, Qorv::Log::kWarning, "\"Lookout\" names no \"AI Archetype Name\""));
}

// Markers linked before their archetype fails its own link (its figure is no
// animated-object archetype) lose it with the archetype's destruction: each
// warns naming itself and makes no AI.
TEST_F(AISpawnTest, AMarkerWhoseArchetypeFailsItsLinkLaterWarnsWithItsOwnName)
{
    constexpr uint64_t kBroken = kPlaced + 90;
    SObjectRecord locator = Placed("CLocatorAI", "Lookout", Vector3(0, 0, 0));
    locator.List("CLocatorAI",
                 PropertyListBuilder().String("Prop Name", "Lookout").Instance("AI Archetype Name", kBroken));
    SObjectRecord placed = Placed("CPlacedAI", "Local1", Vector3(0, 0, 0));
    placed.List("CPlacedAI", PropertyListBuilder().String("Tag", "Local1").Instance("AI Archetype Name", kBroken));
    SObjectRecord broken{kBroken, "CAIArchetype", "Broken", {}};
    broken
        .List("CPropArchetype", PropertyListBuilder()
                                    .Instance("Param Block Prop Name", kPropBlock)
                                    .Instance("Anim Object Archetype Name", kPropBlock)
                                    .Enum("Designer Type", 2))
        .List("CAIArchetype", PropertyListBuilder().Instance("Param Block AI Name", kCivilianAI));
    Read(locator);
    Read(placed);
    Read(broken);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(kBroken));
    EXPECT_TRUE(Logged(log, Qorv::Log::kWarning, "\"Lookout\": its \"AI Archetype Name\" is gone; no AI"));
    EXPECT_TRUE(Logged(log, Qorv::Log::kWarning, "\"Local1\": its \"AI Archetype Name\" is gone; no AI"));
    EXPECT_TRUE(EnabledAIs().empty());
}

// The centre is the running average of the spots; the distance to it is
// horizontal, so a player far below still triggers all spots at once, and
// only once. A controller as far away sideways waits.
TEST_F(AISpawnTest, AControllerSpawnsAllSpotsOnceWhenAPlayerIsNearHorizontally)
{
    const SObjectRecord plaza = Controller("Plaza");
    const SObjectRecord far = Controller("Far");
    const SObjectRecord set = Set("Locals", {{kArchetypes, 1}, {kArchetypes + 2, 1}});
    Read(plaza);
    Read(far);
    Read(set);
    const Vector3 spots[] = {{0, 500, 10}, {3, 500, 10}, {9, 500, 13}};
    for (const Vector3& at : spots)
        Read(Spot(at, set.id, plaza.id));
    Read(Spot(Vector3(kFade + 1, 0, 0), set.id, far.id));
    QorvTest::LinkAndInitPlacedObjects();
    auto* controller = Find<CAISpawnController>(plaza.id);
    auto* waiting = Find<CAISpawnController>(far.id);
    ASSERT_NE(nullptr, controller);
    ASSERT_NE(nullptr, waiting);
    EXPECT_EQ(3u, controller->GetSpotCount());
    EXPECT_FLOAT_EQ(4.0f, controller->GetCentre().x);
    EXPECT_FLOAT_EQ(500.0f, controller->GetCentre().y);
    EXPECT_FLOAT_EQ(11.0f, controller->GetCentre().z);
    EXPECT_TRUE(controller->IsLocalCreator());
    EXPECT_TRUE(EnabledAIs().empty());

    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Step();
    EXPECT_TRUE(controller->HasSpawned());
    EXPECT_FALSE(waiting->HasSpawned()) << "41 m sideways is beyond the fade distance";
    const std::vector<CGameOidAI*> spawned = EnabledAIs();
    ASSERT_EQ(3u, spawned.size());
    for (size_t i = 0; i < 3; ++i)
    {
        Vector3 at;
        spawned[i]->GetProvidedPos(at);
        EXPECT_EQ(spots[i].x, at.x) << i;
        EXPECT_EQ(spots[i].z, at.z) << i;
    }
    const auto info = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(info.begin(), info.end(), "AISpawn: Plaza spawned 3"));
    Step();
    EXPECT_EQ(3u, EnabledAIs().size());

    mAvatar.SetPosition(Vector3(kFade, -20, 0)); // 1 m from the far spot
    Step();
    EXPECT_TRUE(waiting->HasSpawned());
    EXPECT_EQ(4u, EnabledAIs().size());
}

// A spot links before the set it names, which then fails its own link and is
// destroyed: the spot stays registered and spawns nothing.
TEST_F(AISpawnTest, ASpotWhoseSetFailsLaterSpawnsNothing)
{
    const SObjectRecord plaza = Controller("Orphans");
    const SObjectRecord set = Set("Empty", {{0, 1}});
    Read(plaza);
    Read(Spot(Vector3(0, 0, 0), set.id, plaza.id));
    Read(set);
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(set.id));
    auto* controller = Find<CAISpawnController>(plaza.id);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(1u, controller->GetSpotCount());
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Step();
    EXPECT_TRUE(controller->HasSpawned());
    EXPECT_TRUE(EnabledAIs().empty());
    EXPECT_TRUE(Logged(log, Qorv::Log::kDebug, "AISpawn: Orphans spawned 0"));
}

// Without the init phase of a level load the controller gets no id that makes
// this machine its creator, and never spawns.
TEST_F(AISpawnTest, OnlyTheCreatorOfTheControllersIdSpawns)
{
    CNetId::PostInit();
    const SObjectRecord plaza = Controller("Plaza");
    const SObjectRecord set = Set("Locals", {{kArchetypes, 1}});
    Read(plaza);
    Read(set);
    Read(Spot(Vector3(0, 0, 0), set.id, plaza.id));
    QorvTest::LinkAndInitPlacedObjects();
    auto* controller = Find<CAISpawnController>(plaza.id);
    ASSERT_NE(nullptr, controller);
    EXPECT_FALSE(controller->IsLocalCreator());
    Step();
    EXPECT_FALSE(controller->HasSpawned());
    EXPECT_TRUE(EnabledAIs().empty());
}

// A script holds a controller back by disabling it: nothing spawns and
// nothing is drawn until it is enabled again, and then it spawns once;
// enabling it after that spawns no more. The world here fades nothing out,
// so the player, however far, sees the spots.
TEST_F(AISpawnTest, ADisabledControllerWaitsUntilItIsEnabled)
{
    mpWorld->mFadeParams.mfFadeDistance = 0.0f;
    mAvatar.SetPosition(Vector3(5000, 0, 0));
    SObjectRecord plaza{kPlaced + muNext++, "CAISpawnController", "Held", {}};
    plaza.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    const SObjectRecord set = Set("Locals", {{kArchetypes, 1}, {kArchetypes + 2, 3}});
    Read(plaza);
    Read(set);
    Read(Spot(Vector3(0, 0, 1), set.id, plaza.id));
    Read(Spot(Vector3(2, 0, 1), set.id, plaza.id));
    QorvTest::LinkAndInitPlacedObjects();
    auto* controller = Find<CAISpawnController>(plaza.id);
    ASSERT_NE(nullptr, controller);
    ASSERT_TRUE(controller->IsEnabled());
    controller->UserDisable();
    const uint32_t before = Qorv::gDefaultRandom.GetState();
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_FALSE(controller->HasSpawned());
    EXPECT_TRUE(EnabledAIs().empty());
    EXPECT_EQ(before, Qorv::gDefaultRandom.GetState()) << "a held controller draws nothing";

    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    controller->UserEnable();
    Step();
    EXPECT_TRUE(controller->HasSpawned());
    EXPECT_EQ(2u, EnabledAIs().size());
    EXPECT_TRUE(Logged(log, Qorv::Log::kDebug, "AISpawn: Held spawned 2"));
    controller->UserDisable();
    controller->UserEnable();
    Step();
    EXPECT_EQ(2u, EnabledAIs().size());
}

// The locator AI's AI exists from the start, named and disabled; a player
// within the fade distance sideways triggers it: the AI is enabled and the
// locator goes.
TEST_F(AISpawnTest, ALocatorAIHandsItsAIOverWhenAPlayerComesNear)
{
    SObjectRecord record = Placed("CLocatorAI", "Lookout", Vector3(100, 0, 0), true);
    record.List("CLocatorAI", HandOver("Prop Name", "Watcher"));
    Read(record);
    QorvTest::LinkAndInitPlacedObjects();
    auto* locator = Find<CLocatorAI>(record.id);
    ASSERT_NE(nullptr, locator);
    CGameOidAI* ai = locator->GetAI();
    ASSERT_NE(nullptr, ai);
    EXPECT_FALSE(ai->IsEnabled());
    EXPECT_EQ(static_cast<CNamedObject*>(ai), CObjectRegistry::spCurrentManager->GetObjectByName("Watcher"));
    EXPECT_FLOAT_EQ(kFade * kFade, locator->GetTriggerDistanceSqr());
    Step();
    EXPECT_FALSE(ai->IsEnabled());

    struct SWatch : CGameObjectListener
    {
        void OnGameObjectDestroyed(CGameObject*) override { mbGone = true; }
        bool mbGone = false;
    } watch;
    locator->AddListener(&watch);
    mAvatar.SetPosition(Vector3(100 - kFade + 1, 300, 0));
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Step();
    EXPECT_TRUE(ai->IsEnabled());
    EXPECT_TRUE(watch.mbGone) << "the locator is gone";
    const auto info = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(info.begin(), info.end(), "AISpawn: Lookout triggered"));
}

// A user-enabled placed AI hands its AI over and fails its initialisation:
// the AI is enabled under the tag, the marker is gone. One not enabled keeps
// its AI disabled until it is enabled itself.
TEST_F(AISpawnTest, AUserEnabledPlacedAIHandsOverAndDiscardsItself)
{
    SObjectRecord eager = Placed("CPlacedAI", "Local1", Vector3(1, 0, 2), true);
    eager.List("CPlacedAI", HandOver("Tag", "Local1"));
    SObjectRecord patient = Placed("CPlacedAI", "Marker2", Vector3(5, 0, 2));
    patient.List("CPlacedAI", HandOver("Tag", "Local2"));
    Read(eager);
    Read(patient);
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(eager.id)) << "the marker is discarded";
    auto* first = static_cast<CGameOidAI*>(
        CObjectRegistry::spCurrentManager->GetObjectByName("Local1")->GetAs(&CGameOidAI::s_ClassInfo));
    ASSERT_NE(nullptr, first) << "the AI takes the name the marker held";
    EXPECT_TRUE(first->IsEnabled());
    Vector3 at;
    first->GetProvidedPos(at);
    EXPECT_EQ(Vector3(1, 0, 2).x, at.x);
    EXPECT_EQ(Vector3(1, 0, 2).z, at.z);
    EXPECT_TRUE(Logged(log, Qorv::Log::kDebug, "AISpawn: Local1 handed over"));

    auto* marker = Find<CPlacedAI>(patient.id);
    ASSERT_NE(nullptr, marker);
    CGameOidAI* second = marker->GetAI();
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Local2", second->GetName());
    EXPECT_FALSE(second->IsEnabled());
    marker->Enable();
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(nullptr, marker->GetAI());
    EXPECT_TRUE(Logged(log, Qorv::Log::kDebug, "AISpawn: Marker2 handed over"));
}

// A marker enabled later under its AI's own name gives the name over with the
// AI: scripts then reach the AI, not the spent marker.
TEST_F(AISpawnTest, APlacedAIEnabledLaterTakesTheNameItsMarkerHeld)
{
    SObjectRecord record = Placed("CPlacedAI", "Local3", Vector3(5, 0, 2));
    record.List("CPlacedAI", HandOver("Tag", "Local3"));
    Read(record);
    QorvTest::LinkAndInitPlacedObjects();
    auto* marker = Find<CPlacedAI>(record.id);
    ASSERT_NE(nullptr, marker);
    CGameOidAI* ai = marker->GetAI();
    ASSERT_NE(nullptr, ai);
    EXPECT_EQ(static_cast<CNamedObject*>(marker), CObjectRegistry::spCurrentManager->GetObjectByName("Local3"))
        << "until it is enabled the marker holds the name";
    marker->Enable();
    EXPECT_EQ(static_cast<CNamedObject*>(ai), CObjectRegistry::spCurrentManager->GetObjectByName("Local3"));
    marker->Disable();
    marker->Enable();
    EXPECT_EQ(static_cast<CNamedObject*>(ai), CObjectRegistry::spCurrentManager->GetObjectByName("Local3"));
}

// A disabled group makes nothing; an enabled one places each object at
// x then z drawn from the local generator, or exactly on itself when the
// rectangle is empty. Despawning all groups leaves what went to the heat manager.
TEST_F(AISpawnTest, SpawnGroupsSpawnInsideTheirRectangleOnlyWhileEnabled)
{
    CSpawnGroup::InitList();
    auto group = [this](const std::string& name, bool enabled, float width, float depth, bool heat) {
        SObjectRecord record = Placed("CSpawnGroup", name, Vector3(10, 2, -4), enabled);
        record.List("CSpawnGroup", PropertyListBuilder()
                                       .Instance("Archetype Group", kArchetypes + 1)
                                       .Instance("Navigation Mesh", 0)
                                       .Float("Width", width)
                                       .Float("Depth", depth)
                                       .Bool("Spawn to Heat Manager", heat ? 1 : 0));
        Read(record);
        return record.id;
    };
    const uint64_t idle = group("Idle", false, 4, 4, false);
    const uint64_t point = group("Point", true, 0, 0, false);
    const uint64_t box = group("Box", true, 6, 2, false);
    const uint64_t heat = group("Heat", true, 0, 0, true);
    Read(QorvTest::HeatManagerRecord(kPlaced + 800, QorvTest::SHeatManagerValues()));
    QorvTest::LinkAndInitPlacedObjects();
    CHeatManager* manager = CHeatManager::Instance();
    ASSERT_NE(nullptr, manager);
    ASSERT_NE(nullptr, CSpawnGroup::GetList());
    EXPECT_EQ(4u, CSpawnGroup::GetList()->GetCount());

    const uint32_t lcl = gLclRandom.GetState();
    EXPECT_EQ(nullptr, Find<CSpawnGroup>(idle)->Spawn());
    EXPECT_EQ(lcl, gLclRandom.GetState()) << "a disabled group draws nothing";
    EXPECT_TRUE(EnabledAIs().empty());

    CGameOidProp* exact = Find<CSpawnGroup>(point)->Spawn();
    ASSERT_NE(nullptr, exact);
    Vector3 at;
    exact->GetProvidedPos(at);
    EXPECT_EQ(10.0f, at.x);
    EXPECT_EQ(2.0f, at.y);
    EXPECT_EQ(-4.0f, at.z);

    Qorv::Random expected(gLclRandom.GetState());
    const float x = 10.0f + expected.frand(6.0f) - 3.0f;
    const float z = -4.0f + expected.frand(2.0f) - 1.0f;
    CGameOidProp* drawn = Find<CSpawnGroup>(box)->Spawn();
    ASSERT_NE(nullptr, drawn);
    EXPECT_TRUE(drawn->IsEnabled());
    drawn->GetProvidedPos(at);
    EXPECT_FLOAT_EQ(x, at.x);
    EXPECT_FLOAT_EQ(z, at.z);
    EXPECT_EQ(1, Find<CSpawnGroup>(box)->GetNumInGroup());

    CGameOidProp* kept = Find<CSpawnGroup>(heat)->Spawn();
    ASSERT_NE(nullptr, kept);
    ASSERT_EQ(1u, manager->GetSpawnedCount()) << "only the flagged group hands over";
    EXPECT_EQ(kept, manager->GetSpawned(0)->mpProp);
    EXPECT_EQ(CHeatManager::kHeatCivilianBiped, manager->GetSpawned(0)->meHeatType);
    CSpawnGroup::DeSpawnAllGroups();
    // The object's own death mark, not the prop's killed state.
    EXPECT_TRUE(static_cast<CGameObject*>(exact)->IsDead());
    EXPECT_TRUE(static_cast<CGameObject*>(drawn)->IsDead());
    EXPECT_FALSE(static_cast<CGameObject*>(kept)->IsDead());
    EXPECT_EQ(0, Find<CSpawnGroup>(box)->GetNumInGroup());
    EXPECT_EQ(1, Find<CSpawnGroup>(heat)->GetNumInGroup());
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(1u, EnabledAIs().size());
}

class AISpawnTravelTest : public QorvTest::NavigationGraphFixture<AISpawnTest>
{};

// The hand-over gives the AI the wander mesh and sends it running to the
// initial waypoint over that mesh, interruptibly.
TEST_F(AISpawnTravelTest, TheHandOverSendsTheAIToItsWaypointOnTheWanderMesh)
{
    CWaypoint* home = Waypoint(0, 0);
    CWaypoint* gate = Waypoint(20, 0);
    Chain({home, gate});
    CNavigationMesh* mesh = Mesh({home, gate});
    constexpr uint64_t kMeshId = kPlaced + 800;
    constexpr uint64_t kGateId = kPlaced + 801;
    Qorv::UidRegistry::Register(kMeshId, static_cast<CGameObject*>(mesh));
    Qorv::UidRegistry::Register(kGateId, static_cast<CGameObject*>(gate));
    SObjectRecord record = Placed("CPlacedAI", "Marker", Vector3(0, 0, 0));
    record.List("CPlacedAI", HandOver("Tag", "", kMeshId, kGateId));
    Read(record);
    QorvTest::LinkAndInitPlacedObjects();
    auto* marker = Find<CPlacedAI>(record.id);
    ASSERT_NE(nullptr, marker);
    CGameOidAI* ai = marker->GetAI();
    ASSERT_NE(nullptr, ai);
    EXPECT_EQ('@', ai->GetName()[0]) << "no tag: the archetype's naming";
    EXPECT_EQ(static_cast<CNamedObject*>(ai), CObjectRegistry::spCurrentManager->GetObjectByName(ai->GetName()));
    EXPECT_EQ(nullptr, ai->GetWanderNavigationMesh());
    marker->Enable();
    EXPECT_EQ(mesh, ai->GetWanderNavigationMesh());
    auto* travel = dynamic_cast<B_Travel*>(ai->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, travel);
    EXPECT_EQ(gate, travel->GetTarget());
    EXPECT_TRUE(travel->IsRunning());
    EXPECT_TRUE(travel->CanSwitchFrom());
    EXPECT_TRUE(ai->IsEnabled());
}

} // namespace AISpawnTests
