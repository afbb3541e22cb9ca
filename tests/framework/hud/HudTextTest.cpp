// Placed HUD texts: texts from the string tables and numeric texts, init data
// shared between records and scaled once, flashing by parameters and triggers.
#include "tests/framework/hud/HudTestSupport.h"

#include "engine/2d/HudElement.h"
#include "framework/event/CTriggerDesc.h"
#include "framework/hud/CHudFlashingParams.h"
#include "framework/hud/CHudText.h"
#include "framework/render/RenderSys.h"
#include "tests/framework/windows/DemoFontTestSupport.h"
#include "tests/support/BuildPaths.h"

#include <string>

namespace {

// Unlike either flash colour, so a check for the restored colour can't pass on a flash colour left
// behind.
const Qorv::Color kOwnTextColour(10, 20, 30, 255);
const Qorv::Color kFirst(255, 0, 0, 255);
const Qorv::Color kSecond(0, 0, 255, 255);

// Gives each test an enabled panel with the manager started, and two ways to get a text. Text()
// makes one at run time, attached and enabled; Placed() reads one from record properties and
// leaves it without element, Init() or Enable(), so a test that draws it must do those three steps
// itself.
class HudTextTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        CHudText::sInitData = CHudText::SInitData();
        CHudElement::sInitData = CHudElement::SInitData();
        mpElement = Element("Panel");
        // The base fixture leaves the manager stopped; it starts here once the panel is
        // initialised and enabled.
        CHudManager::Instance().Start();
    }
    // A run-time text with no font, tag or flash parameters. The element and colour are set before
    // Init(), and Enable() comes last.
    CHudText* Text(const char* name)
    {
        CHudText* text = Make<CHudText>(name);
        text->SetHudElement(mpElement);
        text->SetColor(kOwnTextColour);
        EXPECT_EQ(0u, text->Init());
        text->Enable();
        return text;
    }
    // A flash from kFirst to kSecond, changing every period seconds. A negative duration makes it
    // endless.
    CHudFlashingParams* Params(float duration, float period)
    {
        auto* params = Make<CHudFlashingParams>("Blink");
        params->mfDuration = duration;
        params->mfPeriod = period;
        params->mColor0 = kFirst;
        params->mColor1 = kSecond;
        return params;
    }
    // A placed text read from the given properties of its record.
    CHudText* Placed(const std::map<std::string, std::string>& properties)
    {
        // The steps of reading a record: create the object, set its properties, then finish it
        // with StaticPostStuff(). The map hands the properties over sorted by name, not in the
        // order a test writes them, so no test can rely on that order.
        auto* text = static_cast<CHudText*>(CHudText::CreateOb());
        for (const auto& entry : properties)
            SetProperty("CHudText", text, entry.first.c_str(), entry.second);
        EXPECT_TRUE(CHudText::StaticPostStuff(text));
        return text;
    }

    // The fixture holds just the pointer: Element() hands the object to
    // CGameObject::ManageObject().
    CHudElement* mpElement = nullptr;
};

TEST_F(HudTextTest, TextsComeFromTheTablesOrFromNumericStrings)
{
    SetTexts({{"HUD_SCORE", "Score"}});
    CHudText* text = Text("Score");
    text->SetTextFromStringTable("HUD_SCORE");
    EXPECT_EQ(u"Score", QorvTest::ShownText(text));
    // The text still shows "Score" here, so the empty result proves that a failed lookup replaces
    // the old text.
    text->SetTextFromStringTable("HUD_NOTHING");
    EXPECT_EQ(u"", QorvTest::ShownText(text)) << "an absent tag shows the empty text";

    // Digits, colon, minus, point and comma pass. One other character, such as the space in "12
    // 05" or the letter in "7a", empties the whole text; no valid part of it is kept.
    const struct
    {
        const char* input;
        const char16_t* expected;
    } cases[] = {
        {"12:05", u"12:05"}, {"12 05", u""}, {"-1.50", u"-1.50"}, {"1,000", u"1,000"}, {"7a", u""}, {"", u""},
    };
    for (const auto& c : cases)
    {
        // Puts a visible text back before each case; otherwise an empty result could be left over
        // from the case before.
        text->SetTextFromStringTable("HUD_SCORE");
        text->SetTextNumeric(c.input);
        EXPECT_EQ(std::u16string(c.expected), QorvTest::ShownText(text)) << "\"" << c.input << "\"";
    }
}

TEST_F(HudTextTest, EnablingAttachesAndShowsTheAtomAndLinkNeedsAnElement)
{
    CHudText* text = Text("Label");
    EXPECT_TRUE(text->IsAttached());
    EXPECT_EQ(mpElement->GetHudElement(), text->GetAtom().GetElement());
    EXPECT_TRUE(text->GetAtom().IsVisible());
    // Disabling undoes the attachment as well as the visibility, so the atom keeps no pointer to
    // the element.
    text->Disable();
    EXPECT_FALSE(text->IsAttached());
    EXPECT_EQ(nullptr, text->GetAtom().GetElement());
    EXPECT_FALSE(text->GetAtom().IsVisible());

    // Unlike Text(), Placed() sets no element. The failed link shows in the placed list, which no
    // longer holds the text afterwards.
    Placed({});
    CGameObject::LinkAllPlacedObjects();
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty()) << "a text without an element fails its link";
}

