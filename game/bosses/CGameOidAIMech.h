#pragma once
// The boss mech. A least body on the walking-boss base: its attacks come with
// the bosses, so its requests are only logged and kept for the debug pad. It
// stops a simulated prop rather than letting it pass through, as the player's
// mech does, and keeps the taunt delays its block gives and scripts overwrite.
#include "game/bosses/CGameOidHumanoidBoss.h"

class CGameOidAIMech : public CGameOidHumanoidBoss
{
public:
    CGameOidAIMech();
    QORV_RUNTIME_CLASS(CGameOidAIMech)
    ~CGameOidAIMech() override;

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

private:
    void _request(const char* what, int subState, float yaw);

    const char* mpLastRequest = "";
    int miLastRequestSubState = 0;
    float mfLastRequestYaw = 0.0f;
};
