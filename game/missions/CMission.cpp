/*
 * Runs the shared life of a mission: starting, completing and failing each switch groups of placed
 * objects on or off and tell the mission report. CMission fixes the order of the steps, while the
 * story, side and two-player missions supply their groups through _groups and do their own
 * reporting and inventory counts. Switching needs the two shared work groups, which exist from
 * PreInitPlacedObjects until FlushLevel; outside that span objects are left as they are, but
 * reports still go out.
 */
#include "game/missions/CMission.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CObGroup.h"
#include "framework/object/ObjectReference.h"
#include "game/state/CInventoryManager.h"
#include "game/missions/mp/CMPMissionReport.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionReport.h"
#include "game/world/CTriggerObject.h"

namespace {

using Inventory = CInventoryManager;

// General item 30 counts the story missions started.
constexpr auto kItemStoryMissionsStarted = static_cast<Inventory::EInventoryItemGeneral>(30);

// Puts each member on one side and takes it off the other, so an object never waits in both work
// groups and the last step to name it decides. The membership test prevents a second entry when
// two groups share an object.
void _moveGroup(CObGroup* group, CObGroup* into, CObGroup* outOf)
{
    for (CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
    {
        CGameObject* object = node->data;
        if (!into->IsObjectInGroup(object))
            into->AddObject(object);
        outOf->RemoveObject(object);
    }
}

// A map's number doubles as the number of its mission set.
Inventory::EMissionSet _currentSet()
{
    return static_cast<Inventory::EMissionSet>(CMapID::GetCurrentMapID());
}

} // namespace

// ---- Work groups ----

void CMission::PreInitPlacedObjects()
{
    Qorv::CallTrace::Record("CMission::PreInitPlacedObjects");
    _destroyWorkGroups();
    spEnableGroup = new CObGroup();
    spDisableGroup = new CObGroup();
}

void CMission::FlushLevel()
{
    Qorv::CallTrace::Record("CMission::FlushLevel");
    _destroyWorkGroups();
}

// The pointers are nulled because _switchGroups tests them, and so that a second call deletes
// nothing twice.
void CMission::_destroyWorkGroups()
{
    delete spEnableGroup;
    delete spDisableGroup;
    spEnableGroup = nullptr;
    spDisableGroup = nullptr;
}

// The steps are first gathered into the work groups and only then applied, so an object named by
// several steps is switched once, to its final state, instead of being turned off and on again.
void CMission::_switchGroups(const SGroupStep* steps, unsigned int count)
{
    if (!spEnableGroup || !spDisableGroup)
        return;
    spEnableGroup->RemoveAll();
    spDisableGroup->RemoveAll();
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!steps[i].mpGroup)
            continue;
        if (steps[i].mbOn)
            _moveGroup(steps[i].mpGroup, spEnableGroup, spDisableGroup);
        else
            _moveGroup(steps[i].mpGroup, spDisableGroup, spEnableGroup);
    }
    spDisableGroup->AutoDisableObjects();
    spEnableGroup->AutoEnableObjects();
    spEnableGroup->RemoveAll();
    spDisableGroup->RemoveAll();
}

void CMission::_fireReward(CTriggerObject* trigger)
{
    if (trigger)
        trigger->Trigger();
}

// ---- Common steps ----

void CMission::Start()
{
    _reportStart();
    GroupsStart();
}

// The groups go first: a side mission hands its energy cells to the report in that step, before
// the report is told of the success.
void CMission::Complete()
{
    GroupsComplete();
    _reportComplete();
}

void CMission::Fail()
{
    GroupsFail();
    _reportFail();
}

void CMission::_reportFail()
{
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->ReportMissionFailed();
}

// The steps in order; a later step wins for an object in two groups.
void CMission::GroupsStart()
{
    SGroups g;
    if (!_groups(g))
        return;
    // An object in both mpExclude and mpMissionOnly ends up on, because the mission-only step
    // comes last.
    const SGroupStep steps[] = {
        {g.mpAddOnCompletion, false}, {g.mpRemoveOnCompletion, true}, {g.mpExclude, false}, {g.mpMissionOnly, true}};
    _switchGroups(steps);
}

