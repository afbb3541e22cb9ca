// Prop archetypes and groups read from level records: links, the prop they
// make, designer types and the group's shuffled passes.
#include <set>
#include <string>
#include <vector>

#include "engine/core/asset/UidList.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/props/CGameOidBomb.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidGateArm.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CGameOidSatelliteAntenna.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockTransmog.h"
#include "game/props/CPropArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Both ids are ready by the end of SetUp: the first names a parameter block read from a record,
// the second a mesh archetype registered directly. Tests give their own objects other ids, so
// nothing replaces these two.
constexpr uint64_t kArchetypeBlockId = 0x730000001ull;
constexpr uint64_t kArchetypeVisualId = 0x730000002ull;

// Tests read all their records first, then call LinkAndInitPlacedObjects once, and only then use
// Lookup. A record names its block and visual by id alone, so the order of reading does not
// matter, but an archetype is not usable, nor an incomplete one gone, until that link step has
// run.
class PropArchetypeTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // ReadGroup creates its member lists through this manager, so it has to be up before a
        // test reads a group.
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken); // the attachment lists of this test only
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        // The health of 40 set here is the value that a prop made from this block must show later.
        SObjectRecord block{kArchetypeBlockId, "CParamBlockProp", "BarrelParams", {}};
        block.List("CParamBlockProp", PropertyListBuilder().Float("Max Health", 40));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(block));
        Qorv::UidRegistry::Register(kArchetypeVisualId, MakeMeshArchetype());
    }
    void TearDown() override
    {
        // The list manager goes down last, after the physics objects and the records that were set
        // up on top of it.
        PhysicsObjectTest::TearDown();
        QorvTest::StopObjectRecords();
        CParamBlockProp::ResetScratch(); // the blocks read here leave their BOOLs class-wide
        Qorv::UidListManager::Shutdown();
    }
    // Builds and reads one archetype record. An id of 0 for the block or the visual leaves that
    // property out of the record, which gives the incomplete archetypes. Reading still succeeds
    // for those; they are dropped later, at the link step.
    static bool ReadArchetype(uint64_t id, const char* name, uint64_t block, uint64_t visual, int type = 0)
    {
        SObjectRecord record{id, "CPropArchetype", name, {}};
        PropertyListBuilder list;
        if (block)
            list.Instance("Param Block Prop Name", block);
        if (visual)
            list.Instance("Anim Object Archetype Name", visual);
        list.Enum("Designer Type", type);
        record.List("CPropArchetype", list);
        return QorvTest::ReadObjectRecord(record);
    }
    // The members do not go into the group's record but into a separate list stored under the
    // group's own id. Only ids are written, so members may be read before or after the group. A
    // failed ASSERT here ends this helper but not the test that called it.
    static void ReadGroup(uint64_t id, const std::vector<uint64_t>& members)
    {
        SObjectRecord record{id, "CPropArchetypeGroup", "Group", {}};
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record));
        // An empty group gets no list at all, which is a different case from a list that holds no
        // usable member.
        if (members.empty())
            return;
        Qorv::UidList* list = Qorv::UidListManager::CreateNewList(id, static_cast<int>(members.size()));
        for (size_t i = 0; i < members.size(); ++i)
            list->SetEntry(static_cast<int>(i), members[i]);
    }
    // The cast is unchecked, so the caller has to name the class that the record was read as. An
    // unknown id comes back as null and stays null through the cast.
    template <class T>
    static T* Lookup(uint64_t id)
    {
        return static_cast<T*>(Qorv::UidRegistry::Lookup(id));
    }
};

// Reads four archetypes before a single link step: one complete, one without a block, one without
// a visual and one with designer type 13. Type 6 has the name Type_Soldier, while 13 falls back to
// Type_None and the archetype itself survives.
TEST_F(PropArchetypeTest, AnArchetypeNeedsBlockAndVisualAndMakesAPlainPropFromThem)
{
    ASSERT_TRUE(ReadArchetype(0x730000010ull, "BarrelType", kArchetypeBlockId, kArchetypeVisualId, 6));
    ASSERT_TRUE(ReadArchetype(0x730000011ull, "NoBlock", 0, kArchetypeVisualId));
    ASSERT_TRUE(ReadArchetype(0x730000012ull, "NoVisual", kArchetypeBlockId, 0));
    ASSERT_TRUE(ReadArchetype(0x730000013ull, "OddType", kArchetypeBlockId, kArchetypeVisualId, 13));
    QorvTest::LinkAndInitPlacedObjects();
    // Both were read successfully above, so it is linking that removes them from the registry.
    EXPECT_EQ(nullptr, Lookup<CPropArchetype>(0x730000011ull));
    EXPECT_EQ(nullptr, Lookup<CPropArchetype>(0x730000012ull));

    auto* archetype = Lookup<CPropArchetype>(0x730000010ull);
    ASSERT_NE(nullptr, archetype);
    EXPECT_STREQ("Type_Soldier", archetype->GetType());
    EXPECT_STREQ("Type_None", Lookup<CPropArchetype>(0x730000013ull)->GetType());
    // A single archetype answers with itself, so it can be asked for the next archetype in the
    // same way as a group.
    EXPECT_EQ(archetype, archetype->GetNextArchetype());

    CGameObject* made = archetype->MakeObject();
    ASSERT_NE(nullptr, made);
    auto* prop = static_cast<CGameOidProp*>(made->GetAs(&CGameOidProp::s_ClassInfo));
    ASSERT_NE(nullptr, prop);
    EXPECT_EQ(Lookup<CParamBlockProp>(kArchetypeBlockId), prop->GetPropParameterBlock());
    EXPECT_EQ(40.0f, prop->GetHealth());
    // find returns 0 only if the name starts with the prefix; the rest of the name is left
    // unchecked.
    EXPECT_EQ(0, std::string(prop->GetName()).find("@BarrelType_"));
    EXPECT_FALSE(prop->IsEnabled()); // the caller enables it
}

