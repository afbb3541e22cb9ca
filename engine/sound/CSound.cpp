/*
 * Manages the completion agent a sound owns, from its setting to its single run at the end.
 */
#include "engine/sound/CSound.h"

#include "engine/core/system/Agent.h"

namespace Qorv {

CSound::CSound() = default;
CSound::~CSound() = default;

void CSound::SetCompletionAgent(Agent* agent)
{
    // Resetting to the agent already held would delete it and keep a dangling pointer.
    if (agent != mpCompletionAgent.get())
        mpCompletionAgent.reset(agent);
}

void CSound::Finish()
{
    if (!mbPlaying)
        return;
    mbPlaying = false;
    // Taken out before it runs, so an agent set during Do is kept for the next end and does not
    // delete the running one.
    std::unique_ptr<Agent> agent = std::move(mpCompletionAgent);
    if (agent)
        agent->Do(this);
}

} // namespace Qorv
