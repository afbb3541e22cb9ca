// Sprite banks built from metrics texts, and the bank registry.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Qorv::SpriteBank;
using Qorv::SpriteDefinition;

namespace {

// The text in a buffer of exactly its size, so that a read past its end is caught.
struct ExactText
{
    std::vector<char> mBytes;
    explicit ExactText(const std::string& text) : mBytes(text.begin(), text.end()) { mBytes.push_back('\0'); }
    const char* c_str() const { return mBytes.data(); }
};

// Counts the captured warnings about a wrong number of lines, in either wording; other warnings do
// not disturb the tests. A line adds one at most.
unsigned warnings(const QorvTest::LogCapture& log)
{
    unsigned n = 0;
    for (const std::string& line : log.Texts(Qorv::Log::kWarning))
        n += line.find(SpriteBank::kCountWarning) != std::string::npos ||
             line.find("You're not using all the sprite space you allocated.  Fix your metrics file.") !=
                 std::string::npos;
    return n;
}

} // namespace

TEST(SpriteBankTest, AFontFromItsMetricsNormalisesGlyphsByTheLine)
{
    Qorv::Tools::SRasterImage image;
    // The bank looks for its page under the name in the header followed by the page number: "FNT"
    // and 0.
    image.name = "FNT0";
    image.width = image.height = 32;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    image.rgba.assign(32 * 32 * 4, 255);
    Qorv::Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(image));
    std::vector<uint8_t> bytes = writer.Bytes();
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
    const uint32_t dictionary = Qorv::RasterDictionaryFile::Read(stream, nullptr);
    ASSERT_NE(0u, dictionary);

    SpriteBank bank;
    QorvTest::LogCapture log;
    // Two definitions and one page are declared. The text also mixes in CRLF line ends, an empty
    // line, a lower-case kind, and a last line without page number or line end.
    ASSERT_EQ(1, bank.Create(ExactText("!2 1 FNT\r\n65 C 0 0 9 15 3 0\r\n\r\n66 c 10 0 19 15 3").c_str(), nullptr, 0));
    EXPECT_EQ(0u, warnings(log));
    EXPECT_EQ(2, bank.GetNumSpriteDefinitions());
    ASSERT_EQ(1, bank.GetNumPages());
    ASSERT_NE(nullptr, bank.GetTexture(0));
    EXPECT_STREQ("FNT0", bank.GetTexture(0)->GetRaster()->GetName());
    const SpriteDefinition* a = bank.GetSpriteDefinition(65);
    const SpriteDefinition* b = bank.GetSpriteDefinition(66);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(1, a->muCharacter);
    EXPECT_EQ(1, b->muCharacter) << "lower-case kinds count as upper case";
    EXPECT_EQ(0, b->miPage);
    // Corners are inclusive: 0 to 9 is 10 texels wide and 0 to 15 is 16 high. Glyph sizes are
    // divided by the line height of 16, giving a width of 0.625.
    EXPECT_FLOAT_EQ(10.0f / 16.0f, a->mfWidth);
    EXPECT_FLOAT_EQ(1.0f, a->mfHeight);
    // The height less the descent: (16 - 3) / 16.
    EXPECT_FLOAT_EQ(13.0f / 16.0f, a->mfAscent);
    float ascent, descent;
    // The font as a whole reports the same values, as both glyphs share them.
    bank.GetCharacterProperties(ascent, descent);
    EXPECT_FLOAT_EQ(13.0f / 16.0f, ascent);
    EXPECT_FLOAT_EQ(3.0f / 16.0f, descent);
    EXPECT_EQ(nullptr, bank.GetSpriteDefinition(67));

    // A sprite takes the page and the texel rectangle; its size stays.
    Qorv::Sprite sprite;
    // A width no definition would give, so that a change by InitSprite would show.
    sprite.SetWidth(7.0f);
    EXPECT_EQ(1, bank.InitSprite(66, &sprite));
    EXPECT_EQ(bank.GetTexture(0), sprite.GetTexture());
    float u, v;
    sprite.GetSourceBottomRight(u, v);
    // The sprite gets the inclusive corner just as the metrics give it, 19 and not 20.
    EXPECT_EQ(19.0f, u);
    EXPECT_EQ(15.0f, v);
    EXPECT_EQ(7.0f, sprite.GetWidth());
    EXPECT_EQ(0, bank.InitSprite(67, &sprite)) << "an unknown id leaves the sprite as it was";
    sprite.GetSourceBottomRight(u, v);
    EXPECT_EQ(19.0f, u);

    // The sprite lets go of the page before the bank and then the dictionary are released.
    sprite.SetTexture(nullptr);
    bank.Destroy();
    EXPECT_FALSE(bank.IsCreated());
    EXPECT_EQ(nullptr, bank.GetSpriteDefinition(65));
    Qorv::RasterManager::GetInstance()->RemoveRef(dictionary, nullptr);
}