// Draws twelve times from a group of three, in four passes. Each pass has to hand out all three
// members, and no draw may equal the one before it, even where one pass ends and the next begins.
TEST_F(PropArchetypeTest, AGroupHandsOutEachArchetypeOncePerPassAndNeverRepeatsAcrossPasses)
{
    const uint64_t ids[] = {0x730000020ull, 0x730000021ull, 0x730000022ull};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadArchetype(ids[i], names[i], kArchetypeBlockId, kArchetypeVisualId));
    ReadGroup(0x730000030ull, {ids[0], kArchetypeBlockId, ids[1], ids[2]}); // the block is skipped
    // This group has a list whose only entry is not an archetype, the next one has no list. Both
    // have to vanish when linked.
    ReadGroup(0x730000031ull, {kArchetypeBlockId});                         // nothing to hand out
    ReadGroup(0x730000032ull, {});
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Lookup<CPropArchetypeGroup>(0x730000031ull));
    EXPECT_EQ(nullptr, Lookup<CPropArchetypeGroup>(0x730000032ull));

    auto* group = Lookup<CPropArchetypeGroup>(0x730000030ull);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(3u, group->GetMemberCount());
    // Kept outside the pass loop so that the first draw of a pass is compared with the last draw
    // of the pass before. Being null at first, it also makes the very first comparison a check
    // that a member came back.
    CPropArchetype* previous = nullptr;
    for (int pass = 0; pass < 4; ++pass)
    {
        std::set<CPropArchetype*> seen;
        for (int i = 0; i < 3; ++i)
        {
            // The member announced here must be the one that MakeObject uses. Had MakeObject drawn
            // again, GetLastUsed would show a different member, as two draws in a row never match.
            CPropArchetype* next = group->GetNextArchetype();
            EXPECT_NE(previous, next);
            CGameObject* made = group->MakeObject();
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(next, group->GetLastUsed());
            // The prop is named after the group, not after the member A, B or C that it came from.
            EXPECT_EQ(0, std::string(static_cast<CGameOidProp*>(made)->GetName()).find("@Group_"));
            seen.insert(next);
            previous = next;
        }
        EXPECT_EQ(3u, seen.size()) << "pass " << pass;
    }
}

