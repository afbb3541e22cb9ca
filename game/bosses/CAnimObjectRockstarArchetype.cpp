/*
 * Shares one static animation table among all living rock-star archetypes. Property rows write the
 * table, constructors link each archetype into a list headed by spFirstRockstarArch, and every
 * successful post step walks that list to hand the table to the archetypes already loaded. The
 * constructor does not empty the table, so a slot that a later record does not write keeps the
 * earlier animation. Destructors unlink, and the last one out clears the table.
 */
#include "game/bosses/CAnimObjectRockstarArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectRockstarArchetype, CAnimObjectAIArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectRockstarArchetype)

Qorv::Animation* CAnimObjectRockstarArchetype::spRockstarAnims[CAnimObjectRockstarArchetype::kRockstarAnimSlots] = {};
// Head of the list of living archetypes, newest first. The list owns nothing; each archetype
// removes itself when it is destroyed.
CAnimObjectRockstarArchetype* CAnimObjectRockstarArchetype::spFirstRockstarArch = nullptr;

namespace {

constexpr int kRockstarStateAnim = -1;
constexpr int kRockstarOverlayAnim = 1;

struct SRockstarAnimSlot
{
    const char* mpLabel;
    const char* mpRefName;
    int miKind;
};

// In the stream's row order.
const SRockstarAnimSlot kRockstarAnimTable[CAnimObjectRockstarArchetype::kRockstarAnimSlots] = {
    {"Guitar Take Out Anim", "guitartakeout", kRockstarStateAnim},
    {"Guitar Put Away Anim", "guitarputaway", kRockstarStateAnim},
    {"Bash Anim", "bash", kRockstarStateAnim},
    {"Bash 2 Anim", "bash2", kRockstarStateAnim},
    {"Gaze Looping Anim", "gaze", kRockstarStateAnim},
    {"Regen Looping Anim", "regen", kRockstarStateAnim},
    {"Regen Ending Anim", "regen2", kRockstarStateAnim},
    {"Guitar Attack Anim", "guitarattack", kRockstarStateAnim},
    {"Final Guitar Attack Anim", "guitarattack2", kRockstarStateAnim},
    {"Rockback Partial", "rockback_partial", kRockstarOverlayAnim},
};

} // namespace

void CAnimObjectRockstarArchetype::InitPropertyList()
{
    // Slot order is already the stream's row order here, so no separate order table is needed.
    for (unsigned int slot = 0; slot < kRockstarAnimSlots; ++slot)
        sPropertyList.AddNewAssetPropertyAt(kRockstarAnimTable[slot].mpLabel, &spRockstarAnims[slot], "ANIM");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectRockstarArchetype", "a property type is not registered or a name repeats; "
                                                           "not all properties are read");
}

CAnimObjectRockstarArchetype::CAnimObjectRockstarArchetype() : CAnimObjectAIArchetype(kRockstarAnimSlots)
{
    // Linked from construction on, but with mbLoaded still false, so another archetype's post step
    // passes over it until its own has run.
    mpNextRockstarArch = spFirstRockstarArch;
    spFirstRockstarArch = this;
}

CAnimObjectRockstarArchetype::~CAnimObjectRockstarArchetype()
{
    // link is the address of the pointer that leads to the current entry, either the head or a
    // predecessor's next, so removing the first entry needs no special case. With the list C, B, A
    // and B going, link stops at C's next pointer, which then receives A.
    for (CAnimObjectRockstarArchetype** link = &spFirstRockstarArch; *link; link = &(*link)->mpNextRockstarArch)
    {
        if (*link == this)
        {
            *link = mpNextRockstarArch;
            break;
        }
    }
    // While another archetype is alive the table must stay, because the next post step hands it
    // out again.
    if (!spFirstRockstarArch)
        ClearSharedAnims();
}

void CAnimObjectRockstarArchetype::ClearSharedAnims()
{
    for (Qorv::Animation*& anim : spRockstarAnims)
        anim = nullptr;
}

const char* CAnimObjectRockstarArchetype::GetRockstarSlotLabel(unsigned int slot)
{
    return slot < kRockstarAnimSlots ? kRockstarAnimTable[slot].mpLabel : nullptr;
}

const char* CAnimObjectRockstarArchetype::GetRockstarSlotRefName(unsigned int slot)
{
    return slot < kRockstarAnimSlots ? kRockstarAnimTable[slot].mpRefName : nullptr;
}

int CAnimObjectRockstarArchetype::GetRockstarSlotKind(unsigned int slot)
{
    return slot < kRockstarAnimSlots ? kRockstarAnimTable[slot].miKind : 0;
}

void CAnimObjectRockstarArchetype::_takeSharedAnims()
{
    for (unsigned int slot = 0; slot < kRockstarAnimSlots; ++slot)
    {
        // This runs again on the same archetype whenever a later one loads, so a name may be set
        // repeatedly, each time with the slot's current animation. An empty slot leaves the name
        // untouched.
        if (spRockstarAnims[slot])
            SetReferenceAnim(kRockstarAnimTable[slot].mpRefName, spRockstarAnims[slot],
                             kRockstarAnimTable[slot].miKind);
    }
}

uint32_t CAnimObjectRockstarArchetype::_onPostStuff()
{
    const uint32_t result = CAnimObjectAIArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // Set before the walk, or this archetype would pass over itself, and after the base has
    // succeeded, so one that failed is never given the table.
    mbLoaded = true;
    // If A is loaded while B is only constructed, A's post step reaches A alone. B's later step
    // reaches both, and A then also gets the animations B's record wrote.
    for (CAnimObjectRockstarArchetype* arch = spFirstRockstarArch; arch; arch = arch->mpNextRockstarArch)
    {
        if (arch->mbLoaded)
            arch->_takeSharedAnims();
    }
    return 0;
}
