#pragma once
// The story mission's trigger: a mission trigger with the mentor's head on a
// base. The head grows out of the base when the on-foot alien comes within
// the show distance, swells past full size and settles; when the alien leaves
// (or is no longer on foot) it swells once more, shrinks away and hides.
// Times are game milliseconds. Main thread only.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "game/missions/CMissionTrigger.h"

class CStoryMissionTriggerArchetype : public CMissionTriggerArchetype
{
public:
    QORV_PLACEABLE_CLASS(CStoryMissionTriggerArchetype)
    QORV_CLASS_PROPERTY_LIST(CStoryMissionTriggerArchetype)

    CVisualArchetype* mpHeadArchetype = nullptr; // "Plosk Head Visual Archetype", required
    float mfHeadOffset = 1.0f;                   // "Plosk Head Vertical Offset"
    CVisualArchetype* mpBaseArchetype = nullptr; // "Plosk Base Visual Archetype", required
    float mfBaseOffset = 1.0f;                   // "Plosk Base Vertical Offset"
    float mfShowHeadDistance = 10.0f;            // "Show Head Distance"; squared after loading
    float mfExpandTime = 0.5f;                   // "Expand/Shrink Time (sec)"; 0 or less becomes 1
    float mfOverscaleRatio = 0.25f;              // "Overscale Ratio"
    float mfOverscaleTime = 0.25f;               // "Overscale Time (sec)"; 0 or less becomes 1

protected:
    uint32_t _onPostStuff() override;
    // Fails (logged) without a head or a base visual archetype.
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;
};

class CStoryMissionTrigger : public CMissionTrigger, public CUpdateObject
{
public:
    enum EHeadState : uint32_t
    {
        kHeadShown = 0,
        kHeadExpanding = 1,
        kHeadShrinking = 2,
        kHeadOvershootIn = 3,  // after expanding
        kHeadOvershootOut = 4, // before shrinking
        kHeadHidden = 5,
    };

    CStoryMissionTrigger();
    ~CStoryMissionTrigger() override;
    QORV_PLACEABLE_CLASS(CStoryMissionTrigger)

    // Whether the first local player is on foot within the show distance.
    bool IsPlayerNear() const;
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    // One tick of the head at the game clock's now.
    void UpdateHead(bool near);
    // Durations and rates from the story archetype (the initialisation's step; tests call it).
    void SetupHead();

    EHeadState GetHeadState() const { return meHeadState; }
    float GetHeadScale() const { return mfHeadScale; }
    CVisual* GetHeadVisual() const { return mpHead; }
    CVisual* GetBaseVisual() const { return mpBase; }
    CStoryMissionTriggerArchetype* GetStoryArchetype() const { return mpStoryArchetype; }

    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _enter(EHeadState state, uint32_t duration, uint32_t now);
    void _placeHeadAndBase(const Qorv::Vector3& pos, const Qorv::Quat& rot);

    CStoryMissionTriggerArchetype* mpStoryArchetype = nullptr;
    CVisual* mpHead = nullptr; // owned
    CVisual* mpBase = nullptr; // owned
    EHeadState meHeadState = kHeadShown;
    uint32_t muStateStart;
    uint32_t muStateDuration = 0;
    uint32_t muExpandDuration = 1000;
    uint32_t muOverscaleDuration = 1000;
    float mfExpandRate = 1.0f;
    float mfOverscaleRate = 1.0f;
    float mfHeadScale = 1.0f;
};
