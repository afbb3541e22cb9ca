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
// default a linked archetype takes), a script's push or the debug pad. Until
// then the agent stays off the AI schedule, and it never perceives or picks
// slots: the car's own plumbing hands it the driving behaviours. While it
// drives, tyre, grip, drive and yaw forces push its own dynamic body toward
// the wanted yaw and speed (boats only while afloat); other cars go only
// where scripts put them.
//
// States: the prop's eight, then Moving (8, driven by the requests) and
// Transmogrified (9, crushed lifeless by the transmogrify beam). Behaviours
// drive the car only through its requests; the car answers a request only
// while it stands or drives (not thrown, carried, dead or shrunk). Two
// keyframed boxes ride ahead of it: the detection zone (obstructions,
// pedestrians, the on-foot alien) and the pedestrian warning zone (tells AI
// humans a car is coming).
#include "engine/core/math/Quat.h"
#include "game/actors/CRidableVehicle.h"
#include "game/ai/CGameOidAI.h"
#include "game/bosses/cars/CCarSound.h"
#include "game/state/CGameClockTimer.h"
#include "game/vehicles/CEngineSoundOwner.h"

#include <cmath>
#include <cstdint>

class CCarArchetype;
class CEngineSound;
class CCollisionMaterialParams;
class CEffect;
class CParamBlockAICar;
class CParamBlockAICarDropoff;
class CParamBlockBehavior;
class CParamBlockCarSounds;
class CSound;
class CSoundArchetype;
class CTriggerZone;
class CVisual;
struct CCarSoundParams;
class CNavigationMesh;
class CWaypoint;

namespace Qorv {
class Event;
}

class CGameOidAICar : public CGameOidAI, public CEngineSoundOwner, public CRidableVehicle
{
public:
    enum : int32_t
    {
        kStateTransmogrified = kStateMoving + 1,
        kCarStateCount = kStateMoving + 2,
    };
    // The pedestrian warning zone's box and how far its centre sits ahead of
    // the car's front.
    static constexpr float kWarningZoneWidth = 3.0f;
    static constexpr float kWarningZoneHeight = 2.0f;
    static constexpr float kWarningZoneLength = 5.0f;
    static constexpr float kWarningZoneAhead = 2.6f;
    static constexpr uint32_t kDetectionZoneLayer = 20;
    static constexpr uint32_t kWarningZoneLayer = 16;
    static constexpr uint32_t kHonkRepeatMs = 4000;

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

    // Cars are not jostled by other cars and blasts: they weigh too much.
    void GetVelocity(Qorv::Vector3& out) const override { out = mVelocity; }
    void Jostle() override {}
    // Run into by a moving car: a car of lower destroy priority than the
    // other is destroyed outright; equal priorities leave both whole.
    void HitByCar(CGameOidAICar* car, float impulse) override;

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
    // The yaw of the last drive request, whether or not the car could take it.
    float GetRequestedYaw() const { return mfRequestedYaw; }
    bool IsAutopilotAllowed() const { return mbAllowAutopilot; }
    // Who gets out when the passengers are let out; null: nobody.
    // An interval block also sets how many each seat may still let out.
    virtual void SetCarDropoffParameterBlock(CParamBlockAICarDropoff* block);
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
    // Plays the sounds block's horn at the car, at most once in 4 seconds.
    void AIDesireHonk();
    void AIDesireRev();
    // The requests heard, whether or not the car could act on them: what a
    // behaviour asked for.
    uint32_t GetHonkCount() const { return muHonks; }
    uint32_t GetRevCount() const { return muRevs; }
    // Honks the car made (at most one in 4 seconds, only standing or driving).
    uint32_t GetHonksPlayed() const { return muHonksPlayed; }
    bool PassengersSpawned() const { return mbSpawnAsked; }