TEST_F(HudTextTest, InitDataIsInheritedByTheNextRecordAndScaledOnce)
{
    SetTexts({{"HUD_A", "Alpha"}});
    // Different factors for x and y show which axis a value is scaled by. The scale must be set
    // before the records are read; TearDown() puts it back to 1.
    RenderSys::SetLogicalPixelScale(2.0f, 3.0f);
    CHudText* first = Placed({{"X Position", "10"},
                              {"Y Position", "5"},
                              {"Text Height", "8"},
                              {"Text Tag", "HUD_A"},
                              {"Layer (Default = 6)", "6"}});
    // Gives only its Y position, 1 * 3 = 3; the rest comes from the first record. X is 10 * 2 = 20
    // and the height 8 * 3 = 24. Were the scaled values handed on and scaled again, they would be
    // 40 and 72.
    CHudText* second = Placed({{"Y Position", "1"}});
    EXPECT_EQ(20.0f, first->GetHomeX());
    EXPECT_EQ(15.0f, first->GetHomeY());
    EXPECT_EQ(24.0f, first->GetAtom().GetHeight());
    EXPECT_EQ(20.0f, second->GetHomeX()) << "the predecessor's value, scaled once";
    EXPECT_EQ(3.0f, second->GetHomeY());
    EXPECT_EQ(24.0f, second->GetAtom().GetHeight());
    EXPECT_EQ(u"Alpha", QorvTest::ShownText(second)) << "the tag is inherited too";
    EXPECT_EQ(6, second->GetAtom().GetLayer());
    EXPECT_FALSE(second->GetAtom().IsVisible()) << "texts start hidden";

    // The same rule for elements, which keep init data of their own: 7 * 2 = 14 for both, where a
    // second scaling would give 28.
    auto* element = static_cast<CHudElement*>(CHudElement::CreateOb());
    SetProperty("CHudElement", element, "X Position", "7");
    ASSERT_TRUE(CHudElement::StaticPostStuff(element));
    auto* inheriting = static_cast<CHudElement*>(CHudElement::CreateOb());
    ASSERT_TRUE(CHudElement::StaticPostStuff(inheriting));
    EXPECT_EQ(14.0f, element->GetX());
    EXPECT_EQ(14.0f, inheriting->GetX());
}

// A placed text finds the disc's font by the name its record gives; a name
// no font has leaves it without one.
TEST_F(HudTextTest, APlacedTextFindsTheDiscFontByName)
{
    QorvTest::ScopedFonts fonts;
    const Qorv::SpriteBank* font = QorvTest::LoadDemoFont(QorvTest::DemoDisc());
    ASSERT_NE(nullptr, font);
    SetTexts({{"HUD_SCORE", "Score: 120"}});
    CHudText* text = Placed({{"Font Name", "DemoFont"}, {"Text Tag", "HUD_SCORE"}, {"Text Height", "16"}});
    EXPECT_EQ(font, text->GetAtom().GetSpriteBank());
    EXPECT_TRUE(QorvTest::FontCovers(font, text->GetAtom().GetText().GetString()));
    // Read after a record that named DemoFont, so the null bank also shows that an unknown name
    // does not fall back to the inherited font.
    CHudText* unknown = Placed({{"Font Name", "NoSuchFont"}});
    EXPECT_EQ(nullptr, unknown->GetAtom().GetSpriteBank());
}

// The font name is init data: a second record that leaves it out draws in the
// first one's font, and so does the text once it is shown and laid out.
TEST_F(HudTextTest, ATextWithoutAFontNameDrawsInThePreviousTextsFont)
{
    QorvTest::ScopedFonts fonts;
    const Qorv::SpriteBank* font = QorvTest::LoadDemoFont(QorvTest::DemoDisc());
    ASSERT_NE(nullptr, font);
    SetTexts({{"HUD_COINS", "COINS"}, {"HUD_COUNT", "0"}});
    CHudText* label = Placed({{"Font Name", "DemoFont"}, {"Text Tag", "HUD_COINS"}, {"Text Height", "16"}});
    CHudText* count = Placed({{"Text Tag", "HUD_COUNT"}});
    // Placed() stops after reading the record, so both texts still need an element, Init() and
    // Enable() before they can be drawn.
    for (CHudText* text : {label, count})
    {
        text->SetHudElement(mpElement);
        ASSERT_EQ(0u, text->Init());
        text->Enable();
    }
    // Runs the HUD update with no time passing.
    Frame(0.0f);
    const Qorv::Text& drawn = count->GetAtom().GetText();
    EXPECT_EQ(font, drawn.GetSpriteBank());
    EXPECT_EQ(16.0f, drawn.GetLineHeight());
    ASSERT_TRUE(drawn.HasRenderer());
    // GetText() gives a const reference, and the layout has to be rebuilt before the page's
    // characters can be counted.
    const_cast<Qorv::Text&>(drawn).RecalcVertices();
    EXPECT_EQ(1u, drawn.GetPageCharacters(0)) << "the count's one glyph is laid out in the font";
}

