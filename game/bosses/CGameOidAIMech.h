#pragma once
// The boss mech. A least body on the walking-boss base: its attacks come with
// the bosses, so its requests are only logged and kept for the debug pad. It
// stops a simulated prop rather than letting it pass through, as the player's
// mech does, and keeps the taunt delays its block gives and scripts overwrite.
// Its stone shield is made from its block at initialisation and updated each
// tick with the mech; while it holds it takes the mech's damage.
#include <cstdint>

#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/CMechShield.h"

class CParamBlockAIMech;

class CGameOidAIMech : public CGameOidHumanoidBoss
{
public:
    CGameOidAIMech();
    QORV_RUNTIME_CLASS(CGameOidAIMech)
    ~CGameOidAIMech() override;

    // The humanoid boss's, then the block kept as a mech block (null for another kind).
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAIMech* GetMechParams() const { return mpMechParams; }
    void PreCollideUpdate(float dt) override;
    const CMechShield& GetShield() const { return mShield; }
    CMechShield& GetShield() { return mShield; }

    // ---- requests: least bodies until the bosses come; each is logged and
    // kept as the last request (its name) ----
    using CGameOidHumanoidBoss::AIDesireIdle; // the actor's idle without a yaw stays callable
    void AIDesireMove(int subState, float yaw) { _request("move", subState, yaw); }
    void AIDesireIdle(float yaw) { _request("idle", 0, yaw); }
    void AIDesireTaunt(float yaw) { _request("taunt", 0, yaw); }
    void AIDesireStomp() { _request("stomp", 0, 0.0f); }
    void AIDesireRam(float yaw) { _request("ram", 0, yaw); }
    void AIDesireKick(float yaw) { _request("kick", 0, yaw); }
    void AIDesireRangeAttack(float yaw, float, float) { _request("range attack", 0, yaw); }
    void AIDesireMeleeAttack(float yaw) { _request("melee attack", 0, yaw); }
    const char* GetLastRequest() const { return mpLastRequest; }
    int GetLastRequestSubState() const { return miLastRequestSubState; }
    float GetLastRequestYaw() const { return mfLastRequestYaw; }

protected:
    // The humanoid boss's, then the shield from a mech block.
    uint32_t _onInit() override;
    // The shield takes the damage while it holds; then the body does.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;

private:
    void _request(const char* what, int subState, float yaw);

    const char* mpLastRequest = "";
    int miLastRequestSubState = 0;
    float mfLastRequestYaw = 0.0f;
    const CParamBlockAIMech* mpMechParams = nullptr;
    CMechShield mShield;
    uint32_t muStonesTold = 0; // the stones the log last told of
};
