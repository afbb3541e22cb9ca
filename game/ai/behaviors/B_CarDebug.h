#pragma once
// The vehicle behaviour of the debug controls; it runs in every tick. A least
// body until the debug controls drive vehicles: it does nothing.
#include "game/ai/behaviors/B_Base.h"

class B_CarDebug : public B_Base
{
public:
    B_CarDebug();
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    void Stop(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_CarDebug"; }
};
