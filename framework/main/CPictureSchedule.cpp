#include "framework/main/CPictureSchedule.h"

#include <algorithm>
#include <utility>

CPictureSchedule::CPictureSchedule(std::vector<long> readAt, long frameLimit, bool lastRead)
    : mbAll(lastRead && frameLimit < 0)
{
    if (lastRead && frameLimit >= 0)
        readAt.push_back(frameLimit);
    for (long& frame : readAt)
        --frame; // the frame whose picture is read there
    std::sort(readAt.begin(), readAt.end());
    maDrawnUpTo = std::move(readAt);
}

bool CPictureSchedule::IsDrawn(long frame) const
{
    if (mbAll)
        return true;
    // The first frame drawn at or after this one, within kFramesBefore.
    const auto next = std::lower_bound(maDrawnUpTo.begin(), maDrawnUpTo.end(), frame);
    if (next == maDrawnUpTo.end())
        return false;
    // Before a scene's start the frame that will show at its frame 0 is not
    // known yet: all of them are drawn when a picture is read that early.
    if (frame < 0)
        return *next < kFramesBefore;
    return *next - frame <= kFramesBefore;
}
