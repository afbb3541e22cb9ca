#pragma once
// Platform-internal: the event pump hands every SDL event that is not a window
// event to the input layer through this function.
union SDL_Event;

namespace Qorv {
namespace Platform {

void Platform_DispatchInputEvent(const SDL_Event& event);

} // namespace Platform
} // namespace Qorv
