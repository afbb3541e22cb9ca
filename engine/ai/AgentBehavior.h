#pragma once
// A process that decides for AI agents. Shared by reference count: it is made
// holding its creator's reference, every holder (an agent, an actor's slot)
// counts once, and whoever lets go of the last reference deletes it.
#include "engine/ai/Process.h"

#include <cstdint>

namespace Qorv {

class AgentBehavior : public Process
{
public:
    AgentBehavior(uint32_t firstParameter, uint32_t frequency, bool replaceable = false)
        : Process(firstParameter, frequency), mbReplaceable(replaceable)
    {}

    void AddReference() { ++miReferences; }
    // True when the last reference went: the caller deletes the behaviour.
    bool DropReference() { return miReferences > 0 && --miReferences == 0; }
    // Lets go of one reference and deletes the behaviour when it was the last.
    void Release()
    {
        if (DropReference())
            delete this;
    }
    int32_t GetReferenceCount() const { return miReferences; }

    // A replaceable behaviour on top of an agent's stack is popped when
    // another is pushed.
    bool IsReplaceable() const { return mbReplaceable; }
    void SetReplaceable(bool replaceable) { mbReplaceable = replaceable; }

private:
    int32_t miReferences = 1; // the creator's
    bool mbReplaceable;
};

} // namespace Qorv
