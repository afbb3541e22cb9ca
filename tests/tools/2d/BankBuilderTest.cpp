// Fonts drawn from glyph rows and sprite sheets packed from PNG frames: their
// metrics read back by the sprite bank, their pages, and bad sources.
#include "tools/lib/2d/BankBuilder.h"
#include "tools/lib/2d/AtlasPacker.h"

#include "engine/2d/SpriteBank.h"
#include "platform/gx/PngFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>

using namespace Qorv::Tools;

namespace {

// Two drawn glyphs on top of the built-in set: 95 characters + 2 make the 97 definitions counted
// below. A glyph is its code, its rows and how many of those lie below the baseline.
SFontSource smallFont()
{
    SFontSource font;
    font.name = "Tiny";
    font.scale = 2;
    font.builtinAscii = true;
    font.pageWidth = 256;
    font.pageHeight = 128;
    font.glyphs.push_back({0x65E5, {"####.", "#..#.", "####.", "#..#.", "####.", "....."}, 1});
    font.glyphs.push_back({0xF010, {"..#.", "####", "..#."}, 0});
    return font;
}

// Splits at CR LF and drops whatever follows the last one, so a text that ends its last line gives
// no empty entry.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

} // namespace

TEST(BankBuilderTest, AFontOfTheBuiltInSetAndDrawnGlyphsReadsBackAsABank)
{
    SBuiltBank built;
    std::string error;
    ASSERT_TRUE(BuildFont(smallFont(), built, error)) << error;
    EXPECT_EQ(97, built.definitions);
    EXPECT_EQ(1, built.pages);
    const std::vector<std::string> text = lines(built.metrics);
    ASSERT_EQ(98u, text.size());
    EXPECT_EQ("!97 1 Tiny", text[0]);
    EXPECT_EQ("32 C 0 0 11 15 2 0", text[1]);  // 5 x 7 and a spacing column and a descent row, doubled
    // Edges are inclusive: the first cell covers columns 0 to 11, column 12 is the padding, and
    // this cell of 12 runs from 13 to 24.
    EXPECT_EQ("33 C 13 0 24 15 2 0", text[2]); // one texel of padding between glyphs

    Qorv::SpriteBank bank;
    ASSERT_EQ(1, bank.Create(built.metrics.c_str(), nullptr, 0));
    const Qorv::SpriteDefinition* sun = bank.GetSpriteDefinition(0x65E5);
    ASSERT_NE(nullptr, sun);
    EXPECT_EQ(1, sun->muCharacter);
    // Inclusive edges again: 5 columns doubled are 10 texels, so the difference is 9, and 6 rows
    // are 12, so 11. The one descent row doubles to 2.
    EXPECT_EQ(9, sun->miRight - sun->miLeft);
    EXPECT_EQ(11, sun->miBottom - sun->miTop);
    EXPECT_EQ(2, sun->miDescent);
    ASSERT_NE(nullptr, bank.GetSpriteDefinition(0xF010));
    // The letters with tails hang them in the row below the baseline that
    // every glyph keeps, so the cell stays 16 texels: 2 below the baseline.
    for (const unsigned short code : {'g', 'j', 'o', 'p', 'q', 'y'})
    {
        const Qorv::SpriteDefinition* glyph = bank.GetSpriteDefinition(code);
        ASSERT_NE(nullptr, glyph) << char(code);
        EXPECT_EQ(15, glyph->miBottom - glyph->miTop) << char(code);
        EXPECT_EQ(2, glyph->miDescent) << char(code);
    }
    float ascent = 0, descent = 0;
    bank.GetCharacterProperties(ascent, descent);
    // Both are fractions of the 16-texel cell: 2 texels lie below the baseline, which leaves 14
    // above.
    EXPECT_FLOAT_EQ(14.0f / 16.0f, ascent);
    EXPECT_FLOAT_EQ(2.0f / 16.0f, descent);
    bank.Destroy();

    // The same source must give the same bytes on a second build.
    SBuiltBank again;
    ASSERT_TRUE(BuildFont(smallFont(), again, error));
    EXPECT_EQ(built.metrics, again.metrics);
    EXPECT_EQ(built.dictionary, again.dictionary);
}

