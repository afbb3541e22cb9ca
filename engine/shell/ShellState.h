#pragma once
// Which chunk and frame the shell is reading, updating, rendering or running
// a command for. The current frame is set on entry to a frame's read, update
// or render and cleared on exit (not restored). Main thread only.
namespace Qorv {
namespace Shell {

class Chunk;
class Frame;

class ShellState
{
public:
    static Chunk* GetCurrentChunk() { return spCurrentChunk; }
    static void SetCurrentChunk(Chunk* chunk) { spCurrentChunk = chunk; }
    static Frame* GetCurrentFrame() { return spCurrentFrame; }
    static void SetCurrentFrame(Frame* frame) { spCurrentFrame = frame; }
    static Frame* GetPreviousFrame() { return spPreviousFrame; }
    static void SetPreviousFrame(Frame* frame) { spPreviousFrame = frame; }

private:
    static Chunk* spCurrentChunk;
    static Frame* spCurrentFrame;
    static Frame* spPreviousFrame;
};

} // namespace Shell
} // namespace Qorv
