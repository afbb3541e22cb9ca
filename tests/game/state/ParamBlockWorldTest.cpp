// The world parameter block read from stream records: its labels, the squared
// interact distance and derived ranges, the refusal of non-increasing velocity
// thresholds, and the statics it pushes to the actors at link.
#include "engine/core/asset/UidRegistry.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CParamBlockWorld.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// These ids are registered by SetUp as the targets of instance references. A block's list names
// them by number, and Look resolves the same number, so a test can check which object a static
// ended up pointing at.
constexpr uint64_t kMaleLook = 0x710000001ull;
constexpr uint64_t kFemaleLook = 0x710000002ull;
constexpr uint64_t kZombieAI = 0x710000003ull;

// A test fills a property list, usually starting from Valid, turns it into a block with Read, and
// then calls LinkAndInitPlacedObjects to let the block push its values into the actor classes.
// Those statics outlive the block and the test, so a test may only rely on values that its own
// lists set, or that it stored beforehand.
class ParamBlockWorldTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // A failed ASSERT in SetUp skips the test body but not TearDown, so TearDown has to cope
        // with a start that got only part of the way.
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        // The referenced objects are read before any block, so that a list naming them finds them
        // registered.
        for (uint64_t id : {kMaleLook, kFemaleLook})
            ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{id, "CAnimObjectArchetype", "Look", {}}));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kZombieAI, "CParamBlockAIHuman", "ZombieAI", {}}));
    }
    void TearDown() override
    {
        // Dead objects are purged first, while the object model and the record support are both
        // still up; the record support is stopped last, after the base class has torn down.
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    // Starts the list most tests extend. The thresholds are passed on unchecked, so the caller
    // decides whether the block is acceptable: low must be below high or the read is refused.
    // Labels left out here, such as the colours, show what a block holds when its record says
    // nothing about them.
    static PropertyListBuilder Valid(float low, float high)
    {
        PropertyListBuilder list;
        list.Float("Dynamics (Havok) Gravity", 9.8f)
            .Float("Human Interact Distance", 3.0f)
            .Float("Low Velocity Threshold", low)
            .Float("High Velocity Threshold", high)
            .Float("Low Volume", 0.2f)
            .Float("High Volume", 1.0f);
        return list;
    }
    // Wraps the list in a record under the block's class name and reads it. The result is null
    // when the block refuses its values, which the velocity threshold test depends on; other tests
    // check for null before they use the block.
    static CParamBlockWorld* Read(uint64_t id, const PropertyListBuilder& list)
    {
        SObjectRecord record{id, "CParamBlockWorld", "WorldParams", {}};
        record.List("CParamBlockWorld", list);
        return QorvTest::ReadObjectRecordAs<CParamBlockWorld>(record);
    }
    // Returns an untyped address so that one helper can be compared with statics of different
    // pointer types.
    static const void* Look(uint64_t id) { return Qorv::UidRegistry::Lookup(id); }
};

} // namespace

TEST_F(ParamBlockWorldTest, ListsItsLabelsInOrder)
{
    // The comparison at the end is element by element, so the order of these pieces is part of the
    // check. Runs of labels sharing one type go through loops, and mixed runs are inserted as
    // pairs. A label added to the block must be added here at the same position.
    std::vector<QorvTest::Label> expected = {
        {"Dynamics (Havok) Gravity", kFloat},      {"Prop Hover Angular Damping", kFloat},
        {"Prop Hover Friction", kFloat},           {"Prop Coll. Damage Speed Threshold", kFloat},
        {"Humans Damage Speed Threshold", kFloat}, {"Default Player Respawn Time", kFloat},
        {"Zeth Death Time- Default", kFloat},      {"Saucer Death Time- Default", kFloat},
        {"Death FadeOut Color", kColor},           {"Respawn FadeOut Time", kFloat},
        {"Respawn FadeIn Time", kFloat},           {"Zombie Color Control", kColor},
        {"Base Radioactive Zombie Color", kColor}, {"Radioactive Cycle Time", kFloat}};
    for (const char* label :
         {"Zombie Combat Behavior", "Zombie Prop Params", "Male Zombie AI Params", "Female Zombie AI Params",
          "Male Zombie AI Sounds", "Female Zombie AI Sounds", "Zombie Anim Object", "Zombie Anim Object 2",
          "Zombie Explode Stun and Damage", "Zombie Transition Effect", "Transmogrify Looping Sound"})
        expected.emplace_back(label, kInstance);
    expected.insert(expected.end(), {{"Transmogrify Despawn Time", kFloat},
                                     {"Bodysnatch Alert Mesh Arch", kInstance},
                                     {"X Offscreen Ratio", kFloat},
                                     {"Y Offscreen Ratio", kFloat}});
    for (const char* label : {"Exit Bodysnatch",
                              "Zeth PK Hovering",
                              "Zeth Fire Weapon Fear",
                              "Zeth Fire Weapon Fear Dist Mult",
                              "Saucer Fire Weapon Fear",
                              "Saucer Fire Weapon Fear Dist Mult",
                              "Object Death",
                              "Object Death Dist Mult",
                              "Thrown Object Impact",
                              "Impact Dist Mult Base",
                              "Impact Dist Mult Level 1",
                              "Impact Dist Mult Level 2",
                              "Building on fire",
                              "Per damage taken fear",
                              "dead body fear",
                              "fleeing NPC fear",
                              "Human Interact Distance",
                              "Civilian Car Flee Chance",
                              "Low Velocity Threshold",
                              "High Velocity Threshold",
                              "Low Volume",
                              "High Volume"})
        expected.emplace_back(label, kFloat);
    expected.insert(expected.end(), {{"Missile Warning Effect", kInstance},
                                     {"Missile Warning Sound", kInstance},
                                     {"Warning Sound Duration", kFloat},
                                     {"Prop PK Slam Vib.", kInstance}});
    for (const char* label : {"Basic Horizontal AZ Size", "Basic Vertical AZ Size", "Advanced Horizontal AZ Size",
                              "Advanced Vertical AZ Size"})
        expected.emplace_back(label, kFloat);
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockWorld::sPropertyList));
}

