#include "engine/sound/HwVoices.h"

namespace Qorv {
namespace Sound {

void StopAllHwVoices()
{}

} // namespace Sound
} // namespace Qorv
