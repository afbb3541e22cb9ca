#pragma once
// The game's AI manager: owns the engine's agent manager and gives it one
// time slice per simulation tick. Perception, behaviours and the heat level
// arrive with the AI subsystem; until then the manager runs whatever agents
// are enabled.
namespace Qorv {
class AgentManager;
}

class AIManager
{
public:
    static constexpr float kBudgetSeconds = 0.003f; // shared by the perceive, behaviour and response managers

    // Makes the agent manager (once) and purges it.
    static void Init();
    // One slice of the schedule; does nothing before Init.
    static void Poll(float dt);
    static Qorv::AgentManager* GetAgentManager() { return spAgentManager; }

private:
    static Qorv::AgentManager* spAgentManager;
};
