/*
 * Records the final colour of a fade and finishes the fade within the call.
 */
#include "engine/gfx/FullscreenFade.h"

#include "engine/core/Agent.h"

namespace Qorv {

Color FullscreenFade::smTarget;

void FullscreenFade::Fade(const Color& colour, float seconds, Agent* agent)
{
    Fade(colour, colour, seconds, agent);
}

void FullscreenFade::Fade(const Color&, const Color& second, float, Agent* agent)
{
    // Stored before the agent runs, so the agent already sees the new target.
    smTarget = second;
    if (agent)
    {
        agent->Do(nullptr);
        delete agent;
    }
}

} // namespace Qorv
