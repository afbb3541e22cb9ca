#pragma once
// Fades the whole screen to a colour: the view fade manager's record without a
// view. The agent (owned by the fade) runs once when the fade is done, at once
// for a time of 0 or less.
#include "engine/gfx/device/Color.h"

namespace Qorv {
class Agent;
}

namespace Qorv {

class FullscreenFade
{
public:
    // From the screen's current fade colour (transparent black at first) to the colour.
    static void Fade(const Color& colour, float seconds, Agent* agent);
    static void Fade(const Color& from, const Color& to, float seconds, Agent* agent);
    // The colour the last full-screen fade was asked to reach.
    static const Color& GetTargetColor() { return smTarget; }

    static Color smTarget;
};

} // namespace Qorv
