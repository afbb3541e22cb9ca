#pragma once
// The investigation behaviour of a curious human: it walks (investigate walk)
// towards its focus object, around what stops it; by a dead body or a
// frightened actor it mills about, heading for points drawn within 5 units
// (x and z) of the object. It never ends by itself.
#include "engine/core/math/Vector3.h"
#include "game/ai/AITimer.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOid;
class CGameOidAIHuman;

class B_Investigate : public B_Base
{
public:
    static constexpr uint32_t kWanderPointMs = 20000;
    static constexpr float kWanderReachedSquared = 0.25f;
    static constexpr float kWanderSpread = 5.0f;

    B_Investigate();
    ~B_Investigate() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Investigate"; }

    // Heads for the wander point; a new one (used from the next step) once it
    // is reached or 20 s have passed.
    void DoWanderNearFocusObject(CGameOidAIHuman* human, CGameOid* object);
    const Qorv::Vector3& GetWanderPoint() const { return mWanderPoint; }

private:
    A_MoveSmart mMover;
    Qorv::Vector3 mWanderPoint{0.0f, 0.0f, 0.0f};
    SAITimer mWanderTimer{kWanderPointMs};
};
