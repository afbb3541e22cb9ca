/*
 * Links the mission specs placed in a level to the objects they name, and registers the properties
 * that fill them. Each kind's _onLink runs the base step first, which settles the open-world
 * trigger and the two groups common to all kinds, then links its own completion groups and reward
 * trigger. A trigger, group or reward reference of the wrong class is logged and becomes null, so
 * code that reads these fields after the link needs just a null test. Linking a group also
 * disables its objects.
 */
#include "game/missions/CMissionSpec.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/missions/CMissionTrigger.h"
#include "game/world/CTriggerObject.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMissionSpec, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMissionSpec)
QORV_REGISTER_PLACEABLE(CStoryMissionSpec, CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CStoryMissionSpec)
QORV_REGISTER_PLACEABLE(CSideMissionSpec, CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CSideMissionSpec)
QORV_REGISTER_PLACEABLE(CMPMissionSpec, CMissionSpec)
QORV_REGISTER_PROPERTY_LIST(CMPMissionSpec)

namespace {

// The caller stores the result over its field, so a pointer to another class doesn't survive the
// link. An unset reference gives no warning, as a reward is optional. Unlike _linkGroup, this
// leaves the object's enabled state alone.
CTriggerObject* _linkReward(CMissionSpec& spec, CTriggerObject* reference)
{
    CTriggerObject* trigger = ObjectReferenceAs<CTriggerObject>(reference);
    if (reference && !trigger)
        Qorv::Log::Warning("Missions", "\"%s\": \"Reward Trigger Object\" is not a trigger object; none is fired",
                           spec.GetName());
    return trigger;
}

} // namespace

// The reference comes in by value, so the caller must assign the result back or its field keeps
// the unchecked pointer. The label should be the property's registered name, since the warning
// quotes it to whoever edits the level. A group that passes the check is disabled here as a side
// effect.
CObGroup* CMissionSpec::_linkGroup(CObGroup* reference, const char* label)
{
    CObGroup* group = ObjectReferenceAs<CObGroup>(reference);
    if (reference && !group)
        Qorv::Log::Warning("Missions", "\"%s\": \"%s\" is not an object group; it counts as unset", GetName(), label);
    _autoDisableGroup(group);
    return group;
}

// Covers both link orders. If the group linked first, AutoDisableObjects reaches its members; if
// the spec did, the group may have no members yet, and the objects attached to its unique ID are
// disabled one by one.
void CMissionSpec::_autoDisableGroup(CObGroup* group)
{
    if (!group)
        return;
    group->AutoDisableObjects();
    // The group may link after the spec: its attached objects are its members to be.
    void* attached[256];
    const int count = CGameObject::GetAttachedList(group->GetUniqueID(), attached, 256);
    // An object can be a member and attached at once, so AutoDisable may reach it a second time.
    // Entries can be null or dead, and those are skipped.
    for (int i = 0; i < count; ++i)
        if (CGameObject* object = static_cast<CGameObject*>(attached[i]); object && !object->IsDead())
            object->AutoDisable();
}

// The derived kinds call this before their own steps and stop at a non-zero result, so they can
// rely on the trigger having been checked.
uint32_t CMissionSpec::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // A spec only holds data.
    AutoDisable();
    CMissionTrigger* const trigger = ObjectReferenceAs<CMissionTrigger>(mpOpenWorldTrigger);
    if (mpOpenWorldTrigger && !trigger)
        Qorv::Log::Warning("Missions", "\"%s\": \"Open World Trigger\" is not a mission trigger; it counts as unset",
                           GetName());
    // Null replaces an object of the wrong class. The side and two-player steps call mission
    // trigger methods through this field, so the assignment must come before them.
    mpOpenWorldTrigger = trigger;
    mpMissionOnlyGroup = _linkGroup(mpMissionOnlyGroup, "Mission-Only Group");
    mpExcludeGroup = _linkGroup(mpExcludeGroup, "Exclude Group");
    return 0;
}

