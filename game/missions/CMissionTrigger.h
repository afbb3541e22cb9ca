#pragma once
// The open-world zone that offers a mission. The mission manager enables the
// triggers of the missions that may start now (each disables itself at link);
// an enabled trigger shows its visual, a minimap blip (story or side mission;
// none for two-player missions) and may loop an ambient sound. Only the
// on-foot alien, not wearing a snatched body, sets it off: the trigger sound
// plays and the manager asks the player. The ini switch
// "turnOffMissionTriggers" keeps every trigger off. Main thread only.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CTriggerZoneArchetype.h"

class CAmbientSound;
class CSoundArchetype;
class CVisual;
class CVisualArchetype;

class CMissionTriggerArchetype : public CTriggerZoneArchetype
{
public:
    QORV_PLACEABLE_CLASS(CMissionTriggerArchetype)
    QORV_CLASS_PROPERTY_LIST(CMissionTriggerArchetype)

    CVisualArchetype* mpVisualArchetype = nullptr; // "Visual Archetype", required
    CSoundArchetype* mpTriggerSound = nullptr;     // "Trigger Sound"
    CSoundArchetype* mpAmbientSound = nullptr;     // "Ambient Sound"
    float mfAmbientMinTime = 0.0f;                 // "Ambient Sound Interval Min. Time", seconds
    float mfAmbientTimeRange = 0.0f;               // "Ambient Sound Interval Time Range", seconds
    bool mbAlwaysShowBlip = true;                  // "Always Show Blip On Minimap"

protected:
    // Fails (logged) without a visual archetype: its triggers could show nothing.
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;
};

class CMissionTrigger : public CTriggerZone
{
public:
    enum : uint32_t
    {
        kFlagMPMission = 0x40,
        kFlagSideMission = 0x80,
    };
    static constexpr uint32_t kCollisionLayer = 15;

    CMissionTrigger() = default;
    ~CMissionTrigger() override;
    QORV_PLACEABLE_CLASS(CMissionTrigger)
    QORV_CLASS_PROPERTY_LIST(CMissionTrigger)

    void SetSideMissionTrigger() { muTriggerFlags |= kFlagSideMission; }
    void SetMPMissionTrigger() { muTriggerFlags |= kFlagMPMission; }
    uint32_t GetTriggerFlags() const { return muTriggerFlags; }

    // Takes the zone's shape from the archetype and keeps it as the trigger's kind.
    void SetArchetype(CObjectArchetype& archetype) override;
    CMissionTriggerArchetype* GetArchetype() const { return mpArchetype; }
    CVisual* GetVisual() const { return mpVisual; }
    CAmbientSound* GetAmbientSound() const;

    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;
    uint32_t GetDefaultCollisionLayer() const override { return kCollisionLayer; }
    void BodyEnter(CRigidBodyOwner* other) override;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    // The blip kind: 3 a story mission, 4 a side mission; -1 none (two-player).
    int _blipType() const;

    void* mpArchetypeRef = nullptr; // "Mission Trigger Archetype Ref", until link
    CMissionTriggerArchetype* mpArchetype = nullptr;
    CVisual* mpVisual = nullptr; // owned
    uint32_t muAmbientSound = 0; // the owned ambient sound's handle
    uint32_t muTriggerFlags = 0;
};
