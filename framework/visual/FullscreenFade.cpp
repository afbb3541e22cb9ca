/*
 * Keeps the target colour and passes the fade on to ViewFadeManager with a null view.
 */
#include "framework/visual/FullscreenFade.h"

#include "framework/visual/ViewFadeManager.h"

namespace Qorv {

Color FullscreenFade::smTarget;

void FullscreenFade::Fade(const Color& colour, float seconds, Agent* agent)
{
    // Stored first, so an agent that runs at once already sees it.
    smTarget = colour;
    ViewFadeManager::Fade(nullptr, colour, seconds, agent);
}

void FullscreenFade::Fade(const Color& from, const Color& to, float seconds, Agent* agent)
{
    smTarget = to;
    ViewFadeManager::Fade(nullptr, from, to, seconds, agent);
}

} // namespace Qorv