// The special blocks carry the base block's list and their own; the archetype
// makes the prop class that the block's kind names.
TEST_F(PropArchetypeTest, TheBlockKindPicksTheSpecialPropClass)
{
    PropertyListBuilder everything;
    // Writes every boolean of the base list as 1, so that a flag found off later was cleared by
    // the block and not merely absent from the record. Labels that begin with "Disable Dynamics"
    // get 0.
    for (const auto& [label, type] : QorvTest::ListedLabels(CParamBlockProp::sPropertyList))
        if (type == QorvTest::PropertyType::kBool)
            everything.Bool(label.c_str(), label.rfind("Disable Dynamics", 0) == 0 ? 0 : 1);
    // Added by hand because the loop above takes only booleans.
    everything.Enum("Carryable by Zeth Min Level", 2);
    // The kind serves as record class, record name and property list name at once. Each row sets
    // one property of its own list and names the class the finished prop must have.
    const struct
    {
        uint64_t id;
        const char* kind;
        PropertyListBuilder own;
        const void* classInfo;
    } kinds[] = {
        {0x730000101ull, "CParamBlockGQAntenna", PropertyListBuilder().Float("Charge Accel Time", 2.0f),
         &CGameOidGQAntenna::s_ClassInfo},
        {0x730000102ull, "CParamBlockBomb", PropertyListBuilder().Float("Timer Beep Interval (sec)", 2.5f),
         &CGameOidBomb::s_ClassInfo},
        {0x730000103ull, "CParamBlockGateArm", PropertyListBuilder().Bool("Start Arm Up", 1),
         &CGameOidGateArm::s_ClassInfo},
        {0x730000104ull, "CParamBlockSatelliteAntenna", PropertyListBuilder().Float("Number of Zaps to Extend", 2),
         &CGameOidSatelliteAntenna::s_ClassInfo},
    };
    for (const auto& k : kinds)
    {
        SObjectRecord block{k.id, k.kind, k.kind, {}};
        block.List("CParamBlockProp", everything);
        block.List(k.kind, k.own);
        ASSERT_TRUE(QorvTest::ReadObjectRecord(block)) << k.kind;
        // Offsetting by 0x10 keeps archetype ids apart from block ids: block 0x730000101 belongs
        // to archetype 0x730000111.
        ASSERT_TRUE(ReadArchetype(k.id + 0x10, k.kind, k.id, kArchetypeVisualId));
    }
    QorvTest::LinkAndInitPlacedObjects();

    const auto* antenna = Lookup<CParamBlockGQAntenna>(0x730000101ull);
    ASSERT_NE(nullptr, antenna);
    EXPECT_EQ(2.0f, antenna->mfChargeAccelTime);
    // This property is not in the record, so 0.2 is the block's default, next to the 2.0 that was
    // read.
    EXPECT_EQ(0.2f, antenna->mfFinalChargeMultiplier);
    const uint32_t cleared = CParamBlockProp::kTargetableBySaucer | CParamBlockProp::kPKTargetableByZeth |
                             CParamBlockProp::kCarryableBySaucer | CParamBlockProp::kCarryClass1 |
                             CParamBlockProp::kCarryClass2 | CParamBlockProp::kCarryClass3 |
                             CParamBlockProp::kCarryableByBigGorbo | CParamBlockProp::kPushableByBigGorbo |
                             CParamBlockProp::kBigGorboClubObject | CParamBlockProp::kExplodesOnDeath |
                             CParamBlockProp::kDieInWater | CParamBlockProp::kCrushableByBigGorbo;
    EXPECT_EQ(0u, antenna->muFlagsA & cleared) << "whatever the stream says";
    const uint32_t set = CParamBlockProp::kAIInvulnerable | CParamBlockProp::kAIInvulnerableToShrink |
                         CParamBlockProp::kInvulnerableToShrinkDamage;
    // Comparing with the whole mask demands all three bits; a plain truth test would pass with one
    // of them.
    EXPECT_EQ(set, antenna->muFlagsA & set);
    EXPECT_TRUE(Lookup<CParamBlockBomb>(0x730000102ull)->muFlagsA & CParamBlockProp::kExplodesOnDeath)
        << "only the antenna forces its flags";
    // The countdown, the arm offset and the charge time are in none of the records and show
    // defaults, while the raised arm was read.
    EXPECT_EQ(50.0f, Lookup<CParamBlockBomb>(0x730000102ull)->mfCountdownTime);
    EXPECT_EQ(0.85f, Lookup<CParamBlockGateArm>(0x730000103ull)->mfVerticalArmOffset);
    EXPECT_TRUE(Lookup<CParamBlockGateArm>(0x730000103ull)->mbStartArmUp);
    EXPECT_EQ(3.3f, Lookup<CParamBlockSatelliteAntenna>(0x730000104ull)->mfMaxZapperChargeTime);

    for (const auto& k : kinds)
    {
        // The four archetypes share one visual and differ only in their block, so the block alone
        // decides the class.
        CGameObject* made = Lookup<CPropArchetype>(k.id + 0x10)->MakeObject();
        ASSERT_NE(nullptr, made) << k.kind;
        EXPECT_NE(nullptr, made->GetAs(k.classInfo)) << k.kind;
    }
}

// The record holds two of the ten listed properties. The crush ratio goes from its default 0.5 to
// 0.3, and the model scale, which is not in the record, stays at 1 on each axis.
TEST_F(PropArchetypeTest, ATransmogrifyStageReadsItsPropertiesOverItsDefaults)
{
    SObjectRecord record{0x730000200ull, "CParamBlockTransmog", "Crushed", {}};
    record.List("CParamBlockTransmog",
                PropertyListBuilder().Float("Transmogrify Crush Ratio", 0.3f).Bool("Set Prop Inoperable", 1));
    auto* stage = QorvTest::ReadObjectRecordAs<CParamBlockTransmog>(record);
    ASSERT_NE(nullptr, stage);
    EXPECT_EQ(10u, CParamBlockTransmog::sPropertyList.GetCount());
    EXPECT_EQ(0.3f, stage->mfCrushRatio);
    EXPECT_EQ(Qorv::Vector3(1.0f, 1.0f, 1.0f), stage->mModelScale);
    // A fresh stage still has 0.5, so the read changed that one object and not the defaults.
    EXPECT_EQ(0.5f, CParamBlockTransmog().mfCrushRatio);
    EXPECT_TRUE(stage->mbSetPropInoperable);
    EXPECT_FALSE(CParamBlockTransmog().mbSetPropInoperable) << "no stream value: operable";
}

} // namespace