// Of the three kinds, this one alone links a group to remove on completion, and that group is
// disabled at link like the others. The open-world trigger gets no mark: with neither the side nor
// the two-player flag, CMissionTrigger::_blipType gives it the MISSION blip.
uint32_t CStoryMissionSpec::_onLink()
{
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
    // Must stay after the base step, which has already turned a reference of another class into
    // null.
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
    // Relies on the base step's check, as the side kind does. A trigger flagged as two-player gets
    // no minimap blip, since _blipType tests that flag first.
    if (mpOpenWorldTrigger)
        mpOpenWorldTrigger->SetMPMissionTrigger();
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
namespace {

using Qorv::BoolProperty;
using Qorv::EnumProperty;
using Qorv::IntProperty;
using Qorv::StringProperty;
using Qorv::Game::AssetProperty;
using Qorv::Game::InstanceProperty;

// The class is a template parameter so that offsetof is worked out against each kind's own layout;
// an offset taken from another kind could point at a different field. No object class is set for
// these references, so _linkGroup does the class check at link.
template <class T>
void _addGroups(Qorv::PropertyList& list)
{
    list.AddNewProperty(InstanceProperty::kTypeId, "Mission-Only Group",
                        static_cast<unsigned int>(offsetof(T, mpMissionOnlyGroup)));
    list.AddNewProperty(InstanceProperty::kTypeId, "Exclude Group",
                        static_cast<unsigned int>(offsetof(T, mpExcludeGroup)));
    list.AddNewProperty(InstanceProperty::kTypeId, "Add-On-Completion Group",
                        static_cast<unsigned int>(offsetof(T, mpAddOnCompletionGroup)));
}

} // namespace

// The mission-only and exclude groups are linked by the base class but not registered here: each
// kind adds them through _addGroups. A label must match the text used in the level data, and for
// references also the one quoted by the link warnings.
void CMissionSpec::InitPropertyList()
{
    using T = CMissionSpec;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(InstanceProperty::kTypeId, "Open World Trigger",
                     static_cast<unsigned int>(offsetof(T, mpOpenWorldTrigger)));
    l.AddNewProperty(InstanceProperty::kTypeId, "Objective Manager",
                     static_cast<unsigned int>(offsetof(T, mpObjectiveManager)));
    // Scripts are assets rather than placed objects, so _onLink has no step for them.
    l.AddNewProperty(AssetProperty::kTypeId, "Host Lua Script", static_cast<unsigned int>(offsetof(T, mpHostScript)));
    l.AddNewProperty(AssetProperty::kTypeId, "Client Lua Script",
                     static_cast<unsigned int>(offsetof(T, mpClientScript)));
    l.AddNewProperty(EnumProperty::kTypeId, "Starting Avatar Mode",
                     static_cast<unsigned int>(offsetof(T, meStartingAvatarMode)));
    l.AddNewProperty(BoolProperty::kTypeId, "Fail On Death", static_cast<unsigned int>(offsetof(T, mbFailOnDeath)));
    l.AddNewProperty(StringProperty::kTypeId, "Mission Name Text Tag",
                     static_cast<unsigned int>(offsetof(T, macNameTag)));
    l.AddNewProperty(StringProperty::kTypeId, "Mission Description Text Tag",
                     static_cast<unsigned int>(offsetof(T, macDescriptionTag)));
}

// Each instance property added here or by _addGroups has its matching step in _onLink, which
// replaces an object of the wrong class with null. A new reference needs both halves, or it keeps
// whatever object the level named.
void CStoryMissionSpec::InitPropertyList()
{
    using T = CStoryMissionSpec;
    Qorv::PropertyList& l = sPropertyList;
    _addGroups<T>(l);
    l.AddNewProperty(InstanceProperty::kTypeId, "Remove-On-Completion Group",
                     static_cast<unsigned int>(offsetof(T, mpRemoveOnCompletionGroup)));
    l.AddNewProperty(InstanceProperty::kTypeId, "Reward Trigger Object",
                     static_cast<unsigned int>(offsetof(T, mpRewardTrigger)));
    l.AddNewProperty(IntProperty::kTypeId, "Mission Sequence",
                     static_cast<unsigned int>(offsetof(T, miMissionSequence)));
}

// No removal group is registered, in step with this kind's _onLink, which links none.
void CSideMissionSpec::InitPropertyList()
{
    using T = CSideMissionSpec;
    Qorv::PropertyList& l = sPropertyList;
    _addGroups<T>(l);
    l.AddNewProperty(InstanceProperty::kTypeId, "Reward Trigger Object",
                     static_cast<unsigned int>(offsetof(T, mpRewardTrigger)));
    l.AddNewProperty(BoolProperty::kTypeId, "Starts Locked", static_cast<unsigned int>(offsetof(T, mbStartsLocked)));
    l.AddNewProperty(IntProperty::kTypeId, "Energy Cells Awarded",
                     static_cast<unsigned int>(offsetof(T, muEnergyCellsAwarded)));
}

// The reward trigger is registered by each kind separately rather than in _addGroups, so a change
// to its label has to be made in all three functions and in the warning of _linkReward.
void CMPMissionSpec::InitPropertyList()
{
    using T = CMPMissionSpec;
    Qorv::PropertyList& l = sPropertyList;
    _addGroups<T>(l);
    l.AddNewProperty(InstanceProperty::kTypeId, "Reward Trigger Object",
                     static_cast<unsigned int>(offsetof(T, mpRewardTrigger)));
    l.AddNewProperty(BoolProperty::kTypeId, "Competitive Mission",
                     static_cast<unsigned int>(offsetof(T, mbCompetitive)));
    l.AddNewProperty(StringProperty::kTypeId, "Success Text Tag",
                     static_cast<unsigned int>(offsetof(T, macSuccessTag)));
    l.AddNewProperty(StringProperty::kTypeId, "Failed Text Tag", static_cast<unsigned int>(offsetof(T, macFailedTag)));
}
#pragma GCC diagnostic pop