void CMission::GroupsComplete()
{
    SGroups g;
    if (!_groups(g))
        return;
    const SGroupStep steps[] = {
        {g.mpMissionOnly, false}, {g.mpExclude, true}, {g.mpRemoveOnCompletion, false}, {g.mpAddOnCompletion, true}};
    _switchGroups(steps);
    // Fired after the switch, so the trigger acts on the objects as the completed mission leaves
    // them.
    _fireReward(g.mpReward);
}

void CMission::GroupsFail()
{
    SGroups g;
    if (!_groups(g))
        return;
    // Undoes the mission-only and exclude steps of the start, but leaves the two completion groups
    // as the start set them; no reward is fired.
    const SGroupStep steps[] = {
        {g.mpMissionOnly, false}, {g.mpExclude, true}, {g.mpAddOnCompletion, false}, {g.mpRemoveOnCompletion, true}};
    _switchGroups(steps);
}

// ---- Story ----

CStoryMissionSpec* CStoryMission::GetStoryMissionSpec() const
{
    return ObjectReferenceAs<CStoryMissionSpec>(mpSpec);
}

bool CStoryMission::_groups(SGroups& groups) const
{
    const CStoryMissionSpec* spec = GetStoryMissionSpec();
    if (!spec)
        return false;
    // Filled by position, so the values must follow the member order of SGroups. Null entries are
    // allowed: _switchGroups skips a null group and _fireReward a null trigger.
    groups = {spec->mpMissionOnlyGroup, spec->mpExcludeGroup, spec->mpAddOnCompletionGroup,
              spec->mpRemoveOnCompletionGroup, spec->mpRewardTrigger};
    return true;
}

void CStoryMission::_reportStart()
{
    Inventory::Instance()->IncrementItemCount(Inventory::InventoryItemSpec(kItemStoryMissionsStarted));
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->QueueMissionStart(this, mpSpec->macNameTag, mpSpec->macDescriptionTag, true);
}

void CStoryMission::_reportComplete()
{
    const CStoryMissionSpec* spec = GetStoryMissionSpec();
    if (spec && CMapID::GetCurrentMapID() != CMapID::kMapNone)
    {
        Inventory* inventory = Inventory::Instance();
        // A negative sequence counts as 0. The overall set keeps the highest sequence finished,
        // while the current map's set counts completions: finishing sequence 5 when 7 is stored
        // leaves the 7 and still adds 1 to the map's count.
        const unsigned int sequence =
            spec->miMissionSequence > 0 ? static_cast<unsigned int>(spec->miMissionSequence) : 0;
        inventory->SetItemCountIfGreater(
            Inventory::InventoryItemSpec(Inventory::kMissionSetAll, Inventory::kMissionDataStory), sequence);
        inventory->IncrementItemCount(Inventory::InventoryItemSpec(_currentSet(), Inventory::kMissionDataStory));
        inventory->SetItemCountIfGreater(
            Inventory::InventoryItemSpec(Inventory::kMissionSetAll, Inventory::kMissionDataDataCores), sequence);
        inventory->IncrementItemCount(Inventory::InventoryItemSpec(_currentSet(), Inventory::kMissionDataDataCores));
    }
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->ReportMissionSuccess();
}

// ---- Side ----

CSideMission::CSideMission(CMissionSpec* spec, unsigned int index) : CMission(spec, index)
{
    const CSideMissionSpec* side = GetSideMissionSpec();
    // This only ever unlocks. A mission that starts locked leaves the stored bit alone, so an
    // unlock earned earlier survives building the mission again.
    if (side && !side->mbStartsLocked)
        Inventory::Instance()->SetSideMissionUnlocked(CMapID::GetCurrentMapID(), muIndex, true);
}

CSideMissionSpec* CSideMission::GetSideMissionSpec() const
{
    return ObjectReferenceAs<CSideMissionSpec>(mpSpec);
}

// The state lives in the inventory under the current map and muIndex, not in the mission, so the
// answer is right only while the mission's own map is current.
bool CSideMission::IsLocked() const
{
    return !Inventory::Instance()->IsSideMissionUnlocked(CMapID::GetCurrentMapID(), muIndex, false);
}