    // The detection zone's findings: other bodies (obstructions), AI humans
    // (pedestrians) and the on-foot alien (honked at, not stopped for).
    // SetSensed puts findings in by hand, for a car without zones.
    void SetSensed(bool obstruction, bool pedestrian, CGameOid* zeth)
    {
        miObstructionCount = obstruction ? 1 : 0;
        miPedestrianCount = pedestrian ? 1 : 0;
        mpZethObstruction = zeth;
    }
    bool ObstructionExists() const { return miObstructionCount != 0; }
    bool PedestrianObstructionExists() const { return miPedestrianCount != 0; }
    CGameOid* GetZethObstruction() const { return mpZethObstruction; }
    int32_t GetObstructionCount() const { return miObstructionCount; }
    int32_t GetPedestrianCount() const { return miPedestrianCount; }
    CTriggerZone* GetDetectionZone() const { return mpDetectionZone; }
    CTriggerZone* GetWarningZone() const { return mpWarningZone; }
    // What a body entering or leaving a zone means to the car.
    void DetectionZoneEnter(CRigidBodyOwner* owner);
    void DetectionZoneLeave(CRigidBodyOwner* owner);
    void WarningZoneEnter(CRigidBodyOwner* owner);
    void WarningZoneLeave(CRigidBodyOwner* owner);
    static void DetectionEnterCallback(Qorv::Event& event, void* car);
    static void DetectionLeaveCallback(Qorv::Event& event, void* car);
    static void WarningEnterCallback(Qorv::Event& event, void* car);
    static void WarningLeaveCallback(Qorv::Event& event, void* car);
    // Whether the car's own move was blocked this tick (a wall, a stuck wheel).
    void SetMovementObstructed(bool obstructed) { mbMovementObstructed = obstructed; }
    bool GetMovementObstructed() const { return mbMovementObstructed; }
    // A traffic intersection holds the car while this is set.
    bool GetYieldToTraffic() const { return mbYieldToTraffic; }
    void SetYieldToTraffic(bool yield) { mbYieldToTraffic = yield; }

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

