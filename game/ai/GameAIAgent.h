#pragma once
// The engine agent of one AI actor: the schedule entries of its processes
// carry this agent, and through it the processes reach the actor.
#include "engine/ai/AIAgent.h"

class CGameOidAI;

class GameAIAgent : public Qorv::AIAgent
{
public:
    // The owner made the agent and destroys it; it is not owned here.
    explicit GameAIAgent(CGameOidAI* owner) : mpOwner(owner) {}
    CGameOidAI* GetOwner() const { return mpOwner; }

private:
    CGameOidAI* mpOwner;
};
