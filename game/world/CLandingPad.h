#pragma once
// Landing pads: placed markers where the saucer lands and to which the saucer
// or the mech can be summoned. An active pad flashes its light cones in turn
// (cone i is the model's transform tagged "Light Cone Transform ID" + i: lit
// and flickering for the on time, then all dark for the off time), can blow a
// clearing explosion, and while something is summoned to it raises invisible
// pillars that keep other bodies out. Saucer pads are the map's landing zones:
// numbered in load order, user-disabled while their zone is locked, with a
// detection sphere that tells the on-foot alien it stands in a landing zone.
// Mech pads fade their model in and out over half a second. Times are game
// timer milliseconds with unsigned differences. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "game/world/CDistanceListener.h"

namespace Qorv {
class Event;
}

class CGameOid;
class CMesh;
class CParamBlockStunAndDamage;
class CPhysicsBody;
class CTriggerZone;
class CVisual;
class CVisualArchetype;

class CLandingPadArchetype : public CObjectArchetype
{
public:
    CLandingPadArchetype() = default;
    QORV_PLACEABLE_CLASS(CLandingPadArchetype)
    QORV_CLASS_PROPERTY_LIST(CLandingPadArchetype)

    CVisualArchetype* mpAnimObArchetype = nullptr;     // "Landing Pad AnimOb Archetype", required
    void* mpCollisionMesh = nullptr;                   // "Collision Mesh" (a collision object list)
    CVisualArchetype* mpEffectArchetype = nullptr;     // "Effect Archetype"
    CParamBlockStunAndDamage* mpClearParams = nullptr; // "StunAndDamage Landing Clear"
    float mfPadAnimScale = 1.0f;                       // "Pad Animation Scale"
    int32_t miLightConeTransformID = 0;                // "Light Cone Transform ID"
    int32_t miNumLightCones = 0;                       // "Number of Light Cones"
    static constexpr int32_t kMaxLightCones = 32;      // cones are tagged transforms of one pad model
    float mfFlashTimeOn = 0.0f;                        // "Light Cone Flash Time On", seconds
    float mfFlashTimeOff = 0.0f;                       // "Light Cone Flash Time Off", seconds

protected:
    uint32_t _onLink() override;
};

class CLandingPad : public CPlacedLocatable, public CUpdateObject, public CRigidBodyOwner
{
public:
    enum : uint8_t
    {
        kFlagActive = 0x80,
        kFlagDeactivatePending = 0x40,
        kFlagConeDark = 0x20,
        kFlagFlicker = 0x10,
    };
    static constexpr int kRigidBodyOwnerLandingPad = 16;

    CLandingPad();
    QORV_PLACEABLE_CLASS(CLandingPad)
    QORV_CLASS_PROPERTY_LIST(CLandingPad)
    ~CLandingPad() override;

    // The closest enabled member of "UFOLandingPositions" ("GorboLandingPositions");
    // ties go to the earlier member; null without the group or an enabled member.
    static CLandingPad* FindClosestUFOLandingPad(const Qorv::Vector3& pos);
    static CLandingPad* FindClosestGorboLandingPad(const Qorv::Vector3& pos);

    // Nothing when active already.
    void Activate(bool summon);
    // Only while active: after delay seconds (whole milliseconds), or at once for 0 or less.
    void Deactivate(float delay);
    // A stun zone 1 above the pad with the archetype's block; nothing without one.
    void TriggerClearingExplosion();

    // The placement of a pad made at run time, before its init.
    void SetPlacement(const Qorv::Vector3& pos, const Qorv::Quat& rot)
    {
        mPosition = pos;
        mRotation = rot;
    }
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerLandingPad; }

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    bool IsActive() const { return (muPadFlags & kFlagActive) != 0; }
    uint8_t GetPadFlags() const { return muPadFlags; }
    unsigned int GetConeIndex() const { return muConeIndex; }
    CMesh* GetPadModel() const { return mpPadModel; }
    CVisual* GetEffect() const { return mpEffect; }
    CPhysicsBody* GetPadBody() const { return mpBody.get(); }
    CLandingPadArchetype* GetArchetype() const { return mpArchetype; }
    // The system group of the bodies a summon raises, set by the summoner
    // before it activates the pad: they keep everything else out but let
    // the summoned object itself fall through (0, the default, lets nothing).
    void SetSummonedBodyGroup(uint16_t group) { muSummonedGroup = group; }

    CLandingPadArchetype* mpArchetype = nullptr; // "LandingPad Archetype", required