TEST(SpriteBankTest, ImagesKeepTheirAspectAndShortLinesTakeDefaults)
{
    SpriteBank bank;
    QorvTest::LogCapture log;
    // Image 5: 32 x 16. Line 6 has five numbers (page 0), line 7 four (the
    // previous descent), line 8 three (skipped); a repeated id keeps the first.
    ASSERT_EQ(
        1,
        bank.Create(ExactText("4\n5 s 0 0 31 15 0 0\n6 s 0 0 7 7 2\n7 s 0 0 7 7\n8 s 0 0 7\n5 s 0 0 3 3 0 0\n").c_str(),
                    nullptr, 0));
    const SpriteDefinition* image = bank.GetSpriteDefinition(5);
    ASSERT_NE(nullptr, image);
    // Kind s marks an image, where C marks a character.
    EXPECT_EQ(0, image->muCharacter);
    // An image is measured by its own height: 32 / 16 = 2 wide and 1 high. With a descent of 0,
    // the ascent is the full height.
    EXPECT_FLOAT_EQ(2.0f, image->mfWidth);
    EXPECT_FLOAT_EQ(1.0f, image->mfHeight);
    EXPECT_FLOAT_EQ(1.0f, image->mfAscent);
    EXPECT_FLOAT_EQ(0.0f, image->mfDescent);
    // The repeated line has 3 as its right edge, so 31 proves that the first one was found.
    EXPECT_EQ(31, image->miRight) << "the first line with the id stays the one found";
    ASSERT_NE(nullptr, bank.GetSpriteDefinition(6));
    EXPECT_EQ(0, bank.GetSpriteDefinition(6)->miPage);
    ASSERT_NE(nullptr, bank.GetSpriteDefinition(7));
    EXPECT_EQ(2, bank.GetSpriteDefinition(7)->miDescent);
    EXPECT_EQ(nullptr, bank.GetSpriteDefinition(8));
    EXPECT_EQ(0u, warnings(log)) << "four lines accepted of four declared, the repeat among them";

    SpriteBank shortBank;
    // Three definitions are declared, but there are two lines, and the second has too few numbers:
    // one accepted of three.
    ASSERT_EQ(1, shortBank.Create("3\n1 s 0 0 7 7 0 0\n2 s 0 0 7\n", nullptr, 0));
    // The log is shared with the first bank, which added no warning, so this one comes from the
    // short bank.
    EXPECT_EQ(1u, warnings(log)) << "the count warning, once";
    EXPECT_NE(nullptr, shortBank.GetSpriteDefinition(1));
}

// Whatever the text, the bank holds what was valid and nothing is read past the text.
TEST(SpriteBankTest, BadMetricsGiveABankOfWhatWasValid)
{
    // One text with what the bank must report. The ids in found must be present; an id left out is
    // not checked for absence.
    struct SCase
    {
        const char* name;
        const char* text;
        // Expected from GetNumSpriteDefinitions, which can exceed the valid lines: "cut mid-line"
        // reports 2 although its second line is incomplete.
        int definitions;
        std::vector<unsigned> found;
    };
    // A declared count is held to the lines present: two thousand million with one line gives 1.
    // It also caps them: with 1 declared, a second line is not counted. An id too large for its
    // field is found under 0xFFFF.
    const SCase cases[] = {
        {"empty", "", 0, {}},
        {"no count", "!\n1 s 0 0 1 1 0 0\n", 0, {}},
        {"huge count", "2000000000\n1 s 0 0 1 1 0 0\n", 1, {1}},
        {"negative count", "-5\n1 s 0 0 1 1 0 0\n", 0, {}},
        {"non-numbers", "2\nA s x y z w 0 0\n2 s 0 0 1 1 0 0\n", 2, {2}},
        {"page beyond the table", "!2 1 NOPAGE\n1 s 0 0 1 1 0 7\n2 s 0 0 1 1 0 0\n", 2, {2}},
        {"negative page", "!2 1 NOPAGE\n1 s 0 0 1 1 0 -1\n2 s 0 0 1 1 0 0\n", 2, {2}},
        {"inside-out rectangle", "2\n1 s 5 5 1 1 0 0\n2 s 0 0 1 1 0 0\n", 2, {2}},
        {"huge numbers", "1\n99999999999999999999 s 0 0 99999999999999999999 1 0 0\n", 1, {0xFFFF}},
        {"extra lines", "1\n1 s 0 0 1 1 0 0\n2 s 0 0 1 1 0 0\n", 1, {1}},
        {"cut mid-line", "2\n1 s 0 0 1 1 0 0\n2 s 0 0 1", 2, {1}},
        {"huge page count", "!1 2000000000 BIG\n1 s 0 0 1 1 0 0\n", 1, {1}},
    };
    QorvTest::LogCapture log;
    for (const SCase& c : cases)
    {
        SpriteBank bank;
        // Bad lines do not make Create fail; it returns 1 and leaves a created bank, even an empty
        // one.
        ASSERT_EQ(1, bank.Create(ExactText(c.text).c_str(), nullptr, 0)) << c.name;
        EXPECT_TRUE(bank.IsCreated()) << c.name;
        EXPECT_EQ(c.definitions, bank.GetNumSpriteDefinitions()) << c.name;
        for (unsigned id : c.found)
            EXPECT_NE(nullptr, bank.GetSpriteDefinition(id)) << c.name << " id " << id;
        // Holds for the case that declares two thousand million pages as well.
        EXPECT_LE(bank.GetNumPages(), 256) << c.name;
    }
    SpriteBank none;
    EXPECT_EQ(1, none.Create(nullptr, nullptr, 0)) << "no text: an empty bank";
    EXPECT_TRUE(none.IsCreated());
    EXPECT_EQ(0, none.GetNumSpriteDefinitions());
}

