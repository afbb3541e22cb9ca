/*
 * Collects a level's mission specs into one list per kind. InitPropertyList registers the address
 * of each entry in the shared slot table, the level data fills those entries, and _onLink then
 * checks each one's class, passes it to AddMissionSpec and clears the slot. The slot labels serve
 * both as property names and in the log, so a warning names the slot as the level data does. The
 * constructor gives the sequence to the mission manager before its lists hold anything.
 */
#include "game/missions/CMissionSequence.h"

#include <cstddef>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/missions/CMissionDefinition.h"
#include "game/state/CMissionManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMissionSequence, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMissionSequence)

CMissionSpec* CMissionSequence::sapSlots[kSlots] = {};

namespace {

// Kinds follow each other: slots 0 to 7 are story, 8 to 57 side and 58 to 77 two-player. The
// longest label, such as "Multiplayer Mission 19", takes 23 bytes with its terminator, so 32 is
// enough.
char sacLabels[CMissionSequence::kSlots][32];

// Slot 15 is 8 + 7 and becomes "Side Mission  7"; slot 70 is 8 + 50 + 12 and becomes "Multiplayer
// Mission 12". The exact spacing matters because these strings are registered as property names.
void _buildLabels()
{
    for (unsigned int i = 0; i < CMissionSequence::kMaxStory; ++i)
        std::snprintf(sacLabels[i], sizeof sacLabels[i], "Story Mission %u", i);
    // One-digit side and two-player numbers are padded with a second blank.
    for (unsigned int i = 0; i < CMissionSequence::kMaxSide; ++i)
        std::snprintf(sacLabels[CMissionSequence::kMaxStory + i], 32, "Side Mission %2u", i);
    for (unsigned int i = 0; i < CMissionSequence::kMaxMP; ++i)
        std::snprintf(sacLabels[CMissionSequence::kMaxStory + CMissionSequence::kMaxSide + i], 32,
                      "Multiplayer Mission %2u", i);
}

} // namespace

CMissionSequence::CMissionSequence()
{
    CMissionManager::SetMissionSequence(this);
}

const char* CMissionSequence::GetSlotLabel(unsigned int slot)
{
    if (slot >= kSlots)
        return "";
    // Static storage is zeroed before any initialiser runs, so this works even when a label is
    // wanted during static initialisation. Once built, label 0 starts with 'S', which prevents a
    // second build.
    if (sacLabels[0][0] == '\0')
        _buildLabels();
    return sacLabels[slot];
}

bool CMissionSequence::AddMissionSpec(CMissionSpec* spec)
{
    if (!spec)
        return false;
    // The index is the order of filing, not the slot number: story specs in slots 0 and 3 alone
    // land in mapStory[0] and mapStory[1].
    if (CStoryMissionSpec* story = ObjectReferenceAs<CStoryMissionSpec>(spec))
    {
        // A full list falls through to the shared warning at the end. Eight story slots don't rule
        // that out: a ninth story spec named in a side slot is still filed by its class.
        if (muStoryCount < kMaxStory)
        {
            mapStory[muStoryCount++] = story;
            return true;
        }
    }
    else if (CSideMissionSpec* side = ObjectReferenceAs<CSideMissionSpec>(spec))
    {
        // The limit is 32, not the array's 50: index 31 is the last one given out.
        if (muSideCount >= kMaxSideTracked)
        {
            Qorv::Log::Warning("Missions",
                               "\"%s\": side mission \"%s\" would be index %u; side progress keeps %u, "
                               "so it is not filed",
                               GetName(), spec->GetName(), muSideCount, kMaxSideTracked);
            return false;
        }
        mapSide[muSideCount++] = side;
        return true;
    }
    else if (CMPMissionSpec* mp = ObjectReferenceAs<CMPMissionSpec>(spec))
    {
        if (muMPCount < kMaxMP)
        {
            mapMP[muMPCount++] = mp;
            return true;
        }
    }
    else
    {
        Qorv::Log::Warning("Missions", "\"%s\": \"%s\" is a mission spec of no kind; it is not filed", GetName(),
                           spec->GetName());
        return false;
    }
    Qorv::Log::Warning("Missions", "\"%s\": mission \"%s\" does not fit its kind's list; it is not filed", GetName(),
                       spec->GetName());
    return false;
}

uint32_t CMissionSequence::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    for (unsigned int slot = 0; slot < kSlots; ++slot)
    {
        CMissionSpec* const named = sapSlots[slot];
        // An empty slot passes null on, which AddMissionSpec refuses without logging. An object of
        // another class is logged here by its slot label and then treated the same way.
        CMissionSpec* const spec = ObjectReferenceAs<CMissionSpec>(named);
        if (named && !spec)
            Qorv::Log::Warning("Missions", "\"%s\": \"%s\" is not a mission spec; the slot counts as empty", GetName(),
                               GetSlotLabel(slot));
        AddMissionSpec(spec);
        // The table names this level's objects: a later sequence must not file them.
        sapSlots[slot] = nullptr;
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMissionSequence::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using T = CMissionSequence;
    Qorv::PropertyList& l = sPropertyList;
    for (unsigned int slot = 0; slot < kSlots; ++slot)
    {
        // The table is static, so its entries are registered by address; the fields further down
        // belong to the object and are registered by offset.
        l.AddNewPropertyAt(Qorv::Game::InstanceProperty::kTypeId, GetSlotLabel(slot), &sapSlots[slot]);
        // The linker drops an object of another class.
        Qorv::Game::InstanceProperty::SetObjectClass(l, GetSlotLabel(slot), "CMissionSpec");
    }
    const Field fields[] = {
        {Qorv::kPropertyTypeBool, "Start Story Mission 0 On Entry", offsetof(T, mbStartStoryMission0OnEntry)},
        {Qorv::kPropertyTypeAsset, "Open-World Host Lua Script", offsetof(T, mpOpenWorldHostScript), "LUA"},
        {Qorv::kPropertyTypeAsset, "Open-World Client Lua Script", offsetof(T, mpOpenWorldClientScript), "LUA"},
        Field::Enum("Open-World Starting Avatar Mode", offsetof(T, meOpenWorldStartingAvatarMode),
                    Qorv::PropertyValues::Range(CPlayer::kAvatarModeZeth, CPlayer::kAvatarModeNone)),
    };
    l.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
