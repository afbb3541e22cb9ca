#pragma once
// A running-mission record: one per mission definition of the loaded level,
// made by the mission manager. A mission switches the world's object groups when it
// starts, completes or fails, books progress in the inventory and hands its
// texts to the mission report. Failure restores the world as it was before
// the mission; completion leaves it as the mission's success requires.
//
// Group switching goes through two class-wide work groups that live from the
// placed-object set-up of a level to its flush.
#include "game/missions/CMissionDefinition.h"

class CObGroup;

class CMission
{
public:
    CMission(CMissionSpec* spec, unsigned int index) : mpSpec(spec), muIndex(index) {}
    virtual ~CMission() = default;
    CMission(const CMission&) = delete;
    CMission& operator=(const CMission&) = delete;

    virtual Mission::EType GetType() const = 0;
    virtual void Start();
    virtual void Complete();
    virtual void Fail();
    // Switch the kind's groups (and on completion fire its reward); nothing
    // when the definition is not of the mission's kind.
    virtual void GroupsStart();
    virtual void GroupsComplete();
    virtual void GroupsFail();

    CMissionSpec* GetSpec() const { return mpSpec; }
    // A reload made new definition objects: the mission follows them.
    void SetSpec(CMissionSpec* spec) { mpSpec = spec; }
    unsigned int GetIndex() const { return muIndex; }

    // Before a level's placed objects initialise: the two work groups.
    static void PreInitPlacedObjects();
    // At every level flush: both work groups go.
    static void FlushLevel();
    static CObGroup* GetEnableGroup() { return spEnableGroup; }
    static CObGroup* GetDisableGroup() { return spDisableGroup; }

protected:
    struct SGroupStep
    {
        CObGroup* mpGroup;
        bool mbOn;
    };
    // What a kind switches; a group the kind does not have stays null, and
    // its steps are skipped.
    struct SGroups
    {
        CObGroup* mpMissionOnly;
        CObGroup* mpExclude;
        CObGroup* mpAddOnCompletion;
        CObGroup* mpRemoveOnCompletion;
        CTriggerObject* mpReward;
    };
    // False when the definition is not of the mission's kind.
    virtual bool _groups(SGroups& groups) const = 0;
    // Applies the steps in order (a later step wins for an object in two
    // groups), then switches the disable group off and the enable group on.
    static void _switchGroups(const SGroupStep* steps, unsigned int count);
    template <unsigned int N>
    static void _switchGroups(const SGroupStep (&steps)[N])
    {
        _switchGroups(steps, N);
    }
    static void _fireReward(CTriggerObject* trigger);

    virtual void _reportStart() = 0;
    virtual void _reportComplete() = 0;
    virtual void _reportFail();

    CMissionSpec* mpSpec; // not owned
    unsigned int muIndex; // within its kind

private:
    static void _destroyWorkGroups();

    static inline CObGroup* spEnableGroup = nullptr;
    static inline CObGroup* spDisableGroup = nullptr;
};

class CStoryMission : public CMission
{
public:
    CStoryMission(CMissionSpec* spec, unsigned int index) : CMission(spec, index) {}
    Mission::EType GetType() const override { return Mission::kTypeStory; }
    // Null when the definition is of another kind.
    CStoryMissionSpec* GetStoryMissionSpec() const;

protected:
    bool _groups(SGroups& groups) const override;
    void _reportStart() override;
    void _reportComplete() override;
};

class CSideMission : public CMission
{
public:
    // Unlocks the side mission in the inventory unless its definition starts locked.
    CSideMission(CMissionSpec* spec, unsigned int index);
    Mission::EType GetType() const override { return Mission::kTypeSide; }
    // The groups and reward, then the energy cells of a first completion.
    void GroupsComplete() override;
    CSideMissionSpec* GetSideMissionSpec() const;
    bool IsLocked() const;
    bool IsCompleted() const;

protected:
    bool _groups(SGroups& groups) const override;
    void _reportStart() override;
    void _reportComplete() override;
};

class CMPMission : public CMission
{
public:
    CMPMission(CMissionSpec* spec, unsigned int index) : CMission(spec, index) {}
    Mission::EType GetType() const override { return Mission::kTypeMP; }
    CMPMissionSpec* GetMPMissionSpec() const;

protected:
    bool _groups(SGroups& groups) const override;
    void _reportStart() override;
    void _reportComplete() override;
};
