#pragma once
// The AI actor's part of a prop: its engine agent, through which it perceives
// and acts on the game's schedule (AIManager), and what the game's zones and
// mission helpers ask of an AI actor: whether it is a zombie, a turret or an
// animal, whether it sees the player, and its debug behaviour. A least body:
// AI actors answer GetAs for this class with their own instance, and call
// _enableAgent and _disableAgent from their own enable and disable.
//
// The agent holds the shared default perception and behaviour from the start;
// a forced target (SetOverrideHostile) gets a perception process of its own,
// owned here.
#include "framework/object/CRuntimeTypeInfo.h"

class CGameOid;
class GameAIAgent;
class P_FocusObject;

class CGameOidAI
{
public:
    CGameOidAI();
    virtual ~CGameOidAI();
    CGameOidAI(const CGameOidAI&) = delete;
    CGameOidAI& operator=(const CGameOidAI&) = delete;

    bool IsZombie() const { return mbZombie; }
    bool IsTurret() const { return mbTurret; } // tanks only
    bool IsAnimal() const { return mbAnimal; } // humans only
    bool IsPlayerSeen() const { return mbPlayerSeen; }
    // The class of the actor's tuning that the shrink ray reads: 0 always
    // shrinkable, 1 an enemy, any other never; 0 until AI tuning sets it.
    int GetAIClass() const { return miAIClass; }
    // Hands the actor to the debug controls' behaviour. A least body: it
    // says once that the behaviour is not there yet and records each call.
    void SetDebugBehavior();

    // ---- perception and selection (least bodies: traced) ----
    void CalculateInterestingObjects();
    virtual void UpdateAIState();
    void ForceAttackObject(CGameOid* object);
    void ForceFleeFromObject(CGameOid* object);
    // A non-null object becomes the actor's forced target, attacked at every
    // perception with nothing else perceived (and the mech fled when the
    // flag says so); null gives the shared perception back. The forced
    // target's process in place before is destroyed, also when it is the
    // caller.
    void SetOverrideHostile(CGameOid* object, bool fleeFromGorbo);

    // Null only when there was no memory for it (logged).
    GameAIAgent* GetAgent() const { return mpAgent; }
    P_FocusObject* GetFocusProcess() const { return mpFocusProcess; }
    // The actor's name as log lines give it.
    const char* GetAIName() const { return _getAIName(); }

    static inline CRuntimeTypeInfo s_ClassInfo{"CGameOidAI"};

    bool mbZombie = false;
    bool mbTurret = false;
    bool mbAnimal = false;
    bool mbPlayerSeen = false;
    int miAIClass = 0;

protected:
    // Puts the agent on the game's schedule (once AIManager has one); the
    // actor's name goes into the warning when the schedule is full.
    void _enableAgent();
    // Takes the agent off the schedule.
    void _disableAgent();
    // For log lines.
    virtual const char* _getAIName() const { return "an AI actor"; }

private:
    GameAIAgent* mpAgent = nullptr;
    P_FocusObject* mpFocusProcess = nullptr;
};
