#pragma once
// The engine agent of one AI actor: the schedule entries of its processes
// carry this agent, and through it the processes reach the actor. A vehicle's
// agent has no AI actor as owner, only the vehicle its behaviour drives.
#include "engine/ai/AIAgent.h"

class CGameOid;
class CGameOidAI;

class GameAIAgent : public Qorv::AIAgent
{
public:
    // The owner made the agent and destroys it; it is not owned here.
    explicit GameAIAgent(CGameOidAI* owner);
    struct VehicleTag
    {};
    GameAIAgent(CGameOid* vehicle, VehicleTag) : mpOwner(nullptr), mpActor(vehicle) {}
    // The AI actor; null for a vehicle's agent.
    CGameOidAI* GetOwner() const { return mpOwner; }
    // What the agent's behaviours drive: the AI actor or the vehicle.
    CGameOid* GetActor() const { return mpActor; }

private:
    CGameOidAI* mpOwner;
    CGameOid* mpActor;
};
