#pragma once
// One combat step of a human against its target: swim at it in water, keep
// the burst spacing, open with a surprise, finish committed actions, roll for
// a dodge of a passing shot, spare a fallen target 3-5 s, and otherwise act
// by range band (idle, chase, chase and shoot, stand and shoot, back off and
// shoot or strike). Sight and side-step rays are each cast at most once a
// second; the dodge roll is drawn at most once a second.
#include <cstdint>

#include "game/ai/AITimer.h"
#include "game/ai/behaviors/A_MoveSmart.h"

class CGameOid;
class CGameOidAIHuman;
class CParamBlockBehavior_Combat;

class A_GenericCombatant
{
public:
    static constexpr float kSightEyeHeight = 0.8f;
    static constexpr float kTargetAimHeight = 1.4f;
    static constexpr float kSideStepEyeHeight = 0.6f;
    static constexpr float kSideStepLength = 2.0f;

    explicit A_GenericCombatant(const CParamBlockBehavior_Combat* block);
    void Reset() { mbSurprisePending = true; }
    // At most one request to the human, one mover step or one shot request.
    void Execute(CGameOidAIHuman* human, CGameOid* target);

    bool IsDodging() const { return mbDodging; }
    bool IsSurprisePending() const { return mbSurprisePending; }
    const SAITimer& GetShotSpacingTimer() const { return mShotSpacingTimer; }
    const SAITimer& GetGraceTimer() const { return mGraceTimer; }
    A_MoveSmart& GetMover() { return mMover; }

    // Sight and side-step rays cast by every combatant since last cleared.
    static uint32_t suSightRayCount;
    static uint32_t suSideStepRayCount;

private:
    void _refreshSight(CGameOidAIHuman* human, const Qorv::Vector3& targetPos);

    const CParamBlockBehavior_Combat* mpBlock;
    A_MoveSmart mMover;
    SAITimer mDodgeRollTimer{1000};
    SAITimer mSightTimer{1000};
    SAITimer mSideStepTimer{1000};
    SAITimer mShotSpacingTimer;
    SAITimer mGraceTimer{0};
    bool mbDodging = false;
    bool mbTargetObscured = false;
    bool mbSideBlocked = false;
    bool mbWasFiring = false;
    bool mbSurprisePending = false;
};
