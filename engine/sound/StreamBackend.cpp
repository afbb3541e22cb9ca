/*
 * Instantiates the shared backend seam for streams, with StreamPoolBackend as the default.
 */
#include "engine/sound/StreamBackend.h"

#include "engine/sound/BackendSeam.h"
#include "engine/sound/Stream.h"

namespace Qorv {
namespace Sound {

QORV_SOUND_BACKEND_SEAM(StreamBackend, StreamPoolBackend)

} // namespace Sound
} // namespace Qorv