// Each bad glyph is added to a font that builds without it, so the failure comes from that glyph;
// a failed build must also leave the metrics empty.
TEST(BankBuilderTest, BadGlyphSourcesFailWithAMessage)
{
    struct SCase
    {
        const char* what;
        SGlyphSource glyph;
        const char* message;
    };
    // 'A' clashes with the built-in set. 200 columns would fit the 256-texel page but for the
    // scale of 2, which makes them 400. A descent of 2 on 2 rows is refused, as it leaves no row
    // above the baseline.
    const SCase cases[] = {
        {"uneven rows", {0x3042, {"##", "###"}, 0}, "differs in width"},
        {"foreign characters", {0x3042, {"#x"}, 0}, "other than"},
        {"no rows", {0x3042, {}, 0}, "has no rows"},
        {"descent past its rows", {0x3042, {"#", "#"}, 2}, "descent 2"},
        {"negative descent", {0x3042, {"#"}, -1}, "descent -1"},
        {"a repeated code", {'A', {"#"}, 0}, "defined twice"},
        {"a code beyond 16 bits", {0x10000, {"#"}, 0}, "not a UTF-16 code unit"},
        {"larger than a page", {0x3042, {std::string(200, '#')}, 0}, "larger than a page"},
    };
    for (const SCase& c : cases)
    {
        SFontSource font = smallFont();
        font.glyphs.push_back(c.glyph);
        SBuiltBank built;
        std::string error;
        EXPECT_FALSE(BuildFont(font, built, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
        EXPECT_TRUE(built.metrics.empty()) << c.what;
    }
    SFontSource font = smallFont();
    font.scale = 0;
    SBuiltBank built;
    std::string error;
    EXPECT_FALSE(BuildFont(font, built, error));
}

TEST(BankBuilderTest, ThePackerFillsRowsThenOpensPages)
{
    std::vector<SAtlasPlacement> placed;
    int pages = 0;
    ASSERT_TRUE(AtlasPacker(16, 16).Pack({{7, 4}, {8, 6}, {7, 3}, {16, 8}, {3, 3}}, placed, pages));
    EXPECT_EQ(2, pages);
    // With one texel between images, the second starts at 7 + 1 = 8 and ends flush with the page;
    // the third opens a row at 6 + 1 = 7. The fourth would start at 7 + 3 + 1 = 11 and end at 19,
    // past 16, so it opens page 1. The fifth follows below it at 8 + 1 = 9, although page 0 still
    // has room for it.
    const std::vector<std::array<int, 3>> expected = {{0, 0, 0}, {8, 0, 0}, {0, 7, 0}, {0, 0, 1}, {0, 9, 1}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], (std::array<int, 3>{placed[i].x, placed[i].y, placed[i].page})) << i;
    // An image wider than the page can go on none, and one without width is refused too.
    EXPECT_FALSE(AtlasPacker(16, 16).Pack({{17, 1}}, placed, pages));
    EXPECT_FALSE(AtlasPacker(16, 16).Pack({{0, 1}}, placed, pages));
}

TEST(BankBuilderTest, ASpriteSheetPacksWholeAndCutFrames)
{
    // The process id keeps test programs that run side by side out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qorv_sheet_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A 4 x 2 image: left half red, right half green.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgba.insert(rgba.end(), {uint8_t(x < 2 ? 255 : 0), uint8_t(x < 2 ? 0 : 255), 0, 255});
    const std::string png = (dir / "frames.png").string();
    ASSERT_TRUE(Qorv::Platform::WritePng(png.c_str(), rgba.data(), 4, 2));

    SSpriteSheetSource sheet;
    sheet.name = "Sheet";
    sheet.pageWidth = sheet.pageHeight = 8;
    sheet.frames.push_back({3, png});
    // Cuts 2 x 2 texels starting at x 2, the green half.
    SFrameSource cut{7, png, true, 2, 0, 2, 2};
    sheet.frames.push_back(cut);
    SBuiltBank built;
    std::string error;
    ASSERT_TRUE(BuildSpriteSheet(sheet, built, error)) << error;
    // The whole frame takes columns 0 to 3; the cut one comes after a texel of padding, in columns
    // 5 and 6.
    EXPECT_EQ("!2 1 Sheet\r\n3 S 0 0 3 1 0 0\r\n7 S 5 0 6 1 0 0\r\n", built.metrics);

    sheet.frames.back().x = 3; // reaches past the image
    EXPECT_FALSE(BuildSpriteSheet(sheet, built, error));
    EXPECT_NE(std::string::npos, error.find("outside")) << error;
    sheet.frames.back() = {8, (dir / "missing.png").string()};
    EXPECT_FALSE(BuildSpriteSheet(sheet, built, error));
    EXPECT_NE(std::string::npos, error.find("cannot read")) << error;
    std::filesystem::remove_all(dir);
}
