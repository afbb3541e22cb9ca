/*
 * Collects the named animations of a mesh archetype and makes the animated objects that use them.
 * Level loading writes names and animations into the static saSlots, which all archetypes share;
 * _onPostStuff then moves them into this archetype's own entries and empties the slots for the
 * next one. An entry's index joins three parallel tables: the animation in mpList, its kind in
 * mpKinds and an owned copy of its name in mppNames. When those tables can't be allocated,
 * miCapacity is 0 and the other methods treat the archetype as empty.
 */
#include "framework/anim/CAnimObjectArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "framework/anim/CAdditiveAnimList.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

#include <cstring>

QORV_REGISTER_PLACEABLE(CAnimObjectArchetype, CMeshArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectArchetype)
CAnimObjectArchetype::SSlot CAnimObjectArchetype::saSlots[kSlots];

namespace {

// Row i labels saSlots[i], so the twelve state rows must stay ahead of the two sub rows:
// _onPostStuff derives the kind from the slot number alone.
const char* const kSlotLabels[CAnimObjectArchetype::kSlots][2] = {
    {"Refname 0", "Anim 0"},         {"Refname 1", "Anim 1"},         {"Refname 2", "Anim 2"},
    {"Refname 3", "Anim 3"},         {"Refname 4", "Anim 4"},         {"Refname 5", "Anim 5"},
    {"Refname 6", "Anim 6"},         {"Refname 7", "Anim 7"},         {"Refname 8", "Anim 8"},
    {"Refname 9", "Anim 9"},         {"Refname 10", "Anim 10"},       {"Refname 11", "Anim 11"},
    {"Sub Refname 0", "Sub Anim 0"}, {"Sub Refname 1", "Sub Anim 1"},
};

} // namespace

void CAnimObjectArchetype::InitPropertyList()
{
    using Qorv::Game::AssetProperty;
    for (unsigned int slot = 0; slot < kSlots; ++slot)
    {
        sPropertyList.AddNewStringPropertyAt(kSlotLabels[slot][0], saSlots[slot].macName, kNameSize);
        sPropertyList.AddNewAssetPropertyAt(kSlotLabels[slot][1], &saSlots[slot].mpAnim, "ANIM");
    }
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectArchetype", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
}

CAnimObjectArchetype::CAnimObjectArchetype(unsigned int extra) : miCapacity(static_cast<int>(kSlots + extra))
{
    // kSlots is 14, so an extra of 3 gives 17 entries in each table.
    const size_t count = static_cast<size_t>(miCapacity);
    mpList.reset(new CAdditiveAnimList(static_cast<unsigned int>(count)));
    mpKinds = static_cast<int*>(Qorv::Memory::Malloc(sizeof(int) * count, &Qorv::Memory::NewToken, 8));
    mppNames = static_cast<char**>(Qorv::Memory::Malloc(sizeof(char*) * count, &Qorv::Memory::NewToken, 8));
    if (!mpList || !mpKinds || !mppNames)
    {
        // Without its tables the archetype holds no entry.
        miCapacity = 0;
        return;
    }
    std::memset(mpKinds, 0, sizeof(int) * count);
    std::memset(mppNames, 0, sizeof(char*) * count);
}

CAnimObjectArchetype::~CAnimObjectArchetype()
{
    // miCapacity is 0 after a failed construction, which keeps this loop away from a name table
    // that was never cleared.
    for (int i = 0; mppNames && i < miCapacity; ++i)
        Qorv::Memory::Free(mppNames[i]);
    Qorv::Memory::Free(mppNames);
    Qorv::Memory::Free(mpKinds);
}

CVisual* CAnimObjectArchetype::MakeVisual() const
{
    CAnimObject* object = new CAnimObject();
    if (object && object->Init(*this) != 0)
    {
        delete object;
        object = nullptr;
    }
    return object;
}

unsigned int CAnimObjectArchetype::GetCount() const
{
    return miCapacity > 0 ? mpList->GetCount() : 0;
}

void CAnimObjectArchetype::AddReferenceAnim(const char* name, Qorv::Animation* animation, int kind)
{
    if (!name || !animation || miCapacity == 0)
        return;
    _storeEntry(mpList->AddAnim(animation), name, kind);
}

void CAnimObjectArchetype::SetReferenceAnim(const char* name, Qorv::Animation* animation, int kind)
{
    if (!name || !animation || miCapacity == 0)
        return;
    const unsigned int count = mpList->GetCount();
    // When SetAnim refuses a matching entry the search goes on, and without another match the
    // animation is added as a new entry.
    for (unsigned int index = 0; index < count && static_cast<int>(index) < miCapacity; ++index)
    {
        if (mppNames[index] && std::strcmp(mppNames[index], name) == 0 && mpList->SetAnim(index, animation))
        {
            mpKinds[index] = kind;
            return;
        }
    }
    AddReferenceAnim(name, animation, kind);
}

void CAnimObjectArchetype::AddReferenceAnimExternal(const char* name, void* data, int kind)
{
    if (!name || miCapacity == 0)
        return;
    _storeEntry(mpList->AddExternal(data), name, kind);
}

void CAnimObjectArchetype::_storeEntry(unsigned int index, const char* name, int kind)
{
    // An index outside the tables means that the list had no room; the name and kind are then
    // dropped.
    if (index >= mpList->GetCapacity() || index >= static_cast<unsigned int>(miCapacity))
        return;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(Qorv::Memory::Malloc(length + 1, &Qorv::Memory::NewToken, 4));
    if (copy)
        std::memcpy(copy, name, length + 1);
    // The copy may be null when memory runs out; the entry still counts, and GetRefName gives the
    // empty string for it.
    mppNames[index] = copy;
    mpKinds[index] = kind;
}

const char* CAnimObjectArchetype::GetRefName(int index) const
{
    if (index < 0 || index >= miCapacity || !mppNames[index])
        return "";
    return mppNames[index];
}

bool CAnimObjectArchetype::IsStateAnim(int index) const
{
    return index >= 0 && index < miCapacity && mpKinds[index] >= -3 && mpKinds[index] <= -1;
}

uint32_t CAnimObjectArchetype::_onPostStuff()
{
    const uint32_t result = CMeshArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // A slot with a name but no animation adds nothing and leaves no gap: with only slots 0 and 2
    // filled, slot 2 becomes entry 1. Slots 0 to 11 get kind -1, slots 12 and 13 kind 1.
    for (unsigned int slot = 0; slot < kSlots; ++slot)
    {
        SSlot& s = saSlots[slot];
        // Ends a name that fills the whole buffer, leaving at most 63 characters.
        s.macName[kNameSize - 1] = '\0';
        if (s.macName[0] != '\0')
            AddReferenceAnim(s.macName, s.mpAnim, slot < kStateSlots ? -1 : 1);
        s = SSlot{}; // consumed
    }
    return 0;
}
