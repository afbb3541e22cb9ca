// The boss mech's animation archetype read from level records: its 32 rows in
// stream order, the names and kinds they register under, and the class-wide
// table two archetypes of one level share.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/AssetManager.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAdditiveAnimList.h"
#include "game/bosses/CAnimObjectMechArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/human/AnimArchetypeTestSupport.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Animation ids count up from this one, so kMechAnimFirstId + i in a record names the animation
// that Anim(i) returns.
constexpr uint64_t kMechAnimFirstId = 0x7B1000000001ull;

// Reads mech archetypes from records built in memory and checks what they register. The shared
// table is static and outlives an archetype, so it is emptied on both sides of each test.
class AnimObjectMechArchetypeTest : public QorvTest::AnimArchetypeTest
{
protected:
    AnimObjectMechArchetypeTest() : AnimArchetypeTest(kMechAnimFirstId) {}
    void SetUp() override
    {
        AnimArchetypeTest::SetUp();
        // Without this, a slot filled earlier in the same process could still answer
        // GetSharedAnim.
        CAnimObjectMechArchetype::ClearSharedAnims();
    }
    void TearDown() override
    {
        // Emptied before the base tears down, so the static table keeps no pointer to an animation
        // of this fixture once the fixture is gone.
        CAnimObjectMechArchetype::ClearSharedAnims();
        AnimArchetypeTest::TearDown();
    }
    // Builds a record with one property list per class level, the human rows under the AI
    // archetype and the mech rows under the mech's own class. A test that passes no human rows
    // gets an empty list there, so its names start with the mech's.
    CAnimObjectMechArchetype* Read(uint64_t id, const PropertyListBuilder& mech,
                                   const PropertyListBuilder& human = PropertyListBuilder())
    {
        SObjectRecord record{id, "CAnimObjectMechArchetype", "BossMechAnims", {}};
        record.List("CAnimObjectAIArchetype", human);
        record.List("CAnimObjectMechArchetype", mech);
        return QorvTest::ReadObjectRecordAs<CAnimObjectMechArchetype>(record);
    }
    // The fixture keeps ownership; the pointer serves only for identity checks against what was
    // registered.
    Qorv::Animation* Anim(unsigned int i) const { return mAnims[i].get(); }
    // The animation registered at an index of the archetype's list.
    static const void* Registered(const CAnimObjectArchetype& archetype, unsigned int index)
    {
        // A missing list or entry gives null, so a comparison with an expected animation fails
        // instead of crashing the test run.
        const CAdditiveAnimList::SEntry* entry = archetype.GetList() ? archetype.GetList()->GetEntry(index) : nullptr;
        return entry ? entry->mpData : nullptr;
    }
};

// The rows come in the stream's order, which is not the slots' order.
TEST_F(AnimObjectMechArchetypeTest, TheRowsFollowTheStreamOrder)
{
    const std::vector<QorvTest::Label> labels = QorvTest::ListedLabels(CAnimObjectMechArchetype::sPropertyList);
    // Fatal on a mismatch, because the checks below index up to row 31.
    ASSERT_EQ(32u, labels.size());
    EXPECT_EQ(QorvTest::Label("Sprint Anim", QorvTest::PropertyType::kAsset), labels[0]);
    EXPECT_EQ(QorvTest::Label("Stomp Anim", QorvTest::PropertyType::kAsset), labels[3]);
    EXPECT_EQ(QorvTest::Label("Eye Beam EnterTurret Anim", QorvTest::PropertyType::kAsset), labels[9]);
    EXPECT_EQ(QorvTest::Label("KnockDown- Front", QorvTest::PropertyType::kAsset), labels[14]);
    EXPECT_EQ(QorvTest::Label("Landing Pad Stomp", QorvTest::PropertyType::kAsset), labels[31]);
    // From here the numbers are slots, not stream rows. Sprint, for example, is row 0 of the
    // stream, yet the next test finds it registered after the other mech animations.
    EXPECT_STREQ("rock_hold", CAnimObjectMechArchetype::GetMechSlotRefName(18));
    EXPECT_EQ(1, CAnimObjectMechArchetype::GetMechSlotKind(18));
    EXPECT_EQ(1, CAnimObjectMechArchetype::GetMechSlotKind(30));
    EXPECT_EQ(-1, CAnimObjectMechArchetype::GetMechSlotKind(31));
    // Slots count from 0, so 32 is one past the last and has no label.
    EXPECT_EQ(nullptr, CAnimObjectMechArchetype::GetMechSlotLabel(32));
}