TEST(SpriteBankTest, ACallersPageTableIsReferencedAndOverridesTheNamedPages)
{
    // Each texture starts with one reference, the test's own.
    Qorv::Texture* pages[2] = {Qorv::Texture::Create(), Qorv::Texture::Create()};
    {
        SpriteBank bank;
        // The header names five pages, but the table passed in has two and wins. The definition
        // uses page 1, the last of that table.
        ASSERT_EQ(1, bank.Create("!1 5 IGNORED\n1 s 0 0 1 1 0 1\n", pages, 2));
        EXPECT_EQ(2, bank.GetNumPages());
        EXPECT_EQ(pages[1], bank.GetTexture(1));
        // The test's reference and the bank's; Destroy gives back the bank's and leaves one.
        EXPECT_EQ(2, pages[0]->GetRefCount());
        bank.Destroy();
        EXPECT_EQ(1, pages[0]->GetRefCount());
    }
    // The test drops its own references last, when the bank is gone.
    for (Qorv::Texture* page : pages)
        page->RemoveRef();
}

TEST(SpriteBankManagerTest, ThirtyTwoNamedSlotsFoundByExactName)
{
    Qorv::SpriteBankManager& banks = Qorv::SpriteBankManager::Instance();
    // The manager is one shared instance, so slots used elsewhere are freed first; the test
    // expects slot 0 next.
    banks.DestroyAllBanks();
    const unsigned first = banks.AllocateBank("Font");
    ASSERT_EQ(0u, first);
    ASSERT_NE(nullptr, banks.GetBankByID(first));
    banks.GetBankByID(first)->Create("1\n65 C 0 0 7 7 0 0\n", nullptr, 0);
    EXPECT_EQ(banks.GetBankByID(first), banks.GetBankByName("Font"));
    EXPECT_EQ(nullptr, banks.GetBankByName("font")) << "case-sensitive";
    EXPECT_EQ(nullptr, banks.GetBankByName(nullptr));
    // Slots run from 0 to 31, so 32 is the first id out of range.
    EXPECT_EQ(nullptr, banks.GetBankByID(32));
    EXPECT_EQ(nullptr, banks.GetBankByID(5)) << "a free slot";

    // The name has 36 characters and is kept to its first 31: the 26 letters and "01234".
    const unsigned cut = banks.AllocateBank("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_NE(nullptr, banks.GetBankByName("abcdefghijklmnopqrstuvwxyz01234"));
    banks.ReleaseBank(cut);
    EXPECT_EQ(nullptr, banks.GetBankByName("abcdefghijklmnopqrstuvwxyz01234"))
        << "a freed slot's name no longer matches";

    // "Font" still holds one slot and the cut name's was freed, so 31 allocations fill the table.
    // Repeated names are accepted.
    for (unsigned i = 1; i < Qorv::SpriteBankManager::kBankSlots; ++i)
        EXPECT_NE(Qorv::SpriteBankManager::kNoBank, banks.AllocateBank("Filler"));
    EXPECT_EQ(Qorv::SpriteBankManager::kNoBank, banks.AllocateBank("One too many"));

    // Leaves the shared instance empty again.
    banks.DestroyAllBanks();
    EXPECT_EQ(0u, banks.GetUsedCount());
    EXPECT_EQ(nullptr, banks.GetBankByName("Font"));
    EXPECT_FALSE(banks.GetBankByID(first)) << "the bank went with its slot";
}
