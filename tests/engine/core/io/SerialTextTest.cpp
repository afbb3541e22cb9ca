#include "engine/core/io/SerialText.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qorv;

// Readers report "cut short" and "no memory" differently, so the two failures
// must be told apart.
TEST(SerialText, ReadTerminatedTellsAShortReadFromMemoryRunningOut)
{
    char bytes[] = "level";
    // The test layout selects no region for a duration beyond the four it knows.
    Memory::Token nowhere(static_cast<Memory::EDuration>(4), "Nowhere", Memory::kCategoryNone, 0);
    const struct
    {
        const char* mpWhy;
        uint32_t muCount;
        Memory::Token* mpToken;
        bool mbRead;
        bool mbNoMemory;
    } cases[] = {
        {"whole", 5, &Memory::DefaultToken, true, false},
        {"cut short", 9, &Memory::DefaultToken, false, false},
        {"no memory", 5, &nowhere, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mpWhy);
        MemSerialData data;
        ASSERT_TRUE(data.Open(bytes, 5, nullptr));
        bool noMemory = !c.mbNoMemory;
        char* text = static_cast<char*>(SerialText::ReadTerminated(data, c.muCount, 1, c.mpToken, &noMemory));
        EXPECT_EQ(c.mbRead, text != nullptr);
        EXPECT_EQ(c.mbNoMemory, noMemory);
        if (text)
        {
            EXPECT_STREQ("level", text);
        }
        Memory::Free(text);
    }
}
