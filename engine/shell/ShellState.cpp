/*
 * Holds the shell's three shared context pointers, all null until first set.
 */
#include "engine/shell/ShellState.h"

namespace Qorv {
namespace Shell {

Chunk* ShellState::spCurrentChunk = nullptr;
Frame* ShellState::spCurrentFrame = nullptr;
Frame* ShellState::spPreviousFrame = nullptr;

} // namespace Shell
} // namespace Qorv