TEST_F(ParamBlockWorldTest, ABlockIsPostProcessedAndPushesItsStaticsAtLink)
{
    PropertyListBuilder list = Valid(1.0f, 5.0f);
    // The second reference is given explicitly as 0, which is a null reference and leads to the
    // fallback checked after the link.
    list.Instance("Zombie Anim Object", kMaleLook)
        .Instance("Zombie Anim Object 2", 0)
        .Instance("Male Zombie AI Params", kZombieAI)
        .Float("Transmogrify Despawn Time", 4.0f)
        .Float("X Offscreen Ratio", 0.1f)
        .Float("Y Offscreen Ratio", 0.2f)
        .Float("Basic Horizontal AZ Size", 1.0f)
        .Float("Advanced Vertical AZ Size", 4.0f);
    CParamBlockWorld* block = Read(0x710000010ull, list);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(block, CParamBlockWorld::spInstance);
    // Derived at read time, before any link: 3.0 squared is 9.0, the velocity range is 5.0 - 1.0 =
    // 4.0, and the volume range is 1.0 - 0.2 = 0.8. The last needs the tolerant comparison because
    // 0.2 and 0.8 have no exact binary form.
    EXPECT_EQ(9.0f, block->mfHumanInteractDistance);
    EXPECT_EQ(4.0f, block->mfVelocityRange);
    EXPECT_FLOAT_EQ(0.8f, block->mfVolumeRange);
    // The list sets no fade colour, so this is the value the block has without one: opaque white.
    EXPECT_EQ(Qorv::Color(255, 255, 255, 255), block->mDeathFadeOutColor);

    float volume = -1.0f;
    // A speed equal to the low threshold still counts as too slow, so no volume is reported.
    EXPECT_FALSE(block->GetCollisionSoundVolume(1.0f, volume));
    // Halfway through the range: (3.0 - 1.0) / 4.0 = 0.5, and 0.2 + 0.5 * 0.8 = 0.6.
    EXPECT_TRUE(block->GetCollisionSoundVolume(3.0f, volume));
    EXPECT_FLOAT_EQ(0.6f, volume);
    // Above the high threshold the volume stops at the high volume. Carried on linearly, a speed
    // of 50 would give 0.2 + 12.25 * 0.8 = 10.0.
    EXPECT_TRUE(block->GetCollisionSoundVolume(50.0f, volume));
    EXPECT_FLOAT_EQ(1.0f, volume);

    QorvTest::LinkAndInitPlacedObjects();
    // An empty female anim object takes the male one.
    EXPECT_EQ(Look(kMaleLook), CGameOidAIHuman::spZombieAnimObjects[0]);
    EXPECT_EQ(Look(kMaleLook), CGameOidAIHuman::spZombieAnimObjects[1]);
    EXPECT_EQ(Look(kZombieAI), CGameOidAIHuman::spZombieAIParams[0]);
    EXPECT_EQ(4.0f, CGameOidProp::GetTransmogrifyDespawnTime());
    EXPECT_EQ(0.2f, ProtoControls::GetPointerOffscreenRatioY());
    EXPECT_EQ(1.0f, CCameraAvatar::GetBasicHorizontalAZSize());
    EXPECT_EQ(4.0f, CCameraAvatar::GetAdvancedVerticalAZSize());

    // Destroying the block clears the instance pointer at once, without waiting for the purge in
    // TearDown.
    CGameObject::DestroyObject(block);
    EXPECT_EQ(nullptr, CParamBlockWorld::spInstance);
    EXPECT_EQ(4.0f, CGameOidProp::GetTransmogrifyDespawnTime()); // the statics stay
}

