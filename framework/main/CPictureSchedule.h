#pragma once
// Which frames of a run put their picture on the display. A headless run
// shows nothing: its pictures are only the ones it writes (a mark's, a
// checkpoint's, the last one at exit), so the frames that make none of them
// leave the drawing out (Gx::SetDrawsSkipped) while doing everything else a
// frame does. The few frames before each picture are drawn too: a picture
// may lean on the frames before it (occlusion counts read a frame late).
//
// Frames are counted as the main loop counts them: from the scene's start,
// -1 before it (or from the run's start, without a scene). A picture "read at
// frame F" is written at the top of frame F and shows the frame before it.
#include <vector>

class CPictureSchedule
{
public:
    static constexpr long kFramesBefore = 3; // drawn before each picture read

    // Every frame drawn (a window, or asked for).
    CPictureSchedule() = default;
    // readAt: the frames at which pictures are read, in any order; frameLimit:
    // the run's length (-1: none, so every frame may be the last one shown);
    // lastRead: whether the last frame's picture is read at exit.
    CPictureSchedule(std::vector<long> readAt, long frameLimit, bool lastRead);

    // Whether the frame (as counted above) is drawn.
    bool IsDrawn(long frame) const;

private:
    bool mbAll = true;
    std::vector<long> maDrawnUpTo; // each picture's frame shown, sorted
};
