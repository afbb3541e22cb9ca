#pragma once
// A mission as level data: its trigger, objectives, scripts, object groups
// and texts. The definition's object name is the mission's name. Definitions never run:
// at link each clears its own automatic condition and switches the objects of
// its groups off until a mission (or the world's progress) switches them on.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CPlayer.h"
#include "game/state/MissionType.h"

class CMissionTrigger;
class CObGroup;
class CTriggerObject;

class CMissionSpec : public CNamedObject
{
public:
    static constexpr unsigned int kTagSize = 32;

    CMissionSpec() = default;
    QORV_PLACEABLE_CLASS(CMissionSpec)
    QORV_CLASS_PROPERTY_LIST(CMissionSpec)

    CMissionTrigger* mpOpenWorldTrigger = nullptr; // "Open World Trigger"
    CGameObject* mpObjectiveManager = nullptr;     // "Objective Manager", as the stream named it
    CObGroup* mpMissionOnlyGroup = nullptr;        // "Mission-Only Group" (each kind's list)
    CObGroup* mpExcludeGroup = nullptr;            // "Exclude Group" (each kind's list)
    const void* mpHostScript = nullptr;            // "Host Lua Script": a script text asset
    const void* mpClientScript = nullptr;          // "Client Lua Script"
    CPlayer::EAvatarMode meStartingAvatarMode = CPlayer::kAvatarModeZeth;
    bool mbFailOnDeath = false;
    char macNameTag[kTagSize] = {}; // string-table keys
    char macDescriptionTag[kTagSize] = {};

protected:
    uint32_t _onLink() override;
    // Resolves a group reference read from the stream; anything but a group is none.
    CObGroup* _linkGroup(CObGroup* reference, const char* label);
    // Switches the group's objects off (members and the objects the level attached to it).
    static void _autoDisableGroup(CObGroup* group);
};

class CStoryMissionSpec : public CMissionSpec
{
public:
    CStoryMissionSpec() = default;
    QORV_PLACEABLE_CLASS(CStoryMissionSpec)
    QORV_CLASS_PROPERTY_LIST(CStoryMissionSpec)

    CObGroup* mpAddOnCompletionGroup = nullptr;
    CObGroup* mpRemoveOnCompletionGroup = nullptr;
    CTriggerObject* mpRewardTrigger = nullptr;
    int32_t miMissionSequence = 0; // place in the story across all maps, from 1

protected:
    uint32_t _onLink() override;
};

class CSideMissionSpec : public CMissionSpec
{
public:
    CSideMissionSpec() = default;
    QORV_PLACEABLE_CLASS(CSideMissionSpec)
    QORV_CLASS_PROPERTY_LIST(CSideMissionSpec)

    CObGroup* mpAddOnCompletionGroup = nullptr;
    CTriggerObject* mpRewardTrigger = nullptr;
    uint32_t muEnergyCellsAwarded = 1;
    bool mbStartsLocked = false;

protected:
    uint32_t _onLink() override;
};

class CMPMissionSpec : public CMissionSpec
{
public:
    CMPMissionSpec() = default;
    QORV_PLACEABLE_CLASS(CMPMissionSpec)
    QORV_CLASS_PROPERTY_LIST(CMPMissionSpec)

    CObGroup* mpAddOnCompletionGroup = nullptr;
    CTriggerObject* mpRewardTrigger = nullptr;
    char macSuccessTag[kTagSize] = {};
    char macFailedTag[kTagSize] = {};
    bool mbCompetitive = false;

protected:
    uint32_t _onLink() override;
};
