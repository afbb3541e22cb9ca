// The prop tuning block read from stream records: its labels, defaults, the
// class-wide scratch values, flag packing, post-processing and link step.
#include <cmath>
#include <string>

#include "engine/core/asset/UidRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// Feeds CParamBlockProp records through the object reader and checks the resulting fields, first
// as loaded and then, where it matters, after the link step. Read builds a one-list record and
// returns the block with its post-processing done; LinkAndInitPlacedObjects later resolves
// references, computes extents and rejects contradictory settings. Some properties pass through
// class-wide scratch values that survive from one block to the next, so the order of reads within
// a test matters. The fixture resets those values on both sides of a test.
class ParamBlockPropTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        // Without the reset, a block that omits a scratch property would take whatever an earlier
        // test had left there.
        CParamBlockProp::ResetScratch();
    }
    void TearDown() override
    {
        // Blocks that failed their link are dead but not yet destroyed; they are purged before the
        // base class takes the object model down.
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
        // Resets again so that tests outside this fixture do not start from values left here.
        CParamBlockProp::ResetScratch();
    }
    // Returns null when the record was refused, so callers assert on the result before using it.
    // The caller does not delete the block. References and extents are not settled until the link
    // step has run.
    static CParamBlockProp* Read(uint64_t id, const PropertyListBuilder& list, const char* name = "Params")
    {
        SObjectRecord record{id, "CParamBlockProp", name, {}};
        record.List("CParamBlockProp", list);
        return QorvTest::ReadObjectRecordAs<CParamBlockProp>(record);
    }
    static void ReadPhysics(uint64_t id, const PropertyListBuilder& list)
    {
        SObjectRecord record{id, "CPhysicsParams", "Body", {}};
        record.List("CPhysicsParams", list);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record));
    }
    // Tells whether the id is still registered, without touching a block pointer that may already
    // be gone.
    static bool Live(uint64_t id) { return Qorv::UidRegistry::Lookup(id) != nullptr; }
};

} // namespace

TEST_F(ParamBlockPropTest, ListsItsHundredAndTwentyLabelsInOrder)
{
    const auto labels = QorvTest::ListedLabels(CParamBlockProp::sPropertyList);
    // Has to stop the test on failure, because the checks below index up to 119.
    ASSERT_EQ(120u, labels.size());
    // A sample spread over the list. A property added or removed in the middle shifts those after
    // it, so the first failing index shows roughly where the order changed. Labels are compared
    // letter for letter, unusual spellings included.
    const std::pair<int, QorvTest::Label> checks[] = {
        {0, {"Turn Rate", kFloat}},
        {4, {"Collide With Camera", kBool}},
        {11, {"Carryable by Zeth Min Level", kEnum}},
        {24, {"Ammo Ejection Type", kEnum}},
        {32, {"Transmogrify Params 6", kInstance}},
        {38, {"PK Toss Stun&Damage Param Block", kInstance}},
        {42, {"Slam Damage Given (PSP only)", kFloat}},
        {47, {"Num Brain Battle Particles", kInt}},
        {50, {"B. Battle Part. Regen Rate Lv2", kFloat}},
        {52, {"Carry Rotation (deg)", kVector}},
        {62, {"AI is invulnerable to Shirnk", kBool}},
        {63, {"invulnerable to Shrink Damage", kBool}},
        {73, {"Die in water", kBool}},
        {87, {"Shadow- Off Always", kBool}},
        {89, {"Shadow- Width (X)", kFloat}},
        {99, {"PK Toss Next Hits Sound Ref", kInstance}},
        {102, {"Physics Params", kInstance}},
        {108, {"Interactable", kBool}},
        {114, {"Disable ISect Sphere", kBool}},
        {118, {"Shield Attach Offset", kVector}},
        {119, {"PK Weight", kInt}},
    };
    for (const auto& [index, label] : checks)
        EXPECT_EQ(label, labels[index]) << index;
}

