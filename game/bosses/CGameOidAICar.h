#pragma once
// An AI-driven car: an AI actor (CGameOidAI, so a prop that draws its
// archetype's visual) and the engine-sound owner, which reads the car's speed
// (the length of its velocity) and its position. Avatars can ride it (their
// listeners hear of its destruction); its bodies name it as their owner: an
// avatar standing on one rides the car, and one that the alien's sphere runs
// into may bump the alien.
//
// The actor's agent drives the car only once the car has something to drive:
// a driving block from its archetype ("Behavior Param Block", or the shared
// default a linked archetype takes), a script's push or the debug pad. Until then the agent stays off the AI schedule, and
// it never perceives or picks slots: the car's own plumbing hands it the
// driving behaviours. While it drives, the car steers each tick to the
// wanted yaw at the asked speed along the ground; other cars go only where
// scripts put them. The prop moves nothing of the car (its driving model is
// its own), and a car takes no damage yet.
#include "game/actors/CRidableVehicle.h"
#include "game/ai/CGameOidAI.h"
#include "game/bosses/CCarSound.h"
#include "game/state/CGameClockTimer.h"
#include "game/vehicles/CEngineSoundOwner.h"

#include <cmath>
#include <cstdint>

class CCarArchetype;
class CCollisionMaterialParams;
class CEffect;
class CParamBlockAICar;
class CParamBlockAICarDropoff;
class CParamBlockBehavior;
class CParamBlockCarSounds;
class CSoundArchetype;
struct CCarSoundParams;
class CNavigationMesh;
class CWaypoint;

namespace Qorv {
struct Quat;
}

class CGameOidAICar : public CGameOidAI, public CEngineSoundOwner, public CRidableVehicle
{
public:
    // The forward sensor box: from the car's centre this far ahead, this far
    // to either side and up or down.
    static constexpr float kSensorLength = 8.0f;
    static constexpr float kSensorHalfWidth = 1.5f;
    static constexpr float kSensorHalfHeight = 2.0f;

    CGameOidAICar();
    QORV_RUNTIME_CLASS(CGameOidAICar)
    ~CGameOidAICar() override;
    CGameOidAICar(const CGameOidAICar&) = delete;
    CGameOidAICar& operator=(const CGameOidAICar&) = delete;

    float GetEngineSoundRPM() const override
    {
        return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
    }
    const Qorv::Vector3& GetEngineSoundPos() const override { return mPosition; }

    void SetPosition(const Qorv::Vector3& position) { mPosition = position; }
    void SetVelocity(const Qorv::Vector3& velocity) { mVelocity = velocity; }
    const Qorv::Vector3& GetPosition() const override { return mPosition; }
    // Where the car is and its turn about the vertical: what its weapons follow.
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override;
    float GetYaw() const { return mfYaw; }
    // A car faces where it drives; the prop's own facing stays unused.
    float GetFacingYaw() const override { return mfYaw; }

    // The car's driver moves it once per tick; riders standing on it are
    // carried by that move (translation and turn about the car) while the
    // game clock still reads the tick of the move.
    void Drive(const Qorv::Vector3& position, float yaw);
    // Moves a rider standing on the car with the car's move of this tick:
    // position about the car, both rotations turned by the car's turn.
    void UpdateRider(Qorv::Vector3& pos, Qorv::Quat& desired, Qorv::Quat& current) const override;
    CGameOid& GetVehicleOid() override { return *this; }
    bool IsRidable() const override { return mbRideable; }
    bool IsBeingCarried() const override { return CGameOidAI::IsBeingCarried(); }

    void SetRideable(bool rideable) { mbRideable = rideable; }
    bool IsRideable() const { return mbRideable; }
    // Whether the car pushes the on-foot alien over when it runs into it.
    void SetCanBumpZeth(bool can) { mbCanBumpZeth = can; }
    bool CanBumpZeth() const override { return mbCanBumpZeth; }
    // A car lifted by psychokinesis bumps nobody: it is held like any carried prop.
    void SetBeingCarried(bool carried) { muFlags = carried ? (muFlags | kFlagHeld) : (muFlags & ~kFlagHeld); }
    // How hard the car is to stop: 10 or more kills a human it touches.
    void SetDestroyPriority(uint32_t priority) { muDestroyPriority = priority; }
    uint32_t GetDestroyPriority() const override { return muDestroyPriority; }

