/*
 * Checks that animation images written by the data tools decode to the same tracks, keys and
 * duration, and that damaged ones are refused. One two-track image serves both tests: it is
 * decoded as it is, then changed or cut in one place per case.
 */
#include "engine/gfx/anim/AnimationImage.h"
#include "engine/gfx/anim/Animation.h"
#include "tools/lib/AnimationImageWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::SAnimKey;

// Track 0 has keys at 0 and 2 s, track 1 a single key at 2 s. The duration passed is 0, so the
// decoded one comes from the last key: 2 s. An explicit 7.5 is kept as given.
std::vector<uint8_t> TwoTracks()
{
    SAnimKey start;
    SAnimKey end;
    end.time = 2.0f;
    end.position[1] = 4.0f;
    end.rotation[3] = 0.5f;
    return Qorv::Tools::WriteAnimationImage({{start, end}, {end}}, 0.0f);
}

TEST(AnimationImageTest, ImageFromTheDataToolsDecodes)
{
    const std::vector<uint8_t> image = TwoTracks();
    Qorv::Animation animation;
    ASSERT_TRUE(Qorv::AnimationImage::Decode(image.data(), static_cast<uint32_t>(image.size()), animation));
    ASSERT_EQ(animation.GetNumTracks(), 2u);
    EXPECT_EQ(animation.GetNumKeys(0), 2u);
    EXPECT_EQ(animation.GetKeys(0)[1].mPosition.y, 4.0f);
    EXPECT_EQ(animation.GetKeys(1)[0].mRotation.w, 0.5f);
    EXPECT_EQ(animation.GetDuration(), 2.0f);

    const std::vector<uint8_t> timed = Qorv::Tools::WriteAnimationImage({{SAnimKey()}}, 7.5f);
    Qorv::Animation longer;
    ASSERT_TRUE(Qorv::AnimationImage::Decode(timed.data(), static_cast<uint32_t>(timed.size()), longer));
    EXPECT_EQ(longer.GetDuration(), 7.5f);
}

TEST(AnimationImageTest, DamagedImagesAreRefused)
{
    const std::vector<uint8_t> good = TwoTracks();
    // Overwrites four bytes, highest first, in a copy, so the cases do not affect one another.
    // Offset 0 holds the track count and offset 8 the first key count.
    auto withU32 = [&good](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        return bytes;
    };
    SAnimKey early;
    SAnimKey late;
    late.time = 1.0f;
    // Huge counts test the size check itself: at 32 bytes a key, 0x08000000 keys make 2^32 bytes,
    // which a 32-bit product would wrap to 0.
    const struct
    {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"too many tracks", withU32(0, 65)},
        {"key count beyond the data", withU32(8, 0x08000000u)},
        {"key count of 0xFFFFFFFF", withU32(8, 0xFFFFFFFFu)},
        {"cut inside a key", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"falling key times", Qorv::Tools::WriteAnimationImage({{late, early}})},
    };
    for (const auto& c : cases)
    {
        Qorv::Animation animation;
        EXPECT_FALSE(Qorv::AnimationImage::Decode(c.image.data(), static_cast<uint32_t>(c.image.size()), animation))
            << c.what;
    }
}

} // namespace
