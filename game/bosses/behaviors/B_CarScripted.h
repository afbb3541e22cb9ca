#pragma once
// Scripted car runs that end with the passengers getting out. B_CarDropoff
// rushes the car to its block's drop-off point, brakes turning to the point's
// heading and lets the passengers out once stopped. B_CarRam charges the
// focus object, aiming beside it by a random miss offset, and when the run is
// over (close enough, blocked, stuck or past the target) brakes swinging off
// the line and lets the passengers out. Neither ends by itself.
//
// Execute finds the car (and the ram's target) through the agent; RunFor
// takes them directly.
#include <cstdint>

#include "game/ai/behaviors/B_Base.h"

class CGameOid;
class CGameOidAICar;
class CParamBlockBehavior_CarDropoff;
class CParamBlockBehavior_CarRam;

class B_CarDropoff : public B_Base
{
public:
    explicit B_CarDropoff(const CParamBlockBehavior_CarDropoff* block);
    ~B_CarDropoff() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters&) override {}
    const char* GetDebugText() const override { return "B_CarDropoff"; }

    void RunFor(CGameOidAICar& car);
    bool HasArrived() const { return (muFlags & kFlagArrived) != 0; }

private:
    static constexpr uint8_t kFlagStopped = 0x80;
    static constexpr uint8_t kFlagArrived = 0x40;

    const CParamBlockBehavior_CarDropoff* mpBlock; // not owned
    uint32_t muStopStart = 0;
    uint8_t muFlags = 0;
};

class B_CarRam : public B_Base
{
public:
    explicit B_CarRam(const CParamBlockBehavior_CarRam* block);
    ~B_CarRam() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_CarRam"; }

    // A new run: timer from now, a new miss offset.
    void Restart();
    // Nothing without a target.
    void RunFor(CGameOidAICar& car, const CGameOid* target);
    float GetMissOffset() const { return mfMissOffset; }
    bool IsDone() const { return (muFlags & kFlagDone) != 0; }

private:
    static constexpr uint8_t kFlagDone = 0x80;
    static constexpr uint8_t kFlagFresh = 0x40;

    const CParamBlockBehavior_CarRam* mpBlock; // not owned
    uint32_t muRunStart = 0;
    float mfMissOffset = 0.0f;
    uint8_t muFlags = 0;
};