    // Neutral actor answers until cars take damage: no health, no damage
    // taken, not hit nor jostled by other cars and blasts.
    void GetVelocity(Qorv::Vector3& out) const override { out = mVelocity; }
    float GetHealth() const override { return 0.0f; }
    float GetMaxHealth() const override { return 0.0f; }
    void Kill() override {}
    void HitByCar(CGameOidAICar*, float) override {}
    void Jostle() override {}

    // ---- set-up by the car archetype ----
    // The AI block; as a car block (its class says which car the archetype
    // made) it also says whether the car is ridable, bumps the on-foot alien
    // and how hard it is to stop. Any other block leaves the car without one.
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAICar* GetCarParameterBlock() const { return mpCarBlock; }
    void SetCarArchetype(const CCarArchetype* archetype) { mpCarArchetype = archetype; }
    const CCarArchetype* GetCarArchetype() const { return mpCarArchetype; }
    // A car has no idle ambient to time: it takes the block without the
    // prop's random draw, so placing a car leaves the game's draws alone.
    void SetPropParameterBlock(const CParamBlockProp* block) override;

    // ---- driving itself ----
    // The block's behaviour drives the car through its agent; once per car, a
    // null block or a block that makes no behaviour gives none.
    void SetDrivingBlock(const CParamBlockBehavior* block);
    // Whether the agent drives the car: false for a car that does not drive
    // itself and was never pushed or debugged.
    bool DrivesItself() const { return mbDriven; }
    // Hands the car to the debug pad (B_CarDebug); EndDebugControl gives it
    // back its driving behaviour (a car without one stands).
    void SetDebugBehavior() override;
    void EndDebugControl();
    // The driving behaviour has finished: the car stands, and from its next
    // update (not inside the run that finished) the next block's behaviour
    // drives it; with no next block, or one that makes no behaviour, nothing does.
    void DrivingBehaviorDone(const CParamBlockBehavior* next);
    // A script's push: the block's behaviour drives the car from its next
    // update, in place of whatever drives it then (a car that drove nobody
    // puts its agent to work). Under debug control it waits to be given back.
    // False, and no change, for a null block or one that makes no behaviour.
    bool PushDrivingBlock(const CParamBlockBehavior* block);
    // A self-driving car steers and moves for its last request.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // ---- what behaviours ask of the car ----
    // Until cars drive themselves the last request is only kept and logged.
    enum EDriveDesire : int32_t
    {
        kDesireNone = 0,
        kDesireIdle = 1,
        kDesireDrive = 2,     // the slow drive speed
        kDesireDriveFast = 3, // the fast drive speed
    };
    // Along the yaw at the throttle fraction (0 to 1) of the speed.
    void AIDesireDrive(float throttle, float yaw) override;
    void AIDesireDriveFast(float throttle, float yaw) override;
    void AIDesireIdle() override;
    void AllowAutopilot(bool allow) override;
    EDriveDesire GetDriveDesire() const { return meDriveDesire; }
    float GetDesiredThrottle() const { return mfDesiredThrottle; }
    bool IsAutopilotAllowed() const { return mbAllowAutopilot; }
    // Who gets out when the passengers are let out; null: nobody.
    void SetCarDropoffParameterBlock(CParamBlockAICarDropoff* block) { mpDropoffParams = block; }
    CParamBlockAICarDropoff* GetCarDropoffParameterBlock() const { return mpDropoffParams; }
    // Lets the passengers out through the drop-off block, once per car.
    void AIDesireSpawnPassengers();
    bool ArePassengersDropped() const { return mbPassengersDropped; }

    // Whether the passengers show: by default while the car is enabled and
    // they have not got out, else always or never.
    enum EPassengerOverride : int32_t
    {
        kPassengersDefault = 0,
        kPassengersShown = 1,
        kPassengersHidden = 2,
    };
    void SetPassengersOverride(EPassengerOverride value);
    EPassengerOverride GetPassengersOverride() const { return mePassengerOverride; }
    bool ArePassengersShown() const { return mbPassengersShown; }
    // Plays the sounds block's horn at the car, at most once per honk interval.
    void AIDesireHonk();
    void AIDesireRev();
    uint32_t GetHonkCount() const { return muHonks; }
    uint32_t GetRevCount() const { return muRevs; }
    bool PassengersSpawned() const { return mbPassengersDropped; }

