/*
 * Reads the animations of an AI human from level data and registers them under the names that its
 * states ask for. The animation properties write to the static table spAnims, not to the object,
 * and _onPostStuff moves them into the archetype and empties the table. One record must therefore
 * be read and consumed before the next is read, or their animations would mix. The interactable
 * types are stored in each object instead, and the lookups turn a type into a reference name by
 * its position in those arrays.
 */
#include "game/ai/CAnimObjectAIArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectAIArchetype, CAnimObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectAIArchetype)

Qorv::Animation* CAnimObjectAIArchetype::spAnims[kAnimSlots] = {};
bool CAnimObjectAIArchetype::sbEnableRagDoll = false;

namespace {

// Passed on with each animation when it is registered. Among the table's slots only
// "pk_target_partial" and "DisintegratorReaction" use kSubKind; the external kind is kept for the
// rag doll.
constexpr int kStateKind = -1;
constexpr int kSubKind = 1;
constexpr int kExternalKind = -3;
// The slot numbers follow the order of kAISlots: 0 to 51 are single animations, 52 to 61 the
// interactions, 62 to 66 their transitions, and 67 has no property. Inserting a row means moving
// these constants too.
constexpr unsigned int kInteractFirst = 52;
constexpr unsigned int kTransitionFirst = kInteractFirst + CAnimObjectAIArchetype::kInteractionTypes;
constexpr unsigned int kDeathSlot = 15;
constexpr unsigned int kDeath2Slot = 16;

struct SAISlot
{
    const char* mpLabel; // null: no property fills the slot
    const char* mpRefName;
    int miKind;
};

// The index of a row is its slot in spAnims, so the order matters. The label is the property name
// in level data and the second string the name the animation is registered under; the two can
// differ, as with "Death 1 Anim" and "death". Changing a label detaches existing data, while
// changing a reference name breaks the states that ask for it.
const SAISlot kAISlots[CAnimObjectAIArchetype::kAnimSlots] = {
    {"Idle Anim", "idle", kStateKind},
    {"Run Anim", "run", kStateKind},
    {"Walk Anim", "walk", kStateKind},
    {"Swim Anim", "swim", kStateKind},
    {"Crawl Anim", "crawl", kStateKind},
    {"Jump Anim", "jump", kStateKind},
    {"Idle Bodysnatched Anim", "idle_bodysnatched", kStateKind},
    {"Run Bodysnatched Anim", "run_bodysnatched", kStateKind},
    {"Walk Bodysnatched Anim", "walk_bodysnatched", kStateKind},
    {"Backup Bodysnatched Anim", "backup_bodysnatched", kStateKind},
    {"Thrown Anim", "thrown", kStateKind},
    {"PK Slam Anim", "pkslam", kStateKind},
    {"PK Hover Alert Anim", "pkhoveralert", kStateKind},
    {"PK Hover Stunned Anim", "pkhoverstunned", kStateKind},
    {"Being Zapped Anim", "beingzapped", kStateKind},
    {"Death 1 Anim", "death", kStateKind},
    {"Death 2 Anim", "death2", kStateKind},
    {"Run Fear Anim", "runfear", kStateKind},
    {"Run Fear 2 Anim", "runfear2", kStateKind},
    {"Crouch Fear Anim", "crouchfear", kStateKind},
    {"Idle Ambient 1 Anim", "idleambient1", kStateKind},
    {"Idle Ambient 2 Anim", "idleambient2", kStateKind},
    {"Stunned Anim", "stunned", kStateKind},
    {"Deepprobe Run Anim", "deepproberun", kStateKind},
    {"Knockback Fall Anim", "knockbackfall", kStateKind},
    {"Knockback Get Up Anim", "knockbackgetup", kStateKind},
    {"PK Partial Anim", "pk_target_partial", kSubKind},
    {"Melee Anim", "Melee", kStateKind},
    {"Melee Idle Anim", "MeleeIdle", kStateKind},
    {"Fire Aim Anim", "FireAim", kStateKind},
    {"Fire Anim", "Fire", kStateKind},
    {"Dodge Left Anim", "DodgeLeft", kStateKind},
    {"Dodge Right Anim", "DodgeRight", kStateKind},
    {"Back Up Anim", "Backup", kStateKind},
    {"Surprise Anim", "Surprise", kStateKind},
    {"Surprise Anim2", "Surprise2", kStateKind},
    {"Surprise Anim3", "Surprise3", kStateKind},
    {"Deep Probe Reaction Anim", "DeepProbeReaction", kStateKind},
    {"Disintegrator Reaction SubAnim", "DisintegratorReaction", kSubKind},
    {"Stun Recover Anim", "StunRecover", kStateKind},
    {"Thrown Recover Anim", "ThrownRecover", kStateKind},
    {"Investigate Walk", "InvestigateWalk", kStateKind},
    {"Investigate Walk 2", "InvestigateWalk2", kStateKind},
    {"Investigate Walk 3", "InvestigateWalk3", kStateKind},
    {"Distraction", "Distraction", kStateKind},
    {"Distracted", "Distracted", kStateKind},
    {"Cower Lookaround", "CowerLookaround", kStateKind},
    {"Special Animation", "SpecialAnim", kStateKind},
    {"Taunt", "Taunt", kStateKind},
    {"Taunt 2", "Taunt2", kStateKind},
    {"Talk 1", "Talk1", kStateKind},
    {"Talk 2", "Talk2", kStateKind},
    {"Interact1", "Interact1", kStateKind},
    {"Interact2", "Interact2", kStateKind},
    {"Interact3", "Interact3", kStateKind},
    {"Interact4", "Interact4", kStateKind},
    {"Interact5", "Interact5", kStateKind},
    {"Interact6", "Interact6", kStateKind},
    {"Interact7", "Interact7", kStateKind},
    {"Interact8", "Interact8", kStateKind},
    {"Interact9", "Interact9", kStateKind},
    {"Interact10", "Interact10", kStateKind},
    {"Interact Transition", "InteractTransition1", kStateKind},
    {"Interact Transition 2", "InteractTransition2", kStateKind},
    {"Interact Transition 3", "InteractTransition3", kStateKind},
    {"Interact Transition 4", "InteractTransition4", kStateKind},
    {"Interact Transition 5", "InteractTransition5", kStateKind},
    {nullptr, "", kStateKind},
};

// Paired by index with maiInteractableTypes and with the ten interaction slots: label i names the
// type that is played with slot 52 + i.
const char* const kInteractTypeLabels[CAnimObjectAIArchetype::kInteractionTypes] = {
    "Interactable Type 1", "Interactable Type 2", "Interactable Type 3", "Interactable Type 4", "Interactable Type 5",
    "Interactable Type 6", "Interactable Type 7", "Interactable Type 8", "Interactable Type 9", "Interactable Type 10",
};
const char* const kTransitionTypeLabels[CAnimObjectAIArchetype::kTransitionTypes] = {
    "Interactable Transition Type",   "Interactable Transition 2 Type", "Interactable Transition 3 Type",
    "Interactable Transition 4 Type", "Interactable Transition 5 Type",
};

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Two kinds of target are mixed here. Animations and the rag-doll flag are bound to the address of
// a static, so objects of the class share them; the types are bound to an offset within the
// object, so each archetype keeps its own.
void CAnimObjectAIArchetype::InitPropertyList()
{
    using Qorv::Game::AssetProperty;
    Qorv::PropertyList& l = sPropertyList;
    for (unsigned int slot = 0; slot < kInteractFirst; ++slot)
        l.AddNewAssetPropertyAt(kAISlots[slot].mpLabel, &spAnims[slot], "ANIM");
    for (unsigned int i = 0; i < kInteractionTypes; ++i)
    {
        l.AddNewAssetPropertyAt(kAISlots[kInteractFirst + i].mpLabel, &spAnims[kInteractFirst + i], "ANIM");
        // The offset is that of one array element: "Interactable Type 3" has i = 2 and lies 8
        // bytes past the start of the array.
        l.AddNewProperty(
            Qorv::IntProperty::kTypeId, kInteractTypeLabels[i],
            static_cast<unsigned int>(offsetof(CAnimObjectAIArchetype, maiInteractableTypes) + i * sizeof(int32_t)));
    }
    for (unsigned int i = 0; i < kTransitionTypes; ++i)
    {
        l.AddNewAssetPropertyAt(kAISlots[kTransitionFirst + i].mpLabel, &spAnims[kTransitionFirst + i], "ANIM");
        l.AddNewProperty(
            Qorv::IntProperty::kTypeId, kTransitionTypeLabels[i],
            static_cast<unsigned int>(offsetof(CAnimObjectAIArchetype, maiTransitionTypes) + i * sizeof(int32_t)));
    }
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Enable Rag Doll", &sbEnableRagDoll);
    // Checked once at the end, so a single property that could not be added is reported without
    // stopping the others.
    if (!l.AllAdded())
        Qorv::Log::Warning("CAnimObjectAIArchetype", "a property type is not registered or a name repeats; not all "
                                                     "properties are read");
}
#pragma GCC diagnostic pop

// Sizes the base class for the 68 human slots plus the caller's own: a derived archetype with 4
// animations more asks for room for 72.
CAnimObjectAIArchetype::CAnimObjectAIArchetype(unsigned int extraAnims) : CAnimObjectArchetype(kAnimSlots + extraAnims)
{}

CAnimObjectAIArchetype::~CAnimObjectAIArchetype() = default;

// Also clears the rag-doll flag, which _onPostStuff leaves as it is.
void CAnimObjectAIArchetype::ResetScratch()
{
    for (Qorv::Animation*& anim : spAnims)
        anim = nullptr;
    sbEnableRagDoll = false;
}

const char* CAnimObjectAIArchetype::GetSlotLabel(unsigned int slot)
{
    return slot < kAnimSlots ? kAISlots[slot].mpLabel : nullptr;
}

// Slot 67 gives an empty string here, not null; null is returned only for a slot outside the
// table. GetSlotLabel returns null for both.
const char* CAnimObjectAIArchetype::GetSlotRefName(unsigned int slot)
{
    return slot < kAnimSlots ? kAISlots[slot].mpRefName : nullptr;
}

bool CAnimObjectAIArchetype::CanInteractWithType(int type) const
{
    for (int32_t listed : maiInteractableTypes)
    {
        if (listed == type)
            return true;
    }
    return false;
}

// The position in the list picks the name, not the value of the type: if the third entry holds
// type 7, asking for 7 gives "Interact3". A type listed twice uses its first position.
const char* CAnimObjectAIArchetype::GetAnimationNameForType(int type) const
{
    for (unsigned int i = 0; i < kInteractionTypes; ++i)
    {
        if (maiInteractableTypes[i] == type)
            return kAISlots[kInteractFirst + i].mpRefName;
    }
    return nullptr;
}

// Searches its own list of five, separate from the interaction types, so a type can have an
// interaction animation and no transition.
const char* CAnimObjectAIArchetype::GetTransitionAnimationNameForType(int type) const
{
    for (unsigned int i = 0; i < kTransitionTypes; ++i)
    {
        if (maiTransitionTypes[i] == type)
            return kAISlots[kTransitionFirst + i].mpRefName;
    }
    return nullptr;
}

uint32_t CAnimObjectAIArchetype::_onPostStuff()
{
    const uint32_t result = CAnimObjectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    for (unsigned int slot = 0; slot < kAnimSlots; ++slot)
    {
        // "death2" goes in before "death".
        unsigned int from = slot;
        // Slots 15 and 16 trade places: the pass for 15 registers "death2" and the pass for 16
        // registers "death". Other slots register themselves, so each slot is still handled once.
        if (slot == kDeathSlot)
            from = kDeath2Slot;
        else if (slot == kDeath2Slot)
            from = kDeathSlot;
        // A slot that the record left out is null and registers nothing, so no entry stands under
        // its name.
        if (spAnims[from])
            AddReferenceAnim(kAISlots[from].mpRefName, spAnims[from], kAISlots[from].miKind);
    }
    if (sbEnableRagDoll)
    {
        // No animation is passed, only the name and the external kind. The member flag records the
        // choice for this archetype, so IsRagDollEnabled does not change when the static flag
        // does.
        AddReferenceAnimExternal("RagDoll", nullptr, kExternalKind);
        mbRagDollEnabled = true;
    }
    // Consumed: the next archetype's record starts from an empty table. The
    // rag-doll flag stays class-wide.
    for (Qorv::Animation*& anim : spAnims)
        anim = nullptr;
    return 0;
}
