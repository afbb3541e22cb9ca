#pragma once
// The scheduling records of the AI processes and the process objects every
// actor shares. A process copies the weight and the frequency of its record
// when it is made; the scheduler draws each entry's phase itself.
//
// The shared objects hold nothing of any one actor, so one object serves all
// of them. They are made at their first use (the first actor, or
// AIManager::Init) and live until the program ends; their creator's
// reference is never let go.
namespace Qorv {
class ProcessParameters;
}
class B_CarDebug;
class B_Default;
class P_Default;

class GameAIProcess
{
public:
    // Weight 250, every third update: behaviours.
    static const Qorv::ProcessParameters& DefaultAIProcessParameters();
    // Weight 250, every third update: perception.
    static const Qorv::ProcessParameters& PerceiveAIProcessParameters();
    // Weight 250, every update: the debug behaviours.
    static const Qorv::ProcessParameters& FastAIProcessParameters();

    struct Perceive
    {
        // The perception of every actor without a forced target.
        static P_Default& Default();
    };
    struct Behavior
    {
        // What an actor runs until it first selects a slot.
        static B_Default& Default();
        static B_CarDebug& CarDebug();
    };
};