    // The forward sensor: what was found in front of the car this tick. A
    // self-driving car fills it from its forward box each tick: the on-foot
    // alien (not an obstruction: he is honked at, not stopped for), AI humans
    // (pedestrians, obstructions too) and any other actor but a car (an
    // obstruction).
    void SetSensed(bool obstruction, bool pedestrian, CGameOid* zeth)
    {
        mbObstruction = obstruction;
        mbPedestrian = pedestrian;
        mpZethObstruction = zeth;
    }
    bool ObstructionExists() const { return mbObstruction; }
    bool PedestrianObstructionExists() const { return mbPedestrian; }
    CGameOid* GetZethObstruction() const { return mpZethObstruction; }
    // Whether the car's own move was blocked this tick (a wall, a stuck wheel).
    void SetMovementObstructed(bool obstructed) { mbMovementObstructed = obstructed; }
    bool GetMovementObstructed() const { return mbMovementObstructed; }
    // No traffic lights hold cars yet.
    bool GetYieldToTraffic() const { return false; }

    // The horn and the honk tuning of a car sounds block; null or any other
    // block silences the horn and keeps the tuning (none: never chooses to honk).
    void SetAISoundsParamBlock(const CParamBlockAISounds* sounds) override;
    // Honk tuning of the sounds block (seconds); without one no chance, and
    // pauses of 1 to 100 seconds.
    void SetHonkTuning(float chance, float minPause, float maxPause)
    {
        mfHonkChance = chance;
        mfHonkMinPause = minPause;
        mfHonkMaxPause = maxPause;
    }
    float GetHonkChance() const { return mfHonkChance; }
    float GetHonkMinPause() const { return mfHonkMinPause; }
    float GetHonkMaxPause() const { return mfHonkMaxPause; }

    // ---- the driving model ----
    // A Moving car is a dynamic body of the physics world pushed by forces of
    // its own each tick: four spring tyres hold the hull up, a sideways force
    // grips the road, a drive force chases the desired speed along the car's
    // forward axis and a yaw torque turns it towards the desired yaw. A car
    // that cannot move for a second backs up for one; a boat ("Water
    // Powered") skips the tyres and drives only while it floats upright,
    // with a wake behind it. These fields are the model's inputs and outputs.
public:
    // The Moving state's tick: the prop's buoyancy, then the boat or the car model.
    void OnMoving(float dt);
    float GetDesiredYaw() const { return mfDesiredYaw; }
    float GetDesiredSpeed() const { return mfDesiredSpeed; }
    float GetYawError() const { return mfYawError; }
    float GetDriveCommand() const { return mfDriveCommand; }
    float GetSidewaysForceFactor() const { return mfSidewaysForceFactor; }
    float GetSteeringAngle() const { return mfSteeringAngle; }
    float GetWheelSpin() const { return mfWheelSpin; }
    CEffect* GetWakeEffect() const { return mpWakeEffect; }
    bool IsBackingUp() const { return mBackUpTimer.IsRunning(); }
    // The body moved the car in the physics step: riders are carried by that move.
    void PostCollideUpdate(float dt) override;

    static constexpr float kTyreRestLength = 0.6f;
    static constexpr uint32_t kStuckMs = 1000;
    static constexpr uint32_t kBackUpMs = 1000;

protected:
    void _doCarPhysics(float dt);
    void _doBoatPhysics(float dt);
    // One tyre's spring and damper along the ground normal; its value is the
    // force per unit mass, 0 once the tyre point is the rest length or more
    // above the ground.
    float _applyTirePhysics(float dt, const Qorv::Quat& R, const Qorv::Vector3& groundNormal,
                            const Qorv::Vector3& velocity, const Qorv::Vector3& angularVelocity,
                            const Qorv::Vector3& forward, const Qorv::Vector3& up, float groundDistance,
                            const Qorv::Vector3& tyrePoint);
    void _doTurningAndAcceleration(float dt, float driveDrop, float grip, float yawDamping, float maxTorque);
    // Spins every wheel by the distance driven and steers the front two.
    virtual void _updateWheels(float dt, float forwardSpeed);
    void _updateTrailEffect();
    // How much of the box body's bottom is cut away: a boat's hull keeps all of it.
    float _getPhysicsBoxMoveUp() const override;
    // The share of the desired speed driven while the heading is off by yawError.
    virtual float _getSpeedMultiplierForTurningInPlace(float yawError) const { return 1.0f; }
    // Whether the Moving state keeps the body dynamic.
    virtual bool _isMovingStateDynamic() const { return true; }
    bool _isWaterPowered() const;
    // The height of the car's position above the ground below it and the
    // ground's normal, from one ray that skips the car's own body; no ground
    // within reach counts as far below.
    void _findGround(float& distance, Qorv::Vector3& normal);
    // Until the car's states own it: the body becomes dynamic where it stands.
    void _useDynamicBody();
    // The brake and skid sounds of this tick's drive command and side force, then both cleared.
    void _updateSurfaceSounds(float dt);
    void _destroyWake();

