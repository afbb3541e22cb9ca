#pragma once
// Host input devices over SDL2 (platform-internal). The program's event pump
// hands every SDL event to HandleSdlEvent; SDL must have been initialised with
// the game-controller subsystem before the first event. Events change the
// device state only while the host backend is selected.
union SDL_Event;

namespace Qorv {
namespace PlatformInput {

void HandleSdlEvent(const SDL_Event& event);

} // namespace PlatformInput
} // namespace Qorv
