// The widgets' drawable resources and their renderer: validity, fades that
// never accumulate, text measuring and the renderer's membership rules.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gui/GuiTextResource.h"
#include "engine/gui/ResourceRenderer.h"
#include "engine/gui/SpriteResource.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Qorv::Color;
using Qorv::GuiTextResource;
using Qorv::SpriteResource;

namespace {

// The returned size includes the closing zero, which the checks of the reserved buffer size below
// rely on.
std::vector<unsigned short> units(const std::u16string& s)
{
    std::vector<unsigned short> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

// A named font in the sprite-bank manager: every glyph 10 x 16 texels, its
// line 16 high; released again at the end.
struct NamedFont
{
    unsigned muId = Qorv::SpriteBankManager::kNoBank;

    // Declare the font before the texts that use it: locals die in reverse order, so the texts are
    // gone before the bank is.
    explicit NamedFont(const char* name)
    {
        muId = Qorv::SpriteBankManager::Instance().AllocateBank(name);
        const std::string metrics = Qorv::Tools::MetricsWriter()
                                        .Glyph(' ', 0, 0, 10, 16, 4)
                                        .Glyph('A', 10, 0, 10, 16, 4)
                                        .Glyph('B', 20, 0, 10, 16, 4)
                                        .Text();
        if (Qorv::SpriteBank* bank = Qorv::SpriteBankManager::Instance().GetBankByID(muId))
            bank->Create(metrics.c_str(), nullptr, 0);
    }
    ~NamedFont()
    {
        // Destroy comes before ReleaseBank, as the ID is what leads to the bank.
        if (Qorv::SpriteBank* bank = Qorv::SpriteBankManager::Instance().GetBankByID(muId))
            bank->Destroy();
        Qorv::SpriteBankManager::Instance().ReleaseBank(muId);
    }
};

} // namespace

TEST(DrawableResourceTest, FadesScaleTheStoredAlphaWithoutAccumulating)
{
    const struct
    {
        // The drawn alpha is alpha x fade / 255 without the fraction: 100 x 128 / 255 = 50.2 gives
        // 50. A fade of 255 leaves the alpha unchanged and 0 makes the colour fully transparent.
        uint8_t alpha, fade, drawn;
    } cases[] = {{255, 128, 128}, {100, 128, 50}, {255, 255, 255}, {200, 0, 0}, {255, 127, 127}};
    for (const auto& c : cases)
    {
        SpriteResource sprite;
        GuiTextResource text;
        const Color colour(10, 20, 30, c.alpha);
        sprite.SetColor(colour);
        text.SetColor(colour);
        // The same fade is set twice to catch a fade applied to an already faded colour, which
        // would turn 100 into 50 and then about 25.
        for (int twice = 0; twice < 2; ++twice)
        {
            sprite.SetFadeAlpha(c.fade);
            text.SetFadeAlpha(c.fade);
        }
        const Color expected(10, 20, 30, c.drawn);
        // A sprite keeps a colour for each corner, so the fade has to reach them all; a text has
        // just one.
        for (int corner = 0; corner < Qorv::Sprite::kCorners; ++corner)
            EXPECT_EQ(expected, sprite.GetSprite().GetCornerColor(static_cast<Qorv::Sprite::ECorner>(corner)))
                << int(c.alpha) << " faded by " << int(c.fade);
        EXPECT_EQ(expected, text.GetText().GetColor()) << int(c.alpha) << " faded by " << int(c.fade);
        // The getters return the stored colour, not the faded one. That stored value is what the
        // next fade starts from.
        EXPECT_EQ(colour, sprite.GetColor());
        EXPECT_EQ(colour, text.GetColor());
    }
}

TEST(DrawableResourceTest, ASpriteIsValidOnlyOnceItsBankFillsIt)
{
    Qorv::SpriteBank bank;
    // The bank holds a single definition with ID 7, so 8 below is an ID it does not know.
    ASSERT_EQ(1, bank.Create(Qorv::Tools::MetricsWriter().Image(7, 0, 0, 8, 8).Text().c_str(), nullptr, 0));
    SpriteResource sprite;
    EXPECT_TRUE(sprite.GetSprite().IsHidden()) << "made hidden";
    sprite.SetSprite(nullptr, 7);
    EXPECT_FALSE(sprite.IsValid());
    sprite.SetSprite(&bank, 8);
    EXPECT_FALSE(sprite.IsValid()) << "no such definition";
    sprite.SetSprite(&bank, 7);
    EXPECT_TRUE(sprite.IsValid());

    // The last two arguments are the right and bottom edges, not a width and height: 12 and 13
    // come back unchanged as the bottom right corner.
    sprite.SetSpriteSourceRect(2, 3, 12, 13);
    float u = 0, v = 0;
    sprite.GetSprite().GetSourceTopLeft(u, v);
    EXPECT_EQ(2.0f, u);
    EXPECT_EQ(3.0f, v);
    sprite.GetSprite().GetSourceBottomRight(u, v);
    EXPECT_EQ(12.0f, u);
    EXPECT_EQ(13.0f, v);
    sprite.Show();
    EXPECT_FALSE(sprite.GetSprite().IsHidden());
    bank.Destroy();
}

TEST(DrawableResourceTest, TheRendererTakesValidResourcesOnceAndLetsThemGoOnce)
{
    Qorv::ResourceRenderer renderer;
    Qorv::SpriteRenderer* sprites = renderer.GetSpriteRenderer();
    ASSERT_NE(nullptr, sprites);
    EXPECT_STREQ("lib_gui", sprites->GetName());
    EXPECT_EQ(384u, sprites->GetCapacity());

    Qorv::SpriteBank bank;
    ASSERT_EQ(1, bank.Create(Qorv::Tools::MetricsWriter().Image(0, 0, 0, 8, 8).Text().c_str(), nullptr, 0));
    SpriteResource invalid, valid;
    valid.SetSprite(&bank, 0);
    // An invalid sprite is turned away quietly and stays marked as outside the renderer.
    invalid.AddToRenderer(&renderer);
    EXPECT_FALSE(invalid.IsInRenderer());
    valid.AddToRenderer(&renderer);
    // The second add must change nothing: a double entry would make the count 2 and outlive a
    // single remove.
    valid.AddToRenderer(&renderer);
    EXPECT_TRUE(valid.IsInRenderer());
    EXPECT_EQ(1u, sprites->GetObjectCount());

    GuiTextResource text; // a text goes in without a font; it just draws nothing
    text.AddToRenderer(&renderer);
    EXPECT_EQ(2u, sprites->GetObjectCount());

    // Removing twice, or removing a sprite that never got in, must not take the count below what
    // is really there.
    valid.RemoveFromRenderer(&renderer);
    valid.RemoveFromRenderer(&renderer);
    text.RemoveFromRenderer(&renderer);
    invalid.RemoveFromRenderer(&renderer);
    EXPECT_FALSE(valid.IsInRenderer());
    EXPECT_EQ(0u, sprites->GetObjectCount());
    bank.Destroy();
}

TEST(DrawableResourceTest, ATextTakesItsFontByNameAndKeepsItWhenTheNameIsUnknown)
{
    NamedFont font("GuiTestFont");
    GuiTextResource text;
    EXPECT_TRUE(text.GetText().IsHidden()) << "made hidden";
    EXPECT_FALSE(text.IsValid());
    text.SetSpriteBank("GuiTestFont");
    EXPECT_TRUE(text.IsValid());
    // Remembered to show that a failed lookup makes the text invalid but leaves its old bank in
    // place. A bank pointer that is not null therefore does not prove that the text is valid.
    const Qorv::SpriteBank* bank = text.GetText().GetSpriteBank();
    EXPECT_NE(nullptr, bank);
    text.SetSpriteBank("NoSuchFont");
    EXPECT_FALSE(text.IsValid());
    EXPECT_EQ(bank, text.GetText().GetSpriteBank());
    text.SetSpriteBank(nullptr);
    EXPECT_FALSE(text.IsValid());
}

TEST(DrawableResourceTest, ATextMeasuresItsLinesAndReservesRoomForLongerStrings)
{
    NamedFont font("GuiTestFont");
    GuiTextResource text;
    text.SetSpriteBank("GuiTestFont");
    // This is the height of one line. GetHeight returns the height of the whole text, hence 0
    // while there is no string.
    text.SetHeight(20.0f);
    EXPECT_EQ(0.0f, text.GetHeight()) << "no lines";
    EXPECT_EQ(0.0f, text.GetWidth());

    std::vector<unsigned short> three = units(u"A\nAB\nB");
    text.SetString(three.data());
    // Six characters and the closing zero reserve 7 units.
    EXPECT_EQ(three.size(), text.GetText().GetReservedBufferSize());
    EXPECT_EQ(60.0f, text.GetHeight()) << "20 x (1 + 2 x 1)";
    // A glyph is 10 / 16 x 20 = 12.5 wide, so the line "AB" measures 25; the one-glyph lines do
    // not count.
    EXPECT_FLOAT_EQ(25.0f, text.GetWidth()) << "the widest line: two glyphs of 10/16 x 20";

    std::vector<unsigned short> longer = units(u"ABABABABABAB");
    text.SetString(longer.data());
    // The buffer grows to 12 + 1 = 13 units, while GetLength leaves out the closing zero.
    EXPECT_EQ(longer.size(), text.GetText().GetReservedBufferSize());
    EXPECT_EQ(12u, text.GetText().GetLength());
    std::vector<unsigned short> shorter = units(u"A");
    text.SetString(shorter.data());
    // The reserved room never shrinks here, but the measured height follows the current string:
    // one line of 20.
    EXPECT_EQ(longer.size(), text.GetText().GetReservedBufferSize()) << "a shorter string fits as it is";
    EXPECT_EQ(20.0f, text.GetHeight());
    text.Show();
    EXPECT_FALSE(text.GetText().IsHidden());
}
