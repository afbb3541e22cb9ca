#pragma once
// Keeps an actor at its post (see CParamBlockBehavior_Guard): standing there
// facing the block's way, or going back to it; the height above or below the
// post does not count. A guard never ends by itself.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOid;
class CParamBlockBehavior_Guard;

class B_Guard : public B_Base
{
public:
    explicit B_Guard(const CParamBlockBehavior_Guard* block);
    ~B_Guard() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    bool CanSwitchFromAsDefault() override;
    const char* GetDebugText() const override { return "B_Guard"; }

    // The steps for one guard (an AI actor, or a car).
    void Begin(CGameOid* self);
    void Step(CGameOid* self);

    const Qorv::Vector3& GetPost() const { return mPost; }
    float GetFacingYaw() const { return mfFacingYaw; }

private:
    const CParamBlockBehavior_Guard* mpBlock;
    A_MoveSmart mMover;
    Qorv::Vector3 mPost{0.0f, 0.0f, 0.0f};
    float mfFacingYaw = 0.0f;
};
