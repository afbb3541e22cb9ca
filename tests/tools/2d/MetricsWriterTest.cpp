// The metrics writer's texts, read back by the sprite bank.
#include "tools/lib/2d/MetricsWriter.h"
#include "engine/2d/SpriteBank.h"

#include <gtest/gtest.h>

TEST(MetricsWriterTest, GlyphsAndImagesReadBackAsWritten)
{
    Qorv::Tools::MetricsWriter writer;
    writer.Glyph('A', 0, 0, 10, 16, 3).Glyph('B', 10, 0, 10, 16, 3).Image(5, 0, 16, 32, 16);
    // Position and size become inclusive edges: the glyph at x 10, 10 wide, ends at 19. Without a
    // name the header is the bare count.
    EXPECT_EQ("3\r\n65 C 0 0 9 15 3 0\r\n66 C 10 0 19 15 3 0\r\n5 S 0 16 31 31 0 0\r\n", writer.Text());
    Qorv::SpriteBank bank;
    ASSERT_EQ(1, bank.Create(writer.Text().c_str(), nullptr, 0));
    ASSERT_NE(nullptr, bank.GetSpriteDefinition(5));
    // Widths come back in units of 16 texels: 32 / 16 and 10 / 16.
    EXPECT_FLOAT_EQ(2.0f, bank.GetSpriteDefinition(5)->mfWidth);
    EXPECT_FLOAT_EQ(10.0f / 16.0f, bank.GetSpriteDefinition('A')->mfWidth);

    Qorv::Tools::MetricsWriter named("FNT", 2);
    // The declared count goes into the header as given, though only one line follows.
    named.DeclareCount(4).Line("7 s 0 0 1");
    EXPECT_EQ("!4 2 FNT\r\n7 s 0 0 1\r\n", named.Text());
}
