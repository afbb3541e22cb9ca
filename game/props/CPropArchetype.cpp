/*
 * Turns prop archetypes from level data into live props. Linking resolves an archetype's
 * references and fails if the tuning block or the visual is missing, so making a prop can count on
 * both. The class of the block then decides which prop class is created, and the new prop receives
 * its archetype before its block. A group makes no props of its own: it collects the prop
 * archetypes attached to it when it links, passes each request to the member its shuffle picker
 * points at, and then moves the picker on.
 */
#include "game/props/CPropArchetype.h"

#include <cstddef>
#include <new>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/props/CGameOidBomb.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidGateArm.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CGameOidSatelliteAntenna.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CInventoryManager.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CBasePropArchetype)
QORV_DEFINE_GETAS(CBasePropArchetype, CObjectArchetype)

QORV_REGISTER_PLACEABLE(CPropArchetype, CBasePropArchetype)
QORV_REGISTER_PROPERTY_LIST(CPropArchetype)

QORV_REGISTER_PLACEABLE(CPropArchetypeGroup, CBasePropArchetype)

namespace {

// Indexed by the designer type value, so the order is part of the data format. An entry too many
// does not compile, but one too few would leave a null name at the end.
const char* const kDesignerTypes[CPropArchetype::kDesignerTypeCount] = {
    "Type_None",       "Type_RollerGirl", "Type_Civilian",    "Type_Radical", "Type_Vantari",
    "Type_Police",     "Type_Soldier",    "Type_RozoraCrew",  "Type_Farmer",  "Type_Bomb",
    "Type_DavivBeige", "Type_Pirates",    "Type_ResortStaff",
};

} // namespace

// ---- CPropArchetype ----

CPropArchetype::~CPropArchetype() = default;

// For example, 9 gives "Type_Bomb", while -1 and 13 both give "Type_None". The result is never
// null and points at static text, so callers must not free it.
const char* CPropArchetype::GetTypeName(int32_t type)
{
    // Level data may hold any value: past the table reads as none.
    return type >= 0 && type < kDesignerTypeCount ? kDesignerTypes[type] : kDesignerTypes[0];
}

const char* CPropArchetype::GetType() const
{
    return GetTypeName(miDesignerType);
}

// Checks the references by class, so that one to an object of the wrong class ends up null like
// one that was never set. A nonzero result means failure, and the base class's failure is passed
// on before anything is resolved. The destroyed visual is optional and does not affect the result.
uint32_t CPropArchetype::_onLink()
{
    const uint32_t result = CBasePropArchetype::_onLink();
    if (result != 0)
        return result;
    mpParamBlock = ObjectReferenceAs<CParamBlockProp>(mpParamBlock);
    mpVisualArchetype = ObjectReferenceAs<CVisualArchetype>(mpVisualArchetype);
    mpDestroyedArchetype = ObjectReferenceAs<CVisualArchetype>(mpDestroyedArchetype);
    if (mpParamBlock && mpVisualArchetype)
        return 0;
    // When both are missing, only the block is reported.
    Qorv::Log::Warning("CPropArchetype", "\"%s\": no %s", GetName(),
                       mpParamBlock ? "\"Anim Object Archetype Name\"" : "\"Param Block Prop Name\"");
    return static_cast<uint32_t>(-1);
}

// Registration happens here and not in _makeProp, so an override of _makeProp only has to build
// and set up its prop.
CGameObject* CPropArchetype::_makeObject()
{
    CGameOidProp* prop = _makeProp();
    if (prop)
        CGameObject::ManageObject(prop); // destroyed with the level
    return prop;
}

// The first matching class wins, so a block class derived from one of these four gets the same
// prop as its base. A new special prop needs its test ahead of the final else.
CGameOidProp* CPropArchetype::_makeProp()
{
    // The block's kind picks the special props; any other block makes a plain prop.
    CGameOidProp* prop = nullptr;
    CParamBlockProp* block = mpParamBlock;
    if (block && block->GetAs(&CParamBlockGQAntenna::s_ClassInfo))
        prop = new CGameOidGQAntenna();
    else if (block && block->GetAs(&CParamBlockBomb::s_ClassInfo))
        prop = new CGameOidBomb();
    else if (block && block->GetAs(&CParamBlockGateArm::s_ClassInfo))
        prop = new CGameOidGateArm();
    else if (block && block->GetAs(&CParamBlockSatelliteAntenna::s_ClassInfo))
        prop = new CGameOidSatelliteAntenna();
    else
        prop = new CGameOidProp();
    if (prop)
        _initProp(prop);
    return prop;
}

