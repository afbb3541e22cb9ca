#include "engine/sound/StreamBackend.h"

#include "engine/sound/BackendSeam.h"

namespace Qorv {
namespace Sound {

QORV_SOUND_BACKEND_SEAM(StreamBackend, StreamBackend)

} // namespace Sound
} // namespace Qorv