TEST_F(ParamBlockPropTest, ConstructorDefaults)
{
    // Built directly, with no record behind it, so these are the constructor's own values and not
    // the scratch ones.
    CParamBlockProp block;
    // 0x20D is 0x200 + 0x8 + 0x4 + 0x1; of these, 0x8 is the bit for carry level 1 and 0x1 is
    // "Targetable by Saucer".
    EXPECT_EQ(0x20Du, block.muFlagsA);
    // 252 degrees in radians. Reading a block from a stream converts this value once more, as the
    // post-processing test shows.
    EXPECT_FLOAT_EQ(4.39823f, block.mfTurnRate);
    EXPECT_EQ(9.8f, block.mfGravity);
    EXPECT_EQ(1.5f, block.mfTorsoHeight);
    EXPECT_EQ(1.0f, block.mfCollideRadius);
    EXPECT_EQ(100.0f, block.mfMaxHealth);
    EXPECT_EQ(36.0f, block.mfSlamDownwardTime);
    EXPECT_EQ(10.0f, block.mfUFODropDamageGiven);
    EXPECT_EQ(5.0f, block.mfUFODropDamageTaken);
    EXPECT_EQ(5.0f, block.mfDeathTimeUntilFade);
    EXPECT_EQ(3.0f, block.mfDeathFadeDuration);
    EXPECT_EQ(-1.0f, block.mfBuoyancyCenter);
    EXPECT_EQ(1.6f, block.mfWaterDrag);
    EXPECT_EQ(3, block.miMaximumGQClubUses);
    EXPECT_EQ(5, block.miPKWeight);
}

TEST_F(ParamBlockPropTest, BeforeAnyBlockNineFlagsAreTrue)
{
    // An empty list sets nothing itself, so the flag words come entirely from the freshly reset
    // scratch values.
    CParamBlockProp* block = Read(0x720000001ull, PropertyListBuilder());
    ASSERT_NE(nullptr, block);
    const uint32_t expected = CParamBlockProp::kTargetableBySaucer | CParamBlockProp::kPKTargetableByZeth |
                              CParamBlockProp::kCarryableBySaucer | CParamBlockProp::kPushableByBigGorbo |
                              CParamBlockProp::kCrushableByBigGorbo | CParamBlockProp::kInvulnerableToShrinkDamage |
                              CParamBlockProp::kKillObjectOnAbduction | CParamBlockProp::kDieInWater |
                              CParamBlockProp::kStopAmbientSoundOnMove;
    // Compares the whole word, so a tenth flag that became true by default would fail here as
    // well.
    EXPECT_EQ(expected, block->muFlagsA);
    EXPECT_EQ(0u, block->muFlagsB);
    EXPECT_EQ(0u, block->muFlagsC);
    EXPECT_EQ(0, block->GetCarryClass());
    // Ammo ejection type is stored one less than the stream value (absent: 0).
    EXPECT_EQ(-1, block->miAmmoEjectionType);
}

TEST_F(ParamBlockPropTest, EachBoolPacksIntoItsOwnBit)
{
    struct SCase
    {
        const char* label;
        // Which of the three flag words, muFlagsA, muFlagsB or muFlagsC, holds the bit.
        char word;
        uint32_t bit;
    };
    const SCase cases[] = {
        {"Targetable by Saucer", 'A', 0x1},
        {"Carryable by BigGorbo", 'A', 0x40},
        {"BigGorbo Club Object", 'A', 0x100},
        {"AI is invulnerable", 'A', 0x400},
        {"AI is invulnerable to Shirnk", 'A', 0x800},
        {"Fly Upwards On Explode", 'A', 0x4000},
        {"Force UV Anim to be Non-Looping", 'A', 0x8000},
        {"Disable Dynamics Until Dead", 'A', 0x40000},
        {"Not Thrown by Explosion", 'A', 0x100000},
        {"Invalid Transmog Target", 'A', 0x2000000},
        {"Reorient on Saucer Carry", 'A', 0x8000000},
        {"Collide With Camera", 'A', 0x10000000},
        {"Important GQ Throw Target", 'A', 0x40000000},
        {"Disable UV Animations", 'A', 0x80000000},
        {"Starting Only", 'B', 0x80},
        {"Disable ISect Sphere", 'B', 0x40},
        {"Shadow- Off Always", 'B', 0x20},
        {"Shadow- On For Airborne Only", 'B', 0x10},
        {"Interactable", 'B', 0x08},
        {"Water Powered", 'B', 0x04},
        {"Immune to NPC Damage", 'B', 0x02},
        {"Immune to Spew", 'B', 0x01},
        {"Warn If Too Heavy", 'C', 0x80},
    };
    // Every BOOL off, then one on at a time.
    PropertyListBuilder off;
    for (const auto& [label, type] : QorvTest::ListedLabels(CParamBlockProp::sPropertyList))
        if (type == kBool)
            off.Bool(label, 0);
    uint64_t id = 0x720000100ull;
    for (const SCase& c : cases)
    {
        PropertyListBuilder one;
        // The list gives a value for every BOOL. One left out would keep its scratch value, and
        // several of those start out true, so their bits would appear beside the one under test.
        for (const auto& [label, type] : QorvTest::ListedLabels(CParamBlockProp::sPropertyList))
            if (type == kBool)
                one.Bool(label, label == c.label ? 1 : 0);
        CParamBlockProp* block = Read(id++, one);
        ASSERT_NE(nullptr, block) << c.label;
        // All three words are compared whole: "Starting Only" must give 0 in A, 0x80 in B and 0 in
        // C. A flag that landed in the wrong word, or in two places, fails. The carry level is not
        // listed and stays 0, so it adds no bits to A.
        EXPECT_EQ(c.word == 'A' ? c.bit : 0u, block->muFlagsA) << c.label;
        EXPECT_EQ(c.word == 'B' ? c.bit : 0u, block->muFlagsB) << c.label;
        EXPECT_EQ(c.word == 'C' ? c.bit : 0u, block->muFlagsC) << c.label;
    }
}