bool CSideMission::IsCompleted() const
{
    return Inventory::Instance()->IsSideMissionCompleted(CMapID::GetCurrentMapID(), muIndex);
}

bool CSideMission::_groups(SGroups& groups) const
{
    const CSideMissionSpec* spec = GetSideMissionSpec();
    if (!spec)
        return false;
    // The null stands for the remove-on-completion group, which this kind of mission does not
    // supply.
    groups = {spec->mpMissionOnlyGroup, spec->mpExcludeGroup, spec->mpAddOnCompletionGroup, nullptr,
              spec->mpRewardTrigger};
    return true;
}

void CSideMission::GroupsComplete()
{
    const CSideMissionSpec* spec = GetSideMissionSpec();
    if (!spec)
        return;
    CMission::GroupsComplete();
    Inventory* inventory = Inventory::Instance();
    const unsigned int cells = spec->muEnergyCellsAwarded;
    // Must be asked before the completion bit is set below, or the cells would never be paid. With
    // 10 cells, the first completion adds 10 to the overall set, the map's set and the report; a
    // replay adds none.
    if (!IsCompleted() && cells != 0)
    {
        inventory->AddToItemCount(
            Inventory::InventoryItemSpec(Inventory::kMissionSetAll, Inventory::kMissionDataEnergyCells), cells);
        inventory->AddToItemCount(Inventory::InventoryItemSpec(_currentSet(), Inventory::kMissionDataEnergyCells),
                                  cells);
        if (CMissionReport* report = CMissionReport::GetInstance())
            report->AddEnergyCells(cells);
    }
    inventory->SetSideMissionCompleted(CMapID::GetCurrentMapID(), muIndex, true);
}

void CSideMission::_reportStart()
{
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->QueueMissionStart(this, mpSpec->macNameTag, mpSpec->macDescriptionTag, false);
}

void CSideMission::_reportComplete()
{
    // Without a current map there is no map set to count into, so both counts are skipped. Unlike
    // the energy cells, these counts rise again on a replay.
    if (CMapID::GetCurrentMapID() != CMapID::kMapNone)
    {
        Inventory* inventory = Inventory::Instance();
        inventory->IncrementItemCount(
            Inventory::InventoryItemSpec(Inventory::kMissionSetAll, Inventory::kMissionDataSide));
        inventory->IncrementItemCount(Inventory::InventoryItemSpec(_currentSet(), Inventory::kMissionDataSide));
    }
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->ReportMissionSuccess();
}

// ---- Two-player ----

CMPMissionSpec* CMPMission::GetMPMissionSpec() const
{
    return ObjectReferenceAs<CMPMissionSpec>(mpSpec);
}

bool CMPMission::_groups(SGroups& groups) const
{
    const CMPMissionSpec* spec = GetMPMissionSpec();
    if (!spec)
        return false;
    groups = {spec->mpMissionOnlyGroup, spec->mpExcludeGroup, spec->mpAddOnCompletionGroup, nullptr,
              spec->mpRewardTrigger};
    return true;
}

void CMPMission::_reportStart()
{
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->QueueMissionStart(this, mpSpec->macNameTag, mpSpec->macDescriptionTag, false);
}

void CMPMission::_reportComplete()
{
    CMissionReport* report = CMissionReport::GetInstance();
    const CMPMissionSpec* spec = GetMPMissionSpec();
    if (!report || !spec)
        return;
    // A level may place a plain report: the two-player one is asked for, not assumed.
    CMPMissionReport* mpReport = report->AsMPMissionReport();
    // A plain report cannot take the two-player tags, so it only hears of the success.
    if (!mpReport)
    {
        report->ReportMissionSuccess();
        return;
    }
    // An empty tag leaves the report's text untouched. Tags are set before the completion is
    // reported, and the failed tag is used only in a competitive mission.
    if (spec->macSuccessTag[0] != '\0')
        mpReport->SetMPSuccessTextTagName(spec->macSuccessTag);
    if (spec->mbCompetitive)
    {
        if (spec->macFailedTag[0] != '\0')
            mpReport->SetMPFailedTextTagName(spec->macFailedTag);
        mpReport->ReportMPCompMissionComplete();
    }
    else
    {
        report->ReportMissionSuccess();
    }
}
