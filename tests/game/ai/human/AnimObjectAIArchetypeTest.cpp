// The AI animation archetype read from level records: its labels, the
// reference names and kinds they register under ("death2" before "death"),
// the rag-doll entry, the interactable-type lookups, and that a record's
// omitted or misspelt labels leave their names empty.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/AssetManager.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/human/AnimArchetypeTestSupport.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint64_t kAIAnimFirstId = 0x7A1000000001ull;

class AnimObjectAIArchetypeTest : public QorvTest::AnimArchetypeTest
{
protected:
    AnimObjectAIArchetypeTest() : AnimArchetypeTest(kAIAnimFirstId) {}
    CAnimObjectAIArchetype* Read(uint64_t id, const PropertyListBuilder& list)
    {
        SObjectRecord record{id, "CAnimObjectAIArchetype", "HumanAnims", {}};
        record.List("CAnimObjectAIArchetype", list);
        return QorvTest::ReadObjectRecordAs<CAnimObjectAIArchetype>(record);
    }
};

// Each label fills its reference name, in table order with "death2" before
// "death"; sub-animations register with kind 1; "Enable Rag Doll" adds
// "RagDoll" (kind -3). A misspelt label fills nothing.
TEST_F(AnimObjectAIArchetypeTest, LabelsRegisterTheirNamesInOrderWithDeath2First)
{
    CAnimObjectAIArchetype* archetype = Read(0x7A1000000101ull, PropertyListBuilder()
                                                                    .Asset("Idle Anim", kAIAnimFirstId)
                                                                    .Asset("Death 1 Anim", kAIAnimFirstId + 1)
                                                                    .Asset("Death 2 Anim", kAIAnimFirstId + 2)
                                                                    .Asset("PK Partial Anim", kAIAnimFirstId + 3)
                                                                    .Asset("Surprise Anim 2", kAIAnimFirstId + 3)
                                                                    .Asset("Interact Transition", kAIAnimFirstId)
                                                                    .Bool("Enable Rag Doll", 1));
    ASSERT_NE(nullptr, archetype);
    const std::vector<std::string> expected = {"idle",   "death2", "death", "pk_target_partial", "InteractTransition1",
                                               "RagDoll"};
    EXPECT_EQ(expected, Names(*archetype));
    EXPECT_TRUE(archetype->IsStateAnim(1));
    EXPECT_EQ(1, archetype->GetKinds()[3]);
    EXPECT_EQ(-3, archetype->GetKinds()[5]);
    EXPECT_TRUE(archetype->IsRagDollEnabled());
    EXPECT_GE(archetype->GetCapacity(), static_cast<int>(CAnimObjectAIArchetype::kAnimSlots));

    // A record that omits a label registers nothing under its name; the
    // rag-doll flag is class-wide and stays.
    CAnimObjectAIArchetype* next = Read(0x7A1000000102ull, PropertyListBuilder().Asset("Run Anim", kAIAnimFirstId));
    ASSERT_NE(nullptr, next);
    const std::vector<std::string> nextNames = {"run", "RagDoll"};
    EXPECT_EQ(nextNames, Names(*next));
}

// The table's labels are byte-exact: 68 slots, one that no property fills.
TEST_F(AnimObjectAIArchetypeTest, TheSlotTableHoldsSixtyEightSlots)
{
    unsigned int labelled = 0;
    for (unsigned int slot = 0; slot < CAnimObjectAIArchetype::kAnimSlots; ++slot)
        labelled += CAnimObjectAIArchetype::GetSlotLabel(slot) ? 1u : 0u;
    EXPECT_EQ(67u, labelled);
    EXPECT_STREQ("Surprise Anim2", CAnimObjectAIArchetype::GetSlotLabel(35));
    EXPECT_STREQ("Disintegrator Reaction SubAnim", CAnimObjectAIArchetype::GetSlotLabel(38));
    EXPECT_STREQ("Interact Transition", CAnimObjectAIArchetype::GetSlotLabel(62));
    EXPECT_STREQ("InteractTransition1", CAnimObjectAIArchetype::GetSlotRefName(62));
    EXPECT_EQ(nullptr, CAnimObjectAIArchetype::GetSlotLabel(68));
}

// The interactable types map to their animation by first position; unlisted
// types match nothing.
TEST_F(AnimObjectAIArchetypeTest, InteractableTypesMapToTheirFirstPosition)
{
    CAnimObjectAIArchetype* archetype = Read(0x7A1000000103ull, PropertyListBuilder()
                                                                    .Int("Interactable Type 1", 4)
                                                                    .Int("Interactable Type 3", 7)
                                                                    .Int("Interactable Type 5", 4)
                                                                    .Int("Interactable Transition 2 Type", 7)
                                                                    .Int("Interactable Transition 4 Type", 7));
    ASSERT_NE(nullptr, archetype);
    EXPECT_TRUE(archetype->CanInteractWithType(4));
    EXPECT_TRUE(archetype->CanInteractWithType(7));
    EXPECT_FALSE(archetype->CanInteractWithType(0));
    EXPECT_STREQ("Interact1", archetype->GetAnimationNameForType(4));
    EXPECT_STREQ("Interact3", archetype->GetAnimationNameForType(7));
    EXPECT_EQ(nullptr, archetype->GetAnimationNameForType(2));
    EXPECT_STREQ("InteractTransition2", archetype->GetTransitionAnimationNameForType(7));
    EXPECT_EQ(nullptr, archetype->GetTransitionAnimationNameForType(4));
}

} // namespace
