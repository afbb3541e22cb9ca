// The alien's animated-object archetype read from built stream records: its
// labels in order, each role registered under its reference name and kind in
// slot order, the extra roles with names of their own, and records that do
// not share what they leave unset.
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimHandler.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "framework/anim/CAdditiveAnimList.h"
#include "game/player/zeth/CAnimObjectZethArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;

// All ids here differ and none is 0: animations and records are looked up by id alone, and the
// last test's case table uses 0 to mean that no entry is expected.
constexpr uint64_t kArchAnimA = 0x5A00000001ull;
constexpr uint64_t kArchAnimB = 0x5A00000002ull;
constexpr uint64_t kArchAnimC = 0x5A00000003ull;
constexpr uint64_t kArchFirst = 0x5A00000100ull;
constexpr uint64_t kArchSecond = 0x5A00000101ull;

// One row ties a property label in the stream to the entry it must produce. The first test checks
// the labels against the class's property list, the second writes a record from them and looks up
// every entry.
struct SArchRole
{
    // Matched character for character, blanks included: "Death Anim " ends in one, and the last
    // test shows that a record without it sets nothing.
    const char* label;
    // Looked up without regard to case and the first match wins, so two rows must differ by more
    // than case.
    const char* refName;
    // 1 for the rows whose reference name ends in "_partial", -1 for the rest:
    // "fireweapon_partial" has 1, "fireweapon" has -1.
    int kind;
};

// The named roles in list order, with the name and kind the alien's code asks for.
const SArchRole kArchRoles[] = {
    {"Idle Anim", "idle", -1},
    {"Idle Ambient 1 Anim", "idle_ambient1", -1},
    {"Idle Ambient 2 Anim", "idle_ambient2", -1},
    {"Idle Long Delay Anim", "idle_long_delay", -1},
    {"Run Anim", "run", -1},
    {"Run back Anim", "run_back", -1},
    {"Walk Anim", "walk", -1},
    {"Walk back Anim", "walk_back", -1},
    {"Side run Left Partial Anim", "siderun_left_partial", 1},
    {"Side run Right Partial Anim", "siderun_right_partial", 1},
    {"Side walk Left Partial Anim", "sidewalk_left_partial", 1},
    {"Side walk Right Partial Anim", "sidewalk_right_partial", 1},
    {"Run Lean Fwd Partial", "run_lean_fwd_partial", 1},
    {"Run Lean Left Partial", "run_lean_left_partial", 1},
    {"Run Lean Right Partial", "run_lean_right_partial", 1},
    {"Fly Anim", "fly", -1},
    {"Fly Horizontal Anim", "fly_horizontal", -1},
    {"Jump Anim", "jump", -1},
    {"Land Anim", "land", -1},
    {"Twirl Anim", "twirl", -1},
    {"GetUp Anim", "getup", -1},
    {"GetUp Fwd Anim", "getupforward", -1},
    {"Death Anim ", "death", -1},
    {"Death Fall Start", "death_fall_start", -1},
    {"Death Fall Cycle", "death_fall_cycle", -1},
    {"Death Fall Land", "death_fall_land", -1},
    {"Death Water", "death_water", -1},
    {"KnockDown Bwd Anim", "knockdown", -1},
    {"KnockDown Fwd Anim", "knockdownforward", -1},
    {"Bodysnatch Transition Anim", "bodysnatch_trans", -1},
    {"PK Target Partial Anim", "pk_target_partial", 1},
    {"PK Carry Partial Anim", "pk_carry_partial", 1},
    {"Fire Weap Partial Anim", "fireweapon_partial", 1},
    {"PK Push Partial Anim", "pk_push_partial", 1},
    {"Fire Weapon", "fireweapon", -1},
    {"Weapon Up Partial Anim", "weaponup_partial", 1},
    {"Weapon Down Partial Anim", "weapondown_partial", 1},
    {"Aim Up Partial Anim", "aimup_partial", 1},
    {"Aim Down Partial Anim", "aimdown_partial", 1},
    {"Aim Left Partial Anim", "aimleft_partial", 1},
    {"Aim Right Partial Anim", "aimright_partial", 1},
    {"Turn Left Start", "turn_left_start", -1},
    {"Turn Left Cycle", "turn_left_cycle", -1},
    {"Turn Left End", "turn_left_end", -1},
    {"Turn Right Start", "turn_right_start", -1},
    {"Turn Right Cycle", "turn_right_cycle", -1},
    {"Turn Right End", "turn_right_end", -1},
};

