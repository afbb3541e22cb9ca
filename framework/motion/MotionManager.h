#pragma once
// Owns the running motion controllers and steps them once per simulation tick,
// phase by phase (the game uses one phase). Within a phase a controller whose
// motion depends on another locatable runs after the controllers of that
// locatable: RegisterMotionDependency moves it, and everything that depends on
// it, behind them. A dependency that would close a cycle is refused.
//
// Each locatable that has a controller or is depended on has an object node in
// a table keyed by the locatable: four controller slots, each with the node of
// the locatable that slot's controller depends on, and the list of dependents.
// A locatable is driven by at most one positional and one rotational
// controller. Controllers destroyed while a pass runs are only killed; the pass
// deletes them. Main thread only.
class CLocatable;
class CMotionController;

namespace Qorv {
class InlineList;
}

class MotionManager
{
public:
    static constexpr unsigned int kMaxPhases = 3;
    static constexpr unsigned int kNodeSlots = 4;

    // Creates the object-node table; phases above kMaxPhases are clamped. A second
    // call flushes first.
    static void Init(unsigned int phases);
    // Flushes and frees the table.
    static void Shutdown();
    static bool IsInitialized();

    // Records the controller in the node of its locatable and appends it to the list
    // of its phase. False, and nothing changed, when the manager is not running or the
    // node has no slot left: a controller its locatable's death could not find must
    // not run.
    static bool AddMotionController(CMotionController* controller);
    // The controller's locatable must move after parent. False when the dependency
    // would make a cycle (nothing changes then).
    static bool RegisterMotionDependency(CMotionController* controller, CLocatable* parent);
    static void UpdatePass(unsigned int phase, float dt);
    // Ends the controllers now driving the requested channels of the locatable: at
    // once, or by killing them while a pass runs.
    static void DestroyMotionController(CLocatable* locatable, bool positional, bool rotational);
    static CMotionController* FindPositionalMotionController(CLocatable* locatable);
    static CMotionController* FindRotationalMotionController(CLocatable* locatable);
    static void RemoveControllerDependencies(CMotionController* controller);
    // Deletes every controller (killed without dependency clean-up) and every node.
    static void Flush();

    static unsigned int GetNumPhases() { return suNumPhases; }
    // The controllers of a phase in stepping order; null for an unknown phase.
    static const Qorv::InlineList* GetControllerList(unsigned int phase);
    static unsigned int GetObjectNodeCount();

    static unsigned int suNumPhases;
};
