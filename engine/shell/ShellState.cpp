#include "engine/shell/ShellState.h"

namespace Qorv {
namespace Shell {

Chunk* ShellState::spCurrentChunk = nullptr;

} // namespace Shell
} // namespace Qorv
