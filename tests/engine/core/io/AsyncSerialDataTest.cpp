#include "engine/core/io/AsyncSerialData.h"

#include "engine/core/io/FileSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/ZipSerialData.h"
#include "engine/core/system/Status.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/io/ZlibWriter.h"

#include <gtest/gtest.h>

using namespace Qorv;

TEST(AsyncSerialData, ReadsAParentLargerThanAllItsBuffers)
{
    for (size_t size : {size_t(5 * 1024 + 300), size_t(8 * 1024), size_t(0), size_t(1)})
    {
        std::vector<uint8_t> data = PatternBytes(size, 3);
        MemSerialData parent;
        parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
        AsyncSerialData stream(&parent, 1024, 2);
        std::vector<uint8_t> out(size + 64);
        unsigned int at = 0;
        unsigned int step = 1;
        Status status;
        while (at < size)
        {
            unsigned int got = stream._read(out.data() + at, 1, step, &status);
            ASSERT_GT(got, 0u);
            at += got;
            step = step * 3 % 2500 + 1;
        }
        EXPECT_EQ(0u, stream._read(out.data() + at, 1, 16, &status)) << size;
        EXPECT_EQ(Status::kFailure, status.Code());
        out.resize(size);
        EXPECT_EQ(data, out) << size;
        EXPECT_EQ(size, stream.GetPosition());
    }
}

TEST(AsyncSerialData, ShutdownStopsAWorkerWaitingOnFullBuffersAndIsIdempotent)
{
    std::vector<uint8_t> data = PatternBytes(100000);
    MemSerialData parent;
    parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
    AsyncSerialData stream(&parent, 4096, 2);
    uint32_t word = 0;
    EXPECT_TRUE(stream.ReadU32(word));
    EXPECT_EQ(0x00010203u, word);
    stream.Shutdown();
    stream.Shutdown();
    EXPECT_EQ(0u, stream._read(&word, 4, 1, nullptr));
}

TEST(AsyncSerialData, FeedsAZipStreamFromAFile)
{
    DiscScratch disc;
    std::vector<uint8_t> plain = PatternBytes(300000, 11);
    disc.Write("level.z", Tools::CompressZlib(plain.data(), plain.size()));
    disc.Mount();
    FileSerialData file(4096);
    ASSERT_TRUE(file.Open("level.z", FileSerialData::kRead, nullptr));
    std::vector<uint8_t> out(plain.size());
    {
        AsyncSerialData ahead(&file, 65536, 2);
        ZipSerialData zip(&ahead, 0);
        Status status;
        EXPECT_EQ(out.size(), zip._read(out.data(), 1, static_cast<unsigned int>(out.size()), &status));
        EXPECT_TRUE(status.Succeeded());
    }
    EXPECT_EQ(plain, out);
    file.Close(nullptr);
}
