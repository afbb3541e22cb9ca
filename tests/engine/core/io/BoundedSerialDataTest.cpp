/*
 * Checks a view that limits reads to a given number of bytes of a parent stream and, on Finish,
 * moves the parent past whatever the reader left. Asking for too much marks the view as overrun
 * without touching the parent's bytes beyond the limit.
 */
#include "engine/core/io/BoundedSerialData.h"
#include "engine/core/io/MemSerialData.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(BoundedSerialData, ReadsOnlyItsBytesInTheParentsOrderAndSkipsTheRest)
{
    uint8_t bytes[] = {0, 0, 0, 5, 1, 2, 3, 0xAA, 0xBB};
    Qorv::MemSerialData parent;
    parent.Open(bytes, sizeof bytes, nullptr);
    {
        Qorv::BoundedSerialData view(&parent, 7);
        uint32_t value = 0;
        ASSERT_TRUE(view.ReadU32(value));
        EXPECT_EQ(5u, value); // big-endian like its parent
        uint16_t pair[2];
        // After the four-byte value three of the seven bytes remain, so two 16-bit elements do not
        // fit: one is delivered and one byte stays.
        EXPECT_EQ(1u, view._read(pair, 2, 2, nullptr)); // only one whole element fits
        EXPECT_TRUE(view.WasOverrun());
        EXPECT_EQ(1u, view.GetRemaining());
        // Finish skips that last byte, value 3, which leaves the parent at 0xAA.
        EXPECT_TRUE(view.Finish());
    }
    uint8_t next = 0;
    ASSERT_TRUE(parent.ReadU8(next));
    EXPECT_EQ(0xAA, next);
}

TEST(BoundedSerialData, FinishFailsWhenTheParentEndsFirst)
{
    uint8_t bytes[] = {1, 2, 3};
    Qorv::MemSerialData parent;
    parent.Open(bytes, sizeof bytes, nullptr);
    Qorv::BoundedSerialData view(&parent, 1000);
    uint8_t first = 0;
    ASSERT_TRUE(view.ReadU8(first));
    // The view was promised 1000 bytes but the parent has two left, so the skip cannot complete.
    EXPECT_FALSE(view.Finish());
    EXPECT_TRUE(view.WasOverrun());
}