    // ---- the car's own life ----
    // Whether a request may move the car: it stands or drives and is not shrunk.
    virtual bool CanDesireChangeState() const;
    const CParamBlockCarSounds* GetSoundsParameterBlock() const { return mpSoundsBlock; }
    // No drop-off until the delay has passed (a belched car keeps its people a while).
    void SuppressDropOff(float seconds) override;
    uint32_t GetRemainingDropoffs(int seat) const { return seat >= 0 && seat < 4 ? mauRemainingDropoffs[seat] : 0; }
    // One person of the seat let out (the interval drop-off counts per car).
    void TakeRemainingDropoff(int seat)
    {
        if (seat >= 0 && seat < 4 && mauRemainingDropoffs[seat] > 0)
            --mauRemainingDropoffs[seat];
    }
    CVisual* GetSirenLight(int i) const { return i >= 0 && i < 2 ? mapSirenLights[i] : nullptr; }
    CSound* GetSirenSound() const { return mpSirenSound; }
    bool IsSirenStarted() const { return mbSirenStarted; }
    CEngineSound* GetEngineSound() const { return mpEngineSound; }
    void Shrink(int shrinker) override;
    void OnGameObjectDestroyed(CGameObject* object) override;
    bool OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed, bool& handled) override;
    // Contacts with the invisible boundary are refused: AI vehicles drive
    // through invisible walls.
    bool OnContactAdded(const CollisionContactPoint& point) override;
    // "Dropoff" for one person let out; its script callback also gets the person.
    void SendDropoffEvent(CGameObject* person);
    static EventDefinition sDropoffEvent;       // "Dropoff"
    static EventDefinition sDropoffFinishEvent; // "DropoffFinish"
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
    // A body the Moving state adds to the world keeps the car's heading.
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
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    uint32_t _onInit() override;
    void _onDisable() override;
    void _handleDyingLogic() override;
    void _updatePKTransmogrifyCrush(float ratio) override;
    void _restoreFromThrownState() override;
    void _setPassengersShown(bool shown) override;
    B_Base* _createFleeBehavior() override;
    void _onLeaveState() override;
    void _onEnterState() override;
    void _manageState(float dt) override;
    // The drop-off's five steps; only with a block and while the passengers are in.
    void _spawnPassengers();
    void _desireDrive(float throttle, float yaw, bool fast);
    void _enterMoving();
    // "Disable Dynamics" or "Disable Dynamics Until Dead": the car never drives.
    bool _noDynamicsFlag() const;
    void _makeZones();
    void _destroyZones();
    void _makeSirenLights();
    // The siren's sound of the sounds block, attached at the first siren's offset; none without one.
    void _makeSirenSound();
    // Ride state: the pose now becomes the previous one.
    void _updateRideState();
    // The zones ride ahead of the car's front: moved by velocity each tick,
    // placed outright when the car is enabled.
    void _moveZones(float dt);
    void _placeZones();
    // Whether a body in the detection zone counts: not the car's own, not another sensor.
    bool _countsInDetectionZone(CRigidBodyOwner* owner) const;
    void _zonePose(float ahead, Qorv::Vector3& pos, Qorv::Quat& rot) const;
    float _detectionZoneAhead() const;
    void _stopSiren();

    // State handlers of the car's own entries.
    void OnThrown(float dt);
    void OnDeadEnter();
    void OnMovingEnter() {}
    void OnMovingLeave();
    void OnTransmogrifiedEnter();
    void OnTransmogrifiedLeave() {}
    void OnTransmogrified(float) {}
    using CarTick = void (CGameOidAICar::*)(float);
    using CarTransition = void (CGameOidAICar::*)();
    static const CarTick sCarStateHandlers[kCarStateCount];
    static const CarTransition sCarEnteringStateHandlers[kCarStateCount];
    static const CarTransition sCarLeavingStateHandlers[kCarStateCount];

    void _onEnable() override;
    // Whether the car is updated each tick while enabled.
    virtual bool _needsUpdate() const { return mbDriven; }
    // Moving is simulated; a dead car thrown, dead or fading keeps to the
    // world only; the rest as the actor decides.
    EMotionScheme _getMotionSchemeForState(int state) const override;
    // One of the surface sounds for this tick's value: the braking (the
    // negated drive command) or the skidding (the sideways force factor),
    // heard only above the record's required speed. A curve whose high
    // threshold is not above its low is a step: full volume above the low.
    void _updateCarSounds(float dt, float value, CSoundArchetype* archetype, CCarSound& sound,
                          const CCarSoundParams& params);
    // Where the value lies between the record's thresholds, 0 to 1.
    static float _carSoundCurve(float value, const CCarSoundParams& params);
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
    bool mbSpawnAsked = false;
    bool mbMovementObstructed = false;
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

    // ---- sensors, sirens, sounds, passengers and riding ----
    const CParamBlockCarSounds* mpSoundsBlock = nullptr;
    uint32_t mauRemainingDropoffs[4] = {};
    uint32_t muDropoffSuppressStart = 0;
    uint32_t muDropoffSuppressMs = 0;
    Qorv::Vector3 mRidePos{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mPrevRidePos{0.0f, 0.0f, 0.0f};
    Qorv::Quat mRideRot;
    Qorv::Quat mPrevRideRot;
    CTriggerZone* mpDetectionZone = nullptr; // owned
    CTriggerZone* mpWarningZone = nullptr;   // owned
    int32_t miObstructionCount = 0;
    int32_t miPedestrianCount = 0;
    CGameOid* mpZethObstruction = nullptr;           // listened to while held
    CVisual* mapSirenLights[2] = {nullptr, nullptr}; // owned
    CSound* mpSirenSound = nullptr;                  // owned
    CEngineSound* mpEngineSound = nullptr;           // owned
    uint32_t muHonkStart = 0;
    uint32_t muHonksPlayed = 0;
    float mfRequestedYaw = 0.0f;
    bool mbYieldToTraffic = false;
    bool mbSirenStarted = false;
};