protected:
    virtual void _onDeactivate();
    virtual void _onActivate(bool summon);

    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onDisable() override;

    // The light cones' flashing, one step per tick.
    void _flashCones();
    void _hideAllCones();
    bool _hasCone(unsigned int index) const;
    void _showCone(unsigned int index, bool show);
    // A fixed solid box of the dimensions standing on its base, owned by the pad.
    std::unique_ptr<CPhysicsBody> _makePillar(const Qorv::Vector3& dimensions);
    void _activateUpdates();
    void _deactivateUpdates();

    Qorv::Vector3 mPosition;
    Qorv::Quat mRotation;
    CVisual* mpEffect = nullptr;
    CMesh* mpPadModel = nullptr;
    std::unique_ptr<CPhysicsBody> mpBody;
    uint32_t muFlashStart = 0;
    uint32_t muFlashInterval = 0;
    uint32_t muDeactivateStart = 0;
    uint32_t muDeactivateDelay = 0;
    unsigned int muConeIndex = 0;
    uint8_t muPadFlags = 0;
    uint16_t muSummonedGroup = 0;

private:
    static CLandingPad* _findClosest(const char* groupName, const Qorv::Vector3& pos);
};

class CLandingPadGorbo : public CLandingPad
{
public:
    CLandingPadGorbo() = default;
    QORV_PLACEABLE_CLASS(CLandingPadGorbo)
    ~CLandingPadGorbo() override;

    void PreCollideUpdate(float dt) override;

    float GetModelAlpha() const { return mfAlpha; }
    CPhysicsBody* GetSummonedBody() const { return mpSummoned.get(); }

protected:
    void _onDeactivate() override;
    void _onActivate(bool summon) override;

private:
    std::unique_ptr<CPhysicsBody> mpSummoned;
    bool mbFadeIn = false;
    float mfAlpha = 0.0f;
    bool mbFinishedDeactivation = false;
};

class CLandingPadUFO : public CLandingPad
{
public:
    static constexpr unsigned int kPillarCount = 4;

    CLandingPadUFO() = default;
    QORV_PLACEABLE_CLASS(CLandingPadUFO)
    QORV_CLASS_PROPERTY_LIST(CLandingPadUFO)
    ~CLandingPadUFO() override;

    // Locks or unlocks the pad (and its mech pad) by the progression store's
    // answer for its landing zone of the current map (a mission's temporary
    // state included), or unlocks it with the debug ini key
    // "unlockAllLandingZones".
    void ResetForLock();
    bool IsUnlocked() const;
    // A level's end: the next level's saucer pads number from 0.
    static void FlushLevel();
    // Logs the level's saucer pads and their indexes; nothing without pads.
    static void LogLevelPads();

    static void EnterZoneCallback(Qorv::Event& event, void* pad);
    static void ExitZoneCallback(Qorv::Event& event, void* pad);

    unsigned int GetLandingZoneIndex() const { return muLandingZoneIndex; }
    CTriggerZone* GetDetectionZone() const { return mpDetectionZone; }
    CPhysicsBody* GetSummonedBody(unsigned int i) const { return i < kPillarCount ? mapSummoned[i].get() : nullptr; }
    // The on-foot alien standing in the detection sphere, or null.
    CGameOid* GetZethInZone() const { return mpZethInZone; }

    static inline unsigned int suUFOLandingZoneIndex = 0;

    CLandingPadGorbo* mpGorboPad = nullptr; // "Big Gorbo Landing Zone"
    float mfDetectionRadius = 0.6f;         // "Zeth Detection Zone Radius"
    float mfDetectionYOffset = 1.0f;        // "Zeth Detection Zone Y Offset"
    bool mbStartsUnlocked = false;          // "Starts Unlocked"

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onDeactivate() override;
    void _onActivate(bool summon) override;

private:
    unsigned int muLandingZoneIndex = 0;
    std::unique_ptr<CPhysicsBody> mapSummoned[kPillarCount];
    CTriggerZone* mpDetectionZone = nullptr;
    CGameOid* mpZethInZone = nullptr;
    // The mech pad once linked; it may go first when a level is torn down.
    CGameObjectListenerHelper<CLandingPadGorbo> mGorboPad;
};
