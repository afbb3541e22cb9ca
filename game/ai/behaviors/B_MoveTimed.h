#pragma once
// Runs a human along a yaw for a while, then reports itself done. Made by the
// human's MoveAwayFrom.
#include <cstdint>

#include "game/ai/behaviors/B_Base.h"

class CGameOidAI;

class B_MoveTimed : public B_Base
{
public:
    B_MoveTimed(float yaw, float seconds);
    ~B_MoveTimed() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_MoveTimed"; }

    // The steps for one actor, as the schedule runs them.
    void Begin();
    void Step(CGameOidAI* actor);

    float GetYaw() const { return mfYaw; }
    uint32_t GetDurationMs() const { return muDuration; }

private:
    float mfYaw;
    uint32_t muStart;    // game milliseconds; made expired
    uint32_t muDuration; // milliseconds
};