TEST_F(ParamBlockPropTest, CarryLevelSetsOneClassBitAndOtherLevelsNone)
{
    // Levels 1 to 3 map to 0x8, 0x10 and 0x20. Values outside that range, such as 4 and -1, leave
    // the three bits clear and do not spill into neighbouring flags.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0}, {1, 0x8}, {2, 0x10}, {3, 0x20}, {4, 0}, {-1, 0}};
    uint64_t id = 0x720000200ull;
    for (const auto& [level, bit] : cases)
    {
        PropertyListBuilder list;
        list.Enum("Carryable by Zeth Min Level", level);
        CParamBlockProp* block = Read(id++, list);
        ASSERT_NE(nullptr, block);
        // 0x38 is 0x8 + 0x10 + 0x20. The mask is needed because other flags in this word are true
        // by default.
        EXPECT_EQ(bit, block->muFlagsA & 0x38u) << level;
    }
}

TEST_F(ParamBlockPropTest, ASecondBlockTakesTheScratchValuesTheFirstLeft)
{
    PropertyListBuilder first;
    // The values differ from the reset state, for instance "Die in water" starts true and
    // "Interactable" false, so finding them in the second block shows that they were carried over.
    first.Bool("Die in water", 0)
        .Bool("Interactable", 1)
        .Enum("Carryable by Zeth Min Level", 2)
        .Int("Num Brain Battle Particles", 12)
        .Float("B. Battle Part. Regen Rate Lv1", 0.5f)
        .Float("Max Health", 40.0f);
    CParamBlockProp* a = Read(0x720000300ull, first, "BarrelParams");
    // Must be read after the first block: its empty list takes the scratch values as they stand at
    // that moment.
    CParamBlockProp* b = Read(0x720000301ull, PropertyListBuilder(), "CrateParams");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    for (const CParamBlockProp* block : {a, b})
    {
        EXPECT_FALSE(block->HasFlagA(CParamBlockProp::kDieInWater)) << block->GetName();
        EXPECT_TRUE(block->HasFlagB(CParamBlockProp::kInteractable)) << block->GetName();
        EXPECT_EQ(2, block->GetCarryClass()) << block->GetName();
        EXPECT_EQ(12, block->miNumBrainBattleParticles) << block->GetName();
        EXPECT_EQ(0.5f, block->mafBrainBattleRegenRate[1]) << block->GetName();
    }
    // Ordinary properties are the block's own.
    EXPECT_EQ(40.0f, a->mfMaxHealth);
    // Not 40: an omitted ordinary property keeps the constructor's default.
    EXPECT_EQ(100.0f, b->mfMaxHealth);
}

// The brain battle fights at most 15 particles: a block asking for more is
// warned of as it loads and keeps its number (the battle limits it).
TEST_F(ParamBlockPropTest, MoreThanFifteenBrainBattleParticlesAreWarnedOf)
{
    // The two sides of the limit: 15 is still accepted silently, 16 is the first to be reported.
    for (int particles : {15, 16})
    {
        // Capturing starts before the read because the warning is written while the record loads.
        testing::internal::CaptureStderr();
        CParamBlockProp* block =
            Read(0x720000500ull + static_cast<uint64_t>(particles),
                 PropertyListBuilder().Int("Num Brain Battle Particles", particles), "SwarmParams");
        // Fetched before the assertion, so that capturing has ended even if the block is null.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(particles, block->miNumBrainBattleParticles);
        // Both sides are booleans: for 15 the message must be absent, for 16 it must be there.
        EXPECT_EQ(particles > 15, log.find("\"Num Brain Battle Particles\" 16 is above 15") != std::string::npos)
            << log;
    }
}

