#pragma once
// What the boss mech's battle and travel behaviours ask of the mech: its
// attack requests and the queries they score and steer by. The mech answers
// them; the behaviours reach it through the AI actor they run on, asking
// its GetAs for this interface (QORV_DEFINE_MECH_FIGHTER_GETAS). The human
// requests and queries (idle, melee, taunt, moving, CanDesireChangeState,
// the physical state) stay those of the AI human underneath.
//
// Requests do nothing while the mech may not change state, unless the mech
// says otherwise; times are game-timer milliseconds.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/CGameOidAI.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/bosses/MechBossTypes.h"

class CGameOid;
class CLandingPad;
class CLocator;
class CRuntimeTypeInfo;

class CMechFighter
{
public:
    using EMechTarget = CParamBlockAIMech::EMechTarget;

    virtual ~CMechFighter() = default;

    // ---- attack requests ----
    virtual void AIDesireStomp() = 0;
    virtual void AIDesireKick(float yaw) = 0;
    // During a charge it only re-aims it.
    virtual void AIDesireRam(float yaw) = 0;
    // In the ram's charge only, whatever else the mech is doing.
    virtual void AIDesireAbortRam() = 0;
    virtual void AIDesireEMPSlam() = 0;
    virtual void AIDesireThrowRock(CGameOid* target) = 0;
    virtual void AIDesireEyeBeam(CGameOid* target) = 0;
    virtual void AIDesireSummonRock() = 0;
    virtual void AIDesireHeal() = 0;
    virtual void AIDesireJump(const Qorv::Vector3& point) = 0;
    virtual void AIDesireAttackLandingPad(CLandingPad* pad) = 0;
    virtual void AIDesireSpecialTaunt(float yaw) = 0;

    // ---- what the behaviours read and set ----
    // The player's mech while a player is in it, else local player 0's alien; null without either.
    virtual CGameOid* GetTarget() = 0;
    virtual bool IsActionEnabled(EMechAction action) const = 0;
    virtual void SetDesignerBehavior(EMechDesignerBehavior behavior) = 0;
    virtual EMechDesignerBehavior GetDesignerBehavior() const = 0;
    virtual EMechMovementBehavior GetMovementBehavior() const = 0;
    virtual CGameOidAI::EMovingSubState GetMovementStatePathing() const = 0;
    virtual CGameOidAI::EMovingSubState GetMovementStateBattling() const = 0;
    // Squared windows; any kind past 1 is kind 2.
    virtual void SetTargetMovementParams(EMechTarget kind, SMechMovementParams window) = 0;
    virtual const SMechMovementParams* GetTargetMovementParams(EMechTarget kind) const = 0;
    // A summoned rock stands within 6.5 units.
    virtual bool IsInHealingRange() const = 0;
    // When the mech last took damage that counted.
    virtual uint32_t GetLastDamageTime() const = 0;

    // ---- episodes ----
    virtual void TeleportOnZethRespawn(const CLocator* locator) = 0;
    virtual void DestroyLandingPadImmediate(CLandingPad* pad) = 0;

    // The identity a mech's GetAs answers with this interface.
    static CRuntimeTypeInfo s_ClassInfo;

    // The object as a fighter, or null (no object, or one that is none).
    static CMechFighter* Of(CGameObject* object);
};

// GetAs of a class that is a fighter: itself, this interface, else the base's answer.
#define QORV_DEFINE_MECH_FIGHTER_GETAS(Class, Base)                                                                    \
    void* Class::GetAs(const void* classInfo)                                                                          \
    {                                                                                                                  \
        if (classInfo == &CMechFighter::s_ClassInfo)                                                                   \
            return static_cast<CMechFighter*>(this);                                                                   \
        return classInfo == &s_ClassInfo ? this : Base::GetAs(classInfo);                                              \
    }