    float mfDesiredYaw = 0.0f;   // world yaw asked for
    float mfDesiredSpeed = 0.0f; // metres per second asked for
    CGameClockTimer mStuckTimer{kStuckMs};
    CGameClockTimer mBackUpTimer{kBackUpMs};
    bool mbStuckTiming = false;
    float mfYawError = 0.0f;            // desired yaw - yaw, -pi..pi
    float mfDriveCommand = 0.0f;        // last tick's drive, per unit mass; the brake reads it negated
    float mfSidewaysForceFactor = 0.0f; // last tick's side grip factor; the skid reads its size
    float mfSteeringAngle = 0.0f;       // front wheels, smoothed
    float mfWheelSpin = 0.0f;           // -pi..pi
    CEffect* mpWakeEffect = nullptr;    // owned; made on the boat's first wake
    const CCollisionMaterialParams* mpGroundMaterial = nullptr; // under the car at the last ground query
    Qorv::Vector3 mBodyPosition{0.0f, 0.0f, 0.0f}; // the body's this tick: forces push at points about it

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
    void _onEnable() override;
    // Whether the car is updated each tick while enabled.
    virtual bool _needsUpdate() const { return mbDriven; }
    // The prop moves nothing of the car in any state: the car drives itself.
    EMotionScheme _getMotionSchemeForState(int) const override { return kMotionNone; }
    // One of the surface sounds for this tick's value: the braking (the
    // negated drive command) or the skidding (the sideways force factor),
    // heard only above the record's required speed. A curve whose high
    // threshold is not above its low is a step: full volume above the low.
    void _updateCarSounds(float dt, float value, CSoundArchetype* archetype, CCarSound& sound,
                          const CCarSoundParams& params);
    // Where the value lies between the record's thresholds, 0 to 1.
    static float _carSoundCurve(float value, const CCarSoundParams& params);
    void _sense();
    void _takeNextDrivingBehavior();
    // Puts the agent to work (false, logged with what is lost, for an actor
    // that got no agent).
    bool _useAgent(const char* what);
    // The agent on the schedule, while the car is enabled.
    void _scheduleAgent();

private:
    float mfYaw = 0.0f;
    Qorv::Vector3 mMoveFrom{0.0f, 0.0f, 0.0f}; // the pose before the last Drive
    float mfMoveFromYaw = 0.0f;
    uint32_t muMoveTime = 0; // game clock of the last Drive
    bool mbMoved = false;
    bool mbRideable = true;
    bool mbCanBumpZeth = true;
    uint32_t muDestroyPriority = 0;
    EDriveDesire meDriveDesire = kDesireNone;
    float mfDesiredThrottle = 0.0f;
    bool mbAllowAutopilot = false;
    bool mbPassengersDropped = false;
    bool mbPassengersShown = true;
    EPassengerOverride mePassengerOverride = kPassengersDefault;
    uint32_t muHonks = 0;
    uint32_t muRevs = 0;
    uint32_t muLastHonk = 0;
    bool mbHonked = false;
    bool mbObstruction = false;
    bool mbPedestrian = false;
    bool mbMovementObstructed = false;
    CGameOid* mpZethObstruction = nullptr;
    float mfHonkChance = 0.0f;
    CSoundArchetype* mpHonkSound = nullptr; // not owned
    float mfHonkMinPause = 1.0f;
    float mfHonkMaxPause = 100.0f;
    CCarSound mBrakeSound;
    CCarSound mSkidSound;
    CParamBlockAICarDropoff* mpDropoffParams = nullptr;
    const CParamBlockAICar* mpCarBlock = nullptr;
    const CCarArchetype* mpCarArchetype = nullptr;
    bool mbDriven = false; // the agent drives the car
    bool mbDrivingDone = false;
    const CParamBlockBehavior* mpNextDrivingBlock = nullptr; // not owned
    B_Base* mpPushedBehavior = nullptr;                      // the creator's reference, until taken
};