TEST_F(ParamBlockPropTest, PostProcessingConvertsAnglesAndHalvesTheShadow)
{
    PropertyListBuilder list;
    list.Float("Idle Ambient Delay", 5.0f)
        .Float("Idle Ambient Variance", 7.0f)
        .Float("Interactable Local Yaw", 270.0f)
        .Float("Turn Rate", 180.0f)
        .Vector("Carry Rotation (deg)", 90.0f, -90.0f, 0.0f)
        .Float("Shadow- Width (X)", 3.0f)
        .Float("Shadow- Length (Y)", 5.0f)
        .Enum("Ammo Ejection Type", 3);
    CParamBlockProp* block = Read(0x720000400ull, list);
    ASSERT_NE(nullptr, block);
    // The variance is limited to the delay, so 7 becomes 5.
    EXPECT_EQ(5.0f, block->mfIdleAmbientVariance);
    // 270 degrees is brought into the half-turn range: 270 - 360 = -90, which is -pi/2.
    EXPECT_NEAR(-M_PI / 2, block->mfInteractableLocalYaw, 1e-5);
    EXPECT_NEAR(M_PI, block->mfTurnRate, 1e-5);
    EXPECT_NEAR(M_PI / 2, block->mCarryRotation.x, 1e-5);
    EXPECT_NEAR(-M_PI / 2, block->mCarryRotation.y, 1e-5);
    // The stream gives full width and length, the block keeps halves: 3 becomes 1.5 and 5 becomes
    // 2.5.
    EXPECT_EQ(1.5f, block->mfShadowWidth);
    EXPECT_EQ(2.5f, block->mfShadowLength);
    // The stream value 3 less one.
    EXPECT_EQ(2, block->miAmmoEjectionType);

    // A stream that omits "Turn Rate" converts the default as degrees.
    CParamBlockProp* plain = Read(0x720000401ull, PropertyListBuilder());
    ASSERT_NE(nullptr, plain);
    // About 0.0768 radians. The conversion runs on whatever the field holds and does not tell a
    // default from a value that was read.
    EXPECT_NEAR(4.39823f * 0.01745329f, plain->mfTurnRate, 1e-6);
}

TEST_F(ParamBlockPropTest, LinkComputesExtentsFromTheBodyShape)
{
    PropertyListBuilder sphere;
    // The bodies are read ahead of the blocks that refer to them by id.
    sphere.Enum("Shape", CPhysicsParams::kShapeSphere).Float("Sphere Radius", 0.75f);
    ReadPhysics(0x720000500ull, sphere);
    PropertyListBuilder box;
    box.Enum("Shape", CPhysicsParams::kShapeBox).Vector("Box Size", 4.0f, 2.0f, 3.0f);
    ReadPhysics(0x720000501ull, box);
    PropertyListBuilder cylinder;
    cylinder.Enum("Shape", CPhysicsParams::kShapeCylinder)
        .Float("Cylinder Radius", 6.0f)
        .Float("Cylinder Height", 2.0f);
    ReadPhysics(0x720000502ull, cylinder);

    PropertyListBuilder none;
    // With no body to measure, this radius is what the extents have to fall back on.
    none.Float("CollideRadius", 2.0f);
    CParamBlockProp* noBody = Read(0x720000510ull, none);
    CParamBlockProp* onSphere = Read(0x720000511ull, PropertyListBuilder().Instance("Physics Params", 0x720000500ull));
    CParamBlockProp* onBox = Read(0x720000512ull, PropertyListBuilder().Instance("Physics Params", 0x720000501ull));
    CParamBlockProp* onCylinder =
        Read(0x720000513ull, PropertyListBuilder().Instance("Physics Params", 0x720000502ull));
    // A reference to something that is no physics parameter block counts as none.
    CParamBlockProp* onOther = Read(0x720000514ull, PropertyListBuilder().Instance("Physics Params", 0x720000510ull));
    // An id the level does not hold resolves to none.
    CParamBlockProp* onMissing = Read(0x720000515ull, PropertyListBuilder().Instance("Physics Params", 0x7200005FFull));
    ASSERT_TRUE(noBody && onSphere && onBox && onCylinder && onOther && onMissing);
    // The output is captured only to keep it out of the test log; nothing is checked in it.
    testing::internal::CaptureStderr();
    // Extents are filled in here, so checking them any earlier would be meaningless.
    QorvTest::LinkAndInitPlacedObjects();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(Qorv::Vector3(2.0f, 2.0f, 2.0f), noBody->mCollisionExtents);
    EXPECT_EQ(Qorv::Vector3(0.75f, 0.75f, 0.75f), onSphere->mCollisionExtents);
    // Box size (4, 2, 3) has halves 2, 1 and 1.5. Height uses its half, 1. Both horizontal extents
    // use the half diagonal, sqrt(2 * 2 + 1.5 * 1.5) = 2.5, which covers the box however it is
    // turned about the vertical axis.
    EXPECT_EQ(Qorv::Vector3(2.5f, 1.0f, 2.5f), onBox->mCollisionExtents);
    // Both numbers are halved: "Cylinder Radius" 6 gives 3 sideways and "Cylinder Height" 2 gives
    // 1 upwards.
    EXPECT_EQ(Qorv::Vector3(3.0f, 1.0f, 3.0f), onCylinder->mCollisionExtents);
    // Id 0x720000510 belongs to a prop block. The link leaves the pointer null, and the extents
    // come from the default collide radius of 1.
    EXPECT_EQ(nullptr, onOther->mpPhysicsParams);
    EXPECT_EQ(Qorv::Vector3(1.0f, 1.0f, 1.0f), onOther->mCollisionExtents);
    EXPECT_EQ(nullptr, onMissing->mpPhysicsParams);
    EXPECT_EQ(Qorv::Vector3(1.0f, 1.0f, 1.0f), onMissing->mCollisionExtents);
    // A reference that cannot be resolved does not fail the link; the block stays registered.
    EXPECT_TRUE(Live(0x720000515ull));
}

