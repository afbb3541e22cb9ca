// Text layout: break rules, wrapping, justification, alignment, markup, the
// drop shadow and measuring, read from the vertices the layout writes.
#include "engine/2d/Text.h"
#include "engine/2d/Lib2D.h"
#include "engine/2d/SpriteBank.h"
#include "engine/core/text/ButtonNames.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Qorv::Text;
using Qorv::Vertex2D;

namespace {

std::vector<unsigned short> units(const std::u16string& s)
{
    std::vector<unsigned short> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

// Every glyph is 10 texels wide and 16 high with a descent of 4 (a line of
// 16): at line height 16 each advances 10 pixels. Page 1 holds the icon U+F010.
const char* kFont = "!8 2 TESTFONT\n"
                    "32 C 0 0 9 15 4 0\n"
                    "65 C 10 0 19 15 4 0\n"
                    "66 C 20 0 29 15 4 0\n"
                    "19968 C 30 0 39 15 4 0\n" // an ideograph
                    "12354 C 40 0 49 15 4 0\n" // hiragana a
                    "12353 C 50 0 59 15 4 0\n" // small a: must not begin a line
                    "12290 C 60 0 69 15 4 0\n" // ideographic full stop
                    "61456 C 0 0 9 15 4 1\n";  // an icon on page 1

struct TextTest : testing::Test
{
    Qorv::SpriteBank mFont;
    Text mText;

    void SetUp() override
    {
        ASSERT_EQ(1, mFont.Create(kFont, nullptr, 0));
        mText.SetSpriteBank(&mFont);
        mText.SetLineHeight(16.0f);
    }
    void TearDown() override { mFont.Destroy(); }

    void Set(const std::u16string& s)
    {
        std::vector<unsigned short> u = units(s);
        ASSERT_TRUE(mText.ReserveBufferLength(static_cast<unsigned>(u.size())));
        mText.SetString(u.data());
        mText.RecalcVertices();
    }
    // The glyph quads of a page in drawing order: top-left corner and size.
    struct SQuad
    {
        float x, y, w, h;
        Vertex2D corner;
    };
    std::vector<SQuad> Quads(unsigned page = 0, bool shadows = false) const
    {
        std::vector<SQuad> out;
        const Vertex2D* v = Qorv::Vertices2D(mText.GetVertexBuffer());
        const unsigned per = mText.GetVerticesPerCharacter();
        for (unsigned i = 0; i < mText.GetPageCharacters(page); ++i)
        {
            const Vertex2D* q = v + mText.GetPageStart(page) + i * per + (per == 12 && !shadows ? 6 : 0);
            float x0 = q[0].x, y0 = q[0].y, x1 = q[0].x, y1 = q[0].y;
            const Vertex2D* topLeft = q;
            for (int k = 0; k < 6; ++k)
            {
                x0 = std::min(x0, q[k].x), y0 = std::min(y0, q[k].y);
                x1 = std::max(x1, q[k].x), y1 = std::max(y1, q[k].y);
                if (q[k].x <= topLeft->x && q[k].y <= topLeft->y)
                    topLeft = q + k;
            }
            out.push_back({x0, y0, x1 - x0, y1 - y0, *topLeft});
        }
        return out;
    }
};

} // namespace

TEST(TextBreakTest, LatinBreaksAtWhitespaceAndJapaneseFollowsKinsoku)
{
    struct SCase
    {
        std::u16string s;
        unsigned i;
        bool allowed;
    };
    const SCase cases[] = {
        {u"A B", 1, true},           // whitespace
        {u"AB", 1, false},           // Latin letters
        {u"\u4E00\u4E00", 1, true},  // between ideographs
        {u"\u4E00\u3002", 1, false}, // never before the full stop
        {u"\u4E00\u3001", 1, false}, // nor the comma
        {u"\u4E00\u3041", 1, false}, // a small kana only after a space
        {u" \u3041", 1, true},       {u"\u3041", 0, false}, {u"\u4E00\uF010", 1, false}, // private use (icons)
        {u"\u4E00\uFF21", 1, false},                                                     // full-width Latin
        {u"\u4E00\u3000", 1, true},                                                      // ideographic space
    };
    for (const SCase& c : cases)
    {
        std::vector<unsigned short> u = units(c.s);
        EXPECT_EQ(c.allowed, Text::LineBreakAllowed(u.data(), c.i)) << std::hex << u[c.i];
    }
}

TEST_F(TextTest, AWrapDropsTheSpaceWhichCountsInNeitherLine)
{
    mText.SetLineWrapWidth(25.0f);
    Set(u"A B");
    EXPECT_EQ(2u, mText.GetNumLines());
    EXPECT_FLOAT_EQ(10.0f, mText.GetLineWidth());
    const std::vector<SQuad> q = Quads();
    ASSERT_EQ(2u, q.size()) << "the space is not drawn";
    EXPECT_FLOAT_EQ(0.0f, q[1].x) << "B starts the second line";
    EXPECT_FLOAT_EQ(16.0f, q[1].y - q[0].y);

    // Measuring keeps the space at the start of the new line.
    float widest = 0.0f;
    std::vector<unsigned short> u = units(u"A B");
    EXPECT_EQ(2u, Text::CalcLineCount(&mFont, 16.0f, u.data(), 3, widest, 25.0f, 0.0f));
    EXPECT_FLOAT_EQ(20.0f, widest);
}

TEST_F(TextTest, ALongWordIsNotBrokenAndJapaneseBreaksOnlyWhereAllowed)
{
    mText.SetLineWrapWidth(25.0f);
    Set(u"AAAAA");
    EXPECT_EQ(1u, mText.GetNumLines());
    EXPECT_FLOAT_EQ(50.0f, mText.GetLineWidth());

    // Three ideographs then a full stop: the stop stays with the third.
    mText.SetLineWrapWidth(35.0f);
    Set(u"\u4E00\u4E00\u4E00\u3002");
    EXPECT_EQ(2u, mText.GetNumLines());
    std::vector<SQuad> q = Quads();
    ASSERT_EQ(4u, q.size());
    EXPECT_FLOAT_EQ(q[0].y, q[1].y);
    EXPECT_FLOAT_EQ(q[2].y, q[3].y) << "never a break before U+3002";
    EXPECT_GT(q[2].y, q[1].y);

    // A small kana goes with the character before it unless a space precedes it.
    mText.SetLineWrapWidth(25.0f);
    Set(u"\u4E00\u3042\u3041");
    q = Quads();
    ASSERT_EQ(3u, q.size());
    EXPECT_FLOAT_EQ(q[1].y, q[2].y);
}

TEST_F(TextTest, JustificationShiftsShortLinesAndAlignmentPlacesTheBlock)
{
    mText.SetJustification(Text::kJustifyCentre);
    Set(u"AAAAAAAAAA\nAAAAAA"); // lines of 100 and 60 pixels
    const std::vector<SQuad> q = Quads();
    ASSERT_EQ(16u, q.size());
    EXPECT_FLOAT_EQ(0.0f, q[0].x);
    EXPECT_FLOAT_EQ(20.0f, q[10].x);
    EXPECT_FLOAT_EQ(100.0f, mText.GetLineWidth());

    mText.SetPosition(200.0f, 100.0f);
    struct SCase
    {
        Qorv::Sprite::SpriteYAlignment y;
        float top, bottom;
    };
    for (const SCase& c :
         {SCase{Qorv::Sprite::kAlignBottom, 68.0f, 100.0f}, SCase{Qorv::Sprite::kAlignTop, 100.0f, 132.0f},
          SCase{Qorv::Sprite::kAlignCentreY, 84.0f, 116.0f}})
    {
        mText.SetAlignment(Qorv::Sprite::kAlignRight, c.y);
        mText.RecalcVertices();
        float left, top, right, bottom;
        mText.GetDisplayBoundsTopLeft(left, top);
        mText.GetDisplayBoundsBottomRight(right, bottom);
        EXPECT_FLOAT_EQ(100.0f, left);
        EXPECT_FLOAT_EQ(200.0f, right);
        EXPECT_FLOAT_EQ(c.top, top) << c.y;
        EXPECT_FLOAT_EQ(c.bottom, bottom) << c.y;
    }
}

TEST_F(TextTest, MarkupSizesAndColoursFollowingGlyphsAndIsNeverDrawn)
{
    mText.SetColor(Qorv::Color(10, 20, 30, 200));
    // A, then size 200 % and colour (1, 2, 3), B, then both reset, A.
    Set(u"A\uF001\u00C8\uF002\u0201\u0003B\uF003\uF004A");
    const std::vector<SQuad> q = Quads();
    ASSERT_EQ(3u, q.size());
    EXPECT_FLOAT_EQ(10.0f, q[0].w);
    EXPECT_FLOAT_EQ(20.0f, q[1].w) << "doubled";
    EXPECT_FLOAT_EQ(32.0f, q[1].h);
    EXPECT_FLOAT_EQ(10.0f, q[2].w) << "restored";
    EXPECT_EQ(1, q[1].corner.Red());
    EXPECT_EQ(2, q[1].corner.Green());
    EXPECT_EQ(3, q[1].corner.Blue());
    EXPECT_EQ(200, q[1].corner.Alpha()) << "alpha stays the text's";
    EXPECT_EQ(10, q[2].corner.Red());
    EXPECT_FLOAT_EQ(30.0f, q[2].x);

    // Markup alone is an empty text; an icon keeps its own colours.
    Set(u"\uF003\uF004");
    EXPECT_EQ(0u, mText.GetLength());
    Set(u"A\uF010");
    ASSERT_EQ(1u, mText.GetPageCharacters(1));
    EXPECT_EQ(255, Quads(1)[0].corner.Red());
    EXPECT_EQ(200, Quads(1)[0].corner.Alpha());
}

// The word after a break opportunity is measured with the scale its own markup
// gives each glyph, a reset included: "A" at 100 %, "A" at 200 %, then "AA"
// back at 100 % is 50 pixels, so the line of 80 fits a wrap width of 90.
TEST_F(TextTest, TheRestOfAWordIsMeasuredAfterASizeReset)
{
    const std::u16string s = u"AA A\uF001\u00C8A\uF003AA";
    std::vector<unsigned short> u = units(s);
    const unsigned len = static_cast<unsigned>(s.size());
    EXPECT_FLOAT_EQ(50.0f, Text::ComputeRestOfWordLen(&mFont, u.data(), len, 2, 1.0f, 16.0f, 0.0f));
    float widest = 0.0f;
    EXPECT_EQ(1u, Text::CalcLineCount(&mFont, 16.0f, u.data(), len, widest, 90.0f, 0.0f));
    EXPECT_FLOAT_EQ(80.0f, widest);
    mText.SetLineWrapWidth(90.0f);
    Set(s);
    EXPECT_EQ(1u, mText.GetNumLines());
    EXPECT_FLOAT_EQ(80.0f, mText.GetLineWidth());
}

TEST_F(TextTest, SwitchingTheShadowOnEmptiesTheTextAndThenDrawsAShadowUnderEachGlyph)
{
    Set(u"AB");
    mText.SetDropShadowParams(true, Qorv::Color(0, 0, 0, 255), 2.0f, 3.0f);
    EXPECT_EQ(0u, mText.GetLength()) << "the owner sets the string again";
    EXPECT_EQ(12u, mText.GetVerticesPerCharacter());
    std::vector<unsigned short> u = units(u"AB");
    mText.SetString(u.data());
    mText.RecalcVertices();
    const std::vector<SQuad> shadows = Quads(0, true);
    const std::vector<SQuad> glyphs = Quads(0, false);
    ASSERT_EQ(2u, glyphs.size());
    EXPECT_FLOAT_EQ(glyphs[0].x + 2.0f, shadows[0].x);
    EXPECT_FLOAT_EQ(glyphs[0].y + 3.0f, shadows[0].y);
    EXPECT_EQ(0, shadows[0].corner.Red());
    EXPECT_FLOAT_EQ(12.0f, glyphs[1].x) << "the shadow's offset spaces the glyphs";
}

TEST_F(TextTest, LayoutRunsOnlyAfterAChangeAndStringsNeverPassTheReservation)
{
    Set(u"AB");
    const unsigned layouts = mText.GetLayoutCount();
    mText.RecalcVertices();
    mText.SetPosition(5.0f, 5.0f);
    mText.SetColor(Qorv::Color(255, 255, 255, 255)); // unchanged
    mText.RecalcVertices();
    EXPECT_EQ(layouts, mText.GetLayoutCount());
    mText.SetLineHeight(32.0f);
    mText.RecalcVertices();
    EXPECT_EQ(layouts + 1, mText.GetLayoutCount());

    std::vector<unsigned short> longer = units(u"ABABABAB");
    mText.SetString(longer.data());
    EXPECT_EQ(3u, mText.GetLength()) << "cut at the reservation of 3";

    // A font with another page count rebuilds the page arrays.
    Qorv::SpriteBank onePage;
    ASSERT_EQ(1, onePage.Create("!1 1 ONE\n65 C 0 0 9 15 4 0\n", nullptr, 0));
    mText.SetSpriteBank(&onePage);
    mText.RecalcVertices();
    EXPECT_EQ(1u, mText.GetPageCount());
    EXPECT_EQ(2u, mText.GetPageCharacters(0)) << "B falls back to nothing: no space glyph either";
    mText.SetSpriteBank(nullptr);
}

// A named button is drawn as the player's device names it; the reservation
// grows to the name, a switch of device spells it again, and measuring agrees.
TEST_F(TextTest, AButtonIsDrawnByItsNameAndNamedAgainWhenThePlayerSwitchesDevice)
{
    namespace Input = Qorv::PlatformInput;
    Input::SetLastHostDevice(Input::kHostKeyboardMouse);
    const std::u16string jump = std::u16string(1, char16_t(Qorv::ButtonNames::Markup(19))) + u" B";
    Set(jump); // reserves 3 units
    EXPECT_EQ(u"SPACE B", std::u16string(mText.GetString(), mText.GetString() + mText.GetLength()));
    EXPECT_EQ(7u, mText.GetPageCharacters(0)) << "every letter of the name drawn";

    Input::SetLastHostDevice(Input::kHostController);
    mText.RecalcVertices();
    EXPECT_EQ(u"RB B", std::u16string(mText.GetString(), mText.GetString() + mText.GetLength()));
    EXPECT_EQ(4u, mText.GetPageCharacters(0));

    std::vector<unsigned short> u = units(jump);
    float widest = 0.0f;
    EXPECT_EQ(1u, Text::CalcLineCount(&mFont, 16.0f, u.data(), 3, widest, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(40.0f, widest) << "measured as \"RB B\"";

    std::vector<unsigned short> plain = units(u"AB");
    mText.SetString(plain.data());
    Input::SetLastHostDevice(Input::kHostKeyboardMouse);
    mText.RecalcVertices();
    EXPECT_EQ(u"AB", std::u16string(mText.GetString(), mText.GetString() + mText.GetLength()))
        << "a string without buttons forgets the one before";
}
