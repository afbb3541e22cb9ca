#pragma once
// The boss mech. A least body: an AI actor with the AI humans' type tag whose
// class identity GetAs tells apart; its behaviour comes with the bosses. It
// keeps the taunt delays its block gives and scripts overwrite.
#include "game/ai/CGameOidAI.h"

class CGameOidAIMech : public CGameOidAI
{
public:
    CGameOidAIMech()
    {
        SetGameOidType(kTagAIHuman);
        _setAIFlag(kAIFlagBoss, true);
    }
    QORV_RUNTIME_CLASS(CGameOidAIMech)

    // The shortest and longest wait between taunts, seconds.
    void SetTauntDelays(float minimum, float maximum);
    float GetMinTauntDelay() const { return mfMinTauntDelay; }
    float GetMaxTauntDelay() const { return mfMaxTauntDelay; }

    // ---- requests: least bodies until the bosses come; each is logged and
    // kept as the last request (its name) ----
    void AIDesireMove(int subState, float yaw) { _request("move", subState, yaw); }
    using CGameOidAI::AIDesireIdle; // the actor's idle without a yaw stays callable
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
    float mfMinTauntDelay = 0.0f;
    float mfMaxTauntDelay = 0.0f;
};