TEST_F(ParamBlockPropTest, UnsetStunBlocksShareOneDefault)
{
    CParamBlockProp* a = Read(0x720000600ull, PropertyListBuilder());
    CParamBlockProp* b = Read(0x720000601ull, PropertyListBuilder());
    ASSERT_TRUE(a && b);
    // The default is put into the empty references by the link step, so the pointers are compared
    // only afterwards.
    QorvTest::LinkAndInitPlacedObjects();
    const CParamBlockStunAndDamage* shared = CParamBlockProp::GetDefaultStunAndDamage();
    // Rules out a pass in which the pointers are equal merely because they are all null.
    ASSERT_NE(nullptr, shared);
    // The same object serves both kinds of reference and both blocks, so a change made through one
    // of them would show in the others.
    EXPECT_EQ(shared, a->mpPKTossStunAndDamage);
    EXPECT_EQ(shared, a->mpSlamStunAndDamage);
    EXPECT_EQ(shared, b->mpPKTossStunAndDamage);
}

TEST_F(ParamBlockPropTest, BothDynamicsSwitchesFailTheLink)
{
    PropertyListBuilder both;
    both.Bool("Disable Dynamics", 1).Bool("Disable Dynamics Until Dead", 1);
    PropertyListBuilder one;
    // The second switch is written out as 0 on purpose: flags left out of a list come from the
    // scratch values, where the record read just before has left a 1.
    one.Bool("Disable Dynamics", 1).Bool("Disable Dynamics Until Dead", 0);
    ASSERT_NE(nullptr, Read(0x720000700ull, both, "Stuck"));
    ASSERT_NE(nullptr, Read(0x720000701ull, one, "Fixed"));
    testing::internal::CaptureStderr();
    QorvTest::LinkAndInitPlacedObjects();
    const std::string log = testing::internal::GetCapturedStderr();
    // A block whose link failed is only marked dead; the purge removes it, so it has to come
    // before the lookups below.
    CGameObject::PurgeDeadObjects();
    EXPECT_FALSE(Live(0x720000700ull));
    EXPECT_TRUE(Live(0x720000701ull));
    // The message names the offending block, which lets the data be found from the log.
    EXPECT_NE(std::string::npos, log.find("\"Stuck\": both")) << log;
}

// The scratch values are shared by every block: a refused item gives its value back to the
// default, not to what the block read before left there.
TEST_F(ParamBlockPropTest, AWrongTypedItemPutsTheScratchValueBackToItsDefault)
{
    PropertyListBuilder first;
    // Leaves false in the scratch value, the opposite of its default, so a true in the next block
    // can only come from the default.
    first.Bool("Die in water", 0);
    PropertyListBuilder wrong;
    // A float item under a BOOL label is refused. "Max Health" follows it to show that the rest of
    // the list is still read.
    wrong.Float("Die in water", 1.0f).Float("Max Health", 7.0f);
    ASSERT_NE(nullptr, Read(0x720000800ull, first));
    CParamBlockProp* block = Read(0x720000801ull, wrong);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(block->HasFlagA(CParamBlockProp::kDieInWater));
    EXPECT_EQ(7.0f, block->mfMaxHealth);
}
