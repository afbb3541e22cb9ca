#pragma once
// The contract of every AI behaviour: an agent behaviour process that the
// actor's selection installs on its agent and questions before switching away.
//
// Behaviours are shared by reference count (see Qorv::AgentBehavior): made
// holding the creator's reference; each actor slot and the agent running it
// hold one more; the last to let go deletes it. A behaviour keeps no state of
// one actor unless it was made for that actor: each run gets the schedule
// entry, whose data word is the GameAIAgent.
#include "engine/ai/AgentBehavior.h"

class CGameOidAI;
class CRuntimeTypeInfo;
namespace Qorv {
class ProcessParameters;
}

class B_Base : public Qorv::AgentBehavior
{
public:
    // Takes the weight and the frequency of a scheduling record (GameAIProcess).
    explicit B_Base(const Qorv::ProcessParameters& record);
    ~B_Base() override;

    virtual const CRuntimeTypeInfo* GetClassID() const;
    // This for B_Base's identity, else null.
    virtual void* GetAs(const void* classInfo);
    // The behaviour's class name, for debug views.
    virtual const char* GetDebugText() const = 0;
    // May a custom behaviour be left for any slot but the default? (default: false)
    virtual bool CanSwitchFrom() { return false; }
    // Asked first when the new pick is the investigation. (default: CanSwitchFrom())
    virtual bool CanSwitchFromForInvestigate() { return CanSwitchFrom(); }
    // True lets the custom slot go when switched away from; false resumes it later. (default: false)
    virtual bool FinishedUponSwitchingFrom() { return false; }
    // False keeps fear and focus from replacing this default-slot behaviour. (default: true)
    virtual bool CanSwitchFromAsDefault() { return true; }

    // The actor of the schedule entry's agent; null for an entry without one.
    static CGameOidAI* ActorOf(const Qorv::ProcessParameters& entry);
    // What the entry's agent drives (the AI actor, or a vehicle) as a T
    // (GetAs), or null.
    template <class T>
    static T* ActorAs(const Qorv::ProcessParameters& entry)
    {
        return static_cast<T*>(_actorAs(entry, &T::s_ClassInfo));
    }

    static CRuntimeTypeInfo s_ClassInfo;

private:
    static void* _actorAs(const Qorv::ProcessParameters& entry, const void* classInfo);
};
