#include "platform/InputEventHook.h"

#include <SDL.h>

namespace Qorv {
namespace Platform {

// The input layer takes over this function; until then input events are dropped.
void Platform_DispatchInputEvent(const SDL_Event&)
{
}

} // namespace Platform
} // namespace Qorv
