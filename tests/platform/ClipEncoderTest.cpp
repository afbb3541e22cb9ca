/*
 * Encodes a few solid grey frames into a byte vector, then reads that vector back through the
 * movie player to compare size, frame count and pixel values. A second test checks that frames and
 * a finish are refused outside the span from a successful open to the first finish. BytesSource
 * joins the two halves by serving the vector as a random-access source.
 */
#include "platform/video/ClipEncoder.h"
#include "platform/video/Movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Qorv::VideoKit;

namespace {

class BytesSource : public Source
{
public:
    explicit BytesSource(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    long Read(void* destination, uint32_t count, uint64_t offset) override
    {
        // Reads at or past the end give 0, which also keeps the subtraction below from wrapping.
        // With 100 bytes held, asking for 20 at offset 90 gives 10.
        if (offset >= mBytes.size())
            return 0;
        const size_t n = std::min<size_t>(count, mBytes.size() - offset);
        std::memcpy(destination, mBytes.data() + offset, n);
        return static_cast<long>(n);
    }
    uint64_t GetSize() const override { return mBytes.size(); }

private:
    // A reference, not a copy, so the vector must outlive the source.
    const std::vector<uint8_t>& mBytes;
};

TEST(ClipEncoder, WritesAMovieTheKitPlaysFrameForFrame)
{
    ClipFormat format;
    format.miWidth = 32;
    format.miHeight = 16;
    std::vector<uint8_t> bytes;
    std::string error;
    ClipEncoder encoder;
    ASSERT_TRUE(encoder.Open(format, bytes, error)) << error;
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (int i = 0; i < 3; ++i)
    {
        // The greys 40, 100 and 160 lie much further apart than the tolerance of 4 below, so a
        // lost or swapped frame would show.
        std::fill(rgb.begin(), rgb.end(), static_cast<uint8_t>(60 * i + 40));
        ASSERT_TRUE(encoder.AddFrame(rgb.data(), error)) << error;
    }
    ASSERT_TRUE(encoder.Finish(error)) << error;

    BytesSource source(bytes);
    Movie* movie = Movie::Open(&source);
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(32, movie->GetInfo().muWidth);
    EXPECT_EQ(16, movie->GetInfo().muHeight);
    EXPECT_EQ(3, movie->GetInfo().miFrameCount);
    std::vector<uint8_t> rgba(32 * 16 * 4);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(kFrameDecoded, movie->DecodeNext(rgba.data())) << i;
        EXPECT_NEAR(60 * i + 40, rgba[0], 4) << i; // a flat grey survives the encoding
    }
    EXPECT_EQ(kFrameEnd, movie->DecodeNext(rgba.data()));
    movie->Close();
}

TEST(ClipEncoder, RefusesFramesBeforeOpenAndAfterFinish)
{
    std::string error;
    ClipEncoder unopened;
    const uint8_t rgb[16 * 16 * 3] = {};
    EXPECT_FALSE(unopened.AddFrame(rgb, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(unopened.Finish(error));

    ClipFormat format;
    format.miWidth = format.miHeight = 16;
    std::vector<uint8_t> bytes;
    ClipEncoder encoder;
    ASSERT_TRUE(encoder.Open(format, bytes, error)) << error;
    ASSERT_TRUE(encoder.AddFrame(rgb, error)) << error;
    ASSERT_TRUE(encoder.Finish(error)) << error;
    // Refused calls must leave the finished clip unchanged, byte for byte.
    const std::vector<uint8_t> finished = bytes;
    error.clear();
    EXPECT_FALSE(encoder.AddFrame(rgb, error));
    EXPECT_FALSE(encoder.Finish(error));
    EXPECT_EQ(finished, bytes);
}

} // namespace
