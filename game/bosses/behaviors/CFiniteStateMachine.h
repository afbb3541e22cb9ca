#pragma once
// A small state machine whose handlers are member functions of its owner:
// per state an update (taking dt), an enter and a leave that may refuse the
// change. The handler table is one per owner class and state count, shared by
// every machine of that kind; an owner writes its entries when it is made.
// Any handler may be missing.
#include <cstdint>

template <class Owner, uint32_t N>
class CFiniteStateMachine
{
public:
    using Update = void (Owner::*)(float);
    using Enter = void (Owner::*)();
    using Leave = bool (Owner::*)();
    struct SStateHandlers
    {
        Update mpUpdate = nullptr;
        Enter mpEnter = nullptr;
        Leave mpLeave = nullptr;
    };
    static constexpr uint32_t kNoState = 0xFFFFFFFFu;

    explicit CFiniteStateMachine(Owner* owner) : mpOwner(owner) {}

    static void SetStateHandlers(uint32_t state, Update update, Enter enter, Leave leave)
    {
        if (state < N)
            saStates[state] = SStateHandlers{update, enter, leave};
    }
    static const SStateHandlers& GetStateHandlers(uint32_t state) { return saStates[state]; }

    // The time in the state grows by dt, then the state's update runs.
    void UpdateState(float dt)
    {
        mfTimeInState += dt;
        if (muCurrent < N && saStates[muCurrent].mpUpdate)
            (mpOwner->*saStates[muCurrent].mpUpdate)(dt);
    }
    // True when the machine is in the state afterwards: already there, or
    // the current state's leave allowed it (the new state's enter has run).
    bool ChangeState(uint32_t state)
    {
        if (state == muCurrent)
            return true;
        if (state >= N)
            return false;
        if (muCurrent < N && saStates[muCurrent].mpLeave && !(mpOwner->*saStates[muCurrent].mpLeave)())
            return false;
        muPrevious = muCurrent;
        muCurrent = state;
        mfTimeInState = 0.0f;
        if (saStates[state].mpEnter)
            (mpOwner->*saStates[state].mpEnter)();
        return true;
    }

    uint32_t GetCurrentState() const { return muCurrent; }
    uint32_t GetPreviousState() const { return muPrevious; }
    float GetTimeInState() const { return mfTimeInState; }

private:
    static inline SStateHandlers saStates[N] = {};

    Owner* mpOwner;
    uint32_t muCurrent = 0;
    uint32_t muPrevious = kNoState;
    float mfTimeInState = 0.0f;
};
