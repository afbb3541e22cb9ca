// Which frames a headless run draws: those whose picture it writes and the
// few before each; all of them when the run may end anywhere.
#include "framework/main/CPictureSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr long kBefore = CPictureSchedule::kFramesBefore;

// The frames from -1 (before a scene's start) to last that the schedule draws.
std::vector<long> drawn(const CPictureSchedule& schedule, long last)
{
    std::vector<long> frames;
    for (long frame = -1; frame <= last; ++frame)
        if (schedule.IsDrawn(frame))
            frames.push_back(frame);
    return frames;
}

std::vector<long> range(long first, long last)
{
    std::vector<long> frames;
    for (long frame = first; frame <= last; ++frame)
        frames.push_back(frame);
    return frames;
}

std::vector<long> joined(std::vector<long> a, const std::vector<long>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PictureSchedule, DrawsTheFramesWhosePictureIsReadAndTheFewBefore)
{
    struct SCase
    {
        std::string mName;
        CPictureSchedule mSchedule;
        std::vector<long> mDrawn; // of frames -1 to 100
    };
    const SCase cases[] = {
        {"every frame", CPictureSchedule(), range(-1, 100)},
        {"the last of 50 frames", CPictureSchedule({}, 50, true), range(49 - kBefore, 49)},
        // A picture read at frame F shows frame F - 1; marks come in any order.
        {"marks and the last", CPictureSchedule({40, 20}, 60, true),
         joined(joined(range(19 - kBefore, 19), range(39 - kBefore, 39)), range(59 - kBefore, 59))},
        {"pictures close together", CPictureSchedule({20, 22}, 30, false), range(19 - kBefore, 21)},
        {"no picture read", CPictureSchedule({}, 50, false), {}},
        // Which frame before the start shows at frame 0 is not known ahead.
        {"a mark at the start", CPictureSchedule({0}, 50, false), {-1}},
        {"a mark soon after the start", CPictureSchedule({kBefore}, 50, false), range(-1, kBefore - 1)},
        {"a mark later", CPictureSchedule({kBefore + 1}, 50, false), range(0, kBefore)},
        // Without a length every frame may be the last one written.
        {"no length", CPictureSchedule({20}, -1, true), range(-1, 100)},
        {"no length, no last picture", CPictureSchedule({20}, -1, false), range(19 - kBefore, 19)},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.mDrawn, drawn(c.mSchedule, 100)) << c.mName;
}

} // namespace