// Wrap width, shadow and markup all reach the text the atom draws: the shadow
// doubles each glyph's quads and the markup takes no room of its own.
TEST_F(HudTextTest, AWrappedShadowedTextWithMarkupIsLaidOutByItsText)
{
    QorvTest::ScopedFonts fonts;
    ASSERT_NE(nullptr, QorvTest::LoadDemoFont(QorvTest::DemoDisc()));
    SetTexts({{"HUD_LONG", "GO \uF002\uFF00\u00FFWEST\uF004 NOW"}});
    CHudText* text = Placed({{"Font Name", "DemoFont"},
                             {"Text Tag", "HUD_LONG"},
                             {"Text Height", "16"},
                             {"Max Line Width", "70"},
                             {"Text Justification", "1"},
                             {"DropShadow", "1"},
                             {"DropShadow Color", "0 0 0 255"},
                             {"DropShadow X Offset", "2"},
                             {"DropShadow Y Offset", "2"}});
    text->SetHudElement(mpElement);
    ASSERT_EQ(0u, text->Init());
    text->Enable();
    Frame(0.0f);
    // The cast is for RecalcVertices(), which changes the text; the atom hands it out as const.
    Qorv::Text& drawn = const_cast<Qorv::Text&>(text->GetAtom().GetText());
    EXPECT_TRUE(text->GetAtom().HasDropShadow());
    // Two quads of six vertices each, one for the shadow and one for the glyph.
    EXPECT_EQ(12u, drawn.GetVerticesPerCharacter());
    EXPECT_EQ(70.0f, text->GetAtom().GetMaxLineWidth());
    drawn.RecalcVertices();
    // GO and WEST together are 6 glyphs, 72 pixels, just over the limit of 70; WEST and NOW are 7
    // glyphs, 84 pixels. The longest line, WEST, takes 48.
    EXPECT_EQ(3u, drawn.GetNumLines()) << "GO, WEST and NOW: at 12 pixels a glyph no two share 70";
    // 2 + 4 + 3 letters: neither the markup nor the spaces count.
    EXPECT_EQ(9u, drawn.GetPageCharacters(0)) << "the markup draws nothing";
    EXPECT_LE(drawn.GetLineWidth(), 70.0f);
}

TEST_F(HudTextTest, ATimedFlashAlternatesItsColoursEachPeriodThenRestoresTheTextColour)
{
    CHudText* text = Text("Warning");
    text->FlashStart();
    EXPECT_FALSE(text->IsFlashing()) << "no parameters, no flash";
    text->SetFlashParams(Params(1.0f, 0.25f));
    text->FlashStart();
    const Qorv::Color expected[] = {kFirst, kSecond, kFirst, kSecond};
    // Colours are checked in the middle of each period, at 0.125, 0.375, 0.625 and 0.875 s, away
    // from the moment of change. The second frame of the last round brings the time to 1.0 s, the
    // full duration, which ends the flash. These steps are exact in binary, so no rounding shifts
    // the end.
    for (const Qorv::Color& colour : expected)
    {
        Frame(0.125f);
        EXPECT_EQ(colour, text->GetAtom().GetColor());
        Frame(0.125f);
    }
    EXPECT_FALSE(text->IsFlashing());
    EXPECT_EQ(kOwnTextColour, text->GetAtom().GetColor());
}

TEST_F(HudTextTest, AnEndlessFlashRunsUntilStoppedByTriggerOrDisable)
{
    CHudText* text = Text("Warning");
    text->SetFlashParams(Params(-1.0f, 0.25f));
    CTriggerDesc* start = CTriggerDesc::GetTrigger("FlashStart");
    CTriggerDesc* stop = CTriggerDesc::GetTrigger("FlashStop");
    ASSERT_TRUE(start && stop);
    EXPECT_TRUE(start->FireOn(text));
    // 43 * 0.125 = 5.375 s, which is 21.5 periods of 0.25 s. Period 21, counted from 0, is odd and
    // so shows the second colour.
    for (int i = 0; i < 43; ++i)
        Frame(0.125f);
    EXPECT_TRUE(text->IsFlashing());
    EXPECT_EQ(kSecond, text->GetAtom().GetColor()) << "5.375 s is in a second-colour quarter";
    const Qorv::Color recoloured(1, 2, 3, 255);
    // Set in mid-flash, to tell whether stopping restores the current text colour or one saved
    // when the flash began.
    text->SetColor(recoloured);
    EXPECT_TRUE(stop->FireOn(text));
    EXPECT_EQ(recoloured, text->GetAtom().GetColor()) << "a colour set while flashing is the one restored";

    start->FireOn(text);
    // 0.3 s lies in the second period, so the atom shows a flash colour when Disable() comes and
    // the last check can't pass by itself. The parameters set earlier still serve this second
    // start.
    Frame(0.3f);
    text->Disable();
    EXPECT_FALSE(text->IsFlashing());
    EXPECT_EQ(recoloured, text->GetAtom().GetColor());
}

} // namespace
