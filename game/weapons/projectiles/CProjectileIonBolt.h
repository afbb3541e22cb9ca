#pragma once
// The ion bolt: a simulated physics projectile that is thrown, bounces off
// actors and walls, and settles when it lands on ground-like world geometry
// (a contact normal more upright than 0.9). After its archetype's delay a
// settled bolt pulses, faster and faster, and then explodes by itself; the
// thrower's next release detonates it earlier. Contacts are only noted inside
// the physics step; the bolt acts on them in its update. Gone at the start of
// a cutscene.
#include <cstdint>

#include "engine/collision/CollisionContacts.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CProjectileIonBoltArchetype;

class CProjectileIonBolt : public CProjectile, public CollisionContactListener
{
public:
    static constexpr uint32_t kCollisionLayer = 28;
    static constexpr float kLandingNormalY = 0.9f;
    enum : uint32_t
    {
        kFlagPulseDelay = 0x10,
        kFlagPulsing = 0x20,
        kFlagStateChangePending = 0x40,
        kFlagLanded = 0x80,
        kFlagTouched = 0x100,
    };

    CProjectileIonBolt() = default;
    QORV_RUNTIME_CLASS(CProjectileIonBolt)
    ~CProjectileIonBolt() override;

    bool Update(float dt) override;
    bool DestroyOnCutscene() override { return true; }

    bool IsDead() const { return IsProjectileDead(); }
    // It explodes at its next update.
    void Detonate() { _setProjectileFlags(kFlagProjectileDead); }
    // A contact with owner, landing when the normal towards the bolt is upright enough.
    void HandleCollision(CRigidBodyOwner* owner, bool landing);

    bool OnContactAdded(const CollisionContactPoint& point) override;

    bool IsLanded() const { return (muProjectileFlags & kFlagLanded) != 0; }
    bool IsPulsing() const { return (muProjectileFlags & kFlagPulsing) != 0; }
    bool IsPulseDelayRunning() const { return (muProjectileFlags & kFlagPulseDelay) != 0; }
    float GetPulsePeriod() const { return mfPulsePeriod; }
    uint32_t GetPulseCount() const { return muPulses; }

protected:
    uint32_t _onInit() override;
    void _setupPhysicsBody() override;

private:
    void _pulse();

    const CProjectileIonBoltArchetype* mpBoltArchetype = nullptr;
    uint32_t muPhaseStart = 0;
    uint32_t muPhaseLength = 0;
    uint32_t muLastPulse = 0;
    uint32_t muPulseInterval = 0;
    float mfPulseSlope = 0.0f; // Hz per second
    float mfPulsePeriod = 0.0f;
    uint32_t muPulses = 0;
    bool mbPulsesValid = false; // a start frequency and duration the pulses can be timed by
};
