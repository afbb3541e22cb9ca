#pragma once
// Fades the whole screen to a colour. Fades are not drawn yet: a fade completes at
// once, and its agent (owned by the fade) runs then.
#include "engine/gfx/Color.h"

namespace Qorv {
class Agent;
}

namespace Qorv {

class FullscreenFade {
public:
    static void Fade(const Color& colour, float seconds, Agent* agent);
    static void Fade(const Color& first, const Color& second, float seconds, Agent* agent);
    static const Color& GetTargetColor() { return smTarget; }

    static Color smTarget;
};

} // namespace Qorv