// Filled slots register after the human's animations, in slot order, the
// overlays as kind 1; an empty slot registers nothing under its name.
TEST_F(AnimObjectMechArchetypeTest, FilledSlotsRegisterInSlotOrderAfterTheHumanAnimations)
{
    // Sprint and Idle name the same animation id on purpose: one animation can be registered under
    // two names.
    CAnimObjectMechArchetype* archetype = Read(0x7B1000000101ull,
                                               PropertyListBuilder()
                                                   .Asset("Sprint Anim", kMechAnimFirstId)
                                                   .Asset("Stomp Anim", kMechAnimFirstId + 1)
                                                   .Asset("Rock Throw- Hold", kMechAnimFirstId + 2)
                                                   .Asset("Eye Beam Shoot Anim", kMechAnimFirstId + 3),
                                               PropertyListBuilder().Asset("Idle Anim", kMechAnimFirstId));
    ASSERT_NE(nullptr, archetype);
    // One human animation and four mech ones. Sprint is first in the record but last here, which
    // tells slot order from stream order.
    const std::vector<std::string> expected = {"idle", "stomp", "rock_hold", "eyebeam_fire", "sprint"};
    EXPECT_EQ(expected, Names(*archetype));
    // Kinds run parallel to the names above: stomp and sprint at 1 and 4 are plain (-1), rock_hold
    // and eyebeam_fire at 2 and 3 are overlays (1).
    EXPECT_EQ(-1, archetype->GetKinds()[1]);
    EXPECT_EQ(1, archetype->GetKinds()[2]);
    EXPECT_EQ(1, archetype->GetKinds()[3]);
    EXPECT_EQ(-1, archetype->GetKinds()[4]);
    // Room is made for every slot of both classes, although only five are filled here.
    EXPECT_GE(archetype->GetCapacity(),
              static_cast<int>(CAnimObjectAIArchetype::kAnimSlots + CAnimObjectMechArchetype::kMechAnimSlots));
    EXPECT_TRUE(archetype->GetAs(&CAnimObjectAIArchetype::s_ClassInfo)) << "a verified cast to the AI archetype";
}

// Two archetypes of one level each register their own; the shared table ends
// with the second's, none of the first's left in it.
TEST_F(AnimObjectMechArchetypeTest, TwoArchetypesEachRegisterTheirOwnAndTheTableEndsWithTheSecond)
{
    CAnimObjectMechArchetype* first =
        Read(0x7B1000000102ull,
             PropertyListBuilder().Asset("Kick Anim", kMechAnimFirstId).Asset("Jump Begin", kMechAnimFirstId + 1));
    ASSERT_NE(nullptr, first);
    // Checked before the second read, which puts its own kick into slot 3.
    EXPECT_EQ(Anim(0), CAnimObjectMechArchetype::GetSharedAnim(3));
    CAnimObjectMechArchetype* second =
        Read(0x7B1000000103ull, PropertyListBuilder().Asset("Kick Anim", kMechAnimFirstId + 2));
    ASSERT_NE(nullptr, second);
    // The first archetype is checked again after the second read, to show that its list does not
    // depend on the shared table.
    EXPECT_EQ((std::vector<std::string>{"kick", "jump_begin"}), Names(*first));
    EXPECT_EQ((std::vector<std::string>{"kick"}), Names(*second));
    EXPECT_EQ(Anim(0), Registered(*first, 0));
    EXPECT_EQ(Anim(2), Registered(*second, 0));
    EXPECT_EQ(Anim(2), CAnimObjectMechArchetype::GetSharedAnim(3));
    // The second record has no Jump Begin, so slot 22 must be empty: a read replaces the whole
    // table and does not merge into it.
    EXPECT_EQ(nullptr, CAnimObjectMechArchetype::GetSharedAnim(22)) << "the first's jump is not the second's";
}

} // namespace
