#pragma once
// The vehicle behaviour of the debug controls (B_Debug.h): the debug pad's
// stick drives the car (button 0 fast), button 1 fires an armed car's weapon,
// button 2 turns a tank's turret by the stick; debug action 17 hands the car
// back. One instance serves every vehicle (GameAIProcess::Behavior::CarDebug).
#include "game/ai/behaviors/B_Base.h"

class B_CarDebug : public B_Base
{
public:
    B_CarDebug();
    ~B_CarDebug() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters&) override {}
    void Stop(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_CarDebug"; }
};
