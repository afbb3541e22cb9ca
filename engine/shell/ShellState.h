#pragma once
// Which shell chunk is being read, updated, rendered or running a command.
// Null until shell data loads. Main thread only.
namespace Qorv {
namespace Shell {

class Chunk;

class ShellState
{
public:
    static Chunk* GetCurrentChunk() { return spCurrentChunk; }
    static void SetCurrentChunk(Chunk* chunk) { spCurrentChunk = chunk; }

private:
    static Chunk* spCurrentChunk;
};

} // namespace Shell
} // namespace Qorv