// Sets up what loading archetype records from a stream needs, and holds the helpers that turn ids
// back into loaded objects. A test takes the writer from Level(), adds its records, calls Load()
// and only then asks Archetype() and Asset().
class ZethArchetypeTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Installed only when no handler for "ANIM" is found, so a handler that is already
        // registered is kept.
        if (!Qorv::AssetHandler::FindHandler("ANIM"))
            Qorv::AnimHandler::Init();
        Qorv::AnimFactory::Init(nullptr);
        QorvTest::StartLevelScope();
        // A fatal failure here returns from SetUp and skips the test body, but googletest still
        // runs TearDown.
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(Qorv::PropertyObjectFactory::BuildPropertyListTable());
    }
    void TearDown() override
    {
        Qorv::PropertyObjectFactory::FreePropertyListTable();
        // The base teardown runs second, not last, so the init struct registry and the level scope
        // are still up while it works.
        ObjectModelTest::TearDown();
        Qorv::InitStructRegistry::Shutdown();
        QorvTest::StopLevelScope();
    }

    // Three animations of different lengths, and the records given.
    static StreamWriter Level()
    {
        StreamWriter writer;
        const uint64_t ids[] = {kArchAnimA, kArchAnimB, kArchAnimC};
        for (int i = 0; i < 3; ++i)
        {
            // The first key keeps its default time and the second sits at 1, 2 or 3, which gives
            // A, B and C their different lengths.
            Qorv::Tools::SAnimKey start, end;
            end.time = 1.0f + static_cast<float>(i);
            writer.AddAsset(ids[i], "ANIM",
                            Qorv::Tools::AssetPayloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}})));
        }
        return writer;
    }

    static void Load(const StreamWriter& writer) { QorvTest::LoadStreamChunks(writer); }

    static CAnimObjectZethArchetype* Archetype(uint64_t id)
    {
        // The cast is unchecked, so the id must belong to a record of this class. A null stays
        // null through it, which the callers test for before use.
        return static_cast<CAnimObjectZethArchetype*>(Qorv::UidRegistry::Lookup(id));
    }

    // Gives the loaded object for an asset id, or null if the manager does not find it. Tests
    // compare this pointer with the one an entry holds, so they check identity and not content.
    static void* Asset(uint64_t id)
    {
        void* asset = nullptr;
        Qorv::AssetHandler::HandlerDesc* handler = nullptr;
        return Qorv::AssetManager::Instance()->FindObject(id, &asset, &handler) ? asset : nullptr;
    }
};

