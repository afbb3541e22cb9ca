// A frame widened to a wider screen's shape and read back: every column of the
// frame survives whole, so checks on the frame mean what they meant.
#include "platform/gx/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(PngColumnsTest, AWidenedFrameNarrowsBackToItselfAndEachNewColumnCopiesANeighbour)
{
    const unsigned int width = 640, height = 3, wide = 854;
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 7 + i / 2560);
    const std::vector<uint8_t> shown = Qorv::Platform::WidenColumns(frame, width, height, wide);
    ASSERT_EQ(size_t(wide) * height * 4, shown.size());
    EXPECT_EQ(frame, Qorv::Platform::NarrowColumns(shown, wide, height, width));
    // Column d of the picture is column d x 640 / 854 of the frame, within one.
    for (unsigned int d : {0u, 1u, 427u, 853u})
    {
        const unsigned int x = d * width / wide;
        const uint8_t* got = &shown[size_t(d) * 4];
        const bool near = std::equal(got, got + 4, &frame[size_t(x) * 4]) ||
                          (x + 1 < width && std::equal(got, got + 4, &frame[size_t(x + 1) * 4]));
        EXPECT_TRUE(near) << d;
    }
    // Nothing to widen: the frame as it is.
    EXPECT_EQ(frame, Qorv::Platform::WidenColumns(frame, width, height, width));
}

} // namespace
