// The mech's animation archetype read from level records: its 36 rows in slot
// order with slot 9 left without one, and the reference names its filled
// slots register under after loading, the upper-body partials as overlays.
#include <string>
#include <vector>

#include "framework/anim/CAdditiveAnimList.h"
#include "game/vehicles/CAnimObjectGorboArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/human/AnimArchetypeTestSupport.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Checks the mech's animation archetype from two sides: the property rows it declares, and what it
// registers once a record has been read. The fixture hands its first id to the shared archetype
// test, and records then name animations as that id plus an index into mAnims. The second test
// goes from a record through Read to the archetype, then compares its names, kinds and animations
// by registered index and by slot. Those two numberings differ, since empty slots take no
// registered index.
constexpr uint64_t kGorboAnimFirstId = 0x7B2000000001ull;

class AnimObjectGorboArchetypeTest : public QorvTest::AnimArchetypeTest
{
protected:
    AnimObjectGorboArchetypeTest() : AnimArchetypeTest(kGorboAnimFirstId) {}
    CAnimObjectGorboArchetype* Read(uint64_t id, const PropertyListBuilder& anims)
    {
        SObjectRecord record{id, "CAnimObjectGorboArchetype", "GorboArch", {}};
        record.List("CAnimObjectGorboArchetype", anims);
        return QorvTest::ReadObjectRecordAs<CAnimObjectGorboArchetype>(record);
    }
    // Takes an index among the filled slots, not a slot number. Null stands for a missing list, a
    // missing entry or an entry without data, and the result is only good for comparing addresses.
    static const void* Registered(const CAnimObjectArchetype& archetype, unsigned int index)
    {
        const CAdditiveAnimList::SEntry* entry = archetype.GetList() ? archetype.GetList()->GetEntry(index) : nullptr;
        return entry ? entry->mpData : nullptr;
    }
};

TEST_F(AnimObjectGorboArchetypeTest, ItsThirtySixRowsAreAnimationsInSlotOrder)
{
    // Up to "Death Anim" a row's position is its slot, 0 to 8. "Spew Anim" is row 9 but slot 10,
    // so the rows from there on sit one slot later.
    const char* const labels[] = {"Initial Idle Anim",
                                  "Idle Anim",
                                  "Deactivated Idle Anim",
                                  "Ambient Idle 1 Anim",
                                  "Ambient Idle 2 Anim",
                                  "Run Anim",
                                  "Walk Anim",
                                  "Jump Anim",
                                  "Death Anim",
                                  "Spew Anim",
                                  "Upgraded Spew Anim",
                                  "Windbreaker Anim",
                                  "Head Butt Ready Anim",
                                  "Head Butt Charge Anim",
                                  "Head Butt Knockback Anim",
                                  "Head Butt Success Anim",
                                  "Heat Beam Pose Loop",
                                  "Grab Partial Anim",
                                  "Missed Grab Partial Anim",
                                  "Carry Partial Anim",
                                  "Throw Partial Anim",
                                  "Club Partial Anim",
                                  "Eat Partial Anim",
                                  "Hit Reaction Partial Anim",
                                  "Hit Reaction w Carry Partial Anim",
                                  "Extend Hatch Partial Anim",
                                  "Retract Hatch Partial Anim",
                                  "Summoned- Falling",
                                  "Summoned- Land",
                                  "EMP Hit Reaction",
                                  "KnockDown- Front",
                                  "KnockDown- Front Loop",
                                  "KnockDown- Front Getup",
                                  "KnockDown- Rear",
                                  "KnockDown- Rear Loop",
                                  "KnockDown- Rear Getup"};
    // Comparing whole vectors checks the number of rows, their order and their type at once, so a
    // row added, moved or retyped fails here.
    std::vector<QorvTest::Label> expected;
    for (const char* label : labels)
        expected.emplace_back(label, QorvTest::PropertyType::kAsset);
    EXPECT_EQ(expected, QorvTest::ListedLabels(CAnimObjectGorboArchetype::sPropertyList));
}

// Filled slots register in slot order whatever the stream's order; the
// partials are overlays (kind 1), the rest whole-body states (-1). "Spew
// Anim" fills slot 10: slot 9 has no row and stays empty.
TEST_F(AnimObjectGorboArchetypeTest, FilledSlotsRegisterUnderTheNamesTheMechAsksFor)
{
    // The rows are given in the reverse of slot order, with ids counting up, so registering in
    // stream order would put the grab first. The record's own id lies 0x100 above the first
    // animation id, clear of the four used here.
    CAnimObjectGorboArchetype* archetype = Read(0x7B2000000101ull, PropertyListBuilder()
                                                                       .Asset("Grab Partial Anim", kGorboAnimFirstId)
                                                                       .Asset("Spew Anim", kGorboAnimFirstId + 1)
                                                                       .Asset("Jump Anim", kGorboAnimFirstId + 2)
                                                                       .Asset("Idle Anim", kGorboAnimFirstId + 3));
    ASSERT_NE(nullptr, archetype);
    // The registered names are not the row labels: "Spew Anim" registers as "belch".
    EXPECT_EQ((std::vector<std::string>{"idle", "jump", "belch", "grab_partial"}), Names(*archetype));
    // Kinds run parallel to the names, so the only 1 belongs to "grab_partial", the fourth.
    EXPECT_EQ((std::vector<int>{-1, -1, -1, 1}),
              (std::vector<int>{archetype->GetKinds()[0], archetype->GetKinds()[1], archetype->GetKinds()[2],
                                archetype->GetKinds()[3]}));
    // Index 0 is "idle", whose row came last in the stream with the first id plus 3, hence
    // mAnims[3].
    EXPECT_EQ(mAnims[3].get(), Registered(*archetype, 0));
    // GetSlotAnim takes the slot number: the spew animation is in slot 10 although it is third in
    // the registered list.
    EXPECT_EQ(mAnims[1].get(), archetype->GetSlotAnim(10));
    EXPECT_EQ(nullptr, archetype->GetSlotAnim(9));
    // The count itself is one past the last slot and must give null, not a read beyond the end.
    EXPECT_EQ(nullptr, archetype->GetSlotAnim(CAnimObjectGorboArchetype::kAnimCount));
}

} // namespace