// The entry the archetype registered under name (compared without case, as requests are), or -1.
int FindArchAnim(const CAnimObjectArchetype& archetype, const char* name)
{
    // A linear scan from slot 0, so of two entries with the same name the lower index is returned.
    for (unsigned int i = 0; i < archetype.GetCount(); ++i)
        if (strcasecmp(archetype.GetRefName(static_cast<int>(i)), name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Expects an index already checked to be 0 or more: the cast to unsigned would turn -1 into a huge
// index.
void* ArchAnimData(const CAnimObjectArchetype& archetype, int index)
{
    const CAdditiveAnimList::SEntry* entry = archetype.GetList()->GetEntry(static_cast<unsigned int>(index));
    return entry ? entry->mpData : nullptr;
}

} // namespace

TEST_F(ZethArchetypeTest, ListsTheRolesThenTwentyNamedExtrasInOrder)
{
    using namespace QorvTest::PropertyType;
    // Needs no loaded record, as it reads the class's static property list. The comparison covers
    // label, type and order at once: 47 roles plus 20 pairs make 87 labels.
    std::vector<QorvTest::Label> expected;
    for (const SArchRole& role : kArchRoles)
        expected.emplace_back(role.label, kAsset);
    for (int n = 0; n < 20; ++n)
    {
        // Each name comes directly before its animation, from "Aux Anim Name 0", "Aux Anim 0" up
        // to number 19.
        expected.emplace_back("Aux Anim Name " + std::to_string(n), kString);
        expected.emplace_back("Aux Anim " + std::to_string(n), kAsset);
    }
    EXPECT_EQ(expected, QorvTest::ListedLabels(CAnimObjectZethArchetype::sPropertyList));
}

TEST_F(ZethArchetypeTest, EveryRoleRegistersUnderItsReferenceNameAndKind)
{
    StreamWriter writer = Level();
    // Every role gets the same animation, so this also shows that entries sharing one asset are
    // not merged.
    PropertyListBuilder roles;
    for (const SArchRole& role : kArchRoles)
        roles.Asset(role.label, kArchAnimA);
    writer.AddObject(kArchFirst, "CAnimObjectZethArchetype", "ZethArch").List("CAnimObjectZethArchetype", roles);
    Load(writer);
    const CAnimObjectZethArchetype* archetype = Archetype(kArchFirst);
    ASSERT_NE(nullptr, archetype);
    // One entry for each row of kArchRoles and none for the extras, which this record leaves
    // unset. A new row changes this number too.
    EXPECT_EQ(47u, archetype->GetCount());
    EXPECT_STREQ("idle", archetype->GetRefName(0)) << "the entry an object starts with";
    for (const SArchRole& role : kArchRoles)
    {
        SCOPED_TRACE(role.label);
        const int index = FindArchAnim(*archetype, role.refName);
        // Fatal, because the index is used on the kinds array and the list right after.
        ASSERT_GE(index, 0);
        EXPECT_EQ(role.kind, archetype->GetKinds()[index]);
        EXPECT_EQ(Asset(kArchAnimA), ArchAnimData(*archetype, index));
    }
}

TEST_F(ZethArchetypeTest, RegistersOnlyWhatTheRecordNamesAndHolds)
{
    // 70 characters, longer than the 63 that the cases below expect to be kept.
    const std::string longName(70, 'x');
    StreamWriter writer = Level();
    writer.AddObject(kArchFirst, "CAnimObjectZethArchetype", "ZethArch")
        .List("CAnimObjectZethArchetype", PropertyListBuilder()
                                              .Asset("Idle Anim", kArchAnimA)
                                              .Asset("Jump Anim", kArchAnimB)
                                              .Asset("Aim Up Partial Anim", kArchAnimC)
                                              .Asset("Death Anim", kArchAnimA) // without the label's blank
                                              .String("Aux Anim Name 0", "Wave")
                                              .Asset("Aux Anim 0", kArchAnimB)
                                              .Asset("Aux Anim 1", kArchAnimC) // no name
                                              .String("Aux Anim Name 2", longName)
                                              .Asset("Aux Anim 2", kArchAnimA)
                                              .String("Aux Anim Name 3", "named_only")); // no animation
    // A second record of the class (a costume) that sets one role only.
    writer.AddObject(kArchSecond, "CAnimObjectZethArchetype", "AltZethArch")
        .List("CAnimObjectZethArchetype", PropertyListBuilder().Asset("Walk Anim", kArchAnimC));
    // Whatever the load prints to stderr is swallowed and not checked. The capture has to be ended
    // by the matching call before another can start.
    testing::internal::CaptureStderr();
    Load(writer);
    testing::internal::GetCapturedStderr();
    const CAnimObjectZethArchetype* first = Archetype(kArchFirst);
    const CAnimObjectZethArchetype* second = Archetype(kArchSecond);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);

    struct SCase
    {
        const CAnimObjectZethArchetype* archetype;
        // An owned string, since some requests are temporaries made by substr.
        std::string request;
        uint64_t anim; // 0: nothing found
        // Not read when anim is 0, because the loop moves on before comparing it.
        int kind;
    };
    // The full 70-character name finds nothing although its first 63 characters do, as the lookup
    // compares whole names. The requests to the second archetype for "idle", "jump" and "wave"
    // show that nothing set by the first record reaches it.
    const SCase cases[] = {
        {first, "idle", kArchAnimA, -1},
        {first, "Jump", kArchAnimB, -1}, // asked for as the jetpack does, registered as "jump"
        {first, "aimup_partial", kArchAnimC, 1},
        {first, "death", 0, 0},
        {first, "wave", kArchAnimB, -1},
        {first, longName.substr(0, 63), kArchAnimA, -1},
        {first, longName, 0, 0},
        {first, "named_only", 0, 0},
        {second, "walk", kArchAnimC, -1},
        {second, "idle", 0, 0},
        {second, "jump", 0, 0},
        {second, "wave", 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE((c.archetype == first ? "first: " : "second: ") + c.request);
        const int index = FindArchAnim(*c.archetype, c.request.c_str());
        if (c.anim == 0)
        {
            EXPECT_EQ(-1, index);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(c.kind, c.archetype->GetKinds()[index]);
        EXPECT_EQ(Asset(c.anim), ArchAnimData(*c.archetype, index));
    }
    // The five are idle, jump, aimup_partial, Wave and the shortened long name. The mislabelled
    // death role, extra 1 without a name and extra 3 without an animation add none.
    EXPECT_EQ(5u, first->GetCount()) << "the extra without a name takes no entry";
    // Slot order: the named roles by slot, then the extras.
    const std::vector<std::string> order = {"idle", "jump", "aimup_partial", "Wave", longName.substr(0, 63)};
    // Unlike the lookup, this comparison respects case, so it also shows that "Wave" is stored as
    // the record wrote it.
    for (unsigned int i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], first->GetRefName(static_cast<int>(i)));
    // Only walk: the roles this record leaves unset take no entries.
    EXPECT_EQ(1u, second->GetCount());
}
