#pragma once
// Traffic: a car, a boat or a tank drives from waypoint to waypoint of its
// wander mesh, picking a new random destination whenever its path runs out.
// The car keeps road rules (honks at and stops behind obstructions, lingers
// after they clear, yields to the alien by chance or while he is stunned); a
// blocked boat swerves; a tank just drives. A frightened car (B_CarFear)
// brakes to a stop. Each drives its vehicle only through its requests.
//
// Execute and Start find the vehicle through the agent; RunFor and StartFor
// take it directly.
#include <cstdint>

#include "game/ai/behaviors/B_Base.h"

class CGameOidAICar;
class CGameOidAITank;
class CParamBlockBehavior_Boat;
class CParamBlockBehavior_Car;
class CParamBlockBehavior_Tank;
class CPathfinder;

// A game-clock span; runs while now - start < duration (wrapping difference).
struct SVehicleTimer
{
    uint32_t muStart;
    uint32_t muDuration;
    bool Running(uint32_t now) const { return now - muStart < muDuration; }
};

class B_Car : public B_Base
{
public:
    explicit B_Car(const CParamBlockBehavior_Car* block);
    ~B_Car() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Car"; }

    void StartFor(CGameOidAICar& car);
    void RunFor(CGameOidAICar& car);

    float GetSpeedFactor() const { return mfSpeedFactor; }
    bool YieldsToZeth() const { return (muFlags & kFlagYieldsToZeth) != 0; }
    const SVehicleTimer& GetStopTimer() const { return mStop; }
    const CPathfinder& GetPathfinder() const { return *mpPathfinder; }

private:
    static constexpr uint8_t kFlagStarted = 0x80;
    static constexpr uint8_t kFlagYieldsToZeth = 0x40;

    const CParamBlockBehavior_Car* mpBlock; // not owned
    SVehicleTimer mStop;
    SVehicleTimer mZethLatch;
    CPathfinder* mpPathfinder; // owned
    float mfSpeedFactor;
    SVehicleTimer mHonk;
    SVehicleTimer mHonkPause;
    uint8_t muFlags = 0;
};

class B_Boat : public B_Base
{
public:
    explicit B_Boat(const CParamBlockBehavior_Boat* block);
    ~B_Boat() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Boat"; }

    void StartFor(CGameOidAICar& boat);
    void RunFor(CGameOidAICar& boat);
    const CParamBlockBehavior_Boat* GetBlock() const { return mpBlock; }

private:
    const CParamBlockBehavior_Boat* mpBlock; // not owned
    SVehicleTimer mAvoid;
    CPathfinder* mpPathfinder; // owned
    float mfAvoidYaw = 0.0f;
    uint8_t muFlags = 0; // 0x80 started
};

class B_Tank : public B_Base
{
public:
    explicit B_Tank(const CParamBlockBehavior_Tank* block);
    ~B_Tank() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Tank"; }

    void StartFor(CGameOidAICar& tank);
    void RunFor(CGameOidAICar& tank);
    const CParamBlockBehavior_Tank* GetBlock() const { return mpBlock; }

private:
    const CParamBlockBehavior_Tank* mpBlock; // not owned
    CPathfinder* mpPathfinder;               // owned
    uint32_t muStarted = 0;
};

class B_CarFear : public B_Base
{
public:
    B_CarFear();
    ~B_CarFear() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters&) override {}
    const char* GetDebugText() const override { return "B_CarFear"; }

    void RunFor(CGameOidAICar& car);
};