void CPropArchetype::_initProp(CGameOidProp* prop)
{
    prop->SetArchetype(*this);
    prop->SetPropParameterBlock(mpParamBlock);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPropArchetype::InitPropertyList()
{
    using Qorv::Game::InstanceProperty;
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Param Block Prop Name",
                                 offsetof(CPropArchetype, mpParamBlock));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Param Block Prop Name",
                                                 CParamBlockProp::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Anim Object Archetype Name",
                                 offsetof(CPropArchetype, mpVisualArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Anim Object Archetype Name",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Destroyed Anim Object Archetype",
                                 offsetof(CPropArchetype, mpDestroyedArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Destroyed Anim Object Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    // The value names come from the inventory manager's table, while GetTypeName reads
    // kDesignerTypes above. The two have to list the types in the same order, or a prop would
    // report another type than the one set in its data.
    sPropertyList.AddNewEnumProperty("Designer Type", offsetof(CPropArchetype, miDesignerType),
                                     Qorv::PropertyValues::Count(CInventoryManager::kDesignerTypes));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CPropArchetype", "a property type is not registered or a name repeats; not all "
                                             "properties are read");
}
#pragma GCC diagnostic pop

// ---- CPropArchetypeGroup ----

CPropArchetypeGroup::~CPropArchetypeGroup()
{
    // Frees only the array; the member archetypes are not the group's to delete.
    delete[] mpMembers;
}

// The attached count is only an upper limit, because attached objects of other classes are
// skipped. With five objects attached, two of them not prop archetypes, the array has room for
// five, muCount ends at 3 and the picker deals out indices 0 to 2.
uint32_t CPropArchetypeGroup::_onLink()
{
    const uint32_t result = CBasePropArchetype::_onLink();
    if (result != 0)
        return result;
    const int attached = CGameObject::GetAttachedCount(GetUniqueID());
    if (attached > 0)
    {
        // If either allocation fails, muCount stays 0 and the link fails below, the same way as
        // for an empty group.
        void** objects = new (std::nothrow) void*[static_cast<size_t>(attached)];
        mpMembers = new (std::nothrow) CPropArchetype*[static_cast<size_t>(attached)];
        if (objects && mpMembers)
        {
            const int n = CGameObject::GetAttachedList(GetUniqueID(), objects, attached);
            for (int i = 0; i < n; ++i)
                if (CPropArchetype* member = ObjectReferenceAs<CPropArchetype>(objects[i]))
                    mpMembers[muCount++] = member;
        }
        delete[] objects;
    }
    // A group with nothing to hand out would leave its users without a prop for good.
    if (muCount == 0 || !mPicker.SetSize(muCount))
    {
        Qorv::Log::Warning("CPropArchetypeGroup", "\"%s\": no prop archetype is attached", GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

// Only looks at the current pick, so repeated calls return the same member until
// ChooseNewArchetype moves on.
CPropArchetype* CPropArchetypeGroup::GetNextArchetype()
{
    return muCount ? mpMembers[mPicker.GetCurrent()] : nullptr;
}

void CPropArchetypeGroup::ChooseNewArchetype()
{
    if (muCount)
        mPicker.GetNext();
}

// The member registers the new prop with the level itself, so the group must not do it again. The
// picker moves on even when the member returned null, so one failing member cannot hold up the
// others.
CGameObject* CPropArchetypeGroup::_makeObject()
{
    CPropArchetype* member = GetNextArchetype();
    if (!member)
        return nullptr;
    CGameObject* object = member->MakeObjectForGroup();
    mpLastUsed = member;
    ChooseNewArchetype();
    return object;
}
