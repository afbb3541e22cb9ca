/*
 * Registers the mission definition classes with the object and property systems, and checks their
 * object references when a level links. The property lists name each field with its offset, so
 * references arrive as plain pointers of unproven class. Each kind's link step runs the
 * CMissionSpec step first and stops on its error. It then replaces the group, trigger and reward
 * fields with checked pointers or null, and switches the objects of the linked groups off. Code
 * that runs after the link can therefore test these fields for null alone.
 */
#include "game/missions/CMissionDefinition.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "game/missions/CMissionTrigger.h"
#include "game/world/CTriggerObject.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMissionSpec, CNamedObject)
QORV_SHARED_DEFINITION(CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CMissionSpec)
QORV_REGISTER_PLACEABLE(CStoryMissionSpec, CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CStoryMissionSpec)
QORV_REGISTER_PLACEABLE(CSideMissionSpec, CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CSideMissionSpec)
QORV_REGISTER_PLACEABLE(CMPMissionSpec, CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CMPMissionSpec)

namespace {

// Shared by the three kinds, since the reward field sits in each kind and not in the base. An
// unset reference gives null silently; a set one of another class gives null with a warning.
CTriggerObject* _linkReward(CMissionSpec& spec, CTriggerObject* reference)
{
    CTriggerObject* trigger = ObjectReferenceAs<CTriggerObject>(reference);
    if (reference && !trigger)
        Qorv::Log::Warning("Missions", "\"%s\": \"Reward Trigger Object\" is not a trigger object; none is fired",
                           spec.GetName());
    return trigger;
}

} // namespace

// Callers store the result back in the field they passed, which turns a reference of the wrong
// class into null. The label serves only the warning.
CObGroup* CMissionSpec::_linkGroup(CObGroup* reference, const char* label)
{
    CObGroup* group = ObjectReferenceAs<CObGroup>(reference);
    if (reference && !group)
        Qorv::Log::Warning("Missions", "\"%s\": \"%s\" is not an object group; it counts as unset", GetName(), label);
    _autoDisableGroup(group);
    return group;
}

void CMissionSpec::_autoDisableGroup(CObGroup* group)
{
    // Both an unset reference and one that failed the class check arrive here as null.
    if (!group)
        return;
    group->AutoDisableObjects();
    // The group may link after the definition: its attached objects are its members to be.
    void* attached[256];
    // The lookup goes by the group's unique ID and not by its member list, so it also finds
    // objects that have not joined yet. The buffer limits one group to 256 attached objects.
    const int count = CGameObject::GetAttachedList(group->GetUniqueID(), attached, 256);
    for (int i = 0; i < count; ++i)
        if (CGameObject* object = static_cast<CGameObject*>(attached[i]); object && !object->IsDead())
            object->AutoDisable();
}

uint32_t CMissionSpec::_onLink()
{
    // A nonzero result from the base means the link did not succeed; it is passed up before a
    // reference is touched, and the derived kinds do the same.
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // A definition only holds data.
    AutoDisable();
    CMissionTrigger* const trigger = ObjectReferenceAs<CMissionTrigger>(mpOpenWorldTrigger);
    if (mpOpenWorldTrigger && !trigger)
        Qorv::Log::Warning("Missions", "\"%s\": \"Open World Trigger\" is not a mission trigger; it counts as unset",
                           GetName());
    // Storing the checked pointer matters to the derived kinds, which test this field and call
    // into the trigger right after this step returns.
    mpOpenWorldTrigger = trigger;
    mpMissionOnlyGroup = _linkGroup(mpMissionOnlyGroup, "Mission-Only Group");
    mpExcludeGroup = _linkGroup(mpExcludeGroup, "Exclude Group");
    return 0;
}

uint32_t CStoryMissionSpec::_onLink()
{
    // The base step comes first: it checks the trigger and the two groups common to all kinds, and
    // leaves the groups declared in this class to the lines below.
    const uint32_t result = CMissionSpec::_onLink();
    if (result != 0)
        return result;
    mpAddOnCompletionGroup = _linkGroup(mpAddOnCompletionGroup, "Add-On-Completion Group");
    mpRemoveOnCompletionGroup = _linkGroup(mpRemoveOnCompletionGroup, "Remove-On-Completion Group");
    mpRewardTrigger = _linkReward(*this, mpRewardTrigger);
    return 0;
}

