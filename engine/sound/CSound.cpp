#include "engine/sound/CSound.h"

#include "engine/core/system/Agent.h"

namespace Qorv {

CSound::~CSound()
{
    delete mpCompletionAgent;
}

void CSound::SetCompletionAgent(Agent* agent)
{
    if (agent != mpCompletionAgent)
        delete mpCompletionAgent;
    mpCompletionAgent = agent;
}

void CSound::Finish()
{
    if (!mbPlaying)
        return;
    mbPlaying = false;
    Agent* agent = mpCompletionAgent;
    mpCompletionAgent = nullptr;
    if (agent)
        agent->Do(this);
    delete agent;
}

} // namespace Qorv