TEST_F(ParamBlockWorldTest, VelocityThresholdsThatDoNotIncreaseRejectTheBlock)
{
    // Covers both refused cases: equal thresholds, which would make the velocity range 0, and a
    // high one below the low one, which would make it negative.
    for (float high : {2.0f, 1.0f})
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(nullptr, Read(0x710000020ull, Valid(2.0f, high))) << high;
        // Ends the capture and drops the text. This must happen in every pass, because googletest
        // allows only one stderr capture at a time.
        testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(nullptr, Read(0x710000021ull, Valid(2.0f, 2.5f)));
}

TEST_F(ParamBlockWorldTest, TheLastBlockIsCurrentAndEachLinkOverwritesTheStatics)
{
    PropertyListBuilder first = Valid(1.0f, 2.0f);
    first.Float("Transmogrify Despawn Time", 4.0f).Instance("Zombie Anim Object 2", kFemaleLook);
    PropertyListBuilder second = Valid(1.0f, 2.0f);
    second.Float("Transmogrify Despawn Time", 7.0f);
    CParamBlockWorld* a = Read(0x710000030ull, first);
    CParamBlockWorld* b = Read(0x710000031ull, second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The instance pointer already follows the last read, before anything is linked.
    EXPECT_EQ(b, CParamBlockWorld::spInstance);
    QorvTest::LinkAndInitPlacedObjects();
    // Statics are read, not members: the second block's omitted values are the first's.
    EXPECT_EQ(7.0f, CGameOidProp::GetTransmogrifyDespawnTime());
    EXPECT_EQ(Look(kFemaleLook), CGameOidAIHuman::spZombieAnimObjects[1]);
}

TEST_F(ParamBlockWorldTest, TheTransmogrifyTuningReachesThePropsAtLink)
{
    constexpr uint64_t kLoop = 0x710000040ull;
    // The stand-in sound dies with the test: later props must not find it.
    struct SPropStatics
    {
        // The initialisers take the current statics when the object is created, and the destructor
        // puts them back on any exit from the test, including a failed ASSERT.
        CSoundArchetype* mpSound = CGameOidProp::GetTransmogrifyLoopingSound();
        float mfDespawn = CGameOidProp::GetTransmogrifyDespawnTime();
        ~SPropStatics()
        {
            CGameOidProp::SetTransmogrifyLoopingSound(mpSound);
            CGameOidProp::SetTransmogrifyDespawnTime(mfDespawn);
        }
    } saved;
    // Marker values that differ from what the block will push, so the checks before and after the
    // link can tell a hand-over from a leftover.
    CGameOidProp::SetTransmogrifyLoopingSound(nullptr);
    CGameOidProp::SetTransmogrifyDespawnTime(-1.0f);
    // A sound archetype as the reference takes it; without a bank it stays unread.
    CSoundSingleArchetype loop;
    // Registered by hand rather than read from a record; the block's reference finds it through
    // the id alone.
    Qorv::UidRegistry::Register(kLoop, &loop);
    PropertyListBuilder list = Valid(1.0f, 2.0f);
    list.Instance("Transmogrify Looping Sound", kLoop).Float("Transmogrify Despawn Time", 2.5f);
    ASSERT_NE(nullptr, Read(0x710000041ull, list));
    // Read, not yet handed over.
    EXPECT_EQ(nullptr, CGameOidProp::GetTransmogrifyLoopingSound());
    EXPECT_EQ(-1.0f, CGameOidProp::GetTransmogrifyDespawnTime());
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(Look(kLoop), CGameOidProp::GetTransmogrifyLoopingSound());
    EXPECT_EQ(2.5f, CGameOidProp::GetTransmogrifyDespawnTime());

    // A later block keeps omitted values: this one clears the sound for the blocks after the test.
    PropertyListBuilder clear = Valid(1.0f, 2.0f);
    clear.Instance("Transmogrify Looping Sound", 0);
    ASSERT_NE(nullptr, Read(0x710000042ull, clear));
    QorvTest::LinkAndInitPlacedObjects();
    // Here a reference of 0 arrives as null, unlike the female anim object, which falls back to
    // the male one.
    EXPECT_EQ(nullptr, CGameOidProp::GetTransmogrifyLoopingSound());
}
