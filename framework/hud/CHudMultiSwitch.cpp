/*
 * Maps a state number to a sprite bank index through maiIndices and shows it with
 * CHudSprite::SetIndex. _onEnable applies the starting state, and SetState applies later changes.
 */
#include "framework/hud/CHudMultiSwitch.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CHudMultiSwitch, CHudSprite)
QORV_REGISTER_PROPERTY_LIST(CHudMultiSwitch)

namespace {

const char* const kStateIndexNames[CHudMultiSwitch::kMaxStates] = {
    "Sprite Index 1st State",  "Sprite Index 2nd State",  "Sprite Index 3rd State",  "Sprite Index 4th State",
    "Sprite Index 5th State",  "Sprite Index 6th State",  "Sprite Index 7th State",  "Sprite Index 8th State",
    "Sprite Index 9th State",  "Sprite Index 10th State", "Sprite Index 11th State", "Sprite Index 12th State",
    "Sprite Index 13th State", "Sprite Index 14th State", "Sprite Index 15th State", "Sprite Index 16th State",
};

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudMultiSwitch::InitPropertyList()
{
    using Qorv::IntProperty;
    sPropertyList.AddNewProperty(IntProperty::kTypeId, "Number of States", offsetof(CHudMultiSwitch, miStateCount));
    // The entries are bound one int apart, in the order of kStateIndexNames: "Sprite Index 3rd
    // State" is i = 2 and lands in maiIndices[2].
    for (unsigned i = 0; i < kMaxStates; ++i)
        sPropertyList.AddNewProperty(IntProperty::kTypeId, kStateIndexNames[i],
                                     static_cast<unsigned>(offsetof(CHudMultiSwitch, maiIndices) + i * sizeof(int)));
    sPropertyList.AddNewProperty(IntProperty::kTypeId, "Starting State", offsetof(CHudMultiSwitch, miState));
}
#pragma GCC diagnostic pop

CHudMultiSwitch::CHudMultiSwitch()
{
    // State n shows definition n until the data or SetStateIndex says otherwise.
    for (unsigned i = 0; i < kMaxStates; ++i)
        maiIndices[i] = static_cast<int>(i);
}

void CHudMultiSwitch::_onEnable()
{
    // The base class goes first because it attaches the atom, and SetIndex passes an index on only
    // to an attached atom.
    CHudSprite::_onEnable();
    // The property list writes miState unchecked, and it indexes maiIndices below: -1 or 16 would
    // read outside the array.
    if (miState < 0 || miState >= static_cast<int>(kMaxStates))
    {
        Qorv::Log::Warning("CHudMultiSwitch", "\"%s\": starting state %d is not 0 to 15; using 0", GetName(), miState);
        miState = 0;
    }
    // miState also holds later changes, so a switch that is disabled and enabled again returns in
    // the state it was left in.
    SetIndex(static_cast<unsigned>(maiIndices[miState]));
}

void CHudMultiSwitch::SetState(unsigned state)
{
    if (state >= kMaxStates)
    {
        Qorv::Log::Warning("CHudMultiSwitch", "\"%s\": state %u is not 0 to 15", GetName(), state);
        return;
    }
    // Because of this early return, a SetStateIndex for the current state shows only after a
    // change to another state and back, or at the next enable.
    if (static_cast<int>(state) == miState)
        return;
    miState = static_cast<int>(state);
    SetIndex(static_cast<unsigned>(maiIndices[miState]));
}
