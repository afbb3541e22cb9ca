#pragma once
// A process that decides for AI agents. Shared by reference count: every agent
// holding it counts once, and the last agent to let go deletes it.
#include "engine/ai/Process.h"

#include <cstdint>

namespace Qorv {

class AgentBehavior : public Process
{
public:
    AgentBehavior(uint32_t firstParameter, uint32_t frequency, bool replaceable = false)
        : Process(firstParameter, frequency), mbReplaceable(replaceable)
    {}

    void AddReference() { ++muReferences; }
    // True when the last reference went: the caller deletes the behaviour.
    bool DropReference() { return muReferences > 0 && --muReferences == 0; }
    uint32_t GetReferenceCount() const { return muReferences; }

    // A replaceable behaviour on top of an agent's stack is popped when
    // another is pushed.
    bool IsReplaceable() const { return mbReplaceable; }
    void SetReplaceable(bool replaceable) { mbReplaceable = replaceable; }

protected:
    uint32_t muReferences = 0;

private:
    bool mbReplaceable;
};

} // namespace Qorv
