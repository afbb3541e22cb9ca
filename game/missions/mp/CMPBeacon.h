#pragma once
// A capture beacon of two-player missions. A player captures it by walking
// the on-foot alien into its box zone (width x height x width, collision layer
// 15): the player who entered first and is still inside owns it, and keeps it
// when everybody has left. A change of owner moves the archetype's ownership
// points through the referee, shows the owner's visual and plays the owner's
// effect and sound, the vibration on both controllers and the script
// callback. A beacon that is not stealable stops changing hands once owned.
// While a round runs the referee pays the owner of every enabled, listed
// beacon by the second. Main thread only.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Event;
}

class CGameOidZeth;
class CRigidBodyOwner;
class CSoundArchetype;
class CTriggerZone;
class CVibration;
class CVisual;
class CVisualArchetype;

class CMPBeaconArchetype : public CObjectArchetype
{
public:
    static constexpr unsigned int kCallbackSize = 64; // characters, terminator included

    CMPBeaconArchetype() = default;
    QORV_PLACEABLE_CLASS(CMPBeaconArchetype)
    QORV_CLASS_PROPERTY_LIST(CMPBeaconArchetype)

    CVisualArchetype* mpNeutralVisual = nullptr;      // "Visual Archetype - Neutral"
    CVisualArchetype* mapOwnedVisual[2] = {};         // "Visual Archetype - Owned #0", "#1"
    CSoundArchetype* mapOwnedSound[2] = {};           // "Sound Archetype - Owned #0", "#1"
    CVisualArchetype* mapOwnedEffect[2] = {};         // "Effect Arch - Owned #0", "#1"
    CVibration* mpOwnerChangeVibration = nullptr;     // "Vib. Owner Change"
    float mfZoneWidth = 10.0f;                        // "Trigger zone width": width and depth
    float mfZoneHeight = 0.0f;                        // "Trigger zone height"
    float mfOwnershipPoints = 0.0f;                   // "Ownership points"
    float mfPointsPerSecond = 1.0f;                   // "Points per second"
    bool mbStealable = false;                         // "Stealable"
    char macOwnerChangeCallback[kCallbackSize] = {}; // "Owner Change Callback"; empty: none

protected:
    // References of the wrong class read as none.
    uint32_t _onLink() override;
};

class CMPBeacon : public CPlacedLocatable
{
public:
    static constexpr int kMaxPlayers = 2;
    static constexpr uint32_t kZoneCollisionLayer = 15;

    CMPBeacon() = default;
    QORV_PLACEABLE_CLASS(CMPBeacon)
    QORV_CLASS_PROPERTY_LIST(CMPBeacon)
    // Leaves the master list; destroys the zone and the visuals.
    ~CMPBeacon() override;

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }

    // Newest first; null when the list is empty.
    static CMPBeacon* GetFirst() { return smpMasterBeaconList; }
    CMPBeacon* GetNext() const { return mpNextBeacon; }
    // Forgets every beacon (before a level's objects are destroyed).
    static void OnLevelFlush();

    // The archetype and placement of a beacon made at run time, before its init.
    void SetArchetype(CObjectArchetype& archetype) override;
    void SetPlacement(const Qorv::Vector3& pos, const Qorv::Quat& rot)
    {
        mPosition = pos;
        mRotation = rot;
    }

    // The zone's enter and leave: only the on-foot alien of player 0 or 1
    // counts, and only while the beacon is enabled and may still change hands.
    void BodyEnter(CRigidBodyOwner* body);
    void BodyLeave(CRigidBodyOwner* body);
    static void EnterZoneCallback(Qorv::Event& event, void* beacon);
    static void LeaveZoneCallback(Qorv::Event& event, void* beacon);

    // The owner's player index; -1 for nobody.
    int GetOwner() const { return miOwner; }
    int GetShownOwner() const { return miShownOwner; }
    uint32_t GetPlayersInside() const { return muPlayersInside; }
    // Player indices inside in order of entry; -1 for an empty slot.
    int GetEntry(int slot) const { return slot >= 0 && slot < kMaxPlayers ? maiEntryQueue[slot] : -1; }
    // The archetype's values; 0 without one.
    float GetOwnershipPoints() const;
    float GetPointsPerSecond() const;
    CMPBeaconArchetype* GetArchetype() const { return mpArchetype; }
    CTriggerZone* GetTriggerZone() const { return mpTriggerZone; }
    // -1 the neutral visual, else the owner's.
    CVisual* GetVisual(int owner) const;
    bool IsListed() const { return mbListed; }
    const Qorv::Vector3& GetScale() const { return mScale; }

protected:
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    // The player index of an on-foot alien; -1 for any other body or player.
    int _playerOf(CRigidBodyOwner* body) const;
    bool _acceptsEntries() const;
    void _removeFromQueue(int player);
    void _hideVisuals();
    void _updateOwnedState();
    void _announceOwnerChange(int oldOwner, int newOwner);

    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Quat mRotation;
    Qorv::Vector3 mScale{1.0f, 1.0f, 1.0f};
    CMPBeaconArchetype* mpArchetype = nullptr; // "MP Beacon Archetype"
    CVisual* mpNeutralVisual = nullptr;        // owned
    CVisual* mapOwnedVisual[kMaxPlayers] = {}; // owned
    CTriggerZone* mpTriggerZone = nullptr;     // owned; null when width or height is not above 0
    int miOwner = -1;
    int miShownOwner = -1;
    uint32_t muPlayersInside = 0;
    int maiEntryQueue[kMaxPlayers] = {-1, -1};
    CMPBeacon* mpNextBeacon = nullptr;
    bool mbListed = false;

    static CMPBeacon* smpMasterBeaconList;
};
