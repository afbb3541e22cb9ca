#pragma once
// The game's AI manager: owns the engine's agent manager, on which every AI
// actor's agent is scheduled while the actor is enabled, and gives it one
// time slice per simulation tick: 3 ms, a third each for perception,
// behaviours and responses. The budget only rotates the order in which the
// processes run; every due process runs.
namespace Qorv {
class AgentManager;
}

class AIManager
{
public:
    static constexpr float kBudgetSeconds = 0.003f; // shared by the perceive, behaviour and response managers

    // Makes the agent manager (once) and the processes all actors share, and
    // purges the agent manager.
    static void Init();
    // Destroys the agent manager; no agent may be enabled on it any more.
    static void Shutdown();
    // One slice of the schedule; does nothing before Init.
    static void Poll(float dt);
    // A level is being loaded: the first poll that then finds agents on the
    // schedule logs how many there are.
    static void OnLevelLoad() { sbReportPending = true; }
    // Debug output: each scheduled agent's perception and behaviour entries
    // (frequency, phase, the poll they last ran in), as of the last poll.
    static void LogSchedule();

    // Null before Init and after Shutdown.
    static Qorv::AgentManager* spInstance;

    // Runs in Init right after the shared processes are made, so that rooms
    // above make theirs at the same point (the vehicles' debug pad); null: none.
    using InitHook = void (*)();
    static void SetInitHook(InitHook hook) { spInitHook = hook; }

private:
    static void _reportSchedule();

    static bool sbReportPending;
    static InitHook spInitHook;
};