uint32_t CSideMissionSpec::_onLink()
{
    const uint32_t result = CMissionSpec::_onLink();
    if (result != 0)
        return result;
    mpAddOnCompletionGroup = _linkGroup(mpAddOnCompletionGroup, "Add-On-Completion Group");
    mpRewardTrigger = _linkReward(*this, mpRewardTrigger);
    // The base link has already nulled a reference of another class, so a non-null trigger here is
    // a real mission trigger and can be told its kind. A story trigger gets no such call.
    if (mpOpenWorldTrigger)
        mpOpenWorldTrigger->SetSideMissionTrigger();
    return 0;
}

uint32_t CMPMissionSpec::_onLink()
{
    const uint32_t result = CMissionSpec::_onLink();
    if (result != 0)
        return result;
    mpAddOnCompletionGroup = _linkGroup(mpAddOnCompletionGroup, "Add-On-Completion Group");
    mpRewardTrigger = _linkReward(*this, mpRewardTrigger);
    if (mpOpenWorldTrigger)
        mpOpenWorldTrigger->SetMPMissionTrigger();
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
namespace {

using Field = Qorv::PropertyList::SField;

// The three group references every kind's list opens with.
template <class T>
void _addGroups(Qorv::PropertyList& list)
{
    // A template because each kind declares its own mpAddOnCompletionGroup, so its offset has to
    // be taken from T. The classes have virtual methods and are not standard-layout, hence the
    // silenced offsetof warning around these functions.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Mission-Only Group", offsetof(T, mpMissionOnlyGroup),
         CObGroup::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Exclude Group", offsetof(T, mpExcludeGroup), CObGroup::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Add-On-Completion Group", offsetof(T, mpAddOnCompletionGroup),
         CObGroup::s_ClassInfo.GetName()},
    };
    list.AddNewProperties(fields);
}

} // namespace

void CMissionSpec::InitPropertyList()
{
    using T = CMissionSpec;
    // The Mission-Only and Exclude groups live in this class but are left out here, because each
    // kind lists them through _addGroups. The objective manager's class is given as text, and its
    // field is not checked at link.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Open World Trigger", offsetof(T, mpOpenWorldTrigger),
         CMissionTrigger::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Objective Manager", offsetof(T, mpObjectiveManager), "CObjectiveManager"},
        {Qorv::kPropertyTypeAsset, "Host Lua Script", offsetof(T, mpHostScript), "LUA"},
        {Qorv::kPropertyTypeAsset, "Client Lua Script", offsetof(T, mpClientScript), "LUA"},
        Field::Enum("Starting Avatar Mode", offsetof(T, meStartingAvatarMode),
                    Qorv::PropertyValues::Range(CPlayer::kAvatarModeZeth, CPlayer::kAvatarModeNone)),
        {Qorv::kPropertyTypeBool, "Fail On Death", offsetof(T, mbFailOnDeath)},
        {Qorv::kPropertyTypeString, "Mission Name Text Tag", offsetof(T, macNameTag)},
        {Qorv::kPropertyTypeString, "Mission Description Text Tag", offsetof(T, macDescriptionTag)},
    };
    sPropertyList.AddNewProperties(fields);
}

void CStoryMissionSpec::InitPropertyList()
{
    using T = CStoryMissionSpec;
    _addGroups<T>(sPropertyList);
    // Story is the one kind with a Remove-On-Completion group and a sequence number, so both are
    // added here and not in _addGroups.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Remove-On-Completion Group", offsetof(T, mpRemoveOnCompletionGroup),
         CObGroup::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Reward Trigger Object", offsetof(T, mpRewardTrigger),
         CTriggerObject::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInt, "Mission Sequence", offsetof(T, miMissionSequence)},
    };
    sPropertyList.AddNewProperties(fields);
}

void CSideMissionSpec::InitPropertyList()
{
    using T = CSideMissionSpec;
    _addGroups<T>(sPropertyList);
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Reward Trigger Object", offsetof(T, mpRewardTrigger),
         CTriggerObject::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeBool, "Starts Locked", offsetof(T, mbStartsLocked)},
        {Qorv::kPropertyTypeInt, "Energy Cells Awarded", offsetof(T, muEnergyCellsAwarded)},
    };
    sPropertyList.AddNewProperties(fields);
}

void CMPMissionSpec::InitPropertyList()
{
    using T = CMPMissionSpec;
    _addGroups<T>(sPropertyList);
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Reward Trigger Object", offsetof(T, mpRewardTrigger),
         CTriggerObject::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeBool, "Competitive Mission", offsetof(T, mbCompetitive)},
        {Qorv::kPropertyTypeString, "Success Text Tag", offsetof(T, macSuccessTag)},
        {Qorv::kPropertyTypeString, "Failed Text Tag", offsetof(T, macFailedTag)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
